#include "feed/ui/MainSessionUi.h"

#include "feed/ui/MainMenu.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TOKBottomDlgContract.h"
#include "feed/ui/TPasswordDlg.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "foundation/SettingsStore.h"
#include "platform/CredentialStore.h"
#include "platform/UserPrompter.h"

#include <QAction>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QUrl>
#include <QMessageBox>

namespace vxap {

MainSessionUi::MainSessionUi(TFormMainAP* window, UserPrompter* prompter, CredentialStore* credentials)
    : m_window(window), m_prompter(prompter), m_credentials(credentials)
{
}

MainSessionUi::~MainSessionUi()
{
    if (m_alertBox)
        m_alertBox->deleteLater();
}

bool MainSessionUi::loginDialogBusy() const { return m_dialogOpen; }

bool MainSessionUi::runAgreement()
{
    if (m_agreementWaived)
        return true;
    TOKBottomDlgContract dialog(m_window);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<LoginInputs> MainSessionUi::runLoginDialog()
{
    if (m_autoLogin) {
        const LoginInputs inputs = *m_autoLogin;
        m_autoLogin.reset();  // a refused login asks the user
        return inputs;
    }
    m_dialogOpen = true;
    TPasswordDlg dialog(m_prompter, credentials(), m_window);
    m_loginDialog = &dialog;
    const int result = dialog.exec();
    m_dialogOpen = false;
    if (result != QDialog::Accepted)
        return std::nullopt;
    return dialog.inputs();
}

CredentialStore* MainSessionUi::credentials()
{
    if (m_credentials || m_credentialsProbed)
        return m_credentials;
    m_credentialsProbed = true;
    if (KeychainCredentialStore::available()) {
        m_ownCredentials = std::make_unique<KeychainCredentialStore>();
        m_credentials = m_ownCredentials.get();
    }
    return m_credentials;
}

void MainSessionUi::closeMainWindow() { QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection); }

void MainSessionUi::showError(const QString& text, const QString& caption) { m_prompter->error(m_window, text, caption); }

void MainSessionUi::setStatusText(const QString& text) { m_window->setConnectionText(text); }

void MainSessionUi::addAlert(const QByteArray& text, bool) { m_alerts.append(text); }

void MainSessionUi::clearAlerts()
{
    m_alerts.clear();
    if (m_alertBox)
        m_alertBox->hide();
}

void MainSessionUi::showAlerts()
{
    if (m_alerts.isEmpty())
        return;
    // A plain notice window until the alert dialog with its queue arrives.
    if (!m_alertBox) {
        m_alertBox = new QMessageBox(QMessageBox::Information, m_window->applicationTitle(), QString(),
                                     QMessageBox::Ok, m_window);
        m_alertBox->setObjectName(QStringLiteral("AlertNotice"));
        m_alertBox->setModal(false);
        QObject::connect(m_alertBox, &QMessageBox::finished, m_window, [this] { m_alerts.clear(); });
    }
    QStringList lines;
    for (const QByteArray& a : std::as_const(m_alerts))
        lines << fromWire(a);
    m_alertBox->setText(lines.join(QLatin1Char('\n')));
    m_alertBox->show();
}

void MainSessionUi::bringDialogsForward()
{
    QWidget* front = nullptr;
    if (m_alertBox && m_alertBox->isVisible())
        front = m_alertBox;
    else if (m_loginDialog && m_loginDialog->isVisible())
        front = m_loginDialog;
    if (front) {
        front->raise();
        front->activateWindow();
    }
}

void MainSessionUi::showStartupPanel() { m_window->showStartupPanel(); }

void MainSessionUi::loggedIn() {}

void MainSessionUi::askMultiMonitor()
{
    QAction* item = m_window->mainMenu()->action(QStringLiteral("MenuMultiMonitor"));
    const int screens = int(QGuiApplication::screens().size());
    if (screens < 2) {
        item->setEnabled(false);
        return;
    }
    item->setEnabled(true);
    if (ReadSetting(QString(), QStringLiteral("UnShowMultiMonitorQuestion")).value_or(QString()) != QLatin1String("1")) {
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
        const bool use = m_prompter->askYesNo(m_window, text, m_window->applicationTitle(), false);
        WriteSetting(QString(), QStringLiteral("UseMultiMonitor"), use ? QStringLiteral("1") : QStringLiteral("0"));
    }
    item->setChecked(ReadSetting(QString(), QStringLiteral("UseMultiMonitor")).value_or(QString()) == QLatin1String("1"));
}

void MainSessionUi::accountConfigChanged(const AccountConfigUpdate& update)
{
    if (update.subCode != 1)
        return;
    // The service's help pages replace the spare items of the Help menu.
    const QList<QAction*> spares = m_window->mainMenu()->spareHelpItems();
    for (QAction* spare : spares) {
        spare->setVisible(false);
        spare->disconnect();
    }
    m_window->mainMenu()->showHelpSeparator(!update.helpPages.isEmpty());
    const bool convert = editions().simplifiedEdition && editions().traditionalLocale;
    for (qsizetype i = 0; i < update.helpPages.size() && i < spares.size(); ++i) {
        QAction* item = spares.at(i);
        const QString name = fromWire(update.helpPages.at(i).first);
        item->setText(convert ? toSimplified(name) : name);
        item->setVisible(true);
        item->setEnabled(true);
        const QUrl address(QString::fromLatin1(update.helpPages.at(i).second));
        QObject::connect(item, &QAction::triggered, item, [address] {
            // Only web pages are handed to the desktop.
            if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"))
                QDesktopServices::openUrl(address);
        });
    }
}

}  // namespace vxap
