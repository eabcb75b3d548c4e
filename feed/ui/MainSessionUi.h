#pragma once
// The main window's side of the connection session: dialogs, status texts
// and alerts.

#include "feed/core/FeedSession.h"
#include "feed/core/LoginInputs.h"

#include <QByteArrayList>
#include <QPointer>

#include <memory>
#include <optional>

namespace vxap {

class CredentialStore;
class MainAlerts;
class TFormMainAP;
class TPasswordDlg;
class UserPrompter;

class MainSessionUi : public SessionUi {
public:
    // credentials: where the login dialog remembers passwords; when none is
    // given, the desktop's store is looked for the first time the dialog opens.
    MainSessionUi(TFormMainAP* window, UserPrompter* prompter, CredentialStore* credentials);
    ~MainSessionUi() override;

    // Confirms the login dialog once without a click (automation, demo).
    void setAutoLogin(const AutoLogin& values) { m_autoLogin = values; }
    void setAlerts(MainAlerts* alerts) { m_alerts = alerts; }
    // The demo service needs no agreement.
    void setAgreementWaived(bool waived) { m_agreementWaived = waived; }

    bool loginDialogBusy() const override;
    bool runAgreement() override;
    std::optional<LoginInputs> runLoginDialog() override;
    void closeMainWindow() override;
    void showError(const QString& text, const QString& caption) override;
    void setStatusText(const QString& text) override;
    void addAlert(const QByteArray& text, bool highlighted) override;
    void clearAlerts() override;
    void showAlerts() override;
    void showStartupPanel() override;
    void loggedIn() override;
    void askMultiMonitor() override;
    void accountConfigChanged(const AccountConfigUpdate& update) override;
    void serviceAddressesChanged(const ServiceAddresses& addresses) override;
    void replayOffline() override;

    // Keeps the alert notice or the login dialog in front of the main window.
    void bringDialogsForward();

private:
    TFormMainAP* m_window;
    UserPrompter* m_prompter;
    CredentialStore* credentials();

    CredentialStore* m_credentials;
    std::unique_ptr<CredentialStore> m_ownCredentials;
    bool m_credentialsProbed = false;
    std::optional<AutoLogin> m_autoLogin;
    bool m_agreementWaived = false;
    bool m_agreementAccepted = false; // once per process, even when it cannot be stored
    bool m_dialogOpen = false;
    MainAlerts* m_alerts = nullptr;
    QPointer<TPasswordDlg> m_loginDialog;
};

} // namespace vxap
