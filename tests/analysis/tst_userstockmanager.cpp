// The user stock list manager and its picker against the simulated
// service: editing from the main menu, the questions, and the upload of the
// changed lists, which come back in the next login reply.

#include "feed/core/FeedSession.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/MainUserLists.h"
#include "feed/ui/TDlgUserSelectStock.h"
#include "feed/ui/TUserStockManager.h"
#include "foundation/EditionText.h"
#include "support/AnalysisWindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

using namespace vxap;
using namespace vxap::test;

class tst_UserStockManager : public QObject, public AnalysisWindowFixture {
    Q_OBJECT

    TUserStockManager* manager() const { return m_main->userListDialogs()->manager(); }
    TDlgUserSelectStock* picker() const { return m_main->userListDialogs()->picker(); }
    QList<QByteArray> codes(int page) const { return m_main->userStocks().page(page).codes(); }

    TUserStockManager* openManager()
    {
        if (!start())
            return nullptr;
        m_main->mainMenu()->action(QStringLiteral("MenuUserStock"))->trigger();
        return manager()->isVisible() ? manager() : nullptr;
    }

    // Types the code in the picker and confirms the first row.
    void pick(const QByteArray& code)
    {
        QVERIFY(QTest::qWaitFor([this] { return picker()->isVisible(); }, 5000));
        QTest::keyClicks(picker()->edit(), QString::fromLatin1(code));
        QVERIFY(picker()->list()->count() > 0);
        QVERIFY(picker()->list()->item(0)->text().contains(QString::fromLatin1(code)));
        QTest::keyClick(picker()->edit(), Qt::Key_Return);
    }

    void click(const char* button) { manager()->findChild<QPushButton*>(QLatin1String(button))->click(); }

private Q_SLOTS:
    void init() { setUpService(); }
    void cleanup() { tearDown(); }

    // A deletion leaves a gap, an added stock and a renamed list: OK uploads
    // both changed lists (the gap closed), and the next login brings them
    // back.
    void uploadedListsComeBackAfterANewLogin()
    {
        QVERIFY(openManager());
        const QList<QByteArray> before = codes(0);
        QVERIFY(before.size() >= 4);

        manager()->tree()->setCurrentItem(manager()->entryNode(0, 1));
        manager()->deleteStock();
        QCOMPARE(manager()->entryNode(0, 1)->text(0), QStringLiteral("--------"));
        QVERIFY(m_prompter.questions.last().startsWith(QString::fromUtf8("Question|請再次確認是否要從自選股內刪除")));

        manager()->tree()->setCurrentItem(manager()->listNode(1));
        manager()->addStock();
        pick(before.at(1));
        QTRY_VERIFY(manager()->entryNode(1, 0)->text(0).contains(QString::fromLatin1(before.at(1))));
        QCOMPARE(manager()->tree()->currentItem(), manager()->entryNode(1, 0));

        manager()->setNameAsker([](QWidget*, const QString&) { return QStringLiteral("a,b;c"); });
        Q_EMIT manager()->tree()->itemDoubleClicked(manager()->entryNode(1, 0), 0);
        QCOMPARE(manager()->listNode(1)->text(0), QStringLiteral("a，b；c"));

        click("ButtonOK");
        QTRY_COMPARE_WITH_TIMEOUT(requests(25).size(), qsizetype(2), 5000);
        QList<QByteArray> kept = before;
        kept.removeAt(1);
        const QByteArray listName = toCodePage(QString::fromUtf8("自選股"), false);
        QCOMPARE(requests(25).at(0).body, "0;" + listName + ';' + kept.join(',') + ';');
        QCOMPARE(
            requests(25).at(1).body, "1;" + toCodePage(QStringLiteral("a，b；c"), false) + ';' + before.at(1) + ';');
        QCOMPARE(codes(0), kept);

        // A new login: the lists are the service's again.
        QSignalSpy again(m_main->findChild<FeedSession*>(), &FeedSession::loginSucceeded);
        m_server->dropAllConnections();
        QVERIFY(again.wait(15000));
        QCOMPARE(codes(0), kept);
        QCOMPARE(codes(1), QList<QByteArray> { before.at(1) });
        QCOMPARE(m_main->userStocks().page(1).name, toCodePage(QStringLiteral("a，b；c"), false));
    }

    void duplicateQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes stores it twice") << true;
        QTest::newRow("no cancels") << false;
    }
    void duplicateQuestion()
    {
        QFETCH(bool, yes);
        QVERIFY(openManager());
        const QList<QByteArray> before = codes(0);
        m_prompter.answer = yes;
        manager()->addStock(); // the root is selected: its first list takes the stock
        pick(before.first());
        QTRY_COMPARE(m_prompter.questions.size(), qsizetype(1));
        QCOMPARE(m_prompter.questions.first(),
            QString::fromUtf8("Question|您選的股票代號,目前已在 '自選股' 項目自選股內,是否還是要增加?"));
        const QString added = manager()->entryNode(0, int(before.size()))->text(0);
        QCOMPARE(added.contains(QString::fromLatin1(before.first())), yes);
        QCOMPARE(manager()->editor().changedPages(m_main->userStocks()), yes ? QList<int> { 0 } : QList<int> {});
    }

    // Cancel discards every edit: nothing is sent and reopening shows the
    // lists as they were.
    void cancelDiscards()
    {
        QVERIFY(openManager());
        manager()->tree()->setCurrentItem(manager()->entryNode(0, 0));
        manager()->deleteStock();
        click("ButtonCancel");
        QVERIFY(!manager()->isVisible());
        m_main->mainMenu()->action(QStringLiteral("MenuUserStock"))->trigger();
        QVERIFY(manager()->entryNode(0, 0)->text(0) != QStringLiteral("--------"));
        QVERIFY(requests(25).isEmpty());
    }

    // Enter with nothing listed says so and posts nothing; Home and End
    // move the selection while the edit box keeps the focus.
    void pickerKeys()
    {
        QVERIFY(openManager());
        QTest::keyClick(manager()->tree(), Qt::Key_Space);
        QTest::keyClick(picker()->edit(), Qt::Key_End);
        QCOMPARE(picker()->list()->currentRow(), picker()->list()->count() - 1);
        QTest::keyClick(picker()->edit(), Qt::Key_Home);
        QCOMPARE(picker()->list()->currentRow(), 0);
        QTest::keyClick(picker()->edit(), Qt::Key_Down);
        QCOMPARE(picker()->list()->currentRow(), 1);
        QTest::keyClicks(picker()->edit(), QStringLiteral("QQQQQ"));
        QCOMPARE(picker()->list()->count(), 0);
        QTest::keyClick(picker()->edit(), Qt::Key_Return);
        QVERIFY(!picker()->isVisible());
        QCOMPARE(m_prompter.notices,
            QStringList { QString::fromUtf8("*** 注意 ***|抱歉，您鍵入的資料可能有誤，無法提供查詢，請重新輸入") });
        QVERIFY(manager()->editor().changedPages(m_main->userStocks()).isEmpty());
    }

    // Typing in the manager opens the picker with the character typed; a
    // blank lists every stock.
    void typedCharacterOpensThePicker()
    {
        QVERIFY(openManager());
        QTest::keyClick(manager()->tree(), Qt::Key_Space);
        QVERIFY(picker()->isVisible());
        QCOMPARE(picker()->list()->count(), m_main->stockTable().count());
        QTest::keyClick(picker()->edit(), Qt::Key_Escape);
        QVERIFY(!picker()->isVisible());
        QTest::keyClick(manager()->tree(), Qt::Key_2);
        QCOMPARE(picker()->edit()->text(), QStringLiteral("2"));
    }
};

QTEST_MAIN(tst_UserStockManager)
#include "tst_userstockmanager.moc"
