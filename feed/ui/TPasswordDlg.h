#pragma once
// The login dialog: account name and password, the proxy settings and the
// offline choices, shown modally before each connection. It remembers its
// inputs: the passwords in the desktop's credential store, everything else in
// the settings ("Common" and the root "SaveInfo").

#include "feed/core/LoginInputs.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vxap {

class CredentialStore;
class LoginMemo;
class UserPrompter;

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxInputLength = 20;

    // prompter shows the offline notice (nullptr: message boxes).
    // credentials keeps the passwords; nullptr when no credential store
    // answers: then passwords are not remembered and the dialog says so.
    // Neither is owned. The remembered values are loaded here.
    TPasswordDlg(UserPrompter* prompter, CredentialStore* credentials, QWidget* parent = nullptr);
    ~TPasswordDlg() override;

    // What the user entered, with the proxy defaults applied to an empty
    // address or port; `offline` is set by the offline button.
    LoginInputs inputs() const;

    bool canRememberPasswords() const { return m_credentials != nullptr; }

    // Keys of the two secrets in the credential store.
    static QString passwordKey(bool simplifiedEdition);
    static QString proxyPasswordKey();

    // What the dialog fills in at creation when the inputs are remembered:
    // the account name, and the password from the credential store (none
    // when the inputs are not remembered or the store has no password).
    static QString rememberedAccount();
    static std::optional<QString> rememberedPassword(CredentialStore* credentials);

    // Confirms the dialog without showing it: the given values replace the
    // loaded ones, then OK (or, for offline, the offline button without its
    // notice) runs as for a click. The dialog is closed afterwards.
    void confirmWithoutClick(const AutoLogin& values);

public Q_SLOTS:
    // OK: remember the inputs as chosen, then close with Accepted.
    void BitBtnOKClick();
    // Offline lookup: tell the user what it needs, then close with Accepted
    // and `offline` set; nothing is written.
    void SpeedButtonOffLineClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void setCaptions();
    void fillMemo();
    void loadRememberedValues();
    void storeInputs();
    void CheckBoxUseProxyClick();
    void proxyKindChanged();
    void centreOverParent();
    ProxySettings::Kind proxyKind() const;

    UserPrompter* m_prompter = nullptr;
    std::unique_ptr<UserPrompter> m_ownPrompter;
    CredentialStore* m_credentials = nullptr;
    bool m_offline = false;

    QLabel* m_imageLogo = nullptr;
    LoginMemo* m_memoPanel = nullptr;
    QLabel* m_labelName = nullptr;
    QLineEdit* m_editName = nullptr;
    QLabel* m_labelPassword = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_checkSaveInfo = nullptr;
    QCheckBox* m_checkOffline = nullptr;
    QCheckBox* m_checkUseProxy = nullptr;
    QLabel* m_noCredentialStore = nullptr;
    QGroupBox* m_groupProxy = nullptr;
    QLabel* m_labelIPaddress = nullptr;
    QLineEdit* m_editIPaddress = nullptr;
    QLabel* m_labelPortNum = nullptr;
    QLineEdit* m_editPortNum = nullptr;
    QRadioButton* m_radioHttp = nullptr;
    QRadioButton* m_radioSocks5 = nullptr;
    QRadioButton* m_radioSocks4 = nullptr;
    QLabel* m_labelProxyUser = nullptr;
    QLineEdit* m_editProxyUser = nullptr;
    QLabel* m_labelProxyPassword = nullptr;
    QLineEdit* m_editProxyPassword = nullptr;
    QPushButton* m_bitBtnOK = nullptr;
    QPushButton* m_bitBtnCancel = nullptr;
    QToolButton* m_speedButtonOffLine = nullptr;
};

} // namespace vxap
