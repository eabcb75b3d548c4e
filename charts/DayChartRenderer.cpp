/*
 * Runs the day chart's drawing pass and routes input into the target image. DrawChart lays out the
 * chart, computes the price scale, and asks the damage tracker whether only the columns of changed
 * bars need painting; it then paints a masked partial frame or the whole frame. Each public
 * operation that writes into the target opens a TargetWrite. The outermost TargetWrite compares
 * the image's cache key with the one recorded after the last write, and drops what the readout and
 * damage tracker remember when the two differ. Painter, readout, animator and controller share the
 * scene m_s, and the controller calls back into DrawChart when input needs a redraw.
 */
#include "charts/DayChartRenderer.h"

#include "charts/DecisionPerformance.h"
#include "platform/Logging.h"

#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>

namespace vxap {

// The controller gets the scene, readout and animator by reference, plus a callback that runs a
// drawing pass. Those members are declared before m_controller, so they are built first.
DayChartRenderer::DayChartRenderer(QImage* target)
    : m_controller(m_s, m_readout, m_animator, [this] { DrawChart(); })
{
    m_s.target = target;
    // The application's default font family stands until setFontFamily replaces it.
    m_s.family = QFont().family();
}

DayChartRenderer::TargetWrite::TargetWrite(DayChartRenderer& renderer)
    : r(renderer)
{
    // Only the outermost write checks, because the post-increment tests a depth of 0. A missing
    // target, or a cache key other than the one left by the last write, means the image was
    // replaced or written elsewhere. In that case what the readout and the damage tracker remember
    // about it no longer holds.
    if (r.m_writeDepth++ == 0 && (!r.m_s.target || r.m_s.target->cacheKey() != r.m_targetKey)) {
        r.m_readout.forget();
        r.m_damage.forget();
    }
}

DayChartRenderer::TargetWrite::~TargetWrite()
{
    // Recording the key after the outermost write lets the next operation recognize its own last
    // write. Nested writes leave the key alone.
    if (--r.m_writeDepth == 0 && r.m_s.target)
        r.m_targetKey = r.m_s.target->cacheKey();
}

QByteArray DayChartRenderer::frameKey() const
{
    // The key is the raw bytes of each value in turn. Any change in frame switches, bar count,
    // first visible bar, magnifier, palette, decimals, edition, image size or format, or font
    // family gives a new key.
    QByteArray key;
    auto add = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), qsizetype(sizeof v)); };
    K_CHAR_FRAME_INFO info = m_s.info();
    // Each pass sets freshlyDrawn itself, so it is zeroed in the copy and cannot change the key.
    info.freshlyDrawn = 0;
    add(info);
    add(m_s.count());
    add(m_s.first());
    const Magnifier& m = m_s.view().magnifier;
    add(m.level);
    add(m.step);
    add(m.window);
    add(m.valid);
    add(m_s.palette);
    add(m_s.stock.decimals);
    add(m_s.simplified);
    add(m_s.target->size());
    add(m_s.target->format());
    key.append(m_s.family.toUtf8());
    return key;
}

void DayChartRenderer::drawFrame()
{
    // This paint refills derived with the values taken from all visible bars, and endPass compares
    // them afterwards.
    m_s.derived.clear();
    // When fillBackground reports true, the readout forgets what it had written.
    if (m_painter.fillBackground())
        m_readout.forget();
    m_s.target->bits(); // detached before painting: the fills write the buffer the painter paints
    QPainter p(m_s.target);
    m_painter.drawPriceArea(p);
    m_readout.drawTitle(p);
    m_painter.drawSubPanes(p);
}

bool DayChartRenderer::DrawChart()
{
    // drawn is cleared first, so any early return leaves pictureCurrent false.
    m_s.drawn = false;
    if (!m_s.target || m_s.target->isNull() || !m_s.in.info || !m_s.in.view)
        return false;
    QElapsedTimer took;
    took.start();
    TargetWrite write(*this);
    m_animator.liftOverlay(); // the pass draws the frame alone
    K_CHAR_FRAME_INFO& info = m_s.info();
    DayChartViewState& v = m_s.view();
    v.dataChanged = true; // until this pass is through
    // The stock is fetched anew on every pass. Without a provider, the defaults of DayChartStock
    // are used.
    m_s.stock = m_s.in.stock ? m_s.in.stock() : DayChartStock();
    const int w = m_s.target->width(), h = m_s.target->height();
    m_painter.setFonts(w, h);
    // A layout failure or an empty bar list drops the damage memory, so the next pass that
    // succeeds paints the whole picture.
    if (!LayoutChart(info, w, h, m_s.font) || m_s.count() == 0) {
        m_damage.forget();
        return false;
    }
    const int n = m_s.count();
    computePriceScale(info, m_s.bars(), m_s.first());
    widenReadout(info, m_readout.widthNeeded(info));
    m_painter.placeBars();

    // A live change redraws the columns it touched, as long as the layout,
    // the scales and the view hold; otherwise, or when the pass finds that
    // something drawn from all bars moved (the largest volume, an extreme,
    // a pane's range), the whole picture.
    bool partial = m_damage.beginPass(frameKey()) && n >= 2;
    const std::span<const DayBar> bars = m_s.bars();
    // Slot 0 compares each bar up to the offset of scratchLeftX, which leaves out the drawing
    // scratch the pass writes into the bars. Slot 1 compares the mark flags.
    m_damage.compareItems(0, bars.data(), n, sizeof(DayBar), offsetof(DayBar, scratchLeftX));
    m_damage.compareItems(1, std::span<const char>(m_s.marks));
    const QRect frame(0, info.titleHeight, info.chartWidth, info.imageHeight - info.titleHeight);
    // The mask covers the columns from the first changed bar to the last, starting no earlier than
    // the first visible bar, inside the frame below the title. For example, a tick on the last bar
    // masks just that bar's columns.
    m_s.mask = partial && m_damage.anyChanged() ? changedColumns(m_s.geometry, m_s.columns,
                   std::max(m_damage.firstChanged(), m_s.first()), m_damage.lastChanged(), frame)
                                                : QRect();
    // Past half the chart width, a partial paint saves little, so the whole picture is drawn. For
    // example, with chartWidth 800 a mask 401 wide makes the pass whole.
    if (m_s.mask.width() > info.chartWidth / 2) // as good as the whole picture
        partial = false;
    if (!partial)
        m_s.mask = QRect();
    if (partial && m_s.mask.isEmpty()) {
        // No visible bar changed: the frame stands; the texts may not.
        QPainter p(m_s.target);
        m_readout.drawTitle(p);
    } else {
        drawFrame();
        // endPass returns false when a partial pass's derived values differ from the last ones,
        // for example when a tick sets a new extreme. The masked paint is then incomplete, so the
        // frame is painted again unmasked and recorded as whole.
        if (!m_damage.endPass(partial, std::move(m_s.derived))) {
            partial = false;
            m_s.mask = QRect();
            drawFrame();
            m_damage.endPass(false, std::move(m_s.derived));
        }
    }
    m_lastPartial = partial;
    // lastPassDamage reads these two values. The mask is cleared afterwards so that readout and
    // overlay drawing between passes are not clipped to it.
    m_lastArea = partial ? m_s.mask : QRect(0, 0, w, h);
    m_s.mask = QRect();

    info.freshlyDrawn = 1;
    m_s.drawn = true;
    v.dataChanged = false;
    v.insertedInFront = 0;
    // Only a whole pass calls passDrawn.
    if (!partial)
        m_animator.passDrawn();
    // barsFromEnd is kept in 1..n and defaults to 2, the last bar before the forecast bar. With n
    // = 50 and barsFromEnd 2, bar 48 is selected.
    if (v.barsFromEnd < 1)
        v.barsFromEnd = std::min(2, n);
    if (v.barsFromEnd > n)
        v.barsFromEnd = n;
    const int bar = n - v.barsFromEnd;
    if (bar >= 0 && bar < n)
        m_controller.selectBar(bar, false);
    // The overlay goes back over the frame as it now stands.
    m_animator.frameRedrawn(partial ? m_lastArea : QRect(0, info.priceAreaTop, info.chartWidth, info.priceAreaHeight));
    qCDebug(lcCharts) << "day chart pass:" << n << "bars," << (partial ? "partial," : "whole,")
                      << took.nsecsElapsed() / 1000 << "us";
    return true;
}

QRegion DayChartRenderer::lastPassDamage() const
{
    if (!m_s.target)
        return {};
    // After a partial pass, the damage is the redrawn columns plus the regions the readout wrote.
    // Otherwise it is the whole image.
    if (!m_lastPartial)
        return QRegion(m_s.target->rect());
    return m_readout.written() + m_lastArea;
}

bool DayChartRenderer::SelectBarAt(bool fromMouse, int x, int y)
{
    TargetWrite write(*this);
    return m_controller.selectBarAt(fromMouse, x, y);
}

void DayChartRenderer::DrawReadout(int i)
{
    // An index out of range, or a missing target or frame info, returns before any write.
    if (!m_s.target || !m_s.in.info || i < 0 || i >= m_s.count())
        return;
    TargetWrite write(*this);
    m_readout.draw(i);
}

bool DayChartRenderer::RefreshOverlay()
{
    TargetWrite write(*this);
    // The overlay moves only over a current picture with an animator that is ready, and no more
    // often than due allows.
    if (!m_s.pictureCurrent() || !m_animator.ready())
        return false;
    const qint64 t = m_s.now();
    if (!m_animator.due(t))
        return false;
    // A page turn of the readout adds the band to the right of chartWidth, over the full image
    // height, to the overlay damage.
    if (m_readout.turnPage(t, m_s.view().selectedBar)) {
        const K_CHAR_FRAME_INFO& info = m_s.info();
        m_animator.addDamage(QRect(info.chartWidth, 0, info.imageWidth - info.chartWidth, info.imageHeight));
    }
    m_animator.refresh(m_controller.mouseY());
    return true;
}

int DayChartRenderer::overlayWaitMs() const
{
    if (!m_s.pictureCurrent() || !m_animator.ready())
        return -1;
    const qint64 t = m_s.now();
    // The wait is the sooner of the animator's next refresh and the readout's next page turn,
    // capped at one page period. For example, a page due in 200 ms and a refresh due in 33 ms give
    // 33.
    qint64 wait = m_animator.wantsRefresh(m_controller.mouseY()) ? m_animator.untilDue(t) : -1;
    if (m_readout.pagesDiffer() && m_s.view().selectedBar >= 0) {
        // A page time more than one period ahead of now is treated as due at once (0). Otherwise
        // the wait is the time left, never below 0.
        const qint64 page = t < m_readout.nextPageAt() - DayChartReadout::kPageMs
            ? 0
            : std::max<qint64>(0, m_readout.nextPageAt() - t);
        wait = wait < 0 ? page : std::min(wait, page);
    }
    // When nothing is due, wait stays -1, and the min keeps it -1.
    return int(std::min<qint64>(wait, DayChartReadout::kPageMs));
}

int DayChartRenderer::HandleChartKey(int key)
{
    TargetWrite write(*this);
    return m_controller.handleKey(key);
}

void DayChartRenderer::StepMagnifier(int delta)
{
    TargetWrite write(*this);
    m_controller.stepMagnifier(delta);
}

bool DayChartRenderer::ToggleTracking()
{
    TargetWrite write(*this);
    return m_controller.toggleTracking();
}

void DayChartRenderer::selectLastBar()
{
    TargetWrite write(*this);
    m_controller.selectLastBar();
}

void DayChartRenderer::ExportDecisionPerformance(QStringList& list) const
{
    if (m_s.count() <= 2)
        return;
    // Decimals come from the current stock when a provider is set, else from the stock of the last
    // pass.
    const int decimals = m_s.in.stock ? m_s.in.stock().decimals : m_s.stock.decimals;
    list = decisionPerformanceLines(decisionPerformanceTable(m_s.bars(), decimals));
}

} // namespace vxap
