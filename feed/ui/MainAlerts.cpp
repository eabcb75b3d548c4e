/*
 * Drives the TOKBottomDlgShowMsg created at construction: alerts are queued into it, and the timer
 * decides when it appears. Each onTimer run stops the timer. If alerts are queued or the memo is
 * in use, the run shows the dialog without modality and restarts the timer only while alerts
 * remain. Otherwise it shows a pending notice when today's text differs from the one stored under
 * "PopupMsgDate". showNotice and bringForward act at once, and each does nothing when the dialog's
 * state makes it unnecessary.
 */
#include "feed/ui/MainAlerts.h"

#include "feed/ui/TOKBottomDlgShowMsg.h"
#include "foundation/C_REGISTER.h"
#include "foundation/TextHelpers.h"

#include <QApplication>
#include <QWidget>

namespace vxap {

MainAlerts::MainAlerts(QObject* mainWindow, QWidget* dialogParent)
    : QObject(dialogParent)
    , m_mainWindow(mainWindow)
    , m_dialog(new TOKBottomDlgShowMsg(mainWindow, dialogParent))
{
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &MainAlerts::onTimer);
}

MainAlerts::~MainAlerts() = default;

void MainAlerts::queueAlert(const QByteArray& text, bool highlighted)
{
    m_dialog->QueueAlert(text, highlighted);
}

void MainAlerts::clearAndClose()
{
    m_dialog->ClearAlerts();
    if (m_dialog->isVisible())
        m_dialog->done(QDialog::Accepted);
}

void MainAlerts::setPendingNotice(const QByteArray& address)
{
    m_notice = address;
    m_noticePending = true;
}

QByteArray MainAlerts::todayText() const
{
    const QDate today = m_today ? m_today() : QDate::currentDate();
    // Only the day comes from the clock; the time is fixed at noon, so calls on the same day give
    // the same text.
    return DateTimePrefix(QByteArray(), true, QDateTime(today, QTime(12, 0)));
}

void MainAlerts::showNotice(const QByteArray& address)
{
    // Addresses shorter than 11 bytes are ignored, and a dialog already on screen is not replaced.
    if (address.size() < kMinNoticeLength || m_dialog->isVisible())
        return;
    m_dialog->SetNotice(address);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->show();
}

bool MainAlerts::bringForward()
{
    if (!m_dialog->isVisible() || QApplication::activeWindow() == m_dialog)
        return false;
    // While the main window is minimized the dialog is not pushed forward.
    if (auto* top = qobject_cast<QWidget*>(m_mainWindow); top && top->isMinimized())
        return false;
    m_dialog->raise();
    m_dialog->activateWindow();
    return true;
}

void MainAlerts::onTimer()
{
    // The timer is stopped first so each run happens once; it restarts below only while alerts are
    // waiting.
    m_timer.stop();
    if (m_dialog->isVisible())
        return;
    if (!m_dialog->queue().isEmpty() || m_dialog->memoInUse()) {
        m_dialog->setWindowModality(Qt::NonModal);
        m_dialog->show();
        auto* top = qobject_cast<QWidget*>(m_mainWindow);
        // The dialog is raised only when the main window is not minimized or is not a widget.
        if (!top || !top->isMinimized()) {
            m_dialog->raise();
            m_dialog->activateWindow();
        }
        if (!m_dialog->queue().isEmpty())
            m_timer.start();
        return;
    }
    if (m_noticePending && m_notice.size() >= kMinNoticeLength) {
        const QByteArray today = todayText();
        // Comparing with the stored text shows the notice at most once a day; the date is written
        // only after the notice is shown.
        if (ReadSetting(QString(), QStringLiteral("PopupMsgDate")).value_or(QString()).toLatin1() != today) {
            showNotice(m_notice);
            WriteSetting(QString(), QStringLiteral("PopupMsgDate"), QString::fromLatin1(today));
        }
    }
    // The pending flag is cleared even when nothing was shown, for example when today's notice was
    // already shown.
    m_noticePending = false;
}

} // namespace vxap
