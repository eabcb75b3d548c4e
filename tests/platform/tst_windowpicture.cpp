// The picture --screenshot saves: the window, with the application's other
// visible top-level windows painted over it where they are (each under a
// title bar), clipped to the window, the active one on top; hidden ones are
// left out.

#include "platform/widgets/WindowPicture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace vxap;

namespace {
// Builds a window filled with one colour; with a parent it becomes a Qt::Tool top-level (its own
// window, kept with the parent), without one a plain window, so its geometry is always in screen
// coordinates.
std::unique_ptr<QWidget> filledWindow(QWidget* parent, const QColor& colour, const QRect& geometry)
{
    auto w = std::make_unique<QWidget>(parent, parent ? Qt::Tool : Qt::Window);
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    w->setPalette(palette);
    w->setGeometry(geometry);
    return w;
}
} // namespace

class tst_WindowPicture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs the test twice, once with each dialog active, to show that activation, not showing
    // order alone, decides which overlapping dialog is painted on top.
    void dialogsArePaintedAtTheirPlaces_data()
    {
        QTest::addColumn<bool>("upperActive");
        QTest::newRow("the dialog shown last is active") << true;
        QTest::newRow("the dialog shown first is active") << false;
    }
    void dialogsArePaintedAtTheirPlaces()
    {
        QFETCH(bool, upperActive);
        const auto main = filledWindow(nullptr, Qt::red, QRect(40, 50, 400, 300));
        const auto lower = filledWindow(main.get(), Qt::blue, QRect(140, 150, 120, 80));
        const auto upper = filledWindow(main.get(), Qt::yellow, QRect(200, 180, 120, 80));
        // Reaches from 380 to 500 across and 300 to 380 down, past the main window's right edge at
        // 440 and bottom at 350, so the picture must clip it.
        const auto beyond = filledWindow(main.get(), Qt::cyan, QRect(380, 300, 120, 80));
        // Never shown, so the point (70, 100) inside it must still come out red.
        const auto hidden = filledWindow(main.get(), Qt::green, QRect(60, 70, 60, 60));
        main->show();
        lower->show();
        beyond->show();
        // The lower dialog covers 140..260 by 150..230 and the upper 200..320 by 180..260; they
        // overlap in 200..260 by 180..230, where the point (255, 225) is checked.
        upper->show();
        QWidget* active = upperActive ? upper.get() : lower.get();
        QVERIFY(QTest::qWaitForWindowExposed(upper.get()));
        active->activateWindow();
        QTRY_VERIFY(active->isActiveWindow());
        lower->setWindowTitle(QStringLiteral("lower"));

        const QImage picture = windowPicture(main.get());
        QCOMPARE(picture.size(), main->size());
        // Turns a screen point into picture coordinates by subtracting the main window's top-left,
        // e.g. (45, 55) minus (40, 50) gives (5, 5).
        const auto at = [&picture, &main](
                            int x, int y) { return QColor(picture.pixel(QPoint(x, y) - main->geometry().topLeft())); };
        const struct {
            QPoint screen;
            QColor colour;
            const char* what;
        } places[] = {
            { { 45, 55 }, Qt::red, "the window" },
            { { 70, 100 }, Qt::red, "the window under a hidden one" },
            { { 150, 200 }, Qt::blue, "a dialog" },
            { { 255, 225 }, upperActive ? Qt::yellow : Qt::blue, "the active dialog over the other" },
            { { 300, 255 }, Qt::yellow, "a dialog" },
            { { 435, 345 }, Qt::cyan, "a dialog reaching beyond the window" },
        };
        for (const auto& place : places)
            QVERIFY2(at(place.screen.x(), place.screen.y()) == place.colour, place.what);
        // A title bar above each dialog, neither the window's nor the dialog's colour.
        const QColor title = at(250, 145);
        QVERIFY(title != Qt::red && title != Qt::blue);
        QCOMPARE(at(142, 145), title);
    }
};

QTEST_MAIN(tst_WindowPicture)
#include "tst_windowpicture.moc"
