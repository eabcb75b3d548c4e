/*
 * Moves a read-only text edit inside this frame, changing the widget's position instead of
 * scrolling its contents. sizeMemoToLines makes the memo as tall as its wrapped text and keeps its
 * offset between the panel's top and the lowest offset at which its bottom still fills the panel.
 * Each timer tick moves that offset one pixel, and a longer pause at each end reverses the
 * direction. The event filter pauses movement on hover, and the first click turns the memo into a
 * normal scrolling box for good. m_running records what the owner asked for, so leaving the memo
 * resumes only movement that was wanted.
 */
#include "feed/ui/LoginMemo.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vxap {

LoginMemo::LoginMemo(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelMemoMsg"));
    setFrameShape(QFrame::NoFrame);

    m_memo = new QTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoMsg"));
    m_memo->setReadOnly(true);
    m_memo->setFrameShape(QFrame::NoFrame);
    m_memo->setLineWrapMode(QTextEdit::WidgetWidth);
    // Both scroll bars stay off while the memo moves, because the frame clips it instead.
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->installEventFilter(this);
    // Presses arrive at the viewport, not the text edit, so both are watched: the edit for enter
    // and leave, the viewport for clicks.
    m_memo->viewport()->installEventFilter(this);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerMoveMsg"));
    // A precise timer keeps the 33 ms steps even, giving about 30 pixels a second.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kStepMs);
    connect(m_timer, &QTimer::timeout, this, &LoginMemo::TimerMoveMsgTimer);
}

void LoginMemo::setText(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_memo->setPlainText(plain);
    m_movingUp = true;
    m_pausing = false;
    m_timer->setInterval(kStepMs);
    // The memo is put back at the top before sizing, since sizeMemoToLines keeps the current
    // offset when it is still within bounds.
    m_memo->move(m_memo->x(), contentsRect().y());
    sizeMemoToLines();
}

void LoginMemo::start()
{
    m_running = true;
    // Movement waits while the mouse is over the memo or after a click; m_running lets the Leave
    // handler start it later.
    if (!m_clicked && !m_hovered)
        m_timer->start();
}

void LoginMemo::stop()
{
    m_running = false;
    m_timer->stop();
}

void LoginMemo::sizeMemoToLines()
{
    const QRect area = contentsRect();
    // After a click the memo simply fills the panel and scrolls by itself.
    if (m_clicked) {
        m_memo->setGeometry(area);
        return;
    }
    // The memo's own document, laid out at the memo's width: the memo is as
    // tall as its wrapped lines and the panel shows a window onto it.
    QTextDocument* doc = m_memo->document();
    doc->setTextWidth(area.width());
    const int height = static_cast<int>(std::ceil(doc->size().height()));
    // lowest is the offset at which the memo's bottom meets the panel's bottom: a 100 px panel and
    // 250 px of text give -150, and text shorter than the panel gives 0, so it never moves.
    const int lowest = std::min(0, area.height() - height);
    // The clamp keeps the current position across resizes and font changes while it is still
    // valid.
    const int y = std::clamp(m_memo->y() - area.y(), lowest, 0);
    m_memo->setGeometry(area.x(), area.y() + y, area.width(), height);
}

void LoginMemo::TimerMoveMsgTimer()
{
    // The tick after a pause only reverses direction and restores the step interval; movement
    // resumes on the following tick.
    if (m_pausing) {
        m_pausing = false;
        m_movingUp = !m_movingUp;
        m_timer->setInterval(kStepMs);
        return;
    }
    const QRect area = contentsRect();
    const int lowest = std::min(0, area.height() - m_memo->height());
    int y = m_memo->y() - area.y();
    if (m_movingUp && y > lowest)
        --y;
    else if (!m_movingUp && y < 0)
        ++y;
    m_memo->move(area.x(), area.y() + y);
    // Reaching either end starts the 5-second pause; when the text fits, both bounds are 0, so
    // every tick alternates between pausing and turning.
    if ((m_movingUp && y <= lowest) || (!m_movingUp && y >= 0)) {
        m_pausing = true;
        m_timer->setInterval(kPauseMs);
    }
}

void LoginMemo::stopByClick()
{
    m_clicked = true;
    m_timer->stop();
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_memo->setGeometry(contentsRect());
    // The scroll bar starts at the top, whatever offset the movement had reached.
    m_memo->verticalScrollBar()->setValue(0);
}

bool LoginMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_memo) {
        if (event->type() == QEvent::Enter) {
            m_hovered = true;
            m_timer->stop();
        } else if (event->type() == QEvent::Leave) {
            m_hovered = false;
            // Movement resumes only when the owner still wants it and no click has stopped it.
            if (m_running && !m_clicked)
                m_timer->start();
        }
    } else if (watched == m_memo->viewport() && event->type() == QEvent::MouseButtonPress && !m_clicked) {
        stopByClick();
    }
    // Events are passed on, not consumed, so the text edit still handles them.
    return QFrame::eventFilter(watched, event);
}

void LoginMemo::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A width change re-wraps the text, so the memo's height is measured again.
    sizeMemoToLines();
}

void LoginMemo::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        sizeMemoToLines();
}

} // namespace vxap
