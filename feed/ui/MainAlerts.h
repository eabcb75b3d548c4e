#pragma once
// The main window's side of the alert dialog: the display timer that shows
// queued alerts one showing at a time (started by 1130), and the service
// notice shown at most once a day.

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QTimer>

#include <functional>

namespace vxap {

class TOKBottomDlgShowMsg;

class MainAlerts : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 100;
    static constexpr int kMinNoticeLength = 11;

    // The dialog is created as a child of dialogParent; mainWindow receives
    // its messages.
    MainAlerts(QObject* mainWindow, QWidget* dialogParent);
    ~MainAlerts() override;

    TOKBottomDlgShowMsg* dialog() const { return m_dialog; }

    void queueAlert(const QByteArray& text, bool highlighted = false);
    // Message 1130.
    void enableTimer() { m_timer.start(); }
    bool timerActive() const { return m_timer.isActive(); }
    // Login failure: the queue is emptied and the dialog closed.
    void clearAndClose();
    // A notice address waiting for the display timer (once a day).
    void setPendingNotice(const QByteArray& address);
    bool noticePending() const { return m_noticePending; }
    // Message 1532: the notice now, modally.
    void showNotice(const QByteArray& address);
    // Message 1133 without a text: keep the dialog in front.
    bool bringForward();

    // Today, for tests that cross midnight.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // One run of the display timer.
    void onTimer();

private:
    QByteArray todayText() const;

    QObject* m_mainWindow;
    TOKBottomDlgShowMsg* m_dialog;
    QTimer m_timer;
    QByteArray m_notice;
    bool m_noticePending = false;
    std::function<QDate()> m_today;
};

} // namespace vxap
