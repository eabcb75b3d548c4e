/*
 * Implements the session's UI hooks for the main window, mostly by forwarding to the window, the
 * prompter or the alerts object; with no alerts set, the alert calls do nothing. The agreement
 * dialog repeats until accepted, and the login dialog either runs modally or confirms once with
 * stored values. The credential store is looked up lazily at most once. Screen count drives the
 * multi-monitor question, and account updates turn the Help menu's spare items into page links.
 */
#include "feed/ui/MainSessionUi.h"

#include "feed/ui/MainAlerts.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TOKBottomDlgContract.h"
#include "feed/ui/TOKBottomDlgShowMsg.h"
#include "feed/ui/TPasswordDlg.h"
#include "foundation/C_REGISTER.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Logging.h"
#include "platform/widgets/CredentialStore.h"
#include "platform/widgets/UserPrompter.h"

#include <QAction>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QUrl>

namespace vxap {

MainSessionUi::MainSessionUi(TFormMainAP* window, UserPrompter* prompter, CredentialStore* credentials)
    : m_window(window)
    , m_prompter(prompter)
    , m_credentials(credentials)
{
}

MainSessionUi::~MainSessionUi() = default;

bool MainSessionUi::loginDialogBusy() const
{
    return m_dialogOpen;
}

// After an acceptance, later calls return true without a dialog; a refusal stores false, so the
// next call asks again.
bool MainSessionUi::runAgreement()
{
    if (m_agreementWaived || m_agreementAccepted)
        return true;
    TOKBottomDlgContract dialog(m_window);
    qCInfo(lcStartup) << "first run: the user agreement waits for an answer";
    m_agreementAccepted = dialog.exec() == QDialog::Accepted;
    return m_agreementAccepted;
}

std::optional<LoginInputs> MainSessionUi::runLoginDialog()
{
    // m_dialogOpen spans the dialog's whole run so loginDialogBusy() reports it to the session.
    m_dialogOpen = true;
    TPasswordDlg dialog(m_prompter, credentials(), m_window);
    // m_loginDialog is a QPointer to a stack dialog; it clears when the dialog is destroyed at
    // return, so bringDialogsForward() never touches a dead dialog.
    m_loginDialog = &dialog;
    int result = QDialog::Rejected;
    if (m_autoLogin) {
        const AutoLogin values = *m_autoLogin;
        m_autoLogin.reset(); // a refused login asks the user
        dialog.confirmWithoutClick(values);
        result = dialog.result();
    } else {
        result = dialog.exec();
    }
    m_dialogOpen = false;
    // Nothing reaches the window on refusal; only an accepted login passes its save-received
    // choice on.
    if (result != QDialog::Accepted)
        return std::nullopt;
    const LoginInputs inputs = dialog.inputs();
    m_window->setSaveInfo(inputs.saveReceived);
    return inputs;
}

CredentialStore* MainSessionUi::credentials()
{
    // A store given to the constructor is used as is; otherwise the desktop keychain is probed
    // once, and if unavailable every later call returns nullptr without probing again.
    if (m_credentials || m_credentialsProbed)
        return m_credentials;
    m_credentialsProbed = true;
    if (KeychainCredentialStore::available()) {
        m_ownCredentials = std::make_unique<KeychainCredentialStore>();
        m_credentials = m_ownCredentials.get();
    }
    return m_credentials;
}

void MainSessionUi::closeMainWindow()
{
    // Queued, so the close happens after the current session call has returned to the event loop.
    QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
}

void MainSessionUi::showError(const QString& text, const QString& caption)
{
    m_prompter->error(m_window, text, caption);
}

void MainSessionUi::setStatusText(const QString& text)
{
    m_window->setConnectionText(text);
}

void MainSessionUi::addAlert(const QByteArray& text, bool highlighted)
{
    if (m_alerts)
        m_alerts->queueAlert(text, highlighted);
}

void MainSessionUi::clearAlerts()
{
    if (m_alerts)
        m_alerts->clearAndClose();
}

void MainSessionUi::showAlerts()
{
    postAppMessage(m_window, msg::kShowAlerts);
}

void MainSessionUi::bringDialogsForward()
{
    // When the alerts report they came forward, the login dialog is left where it is.
    if (m_alerts && m_alerts->bringForward())
        return;
    if (m_loginDialog && m_loginDialog->isVisible()) {
        m_loginDialog->raise();
        m_loginDialog->activateWindow();
    }
}

void MainSessionUi::serviceAddressesChanged(const ServiceAddresses& addresses)
{
    // The service's notice is shown once a day by the alert timer.
    if (m_alerts && addresses.browserPopup.size() >= MainAlerts::kMinNoticeLength)
        m_alerts->setPendingNotice(addresses.browserPopup);
    m_window->setNewsAddress(addresses.rollNews);
}

void MainSessionUi::replayOffline()
{
    m_window->replayOffline();
}

void MainSessionUi::showStartupPanel()
{
    m_window->showStartupPanel();
}

void MainSessionUi::loggedIn() { }

void MainSessionUi::askMultiMonitor()
{
    QAction* item = m_window->mainMenu()->action(QStringLiteral("MenuMultiMonitor"));
    const int screens = int(QGuiApplication::screens().size());
    // With a single screen the item is disabled and no question is asked.
    if (screens < 2) {
        item->setEnabled(false);
        return;
    }
    item->setEnabled(true);
    // The question is skipped only when the stored flag is exactly "1"; a missing setting counts
    // as not set.
    if (ReadSetting(QString(), QStringLiteral("UnShowMultiMonitorQuestion")).value_or(QString())
        != QLatin1String("1")) {
        const bool simplified = editions().simplifiedEdition;
        const QString text = QString::fromUtf8(simplified ? "目前发现有 %1 个显屏可供使用\r\n"
                                                            "请以下列步骤操作:\r\n"
                                                            "1.选择'运行',即可使用多屏幕功能\r\n"
                                                            "2.选择左上角菜单'主功能'\r\n"
                                                            "3.选择'新建功能视窗',即可将新视窗放入多屏幕上"
                                                          : "目前發現有 %1 個螢幕可供使用\r\n"
                                                            "請以下列步驟操作:\r\n"
                                                            "1.選擇'運行',即可使用多螢幕功能\r\n"
                                                            "2.選擇左上角選單'主功能'\r\n"
                                                            "3.選擇'新建功能視窗',即可將新視窗放入多螢幕上")
                                 .arg(screens);
        // dontAsk can only become true through the alert dialog; the prompter path stores the
        // answer but never the do-not-ask flag.
        bool use = false;
        bool dontAsk = false;
        if (m_alerts) {
            // The alert dialog in question mode, modally.
            TOKBottomDlgShowMsg* dialog = m_alerts->dialog();
            dialog->setQuestionMode(true);
            dialog->ShowMemoText(text);
            use = dialog->exec() == QDialog::Accepted;
            dontAsk = dialog->dontAskAgain();
            // Question mode is switched off again so the alert dialog returns to showing alerts.
            dialog->setQuestionMode(false);
        } else {
            use = m_prompter->askYesNo(m_window, text, m_window->applicationTitle(), false);
        }
        WriteSetting(QString(), QStringLiteral("UseMultiMonitor"), use ? QStringLiteral("1") : QStringLiteral("0"));
        if (dontAsk)
            WriteSetting(QString(), QStringLiteral("UnShowMultiMonitorQuestion"), QStringLiteral("1"));
    }
    // The checked state always follows the stored setting, whether or not the question was asked
    // this time.
    item->setChecked(
        ReadSetting(QString(), QStringLiteral("UseMultiMonitor")).value_or(QString()) == QLatin1String("1"));
}

void MainSessionUi::accountConfigChanged(const AccountConfigUpdate& update)
{
    // Only sub-code 1 carries help pages; every other update is ignored.
    if (update.subCode != 1)
        return;
    // The service's help pages replace the spare items of the Help menu.
    const QList<QAction*> spares = m_window->mainMenu()->spareHelpItems();
    // Every spare is hidden and has all its signal connections dropped first, so handlers from
    // earlier pages do not pile up on reused items.
    for (QAction* spare : spares) {
        spare->setVisible(false);
        spare->disconnect();
    }
    m_window->mainMenu()->showHelpSeparator(!update.helpPages.isEmpty());
    // Names are converted only when the edition is Simplified but the system locale is
    // Traditional.
    const bool convert = editions().simplifiedEdition && editions().traditionalLocale;
    // Pages beyond the spare count are dropped: 25 pages show only the first 20.
    for (qsizetype i = 0; i < update.helpPages.size() && i < spares.size(); ++i) {
        QAction* item = spares.at(i);
        const QString name = fromWire(update.helpPages.at(i).first);
        item->setText(convert ? toSimplified(name) : name);
        item->setVisible(true);
        item->setEnabled(true);
        const QUrl address(QString::fromLatin1(update.helpPages.at(i).second));
        // The item is the connection's context, so the handler goes away when the item is
        // destroyed or disconnected above.
        QObject::connect(item, &QAction::triggered, item, [address] {
            // Only web pages are handed to the desktop.
            if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"))
                QDesktopServices::openUrl(address);
        });
    }
}

} // namespace vxap
