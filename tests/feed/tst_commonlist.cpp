// The list window the analysis windows fill with text tables: rows from
// lines, cells from ','-separated fields, the reverse order that keeps the
// first line on top, columns that only grow, fixed heading rows, and an
// empty list closing the window.

#include "feed/ui/TFormCommonList.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTableWidget>
#include <QTest>

using namespace vxap;

namespace {

QStringList column(const QTableWidget* grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, c) ? grid->item(r, c)->text() : QStringLiteral("<none>"));
    return out;
}

} // namespace

class TestCommonList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsAndOrder_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QStringList>("firstColumn");
        QTest::newRow("in order") << false << QStringList { "head", "a", "b", "c" };
        QTest::newRow("reversed under the first line") << true << QStringList { "head", "c", "b", "a" };
    }
    void rowsAndOrder()
    {
        QFETCH(bool, reverse);
        QFETCH(QStringList, firstColumn);
        TFormCommonList form(false);
        form.setFixedRows(2);
        form.Fill(QStringLiteral("決策日  績效表"), { "head,x", "a,1", "b,2,extra", "c" }, reverse);
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), QStringLiteral("決策日  績效表"));
        const QTableWidget* grid = form.grid();
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->columnCount(), 3); // 2 to start with, one more for "extra"
        QCOMPARE(column(grid, 0), firstColumn);
        QCOMPARE(grid->item(2, 2)->text(), QStringLiteral("extra")); // "b" is row 2 either way
        // Fixed rows are headings: never selected. The first other row is.
        QCOMPARE(grid->currentRow(), 2);
        QVERIFY(!(grid->item(1, 0)->flags() & Qt::ItemIsSelectable));
        QVERIFY(grid->item(2, 0)->flags() & Qt::ItemIsSelectable);
    }

    void columnsGrowToTheirWidestText()
    {
        TFormCommonList form(false);
        form.Fill(QStringLiteral("t"), { "1,2", QStringLiteral("a much longer cell,2") }, false);
        const QTableWidget* grid = form.grid();
        const QFontMetrics metrics(grid->font());
        const int padding = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        QCOMPARE(grid->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("a much longer cell")) + padding + 3);
        QCOMPARE(grid->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("2")) + padding + 3);
        // The widest text shows whole: not elided.
        QVERIFY(grid->columnWidth(0) - padding >= metrics.horizontalAdvance(QStringLiteral("a much longer cell")));
        // The window keeps the grid's width.
        form.resize(form.width() + 150, form.height());
        QVERIFY(form.width() < grid->columnWidth(0) + grid->columnWidth(1) + 80);
    }

    void atMostAHundredFields()
    {
        QStringList fields;
        for (int i = 0; i < 150; ++i)
            fields << QString::number(i);
        TFormCommonList form(false);
        form.Fill(QStringLiteral("t"), { fields.join(QLatin1Char(',')) }, false);
        QCOMPARE(form.grid()->columnCount(), TFormCommonList::kMaxFields);
        QCOMPARE(form.grid()->item(0, 99)->text(), QStringLiteral("99"));
    }

    void simplifiedTitleAndEmptyListCloses()
    {
        TFormCommonList form(true);
        form.Fill(QStringLiteral("決策日  績效表"), { "a", "b" }, false);
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), QStringLiteral("决策日  绩效表"));
        form.Fill(QStringLiteral("決策日  績效表"), {}, false);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestCommonList)
#include "tst_commonlist.moc"
