#include "feed/ui/MainSessionUi.h"

#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TOKBottomDlgContract.h"
#include "feed/ui/TPasswordDlg.h"
#include "foundation/EditionText.h"
#include "platform/CredentialStore.h"
#include "platform/UserPrompter.h"

#include <QLabel>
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

}  // namespace vxap
