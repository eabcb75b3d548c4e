// The browser control runs headless: a player page loads, and addresses
// that are not web pages are refused before the engine sees them.

#include "platform/web/WebView.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace vxap;

class tst_WebView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageLoadsHeadless()
    {
        QWidget parent;
        WebView view(&parent);
        QVERIFY(!view.widget()); // nothing is created before a page is shown
        QList<bool> loads;
        view.setLoadObserver([&loads](bool ok) { loads << ok; });
        view.showHtml(
            QStringLiteral("<html><body onunload='Player.stop()'><audio id='Player'></audio>ok</body></html>"), QUrl());
        QVERIFY(view.widget());
        QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), 60000);
        QCOMPARE(loads.first(), true);
        view.unload();
        QTRY_VERIFY_WITH_TIMEOUT(loads.size() >= 2, 60000);
    }

    void localFilesAreNotLoaded()
    {
        QWidget parent;
        WebView view(&parent);
        QVERIFY(!view.showUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
        QVERIFY(!view.widget());
    }
};

int main(int argc, char** argv)
{
    prepareWebEngine();
    QApplication app(argc, argv);
    tst_WebView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_webview.moc"
