/*
 * Builds the transaction chart panel: a toolbar strip above a body that holds the picture widget
 * and two lists, all presenting the chart engine and view state the panel owns. Payloads enter
 * through load, which feeds the engine and then either redraws everything or, for live trades, has
 * the renderer report only the damaged rectangle. Toolbar buttons, the mouse wheel and list
 * signals all go through command or selectTrade, so the view state changes in one place and the
 * picture and lists are resynchronised afterwards. The picture widget only reports pointer, click,
 * wheel and resize events, while the renderer draws into its image.
 */
#include "analysis/ui/TransactionPanel.h"

#include "analysis/ui/TransactionLists.h"
#include "charts/TransactionChartRenderer.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace vxap {

namespace {
// The panel colour (TColor 1310740) behind the toolbar and the lists.
constexpr QRgb kPanelColor = 0x140014;

// Toolbar texts are written in traditional characters and converted to simplified when the
// edition's locale is not traditional.
QString uiText(const char* traditional)
{
    const QString t = QString::fromUtf8(traditional);
    return editions().nonTraditionalLocale() ? toSimplified(t) : t;
}
} // namespace

TransactionChartImage::TransactionChartImage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageTransaction"));
    setMouseTracking(true);
    // The paint handler covers every damaged rectangle itself, with the image or a fill, so Qt
    // need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

void TransactionChartImage::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Each rectangle of the damaged region is painted on its own, and any part the image does not
    // cover gets the dark fill before the image is drawn over it.
    for (const QRect& r : event->region()) {
        if (!m_image.rect().contains(r))
            p.fillRect(r, QColor(0x0A0A0A));
        p.drawImage(r.topLeft(), m_image, r);
    }
}

void TransactionChartImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A zero-sized widget keeps its old image rather than being given an empty one.
    if (width() < 1 || height() < 1)
        return;
    // A fresh, pre-filled image of the new size; the resized signal makes the panel redraw into
    // it, so the picture is rebuilt whole after each resize.
    m_image = QImage(size(), QImage::Format_RGB32);
    m_image.fill(0x0A0A0A);
    Q_EMIT resized();
}

void TransactionChartImage::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is on, so this fires on every move, not only while a button is held.
    Q_EMIT pointed(event->position().toPoint());
}

void TransactionChartImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked(event->position().toPoint());
}

void TransactionChartImage::wheelEvent(QWheelEvent* event)
{
    // Only the vertical angle counts, and the panel maps its sign to density plus or minus; the
    // event is accepted even at zero so it does not reach the parents.
    const int delta = event->angleDelta().y();
    if (delta != 0)
        Q_EMIT wheeled(delta);
    event->accept();
}

// Parented to the button, the repeater lives exactly as long as it.
HoldRepeat::HoldRepeat(QToolButton* button, std::function<void()> action)
    : QObject(button)
    , m_action(std::move(action))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HoldRepeat::fire);
    // Pressing acts once at once and arms the single-shot timer; each timeout rearms it with the
    // next delay, so the pace quickens from 450 ms to 150, 100, then 50 ms apiece.
    connect(button, &QToolButton::pressed, this, [this] {
        m_repeats = 0;
        m_action();
        m_timer.start(delay(0));
    });
    connect(button, &QToolButton::released, this, [this] { m_timer.stop(); });
}

int HoldRepeat::delay(int n)
{
    constexpr int kFirst[] = { 450, 150, 100 };
    // n of 0, 1 or 2 reads the table; any larger n gives 50.
    return n < 3 ? kFirst[n] : 50;
}

void HoldRepeat::fire()
{
    m_action();
    // The counter is raised before the lookup: the press used delay(0), so the first timeout
    // schedules delay(1) = 150.
    m_timer.start(delay(++m_repeats));
}

TransactionPanel::TransactionPanel(bool simplifiedEdition, QWidget* parent)
    : QWidget(parent)
    , m_chart(simplifiedEdition)
    , m_renderer(std::make_unique<TransactionChartRenderer>(simplifiedEdition))
{
    setObjectName(QStringLiteral("PanelTransaction"));
    setMinimumHeight(kSplitterMinimum);
    setAutoFillBackground(true);
    // With autofill on, the panel colour shows wherever the toolbar and lists leave the panel
    // uncovered.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor(kPanelColor));
    setPalette(colors);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar(simplifiedEdition));
    // The body has no layout; layoutBody places its three children by hand on each resize and
    // show-mode change.
    m_body = new QWidget(this);
    column->addWidget(m_body, 1);
    m_image = new TransactionChartImage(m_body);
    m_decisions = new TransactionDecisionList(m_chart, simplifiedEdition, m_body);
    m_trades = new TransactionTradeList(m_chart, m_view, simplifiedEdition, m_body);

    // A resize replaces the picture's image, so a full redraw must follow.
    connect(m_image, &TransactionChartImage::resized, this, &TransactionPanel::redraw);
    connect(m_image, &TransactionChartImage::pointed, this, &TransactionPanel::point);
    connect(m_image, &TransactionChartImage::clicked, this, &TransactionPanel::click);
    // Wheel away from the user (positive delta) means density plus.
    connect(m_image, &TransactionChartImage::wheeled, this,
        [this](int delta) { command(delta > 0 ? TransactionView::KeyDensityPlus : TransactionView::KeyDensityMinus); });
    connect(m_trades, &TransactionTradeList::tradeSelected, this, &TransactionPanel::selectTrade);
    connect(m_trades, &TransactionTradeList::endPressed, this, [this] { command(TransactionView::KeyEnd); });
    connect(
        m_trades, &TransactionTradeList::visibleRowsChanged, this, [this](int rows) { m_chart.setVisibleRows(rows); });
    // When the trade list scrolls to a top row that is not loaded, the engine may produce request
    // texts for older trades, which the window is asked to send.
    connect(m_trades, &TransactionTradeList::unloadedTopRow, this, [this](int index) {
        const QList<QByteArray> texts = m_chart.olderTradeRequests(index);
        if (!texts.isEmpty())
            Q_EMIT requestsWanted(texts);
    });
    // Picking a decision moves the cursor to its trade and, if the trade list is shown, hands it
    // the focus.
    connect(m_decisions, &TransactionDecisionList::tradeSelected, this, [this](int index) {
        selectTrade(index);
        if (m_trades->isVisible())
            m_trades->setFocus(Qt::OtherFocusReason);
    });
    connect(m_decisions, &TransactionDecisionList::stepTrades, this,
        [this](int step) { command(step < 0 ? TransactionView::KeyLeft : TransactionView::KeyRight); });
    // Mode 0 is the first mode button (picture, decisions and trades); this also lays out the body
    // and does the first redraw.
    setShowMode(0);
}

TransactionPanel::~TransactionPanel() = default;

QWidget* TransactionPanel::buildToolbar(bool simplified)
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PanelTransactionToolsBar"));
    bar->setFixedHeight(kSplitterMinimum);
    // A strip of its own: a compact font, light texts on the panel colour.
    QFont small = bar->font();
    small.setPointSize(9);
    bar->setFont(small);
    QPalette barColors = bar->palette();
    barColors.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    barColors.setColor(QPalette::WindowText, QColor(220, 220, 220));
    bar->setPalette(barColors);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(1);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("PanelTransactionTitle"));
    // The title follows the edition flag passed in, not the locale test of uiText.
    m_titleText = simplified ? QStringLiteral("闪电图") : QStringLiteral("閃電圖");
    m_title->setText(m_titleText);
    QPalette titleColors = m_title->palette();
    titleColors.setColor(QPalette::WindowText, Qt::yellow);
    m_title->setPalette(titleColors);
    // Watched for double clicks in eventFilter.
    m_title->installEventFilter(this);
    m_title->setMinimumWidth(0);
    // An ignored horizontal policy lets a long caption be clipped instead of widening the panel.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);

    struct ButtonText {
        const char* name;
        const char* text;
        const char* hint;
    };
    auto button = [&](const ButtonText& b) {
        auto* tb = new QToolButton(bar);
        tb->setObjectName(QLatin1String(b.name));
        tb->setText(uiText(b.text));
        tb->setToolTip(uiText(b.hint));
        // Without focus the buttons leave keyboard focus in the lists.
        tb->setFocusPolicy(Qt::NoFocus);
        tb->setAutoRaise(true);
        row->addWidget(tb);
        return tb;
    };
    // Held buttons repeat.
    const std::pair<ButtonText, int> held[] = {
        { { "SpeedButtonDensityPlus", "+", "閃電圖放大" }, TransactionView::KeyDensityPlus },
        { { "SpeedButtonDensityMinus", "-", "閃電圖縮小" }, TransactionView::KeyDensityMinus },
        { { "SpeedButtonLeftMove", "◀", "往前一筆" }, TransactionView::KeyLeft },
        { { "SpeedButtonRightMove", "▶", "向後一筆" }, TransactionView::KeyRight },
    };
    for (const auto& [text, key] : held) {
        // Structured bindings cannot be captured by lambdas before C++20, hence the copy into a
        // plain int.
        const int k = key;
        new HoldRepeat(button(text), [this, k] { command(k); });
    }
    const std::pair<ButtonText, int> once[] = {
        { { "SpeedButtonGotoLast", "▶|", "移動到最新(後)資料" }, TransactionView::KeyEnd },
        { { "SpeedButtonZoomInLimit", "⊕", "閃電圖放到最大" }, TransactionView::KeyClosest },
        { { "SpeedButtonZoomOutLimit", "⊖", "閃電圖縮到最小" }, TransactionView::KeyWholeDay },
    };
    for (const auto& [text, key] : once) {
        const int k = key;
        connect(button(text), &QToolButton::clicked, this, [this, k] { command(k); });
    }
    const ButtonText modes[] = {
        { "SpeedButtonTransactionAll", "全", "閃電圖，決策，逐筆" },
        { "SpeedButtonTransactionFunc1", "決", "閃電圖，決策" },
        { "SpeedButtonTransactionFunc2", "逐", "閃電圖，逐筆" },
        { "SpeedButtonTransactionFunc3", "圖", "閃電圖" },
    };
    // The mode number is the button's position: 0 for 全 through 3 for 圖.
    for (int mode = 0; mode < 4; ++mode) {
        connect(button(modes[mode]), &QToolButton::clicked, this, [this, mode] {
            setShowMode(mode);
            QApplication::beep();
        });
    }
    const std::pair<ButtonText, Height> heights[] = {
        { { "SpeedButtonTransactionWinMax", "▲", "閃電圖放到最大" }, Height::Max },
        { { "SpeedButtonTransactionWinCenter", "■", "閃電圖半屏顯示" }, Height::Center },
        { { "SpeedButtonTransactionWinMin", "▼", "閃電圖縮到最小" }, Height::Min },
    };
    for (const auto& [text, height] : heights) {
        const Height h = height;
        // The panel does not resize itself; the window receives the wanted height.
        connect(button(text), &QToolButton::clicked, this, [this, h] { Q_EMIT heightWanted(h); });
    }
    connect(button({ "SpeedButtonWizard", "精", "程式交易精靈，高頻交易" }), &QToolButton::clicked, this,
        &TransactionPanel::wizardWanted);
    return bar;
}

void TransactionPanel::setStockCaption(const QString& caption)
{
    // An empty caption restores the bare title.
    m_title->setText(caption.isEmpty() ? m_titleText : m_titleText + QLatin1Char(' ') + caption);
}

void TransactionPanel::resetChart()
{
    m_chart.reset();
    // -1 marks that nothing is loaded yet.
    m_view.setLastLoaded(-1);
    m_trades->setTopRow(0);
    redraw();
}

void TransactionPanel::load(const QByteArray& payload, const STOCK_NAME& currentStock)
{
    if (payload.isEmpty())
        return;
    // The first byte gives the payload kind and picks the branch below.
    const int kind = quint8(payload.at(0));
    const int lastBefore = m_chart.lastIndex();
    // Captured before loading: followEnd only when a cursor exists and sits on what was the last
    // trade, listAtEnd before syncRows changes the row count.
    const bool followEnd = m_view.cursor() >= 0 && m_view.cursor() == lastBefore;
    const bool listAtEnd = m_trades->showingEnd();
    // A payload the engine rejects leaves the view, lists and picture untouched.
    if (!m_chart.LoadTransactions(payload.constData(), int(payload.size()), currentStock))
        return;
    m_view.setLastLoaded(m_chart.lastIndex());
    // A full load fits the span, shows the latest trades and scrolls the trade list to the last
    // row.
    if (kind == C_TRANSACTION_LIST::FullLoad) {
        // The span's width comes from the picture before the latest trades
        // are laid into it.
        m_renderer->fitView(m_image->image(), m_view);
        m_view.showLatest();
        m_trades->syncRows();
        m_trades->setTopRow(m_chart.lastIndex());
        redraw();
    } else if (kind == C_TRANSACTION_LIST::LiveTrades) {
        m_trades->syncRows();
        m_decisions->syncRows();
        // A cursor on the latest trade stays on the latest: the chart
        // follows the market while the user is not looking back.
        bool moved = false;
        // While the user is tracking with the pointer the cursor is not pulled to the end.
        if (followEnd && !m_view.tracking())
            moved = m_view.followLatest();
        if (listAtEnd)
            m_trades->setTopRow(m_chart.lastIndex());
        // A full redraw when the span moved or no image exists yet; otherwise only the new trades,
        // from lastBefore + 1 on (for example from 100 when the last trade was 99), are handed to
        // renderLive.
        if (moved || m_image->image().isNull()) {
            redraw();
        } else {
            repaintImage(m_renderer->renderLive(m_image->image(), m_chart, m_view, lastBefore + 1));
            // Here followLatest ran without moving the span, so only the cursor's area is
            // repainted on top of the new trades.
            if (followEnd && !m_view.tracking())
                repaintImage(m_renderer->moveCursor(m_image->image(), m_chart, m_view));
        }
        m_trades->viewport()->update();
    } else {
        // Any other kind is drawn afresh in full.
        redraw();
    }
    // Cues the engine gathered during the load go to the window's alert dialog.
    const QList<QByteArray> cues = m_chart.takeCues();
    if (!cues.isEmpty())
        Q_EMIT cuesMade(cues);
}

void TransactionPanel::setDensity(int n)
{
    m_view.setDensity(n);
    redraw();
}

void TransactionPanel::setShowMode(int mode)
{
    m_view.setShowMode(mode);
    layoutBody();
    redraw();
}

void TransactionPanel::command(int key)
{
    // When the command returns false, nothing is redrawn and the list is not scrolled.
    if (!m_view.TransactionCommand(key))
        return;
    redraw();
    m_trades->showCursor();
}

void TransactionPanel::selectTrade(int index)
{
    // Indexes outside 0 to lastIndex are ignored, so with a lastIndex of -1 every index is
    // refused.
    if (index < 0 || index > m_chart.lastIndex())
        return;
    m_view.setCursor(index);
    cursorMoved();
}

void TransactionPanel::cursorMoved()
{
    // Only the area the cursor move damaged is repainted, not the whole picture.
    repaintImage(m_renderer->moveCursor(m_image->image(), m_chart, m_view));
    m_trades->showCursor();
}

void TransactionPanel::redraw()
{
    // Before the first real resize the image is null and only the lists are refreshed.
    if (!m_image->image().isNull())
        m_renderer->render(m_image->image(), m_chart, m_view);
    m_image->update();
    m_trades->syncRows();
    m_decisions->syncRows();
}

void TransactionPanel::repaintImage(const QRect& damage)
{
    // An empty rectangle means the renderer changed nothing.
    if (!damage.isEmpty())
        m_image->update(damage);
}

void TransactionPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBody();
}

void TransactionPanel::layoutBody()
{
    // Picture, then the decision list, then the trade list, by the show
    // mode's shares of the width.
    const TransactionView::Layout shares = TransactionView::showModeLayout(m_view.showMode());
    const int w = m_body->width();
    const int h = m_body->height();
    // With lists share 0 or less the picture takes the whole width; for example, width 1000 with
    // shares 0.5 and 0.25 and both lists gives 500 to the picture, 250 to the decisions and the
    // remaining 250 to the trades.
    const int chartWidth = shares.lists <= 0 ? w : int(w * shares.chart);
    int x = 0;
    m_image->setGeometry(0, 0, chartWidth, h);
    x += chartWidth;
    m_decisions->setVisible(shares.decisionList);
    m_trades->setVisible(shares.tradeList);
    if (shares.decisionList) {
        // Alone, the decision list takes everything right of the picture; with both lists the
        // trade list takes the remainder, so rounding loss ends there.
        const int dw = shares.tradeList ? int(w * shares.lists) : w - x;
        m_decisions->setGeometry(x, 0, dw, h);
        x += dw;
    }
    if (shares.tradeList)
        m_trades->setGeometry(x, 0, w - x, h);
}

void TransactionPanel::point(QPoint pos)
{
    // A mark under the pointer: its texts as the hint, a cross cursor.
    const QList<int> marks = m_renderer->marksNear(pos);
    if (!marks.isEmpty()) {
        QStringList texts;
        // Texts come in decision row order, one per row whose index is among the marks.
        for (const C_TRANSACTION_LIST::DecisionRow& row : m_chart.decisionRows()) {
            if (marks.contains(row.index))
                texts.append(fromWire(row.text));
        }
        m_image->setCursor(Qt::CrossCursor);
        m_image->setToolTip(texts.join(QLatin1Char('\n')));
        // Shown at once because the hint changes while the pointer hovers.
        QToolTip::showText(m_image->mapToGlobal(pos), m_image->toolTip(), m_image);
    } else {
        m_image->unsetCursor();
        m_image->setToolTip(QString());
    }
    // Only tracking mode moves the cursor with the pointer.
    if (!m_view.tracking())
        return;
    // When the decision list takes the first mark, the column lookup is skipped.
    if (!marks.isEmpty() && m_decisions->selectTrade(marks.first()))
        return;
    // A negative index means no trade under that column; the current cursor's own trade is not
    // reselected.
    const int index = m_renderer->tradeAtColumn(pos.x());
    if (index >= 0 && index != m_view.cursor())
        selectTrade(index);
}

void TransactionPanel::click(QPoint pos)
{
    // Each left click toggles tracking; point then applies the new state at once, and the trade
    // list is repainted because it reads the view.
    m_view.setTracking(!m_view.tracking());
    point(pos);
    m_trades->viewport()->update();
}

bool TransactionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title && event->type() == QEvent::MouseButtonDblClick) {
        // A panel taller than its toolbar folds to Min, otherwise it opens to Center; the event is
        // consumed.
        Q_EMIT heightWanted(height() > kSplitterMinimum ? Height::Min : Height::Center);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vxap
