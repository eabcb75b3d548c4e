/*
 * Builds and runs the login dialog. The constructor creates the controls, sets the captions by
 * edition and locale, fills the memo panel and loads the remembered inputs, in that order, so the
 * restored check boxes and radio buttons already drive the proxy group through their connected
 * slots. OK writes the inputs back through storeInputs and then accepts: plain values go to the
 * "Common" group and the root, passwords to the credential store. The offline button and an
 * offline confirmWithoutClick accept without writing anything. The caller reads the result through
 * inputs() after the dialog closes.
 */
#include "feed/ui/TPasswordDlg.h"

#include "feed/ui/LoginMemo.h"
#include "foundation/C_REGISTER.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "platform/Fonts.h"
#include "platform/widgets/CredentialStore.h"
#include "platform/widgets/UserPrompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vxap {

namespace {

// Width of the logo panel. Because the layout uses SetFixedSize, this also fixes the dialog's
// width, and the logo pixmap is drawn to the same width.
constexpr int kDialogWidth = 380;
constexpr int kMemoPanelHeight = 84;
// Height of the logo strip. The logo font is two thirds of it: 36 * 2 / 3 = 24 pixels.
constexpr int kLogoHeight = 36;
// Window opacity as a fraction: 240 / 255 is about 0.94, so the dialog is slightly see-through.
constexpr qreal kOpacity = 240.0 / 255.0;
// Settings group that holds every remembered login value except the offline switch, which is kept
// at the root.
const char kCommonKey[] = "Common";

// Shown when the server has not sent a memo text yet.
const char kBuiltInMemo[] = "歡迎使用 VxAP 市場分析系統。\n"
                            "請輸入帳號名稱與密碼後按 OK 登入。\n"
                            "經由代理伺服器連線時，請勾選「使用代理伺服器」，"
                            "並填寫位址、埠號與代理種類。\n"
                            "勾選「開啟離線查看功能」後，連線時查詢過的股票與功能將會儲存，"
                            "離線時按「離線查看」即可查看。\n"
                            "帳號名稱限用英文字母、數字、'_' 與 '-'，最多20個字。";

// Reads the UTF-8 literals of this file, such as kBuiltInMemo.
QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

// One text in its two character forms.
QString pick(bool simplified, const char* traditional, const char* simplifiedText)
{
    // A true flag picks the second text. Callers pass either the edition flag or the locale test.
    return QString::fromUtf8(simplified ? simplifiedText : traditional);
}

// The label is owned by parent, so Qt deletes it with the dialog.
QLabel* makeLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit* makeEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Password fields show '*' for each character, whatever the style's habit.
void maskWithStars(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

// Paints the logo instead of loading an image: a dark blue fill with "VxAP" in bold white, left
// aligned 10 pixels in and vertically centred.
QPixmap logoPixmap(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(0x20, 0x3a, 0x78));
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(height * 2 / 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 0, width - 20, height), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("VxAP"));
    return pixmap;
}

} // namespace

// The two editions keep their passwords under different keys, so one edition never reads the
// other's secret.
QString TPasswordDlg::passwordKey(bool simplifiedEdition)
{
    return simplifiedEdition ? QStringLiteral("ChinaLoginPassword") : QStringLiteral("LoginPassword");
}

QString TPasswordDlg::proxyPasswordKey()
{
    return QStringLiteral("ProxyPassword");
}

// Returns the account name only when SaveInfo is exactly "1"; any other value, or none, gives an
// empty string. Unlike rememberedPassword, it needs no credential store.
QString TPasswordDlg::rememberedAccount()
{
    if (ReadSetting(QLatin1String(kCommonKey), QStringLiteral("SaveInfo")).value_or(QString()) != QLatin1String("1"))
        return QString();
    return ReadSetting(QLatin1String(kCommonKey),
        editions().simplifiedEdition ? QStringLiteral("ChinaUserID") : QStringLiteral("UserID"))
        .value_or(QString());
}

// Gives nullopt when there is no store, when SaveInfo is not "1", when the store reports anything
// but Found, or when the stored secret is empty. A caller therefore never gets an empty password.
std::optional<QString> TPasswordDlg::rememberedPassword(CredentialStore* credentials)
{
    if (!credentials
        || ReadSetting(QLatin1String(kCommonKey), QStringLiteral("SaveInfo")).value_or(QString()) != QLatin1String("1"))
        return std::nullopt;
    const SecretResult password = credentials->readSecret(passwordKey(editions().simplifiedEdition));
    if (password.status != SecretResult::Found || password.secret.isEmpty())
        return std::nullopt;
    return password.secret;
}

TPasswordDlg::TPasswordDlg(UserPrompter* prompter, CredentialStore* credentials, QWidget* parent)
    : QDialog(parent)
    , m_prompter(prompter)
    , m_credentials(credentials)
{
    // Without a prompter, the dialog makes its own message box prompter and m_ownPrompter keeps it
    // alive as long as the dialog. A prompter passed in stays the caller's.
    if (!m_prompter) {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>();
        m_prompter = m_ownPrompter.get();
    }
    setObjectName(QStringLiteral("TPasswordDlg"));
    // Keeps the dialog above the main window while it waits for the login.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowOpacity(kOpacity);

    QFont font = mainFont();
    font.setPointSize(9);
    setFont(font);

    // The order matters: buildControls connects the check box and radio slots before
    // loadRememberedValues restores the values. A remembered proxy setting therefore shows the
    // proxy group, and a remembered SOCKS4 disables the user fields.
    buildControls();
    setCaptions();
    fillMemo();
    loadRememberedValues();
    // Runs after loading, so the warning also appears when the store stopped answering during
    // loadRememberedValues and m_credentials was cleared there.
    m_noCredentialStore->setVisible(!m_credentials);
}

TPasswordDlg::~TPasswordDlg() = default;

void TPasswordDlg::buildControls()
{
    auto* panelLogo = new QFrame(this);
    panelLogo->setObjectName(QStringLiteral("PanelLogo"));
    panelLogo->setFrameShape(QFrame::StyledPanel);
    panelLogo->setFrameShadow(QFrame::Sunken);
    m_imageLogo = makeLabel("ImageLogo", panelLogo);
    m_imageLogo->setPixmap(logoPixmap(kDialogWidth, kLogoHeight));
    m_imageLogo->setFixedHeight(kLogoHeight);
    m_memoPanel = new LoginMemo(panelLogo);
    m_memoPanel->setFixedHeight(kMemoPanelHeight);
    auto* logoLayout = new QVBoxLayout(panelLogo);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->setSpacing(0);
    logoLayout->addWidget(m_imageLogo);
    logoLayout->addWidget(m_memoPanel);

    m_labelName = makeLabel("LabelName", this);
    m_editName = makeEdit("EditName", this);
    // The account and password fields take at most kMaxInputLength (20) characters, the limit the
    // built-in memo states for account names.
    m_editName->setMaxLength(kMaxInputLength);
    m_labelPassword = makeLabel("LabelPassword", this);
    m_password = makeEdit("Password", this);
    m_password->setMaxLength(kMaxInputLength);
    maskWithStars(m_password);
    auto* accountGrid = new QGridLayout;
    accountGrid->addWidget(m_labelName, 0, 0);
    accountGrid->addWidget(m_editName, 0, 1);
    accountGrid->addWidget(m_labelPassword, 1, 0);
    accountGrid->addWidget(m_password, 1, 1);

    m_checkSaveInfo = new QCheckBox(this);
    m_checkSaveInfo->setObjectName(QStringLiteral("CheckBoxSaveInfo"));
    m_checkOffline = new QCheckBox(this);
    m_checkOffline->setObjectName(QStringLiteral("CheckBoxOffline"));
    m_checkUseProxy = new QCheckBox(this);
    m_checkUseProxy->setObjectName(QStringLiteral("CheckBoxUseProxy"));
    m_noCredentialStore = makeLabel("LabelNoCredentialStore", this);
    m_noCredentialStore->setWordWrap(true);
    m_noCredentialStore->setStyleSheet(QStringLiteral("color: #a00000"));
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(m_checkSaveInfo);
    checkRow->addWidget(m_checkOffline);
    checkRow->addStretch();

    m_groupProxy = new QGroupBox(this);
    m_groupProxy->setObjectName(QStringLiteral("GroupBoxProxySetup"));
    m_labelIPaddress = makeLabel("LabelIPaddress", m_groupProxy);
    m_editIPaddress = makeEdit("EditIPaddress", m_groupProxy);
    m_labelPortNum = makeLabel("LabelPortNum", m_groupProxy);
    m_editPortNum = makeEdit("EditPortNum", m_groupProxy);
    // The validator accepts 0 to 65535 while typing, but inputs() passes on only 1 to 65535. 1080
    // is shown until a remembered port replaces it.
    m_editPortNum->setValidator(new QIntValidator(0, 65535, m_editPortNum));
    m_editPortNum->setText(QStringLiteral("1080"));
    m_radioHttp = new QRadioButton(QStringLiteral("HTTP"), m_groupProxy);
    m_radioHttp->setObjectName(QStringLiteral("RadioButtonHttp"));
    m_radioHttp->setChecked(true);
    m_radioSocks5 = new QRadioButton(QStringLiteral("SOCKS5"), m_groupProxy);
    m_radioSocks5->setObjectName(QStringLiteral("RadioButtonSocks5"));
    m_radioSocks4 = new QRadioButton(QStringLiteral("SOCKS4"), m_groupProxy);
    m_radioSocks4->setObjectName(QStringLiteral("RadioButtonSocks4"));
    m_labelProxyUser = makeLabel("LabelProxyUser", m_groupProxy);
    m_editProxyUser = makeEdit("EditProxyUser", m_groupProxy);
    m_labelProxyPassword = makeLabel("LabelProxyPassword", m_groupProxy);
    m_editProxyPassword = makeEdit("EditProxyPassword", m_groupProxy);
    maskWithStars(m_editProxyPassword);
    auto* proxyGrid = new QGridLayout(m_groupProxy);
    proxyGrid->addWidget(m_labelIPaddress, 0, 0);
    proxyGrid->addWidget(m_editIPaddress, 0, 1);
    proxyGrid->addWidget(m_labelPortNum, 0, 2);
    proxyGrid->addWidget(m_editPortNum, 0, 3);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(m_radioHttp);
    kindRow->addWidget(m_radioSocks5);
    kindRow->addWidget(m_radioSocks4);
    kindRow->addStretch();
    proxyGrid->addLayout(kindRow, 1, 0, 1, 4);
    proxyGrid->addWidget(m_labelProxyUser, 2, 0);
    proxyGrid->addWidget(m_editProxyUser, 2, 1);
    proxyGrid->addWidget(m_labelProxyPassword, 2, 2);
    proxyGrid->addWidget(m_editProxyPassword, 2, 3);
    // Hidden and disabled until "use proxy" is checked; CheckBoxUseProxyClick switches both
    // together.
    m_groupProxy->setVisible(false);
    m_groupProxy->setEnabled(false);

    m_speedButtonOffLine = new QToolButton(this);
    m_speedButtonOffLine->setObjectName(QStringLiteral("SpeedButtonOffLine"));
    // Never takes focus, so Tab moves only between the inputs and the dialog buttons.
    m_speedButtonOffLine->setFocusPolicy(Qt::NoFocus);
    m_bitBtnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    m_bitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    // OK is the default button, so Enter in any field confirms. Cancel is not auto default, so it
    // never takes that role when it has focus.
    m_bitBtnOK->setDefault(true);
    m_bitBtnCancel
        = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    m_bitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    m_bitBtnCancel->setAutoDefault(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_speedButtonOffLine);
    buttonRow->addStretch();
    buttonRow->addWidget(m_bitBtnOK);
    buttonRow->addWidget(m_bitBtnCancel);

    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size of what is shown: it grows with the proxy
    // group and shrinks without it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    panelLogo->setFixedWidth(kDialogWidth);
    layout->addWidget(panelLogo);
    layout->addLayout(accountGrid);
    layout->addLayout(checkRow);
    layout->addWidget(m_noCredentialStore);
    layout->addWidget(m_checkUseProxy);
    layout->addWidget(m_groupProxy);
    layout->addLayout(buttonRow);

    connect(m_checkUseProxy, &QCheckBox::toggled, this, &TPasswordDlg::CheckBoxUseProxyClick);
    // Only SOCKS4's toggled signal is watched. It fires both when SOCKS4 is chosen and when
    // another kind replaces it, which covers every change that matters to the user fields.
    connect(m_radioSocks4, &QRadioButton::toggled, this, &TPasswordDlg::proxyKindChanged);
    connect(m_bitBtnOK, &QPushButton::clicked, this, &TPasswordDlg::BitBtnOKClick);
    // Cancel rejects without storing anything.
    connect(m_bitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_speedButtonOffLine, &QToolButton::clicked, this, &TPasswordDlg::SpeedButtonOffLineClick);
}

// Window-level texts follow the locale, while the field labels follow the edition.
void TPasswordDlg::setCaptions()
{
    const bool simplifiedEdition = editions().simplifiedEdition;
    const bool byLocale = editions().nonTraditionalLocale();
    setWindowTitle(pick(byLocale, "賬號確認", "账号确认"));
    m_checkSaveInfo->setText(pick(byLocale, "保存輸入", "保存口令"));
    m_checkOffline->setText(pick(byLocale, "開啟離線查看功能", "开启离线查看功能"));
    m_checkUseProxy->setText(pick(byLocale, "使用代理伺服器(Proxy server)", "使用代理服务器(Proxy server)"));
    m_groupProxy->setTitle(pick(byLocale, "代理伺服器設定(Proxy setup)", "代理服务器设置(Proxy setup)"));
    m_noCredentialStore->setText(
        pick(byLocale, "系統沒有可用的密碼庫，密碼不會被保存。", "系统没有可用的密码库，密码不会被保存。"));

    m_labelName->setText(pick(simplifiedEdition, "帳號名稱:", "账号名称:"));
    m_labelPassword->setText(pick(simplifiedEdition, "密碼:", "密码:"));
    m_speedButtonOffLine->setText(pick(simplifiedEdition, "離線查看 &Off line lookup", "离线查看 &Off line lookup"));
    m_labelIPaddress->setText(pick(simplifiedEdition, "地址(IP):", "地址(IP):"));
    m_labelPortNum->setText(pick(simplifiedEdition, "端口(Port):", "端口(Port):"));
    m_labelProxyUser->setText(pick(simplifiedEdition, "用戶名(ID):", "用户名(ID):"));
    m_labelProxyPassword->setText(pick(simplifiedEdition, "密碼(Pass):", "密码(Pass):"));
}

void TPasswordDlg::fillMemo()
{
    const bool simplifiedEdition = editions().simplifiedEdition;
    // The Simplified edition keeps the server's text in Simplified form; the
    // Traditional text is converted for readers outside the Traditional
    // locales.
    const std::optional<QString> stored = ReadSetting(QLatin1String(kCommonKey),
        simplifiedEdition ? QStringLiteral("ChinaLoginMemoContent") : QStringLiteral("LoginMemoContent"));
    QString text;
    // A stored text that is empty counts as none and falls back to the built-in memo.
    if (stored && !stored->isEmpty())
        text = simplifiedEdition || editions().traditionalLocale ? *stored : toSimplified(*stored);
    else
        text = simplifiedEdition || editions().nonTraditionalLocale() ? toSimplified(fromUtf8(kBuiltInMemo))
                                                                      : fromUtf8(kBuiltInMemo);
    m_memoPanel->setText(text);
}

// The account, proxy user and both passwords are restored only when SaveInfo is "1". The proxy
// switch, kind, address and port, and the offline switch, are restored in every case.
void TPasswordDlg::loadRememberedValues()
{
    const QString common = QLatin1String(kCommonKey);
    auto read = [&common](const char* name) { return ReadSetting(common, QLatin1String(name)); };
    const bool simplifiedEdition = editions().simplifiedEdition;

    m_checkSaveInfo->setChecked(read("SaveInfo").value_or(QString()) == QLatin1String("1"));
    if (m_checkSaveInfo->isChecked()) {
        m_editName->setText(read(simplifiedEdition ? "ChinaUserID" : "UserID").value_or(QString()));
        m_editProxyUser->setText(read("ProxyUserID").value_or(QString()));
        if (m_credentials) {
            const SecretResult password = m_credentials->readSecret(passwordKey(simplifiedEdition));
            const SecretResult proxyPassword = m_credentials->readSecret(proxyPasswordKey());
            // The secrets are set whatever the status. Only an Unavailable status on either read
            // changes how the dialog treats the store.
            m_password->setText(password.secret);
            m_editProxyPassword->setText(proxyPassword.secret);
            if (password.status == SecretResult::Unavailable || proxyPassword.status == SecretResult::Unavailable)
                m_credentials = nullptr; // it stopped answering: treat it as absent from now on
        }
    }
    // Any positive number counts as on; a missing or non-numeric value gives 0 and leaves the box
    // off.
    m_checkUseProxy->setChecked(read("UseProxyServer").value_or(QString()).toInt() > 0);
    bool modeOk = false;
    const int mode = read("ProxyMode").value_or(QString()).toInt(&modeOk);
    // The stored mode is the number storeInputs writes from proxyKind(). An unreadable or unknown
    // number falls back to HTTP.
    if (modeOk && mode == ProxySettings::Socks4)
        m_radioSocks4->setChecked(true);
    else if (modeOk && mode == ProxySettings::Socks5)
        m_radioSocks5->setChecked(true);
    else
        m_radioHttp->setChecked(true);
    // Only values present in the settings replace the defaults, so a missing port keeps 1080.
    if (const auto address = read("ProxyServerIP"))
        m_editIPaddress->setText(*address);
    if (const auto port = read("ProxyServerPort"))
        m_editPortNum->setText(*port);
    // The offline switch is read from the root, not from "Common".
    m_checkOffline->setChecked(
        ReadSetting(QString(), QStringLiteral("SaveInfo")).value_or(QString()) == QLatin1String("1"));
}

// Follows the radio buttons, and gives HTTP when neither SOCKS button is checked.
ProxySettings::Kind TPasswordDlg::proxyKind() const
{
    if (m_radioSocks4->isChecked())
        return ProxySettings::Socks4;
    if (m_radioSocks5->isChecked())
        return ProxySettings::Socks5;
    return ProxySettings::Http;
}

LoginInputs TPasswordDlg::inputs() const
{
    LoginInputs in;
    in.account = m_editName->text();
    in.password = m_password->text();
    in.proxy.inUse = m_checkUseProxy->isChecked();
    in.proxy.kind = proxyKind();
    // An empty address leaves in.proxy.address as LoginInputs sets it.
    const QString address = m_editIPaddress->text().trimmed();
    if (!address.isEmpty())
        in.proxy.address = address;
    bool ok = false;
    // Example: " 8080 " gives 8080, while "0" or "" leave in.proxy.port as LoginInputs sets it.
    const int port = m_editPortNum->text().trimmed().toInt(&ok);
    if (ok && port > 0 && port <= 65535)
        in.proxy.port = static_cast<quint16>(port);
    in.proxy.user = m_editProxyUser->text();
    in.proxy.password = m_editProxyPassword->text();
    in.rememberInputs = m_checkSaveInfo->isChecked();
    in.saveReceived = m_checkOffline->isChecked();
    // Set only by the two offline paths and cleared on each show.
    in.offline = m_offline;
    return in;
}

// Writes the inputs back to the places where loadRememberedValues finds them.
void TPasswordDlg::storeInputs()
{
    const bool simplifiedEdition = editions().simplifiedEdition;
    const bool remember = m_checkSaveInfo->isChecked();
    auto keepSecret = [this, remember](const QString& key, const QString& secret) {
        if (!m_credentials)
            return;
        // Writes only when remembering and the secret is not empty; otherwise it deletes the key,
        // so an emptied password field also removes the stored one. Without a store nothing
        // happens.
        if (remember && !secret.isEmpty())
            m_credentials->writeSecret(key, secret);
        else
            m_credentials->deleteSecret(key);
    };

    C_REGISTER common { QLatin1String(kCommonKey) };
    common.writeString(QStringLiteral("SaveInfo"), remember ? QStringLiteral("1") : QStringLiteral("0"));
    // When not remembering, the old account and proxy user stay in the settings. They are not read
    // back, because SaveInfo is now "0".
    if (remember) {
        common.writeString(
            simplifiedEdition ? QStringLiteral("ChinaUserID") : QStringLiteral("UserID"), m_editName->text());
        common.writeString(QStringLiteral("ProxyUserID"), m_editProxyUser->text());
    }
    // Not remembering the inputs forgets the passwords too.
    keepSecret(passwordKey(simplifiedEdition), m_password->text());
    keepSecret(proxyPasswordKey(), m_editProxyPassword->text());
    // Scrambled passwords left in the settings by older versions: anyone who
    // can read the file can unscramble them.
    for (const char* legacy : { "NewPassword", "ChinaNewPassword", "Password", "ProxyUserPass" })
        common.deleteValue(QLatin1String(legacy));

    common.writeString(
        QStringLiteral("UseProxyServer"), m_checkUseProxy->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Stored as the number of the ProxySettings kind, the form loadRememberedValues compares
    // against.
    common.writeString(QStringLiteral("ProxyMode"), QString::number(proxyKind()));
    common.writeString(QStringLiteral("ProxyServerIP"), m_editIPaddress->text().trimmed());
    // The address and port are stored trimmed, the same way inputs() reads them.
    common.writeString(QStringLiteral("ProxyServerPort"), m_editPortNum->text().trimmed());

    // The offline switch goes to the root group, matching the read at the end of
    // loadRememberedValues.
    C_REGISTER root;
    root.writeString(
        QStringLiteral("SaveInfo"), m_checkOffline->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TPasswordDlg::BitBtnOKClick()
{
    // Stores before accepting, so the settings are already written when the caller sees Accepted.
    storeInputs();
    accept();
}

void TPasswordDlg::confirmWithoutClick(const AutoLogin& values)
{
    // An empty account keeps the loaded name, and an absent password keeps the loaded password.
    if (!values.account.isEmpty())
        m_editName->setText(values.account);
    if (values.password)
        m_password->setText(*values.password);
    // Offline accepts at once: no notice and no storeInputs, so nothing is written.
    if (values.offline) {
        m_offline = true;
        accept();
        return;
    }
    // Otherwise this is the same as clicking OK: the inputs are stored, then the dialog is
    // accepted.
    BitBtnOKClick();
}

void TPasswordDlg::SpeedButtonOffLineClick()
{
    const bool byLocale = editions().nonTraditionalLocale();
    // Tells the user the offline view holds only data saved while connected with the offline
    // option on. After the call returns, the dialog closes as offline with nothing stored.
    m_prompter->inform(this,
        pick(byLocale,
            "注意，離線模式查股票功能，必須先選擇『開啟離線查看功能』選項，在連線後，"
            "查詢過的股票與功能將會儲存，才可查看。",
            "注意，离线模式查股票功能，必须先选择‘开启离线查看功能’选项，在连线后，"
            "查询过的股票与功能将会储存，才可查看。"),
        QGuiApplication::applicationDisplayName());
    m_offline = true;
    accept();
}

void TPasswordDlg::CheckBoxUseProxyClick()
{
    const bool on = m_checkUseProxy->isChecked();
    m_groupProxy->setVisible(on);
    m_groupProxy->setEnabled(on);
}

void TPasswordDlg::proxyKindChanged()
{
    // SOCKS4 has no user name and password exchange.
    const bool withUser = !m_radioSocks4->isChecked();
    m_editProxyUser->setEnabled(withUser);
    m_editProxyPassword->setEnabled(withUser);
}

void TPasswordDlg::centreOverParent()
{
    // Centres over the parent's top-level window, using frame geometry so title bars are included.
    // With no parent, the position is left to the window system.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner)
        return;
    const QRect area = owner->frameGeometry();
    const QSize size = frameGeometry().size();
    // Example: a parent frame at x 100 and 800 wide, with a dialog 400 wide, puts the dialog at x
    // 100 + (800 - 400) / 2 = 300.
    move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void TPasswordDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing starts as an online login, so an offline choice from an earlier showing does
    // not carry over.
    m_offline = false;
    centreOverParent();
    // Focus goes to the name field when it is empty, otherwise to OK, so a remembered login needs
    // only Enter.
    if (m_editName->text().isEmpty())
        m_editName->setFocus(Qt::OtherFocusReason);
    else
        m_bitBtnOK->setFocus(Qt::OtherFocusReason);
    // The memo panel runs only while the dialog is visible; hideEvent stops it.
    m_memoPanel->start();
}

void TPasswordDlg::hideEvent(QHideEvent* event)
{
    m_memoPanel->stop();
    QDialog::hideEvent(event);
}

} // namespace vxap
