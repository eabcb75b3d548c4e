#pragma once
// The login dialog's information memo: a read-only text sized to its lines
// inside a fixed panel, moved one pixel at a time so that a text longer than
// the panel passes by, with a pause at each end. Hovering pauses it; a click
// stops it for good and turns it into an ordinary scrollable box.

#include <QFrame>

class QTextEdit;
class QTimer;

namespace vxap {

class LoginMemo : public QFrame {
    Q_OBJECT
public:
    static constexpr int kStepMs = 33;
    static constexpr int kPauseMs = 5000;

    explicit LoginMemo(QWidget* parent = nullptr); // object name "PanelMemoMsg"

    // Replaces the text, sizes the memo to its lines and puts it at the top.
    void setText(const QString& text);

    // Starts or stops the movement; start() does nothing once a click has
    // stopped it.
    void start();
    void stop();

    QTextEdit* memo() const { return m_memo; }
    QTimer* timer() const { return m_timer; }
    bool stoppedByClick() const { return m_clicked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void TimerMoveMsgTimer();
    void sizeMemoToLines();
    void stopByClick();

    QTextEdit* m_memo = nullptr; // "MemoMsg"
    QTimer* m_timer = nullptr; // "TimerMoveMsg"
    bool m_movingUp = true;
    bool m_pausing = false;
    bool m_running = false; // wanted by the owner
    bool m_hovered = false;
    bool m_clicked = false;
};

} // namespace vxap
