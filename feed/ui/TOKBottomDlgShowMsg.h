#pragma once
// The one dialog for alerts, server notices and questions. Texts wait in a
// queue and are shown one per showing; a spoken alert (first byte ESC) names
// a stock, shows "查看此股" when the stock is known and is read aloud through
// the service's text-to-speech or sound page in a hidden browser control.
//
// The dialog shows itself non-modally for alerts; notices and questions are
// modal. Closing posts 1130 to the main window so the next alert follows.

#include "feed/core/AlertText.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vxap {

class WebPageHost;

class TOKBottomDlgShowMsg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultCancel = 2;
    static constexpr int kResultJump = 3;
    static constexpr int kStockRecordSize = 76;

    // The 76-byte record of a known code.
    using StockLookup = std::function<std::optional<QByteArray>(const QByteArray& code)>;
    struct SpeechAddresses {
        QByteArray tts;
        QByteArray sound;
    };

    // mainWindow receives 1130 and 1137 (the jump to a stock).
    TOKBottomDlgShowMsg(QObject* mainWindow, QWidget* parent = nullptr);
    ~TOKBottomDlgShowMsg() override;

    // Browser controls; by default hidden WebViews of this dialog.
    void setPageHosts(std::unique_ptr<WebPageHost> notice, std::unique_ptr<WebPageHost> sound);
    void setStockLookup(StockLookup lookup) { m_lookup = std::move(lookup); }
    void setSpeechAddresses(std::function<SpeechAddresses()> source) { m_addresses = std::move(source); }

    // A highlighted alert (the service's decision alerts) is shown in bold red.
    void QueueAlert(const QByteArray& text, bool highlighted = false);
    void ShowMemoText(const QString& text);
    void SetNotice(const QByteArray& address);
    void ClearAlerts();
    void setQuestionMode(bool on) { m_questionMode = on; }

    QByteArrayList queue() const { return m_queue; }
    bool memoInUse() const { return m_memoInUse; }
    bool dontAskAgain() const;

    QString labelText() const;
    // Whether the alert on show is a highlighted one.
    bool labelHighlighted() const { return m_labelHighlighted; }
    QPushButton* jumpButton() const { return m_jump; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* speechImage() const { return m_speech; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FormClose(int result);
    void takeFirstAlert();
    void playAlert(const SpokenAlert& alert);
    void fadeStep();
    void arrange();
    QString defaultCaption() const;

    QObject* m_mainWindow;
    StockLookup m_lookup;
    std::function<SpeechAddresses()> m_addresses;
    std::unique_ptr<WebPageHost> m_noticePage;
    std::unique_ptr<WebPageHost> m_soundPage;

    QLabel* m_label = nullptr;
    QFrame* m_bevel = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_jump = nullptr;
    QCheckBox* m_disableShow = nullptr;
    QLabel* m_speech = nullptr;
    QWidget* m_noticeArea = nullptr;
    QTimer m_fade;

    QByteArrayList m_queue;
    QList<bool> m_highlighted; // beside m_queue, entry for entry
    bool m_labelHighlighted = false;
    QByteArray m_noticeAddress;
    QByteArray m_jumpRecord;
    bool m_questionMode = false;
    bool m_memoInUse = false;
    bool m_noticeShown = false;
};

} // namespace vxap
