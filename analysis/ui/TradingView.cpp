/*
 * Builds the performance page from two parts in one vertical layout. Only one part is visible at a
 * time: the day grid driven by C_K_TRADING and its method combo, or the minute panel driven by
 * C_PROFIT_MIN. Both grids are filled by fillGrid from byte rows whose row 0 holds the titles, and
 * it touches only the cells, headers and widths that changed. Choosing a method or an order mode
 * recomputes at once. Choosing a period only tells the engine and emits periodRequested, so the
 * panel waits for a later refreshProfitMin(). The profit chart is drawn into a fresh image at the
 * label's current size on every refresh and resize.
 */
#include "analysis/ui/TradingView.h"

#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace vxap {

namespace {

using GridRows = std::vector<std::array<QByteArray, C_K_TRADING::kColumns>>;

// The texts are written in traditional characters; they are converted only for the simplified
// edition.
QString edition(const char* traditional, bool simplified)
{
    const QString text = QString::fromUtf8(traditional);
    return simplified ? toSimplified(text) : text;
}

// The grid is read-only, selects whole rows and has no row numbers; its rows and header labels
// come later from fillGrid.
QTableWidget* makeGrid(const QString& name, QWidget* parent)
{
    auto* grid = new QTableWidget(0, C_K_TRADING::kColumns, parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->setFont(mainFont());
    return grid;
}

// Row 0 of rows is the title row; the others are the grid's rows. A cell is
// written only when its text changed.
void fillGrid(QTableWidget* grid, const GridRows& rows, bool simplified)
{
    // With no rows at all, even the title row is missing, so the grid keeps its previous content
    // and row count.
    if (rows.empty())
        return;
    const QFontMetrics metrics(grid->font());
    const int rowHeight = metrics.height() + 3;
    // With the simplified edition under a non-traditional locale, the titles get six blanks of
    // padding instead of four.
    const QString pad(simplified && editions().nonTraditionalLocale() ? 6 : 4, QLatin1Char(' '));
    QStringList titles;
    for (int c = 0; c < C_K_TRADING::kColumns; ++c)
        titles << fromCodePage(rows[0][std::size_t(c)], simplified);
    // Only the first title is compared, so the header labels are set again only when that first
    // title differs.
    if (grid->horizontalHeaderItem(0) == nullptr || grid->horizontalHeaderItem(0)->text() != titles[0])
        grid->setHorizontalHeaderLabels(titles);
    // Each column as wide as its title and a few blanks, or its widest text
    // when that is wider (the dates are).
    std::array<int, C_K_TRADING::kColumns> widths {};
    for (int c = 0; c < C_K_TRADING::kColumns; ++c)
        widths[std::size_t(c)] = metrics.horizontalAdvance(titles[c] + pad);
    // Row 0 holds the titles, so 5 rows give 4 grid rows; rows beyond the new count are dropped by
    // setRowCount.
    grid->setRowCount(int(rows.size()) - 1);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const int row = int(r) - 1;
        grid->setRowHeight(row, rowHeight);
        for (int c = 0; c < C_K_TRADING::kColumns; ++c) {
            const QString text = fromCodePage(rows[r][std::size_t(c)], simplified);
            QTableWidgetItem* item = grid->item(row, c);
            // Each cell item is created once and reused; its alignment is set only then: the first
            // column left, the numbers right.
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
                grid->setItem(row, c, item);
            }
            // Setting only changed texts avoids needless item updates when the same data is
            // refreshed.
            if (item->text() != text)
                item->setText(text);
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], metrics.horizontalAdvance(text + pad));
        }
    }
    for (int c = 0; c < C_K_TRADING::kColumns; ++c) {
        // Column widths only change when the measured width differs, so repeated refreshes leave
        // the layout still.
        if (grid->columnWidth(c) != widths[std::size_t(c)])
            grid->setColumnWidth(c, widths[std::size_t(c)]);
    }
}

} // namespace

// Both engines take the edition flag. The page starts with the day grid visible, matching m_minute
// being false, and both parts are filled once so that either can be shown at once.
TradingView::TradingView(bool simplifiedEdition, QWidget* parent)
    : QWidget(parent)
    , m_simplified(simplifiedEdition)
    , m_trading(simplifiedEdition)
    , m_profitMin(simplifiedEdition)
{
    setObjectName(QStringLiteral("TradingView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tradingPart = buildTradingPart();
    m_profitPanel = buildProfitPanel();
    layout->addWidget(m_tradingPart);
    layout->addWidget(m_profitPanel);
    m_profitPanel->hide();
    refreshTrading();
    refreshProfitMin();
}

QWidget* TradingView::buildTradingPart()
{
    auto* part = new QWidget(this);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    m_tradingStockName = new QLabel(part);
    m_tradingStockName->setObjectName(QStringLiteral("LabelTradingStockName"));
    m_tradingMsg = new QLabel(part);
    m_tradingMsg->setObjectName(QStringLiteral("LabelTradingMsg"));
    auto* methodLabel = new QLabel(edition("計算方式(&C):", m_simplified), part);
    m_methodBox = new QComboBox(part);
    m_methodBox->setObjectName(QStringLiteral("ComboBoxTradingMethod"));
    for (int i = 0; i < C_K_TRADING::kMethodCount; ++i)
        m_methodBox->addItem(C_K_TRADING::methodText(i, m_simplified));
    // The current index is set before the signal is connected, so this first selection does not
    // store or recompute anything.
    m_methodBox->setCurrentIndex(m_trading.method());
    methodLabel->setBuddy(m_methodBox);
    top->addWidget(m_tradingStockName);
    top->addWidget(m_tradingMsg, 1);
    top->addWidget(methodLabel);
    top->addWidget(m_methodBox);
    layout->addLayout(top);
    m_tradingGrid = makeGrid(QStringLiteral("StringGridTrading"), part);
    layout->addWidget(m_tradingGrid, 1);
    // An index of -1 comes when the combo has no current item and is ignored. Otherwise the choice
    // is stored, given to the engine and the grid is refilled.
    connect(m_methodBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        C_K_TRADING::storeMethod(index);
        m_trading.setMethod(index);
        refreshTrading();
    });
    return part;
}

QWidget* TradingView::buildProfitPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelProfitMin"));
    // The summary and the two groups in a row, the grid under them, the
    // profit chart at the bottom.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_profitStock = new QLabel(panel);
    QPalette blue = m_profitStock->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_profitStock->setPalette(blue);
    m_profitTitle = new QLabel(panel);
    m_profitTitle->setObjectName(QStringLiteral("LabelProfitResultTitle"));
    m_profitResult = new QLabel(panel);
    m_profitResult->setObjectName(QStringLiteral("LabelProfitResult"));
    left->addWidget(m_profitStock);
    left->addWidget(m_profitTitle);
    left->addWidget(m_profitResult);

    auto* periodBox = new QGroupBox(edition("分鐘", m_simplified), panel);
    periodBox->setObjectName(QStringLiteral("RadioGroupProfitMin"));
    auto* periodLayout = new QGridLayout(periodBox);
    m_periods = new QButtonGroup(periodBox);
    int column = 0;
    // Each radio's id is its minute count; the buttons flow six per row, so the seventh period
    // lands at row 1, column 0.
    for (int minutes : ClientWindowSettings::kMinutePeriods) {
        auto* button = new QRadioButton(QString::number(minutes), periodBox);
        m_periods->addButton(button, minutes);
        periodLayout->addWidget(button, column / 6, column % 6);
        ++column;
    }
    // Clicking the period already set does nothing. Otherwise the engine takes the new period and
    // the panel only asks for its data; it is not refreshed here.
    connect(m_periods, &QButtonGroup::idClicked, this, [this](int minutes) {
        if (minutes == m_profitMin.period())
            return;
        m_profitMin.setPeriod(minutes);
        Q_EMIT periodRequested(minutes);
    });
    top->addLayout(left, 1);
    top->addWidget(periodBox);

    auto* modeBox = new QGroupBox(edition("開單模式", m_simplified), panel);
    auto* modeLayout = new QVBoxLayout(modeBox);
    m_orderModes = new QButtonGroup(modeBox);
    // The three order modes get the ids 0 to 2, in this order, which are the values the engine's
    // order mode uses.
    const char* const modes[3] = { "轉折價,前根導航價", "中間價,當根中間價", "收盤價,當根最新價" };
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(edition(modes[i], m_simplified), modeBox);
        m_orderModes->addButton(button, i);
        modeLayout->addWidget(button);
    }
    m_orderModes->button(m_profitMin.orderMode())->setChecked(true);
    // A new order mode needs no new data; the grid, labels and chart are recomputed from the
    // engine straight away.
    connect(m_orderModes, &QButtonGroup::idClicked, this, [this](int mode) {
        m_profitMin.setOrderMode(mode);
        refreshProfitMin();
    });
    top->addWidget(modeBox);
    layout->addLayout(top);
    m_profitChart = new QLabel(panel);
    m_profitChart->setObjectName(QStringLiteral("ImageProfitMin"));
    m_profitChart->setMinimumSize(80, 60);
    // With the Ignored size policy, the pixmap does not force the label's size; the layout decides
    // it and the chart is drawn to fit.
    m_profitChart->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_profitGrid = makeGrid(QStringLiteral("StringGridProfitMin"), panel);
    // The grid gets two thirds of the remaining height and the chart one third.
    layout->addWidget(m_profitGrid, 2);
    layout->addWidget(m_profitChart, 1);
    return panel;
}

// Showing the minute panel hides the day grid, and the other way round. The period's radio is
// checked with setChecked, which emits no click, so periodRequested is not sent; a period with no
// button leaves the radios as they are.
void TradingView::setProfitMinute(bool on, int period)
{
    m_minute = on;
    m_tradingPart->setVisible(!on);
    m_profitPanel->setVisible(on);
    if (on) {
        m_profitMin.setPeriod(period);
        if (QAbstractButton* button = m_periods->button(period))
            button->setChecked(true);
    }
}

void TradingView::refreshTrading()
{
    fillGrid(m_tradingGrid, m_trading.rows(), m_simplified);
    m_tradingStockName->setText(m_trading.stockText());
    // The message is the second cell of the first data row, trimmed. When there are no data rows
    // it is empty.
    m_tradingMsg->setText(
        fromCodePage(m_trading.rows().size() > 1 ? m_trading.rows()[1][1] : QByteArray(), m_simplified).trimmed());
}

void TradingView::refreshProfitMin()
{
    fillGrid(m_profitGrid, m_profitMin.rows(), m_simplified);
    m_profitStock->setText(m_profitMin.stockLine());
    m_profitTitle->setText(m_profitMin.startLine());
    m_profitResult->setText(m_profitMin.resultLine());
    drawProfitChart();
}

void TradingView::drawProfitChart()
{
    const QSize size = m_profitChart->size();
    // The label has no size before its first layout; drawing is skipped until it has one.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // A new image at the label's size is handed to the engine to draw, then shown as the label's
    // pixmap.
    QImage image(size, QImage::Format_RGB32);
    m_profitMin.DrawProfitChart(image);
    m_profitChart->setPixmap(QPixmap::fromImage(image));
}

void TradingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The chart follows the label's size, so it is redrawn on each resize of the page.
    drawProfitChart();
}

} // namespace vxap
