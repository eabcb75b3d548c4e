// The login dialog: captions of both editions and locales, the memo and its
// movement, the proxy controls, what OK remembers and where, the offline
// button, and how the dialog shows itself.

#include "feed/ui/LoginMemo.h"
#include "feed/ui/TPasswordDlg.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "platform/Fonts.h"
#include "platform/widgets/CredentialStore.h"
#include "support/FakePrompter.h"

#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace vxap;

namespace {

// On a missing name, qFatal ends the whole test run instead of letting a null pointer fail later.
// Names are the controls' objectName values.
template <class T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Shorthand for the UTF-8 literals of captions and texts.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Always puts "vxap" first, so words holds only the extra switches; an empty list gives the
// simplified edition. The main font follows the edition, and captionsFollowEditionAndLocale
// compares it with the dialog font.
void useEditions(const QStringList& words, const char* locale)
{
    setEditions(parseEditionSwitches(QStringList { QStringLiteral("vxap") } + words, QLatin1String(locale)));
    setMainFont(editionMainFont(editions().simplifiedEdition));
}

void storeCommon(const char* name, const QString& value)
{
    // On a failed write, QVERIFY records the failure and returns from this helper only; the
    // calling test goes on.
    QVERIFY(WriteSetting(QStringLiteral("Common"), QLatin1String(name), value));
}

// Values live in the "Common" group. "<absent>" stands for a missing key, so a missing value is
// told apart from an empty one.
QString common(const char* name)
{
    return ReadSetting(QStringLiteral("Common"), QLatin1String(name)).value_or(QStringLiteral("<absent>"));
}

// The root-group "SaveInfo" (empty group name) is a different key from the "Common" one.
QString rootSaveInfo()
{
    return ReadSetting(QString(), QStringLiteral("SaveInfo")).value_or(QStringLiteral("<absent>"));
}

// Plain text lines until the memo is a few pixels taller than the panel.
QString linesOverflowing(LoginMemo& panel, int minOverflow)
{
    QString text;
    // Adds one line at a time and stops at the first text whose memo exceeds the panel by at least
    // minOverflow pixels; with a 40-pixel panel and minOverflow 4, it stops at a memo 44 or more
    // tall. Reading the height right after setText relies on setText resizing the memo at once.
    for (int line = 1; line < 200; ++line) {
        text += QStringLiteral("line %1\n").arg(line);
        panel.setText(text.trimmed());
        if (panel.memo()->height() - panel.height() >= minOverflow)
            return text.trimmed();
    }
    // After 199 lines without enough overflow, the untrimmed text is returned, trailing newline
    // included.
    return text;
}

// The memo pauses under the mouse; the offscreen platform's cursor rests at
// the screen's top left corner.
void showAwayFromTheMouse(QWidget& widget)
{
    QCursor::setPos(0, 0);
    // At 300,300 the widget is clear of the corner where the cursor rests, so no Enter event
    // reaches the memo.
    widget.move(300, 300);
    widget.show();
    // Painting and grabbing need an exposed window. As in any void helper, a failure here returns
    // from this helper only.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

} // namespace

// init() points the settings at a fresh temporary folder, selects the traditional edition in
// zh_TW, and resets the prompter and store. Every test therefore starts with nothing stored, and
// cleanup() removes the folder.
class tst_PasswordDlg : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    test::FakePrompter m_prompter;
    // A MemoryCredentialStore whose entries map and answering flag the tests read and set
    // directly.
    MemoryCredentialStore m_store;

    // store may be nullptr, which models a system without a credential store; parent is used by
    // the centring test.
    std::unique_ptr<TPasswordDlg> makeDialog(CredentialStore* store, QWidget* parent = nullptr)
    {
        return std::make_unique<TPasswordDlg>(&m_prompter, store, parent);
    }
    std::unique_ptr<TPasswordDlg> makeDialog() { return makeDialog(&m_store); }

    // Reads the machine settings file as raw bytes so the tests can search it for secrets. It
    // returns an empty array when the file cannot be opened.
    QByteArray settingsFileText() const
    {
        QFile file(settingsLocation().machineFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What a user types before pressing OK.
    static void fill(TPasswordDlg& dlg, bool remember, bool useProxy)
    {
        child<QLineEdit>(&dlg, "EditName")->setText(QStringLiteral("trader_01"));
        child<QLineEdit>(&dlg, "Password")->setText(QStringLiteral("pw-Alpha-7"));
        child<QCheckBox>(&dlg, "CheckBoxSaveInfo")->setChecked(remember);
        child<QCheckBox>(&dlg, "CheckBoxUseProxy")->setChecked(useProxy);
        // SOCKS5 and port 3128 both differ from the defaults (HTTP, 1080), so storing and
        // restoring them is visible.
        child<QRadioButton>(&dlg, "RadioButtonSocks5")->setChecked(true);
        child<QLineEdit>(&dlg, "EditIPaddress")->setText(QStringLiteral("10.1.2.3"));
        child<QLineEdit>(&dlg, "EditPortNum")->setText(QStringLiteral("3128"));
        child<QLineEdit>(&dlg, "EditProxyUser")->setText(QStringLiteral("proxyman"));
        child<QLineEdit>(&dlg, "EditProxyPassword")->setText(QStringLiteral("proxy-Beta-9"));
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The dialog loads stored values when it is made, since the tests read its fields straight
        // after makeDialog. The location must therefore be set before any dialog exists.
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        useEditions({ QStringLiteral("TAIWAN") }, "zh_TW");
        m_prompter = test::FakePrompter();
        m_store = MemoryCredentialStore();
    }
    void cleanup() { m_dir.reset(); }

    // ---- Captions, fonts and the fixed properties of the controls ----

    void captionsFollowEditionAndLocale_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("byLocale"); // title, three check boxes, group
        QTest::addColumn<QStringList>("byEdition"); // name, password, offline button, four proxy labels

        // The title, check box and group captions follow the locale, not the edition. zh_TW and
        // zh_HK get the first list; en_US and zh_CN get the second.
        const QStringList traditionalLocale { u8("賬號確認"), u8("保存輸入"), u8("開啟離線查看功能"),
            u8("使用代理伺服器(Proxy server)"), u8("代理伺服器設定(Proxy setup)") };
        const QStringList otherLocale { u8("账号确认"), u8("保存口令"), u8("开启离线查看功能"),
            u8("使用代理服务器(Proxy server)"), u8("代理服务器设置(Proxy setup)") };
        // The name, password, offline and proxy labels follow the edition instead. For example,
        // the Hong Kong row shows the locale captions of the first list beside the simplified
        // labels.
        const QStringList traditionalEdition { u8("帳號名稱:"), u8("密碼:"), u8("離線查看 &Off line lookup"),
            u8("地址(IP):"), u8("端口(Port):"), u8("用戶名(ID):"), u8("密碼(Pass):") };
        const QStringList simplifiedEdition { u8("账号名称:"), u8("密码:"), u8("离线查看 &Off line lookup"),
            u8("地址(IP):"), u8("端口(Port):"), u8("用户名(ID):"), u8("密码(Pass):") };

        QTest::newRow("Traditional edition, Taiwan")
            << QStringList { "TAIWAN" } << "zh_TW" << traditionalLocale << traditionalEdition;
        QTest::newRow("Simplified edition, Hong Kong")
            << QStringList {} << "zh_HK" << traditionalLocale << simplifiedEdition;
        QTest::newRow("Traditional edition, English")
            << QStringList { "TAIWAN" } << "en_US" << otherLocale << traditionalEdition;
        QTest::newRow("Simplified edition, mainland")
            << QStringList { "CHINA" } << "zh_CN" << otherLocale << simplifiedEdition;
    }
    void captionsFollowEditionAndLocale()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, locale);
        QFETCH(QStringList, byLocale);
        QFETCH(QStringList, byEdition);
        useEditions(words, qPrintable(locale));
        auto dlg = makeDialog();

        QCOMPARE(dlg->windowTitle(), byLocale[0]);
        QCOMPARE(child<QCheckBox>(dlg.get(), "CheckBoxSaveInfo")->text(), byLocale[1]);
        QCOMPARE(child<QCheckBox>(dlg.get(), "CheckBoxOffline")->text(), byLocale[2]);
        QCOMPARE(child<QCheckBox>(dlg.get(), "CheckBoxUseProxy")->text(), byLocale[3]);
        QCOMPARE(child<QGroupBox>(dlg.get(), "GroupBoxProxySetup")->title(), byLocale[4]);

        QCOMPARE(child<QLabel>(dlg.get(), "LabelName")->text(), byEdition[0]);
        QCOMPARE(child<QLabel>(dlg.get(), "LabelPassword")->text(), byEdition[1]);
        QCOMPARE(child<QToolButton>(dlg.get(), "SpeedButtonOffLine")->text(), byEdition[2]);
        QCOMPARE(child<QLabel>(dlg.get(), "LabelIPaddress")->text(), byEdition[3]);
        QCOMPARE(child<QLabel>(dlg.get(), "LabelPortNum")->text(), byEdition[4]);
        QCOMPARE(child<QLabel>(dlg.get(), "LabelProxyUser")->text(), byEdition[5]);
        QCOMPARE(child<QLabel>(dlg.get(), "LabelProxyPassword")->text(), byEdition[6]);

        // The dialog uses the edition's main font family at a fixed 9 points.
        QCOMPARE(dlg->font().family(), mainFont().family());
        QCOMPARE(dlg->font().pointSize(), 9);
    }

    void controlsStartAsDesigned()
    {
        auto dlg = makeDialog();
        QCOMPARE(dlg->objectName(), QStringLiteral("TPasswordDlg"));
        QVERIFY(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // 240/255 is about 0.941; the 0.005 tolerance allows for rounding of the stored opacity.
        QVERIFY(qAbs(dlg->windowOpacity() - 240.0 / 255.0) < 0.005);
        QVERIFY(child<QPushButton>(dlg.get(), "BitBtnOK")->isDefault());
        QVERIFY(!child<QPushButton>(dlg.get(), "BitBtnCancel")->isDefault());
        // The defaults are port 1080 and the HTTP radio button.
        QCOMPARE(child<QLineEdit>(dlg.get(), "EditPortNum")->text(), QStringLiteral("1080"));
        QVERIFY(child<QRadioButton>(dlg.get(), "RadioButtonHttp")->isChecked());
        QVERIFY(child<QTextEdit>(dlg.get(), "MemoMsg")->isReadOnly());
        // isVisibleTo is used because the dialog is not yet shown, and isVisible would be false
        // for every child.
        QVERIFY(!child<QLabel>(dlg.get(), "LabelNoCredentialStore")->isVisibleTo(dlg.get()));

        // Passwords are masked with '*'; name and password stop at 20 characters.
        for (const char* name : { "Password", "EditProxyPassword" }) {
            auto* edit = child<QLineEdit>(dlg.get(), name);
            edit->setText(QStringLiteral("abc"));
            QCOMPARE(edit->displayText(), QStringLiteral("***"));
        }
        // Shown first so that the typed keys reach the edits.
        dlg->show();
        for (const char* name : { "EditName", "Password" }) {
            auto* edit = child<QLineEdit>(dlg.get(), name);
            edit->clear();
            // 26 letters are typed and only the first 20 are kept.
            QTest::keyClicks(edit, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
            QCOMPARE(edit->text(), QStringLiteral("abcdefghijklmnopqrst"));
        }
    }

    // ---- The information memo ----

    void memoTextFromSettingsOrBuiltIn_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("locale");
        // An empty value in these two columns means the key is not written at all.
        QTest::addColumn<QString>("china"); // "ChinaLoginMemoContent", empty: absent
        QTest::addColumn<QString>("traditional"); // "LoginMemoContent", empty: absent
        QTest::addColumn<QString>("expected"); // empty: the built-in text
        QTest::addColumn<QString>("mustContain");

        const QString china = u8("简体版的连线说明");
        const QString traditional = u8("請先閱讀連線說明");
        // The simplified edition takes the China text even under zh_TW.
        QTest::newRow("Simplified edition uses the China text")
            << QStringList {} << "zh_TW" << china << traditional << china << QString();
        QTest::newRow("Traditional edition, Taiwan, as stored")
            << QStringList { "TAIWAN" } << "zh_TW" << china << traditional << traditional << QString();
        // The stored traditional text is shown converted to simplified characters under a locale
        // other than Taiwan.
        QTest::newRow("Traditional edition, other locale, converted")
            << QStringList { "TAIWAN" } << "en_US" << china << traditional << u8("请先阅读连线说明") << QString();
        QTest::newRow("Traditional edition, server text absent")
            << QStringList { "TAIWAN" } << "zh_TW" << china << QString() << QString() << u8("離線查看");
        QTest::newRow("Simplified edition, server text absent")
            << QStringList {} << "zh_TW" << QString() << traditional << QString() << u8("离线查看");
    }
    void memoTextFromSettingsOrBuiltIn()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, locale);
        QFETCH(QString, china);
        QFETCH(QString, traditional);
        QFETCH(QString, expected);
        QFETCH(QString, mustContain);
        useEditions(words, qPrintable(locale));
        if (!china.isEmpty())
            storeCommon("ChinaLoginMemoContent", china);
        if (!traditional.isEmpty())
            storeCommon("LoginMemoContent", traditional);

        auto dlg = makeDialog();
        const QString shown = child<QTextEdit>(dlg.get(), "MemoMsg")->toPlainText();
        if (expected.isEmpty()) {
            QVERIFY2(shown.contains(mustContain), qPrintable(shown));
            // Both stored texts contain these characters in one script or the other, so their
            // absence shows that neither leaked into the built-in text.
            QVERIFY(!shown.contains(u8("說明")) && !shown.contains(u8("说明")));
        } else {
            QCOMPARE(shown, expected);
        }
    }

    // The memo steps one pixel per tick upwards, pauses 5000 ms when its
    // bottom meets the panel's, then comes back down to the top and pauses
    // again.
    void memoMovesAndPausesAtBothEnds()
    {
        LoginMemo panel;
        // With a 40-pixel panel and at least 4 pixels of overflow, lowest is -4 or less.
        panel.resize(220, 40);
        panel.setText(linesOverflowing(panel, 4));
        showAwayFromTheMouse(panel);
        QTextEdit* memo = panel.memo();
        QTimer* timer = panel.timer();
        const int lowest = panel.height() - memo->height();
        QVERIFY(lowest <= -4);
        QCOMPARE(memo->y(), 0);
        QCOMPARE(timer->interval(), 33);

        QSignalSpy ticks(timer, &QTimer::timeout);
        panel.start();
        QTRY_VERIFY(ticks.count() >= 3);
        // y equals minus the tick count only while the memo is still moving. For example, with
        // lowest -6 and 3 ticks, y is -3; once the memo reaches the bottom it stays there.
        if (ticks.count() < -lowest)
            QCOMPARE(memo->y(), -int(ticks.count()));

        QTRY_COMPARE(memo->y(), lowest);
        // At the bottom, the memo's lower edge lines up with the panel's, and the tick interval
        // becomes the 5000 ms pause.
        QCOMPARE(memo->geometry().bottom(), panel.rect().bottom());
        QCOMPARE(timer->interval(), 5000);
        // The tick count at the start of the pause.
        const int pauseStart = int(ticks.count());

        // After the pause it turns round.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= pauseStart + 2, 7000);
        // Two ticks after the pause the step interval is back, and the memo has already moved up
        // from lowest.
        QCOMPARE(timer->interval(), 33);
        QVERIFY(memo->y() > lowest);
        // It travels back until y is 0 and pauses there again.
        QTRY_COMPARE(memo->y(), 0);
        QCOMPARE(timer->interval(), 5000);
    }

    // What the panel shows is the memo's text moved, clipped at the panel.
    void panelPictureShiftsWithTheMemo()
    {
        LoginMemo panel;
        panel.resize(220, 48);
        panel.setText(linesOverflowing(panel, 10));
        showAwayFromTheMouse(panel);
        // Converting to RGB32 makes the pixel comparison independent of the grab's native format.
        const QImage before = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int darkRows = 0;
        // Counts rows holding at least one pixel with gray below 96. At least 4 such rows show
        // that text was drawn, so the shift comparison does not compare blank pictures.
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (qGray(before.pixel(x, y)) < 96) {
                    ++darkRows;
                    break;
                }
            }
        }
        QVERIFY2(darkRows >= 4, "no text drawn in the memo panel");

        panel.start();
        // Waits for at least 6 pixels of movement, then stops the memo so that the grab is stable.
        QTRY_VERIFY(panel.memo()->y() <= -6);
        panel.stop();
        const int shift = -panel.memo()->y();
        const QImage after = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The picture is saved in the test folder so a failed comparison can be looked at.
        after.save(QDir(m_dir->path()).filePath(QStringLiteral("memo-after.png")));
        // Row y of the new picture must equal row y+shift of the old one. For example, with shift
        // 7 and height 48, rows 0 to 40 are compared with rows 7 to 47; the newly revealed rows
        // are not checked.
        for (int y = 0; y + shift < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x)
                QVERIFY2(
                    after.pixel(x, y) == before.pixel(x, y + shift), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }

    void hoverPausesAndClickStopsTheMemo()
    {
        LoginMemo panel;
        panel.resize(220, 40);
        panel.setText(linesOverflowing(panel, 20));
        showAwayFromTheMouse(panel);
        QTextEdit* memo = panel.memo();
        QTimer* timer = panel.timer();
        panel.start();
        QVERIFY(timer->isActive());

        // sendEvent is synchronous, so the timer state can be read right after each event.
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(memo, &enter);
        QVERIFY(!timer->isActive());
        QCoreApplication::sendEvent(memo, &leave);
        QVERIFY(timer->isActive());

        // Leaving does not restart a memo its owner has stopped.
        panel.stop();
        QCoreApplication::sendEvent(memo, &enter);
        QCoreApplication::sendEvent(memo, &leave);
        QVERIFY(!timer->isActive());

        panel.start();
        QTRY_VERIFY(memo->y() < 0);
        // A click stops the memo for good: it then fills the panel and shows a vertical scroll bar
        // with a range to scroll.
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(panel.stoppedByClick());
        QVERIFY(!timer->isActive());
        QCOMPARE(memo->geometry(), panel.rect());
        QTRY_VERIFY(memo->verticalScrollBar()->isVisible());
        QVERIFY(memo->verticalScrollBar()->maximum() > 0);
        // After a click stop, neither start() nor a leave event leaves the timer running.
        panel.start();
        QCoreApplication::sendEvent(memo, &leave);
        QVERIFY(!timer->isActive());
    }

    void memoRunsOnlyWhileTheDialogIsShown()
    {
        auto dlg = makeDialog();
        // The moving timer is the child named "TimerMoveMsg".
        auto* timer = child<QTimer>(dlg.get(), "TimerMoveMsg");
        QVERIFY(!timer->isActive());
        dlg->show();
        // Showing the dialog starts the memo, and Cancel both rejects the dialog and stops it.
        QVERIFY(timer->isActive());
        child<QPushButton>(dlg.get(), "BitBtnCancel")->click();
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QVERIFY(!timer->isActive());
    }

    // ---- Proxy controls ----

    void proxyGroupGrowsAndShrinksTheDialog()
    {
        auto dlg = makeDialog();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        auto* group = child<QGroupBox>(dlg.get(), "GroupBoxProxySetup");
        auto* useProxy = child<QCheckBox>(dlg.get(), "CheckBoxUseProxy");
        QVERIFY(!group->isVisible());
        // The dialog height while the group is hidden.
        const int small = dlg->height();

        // The click lands near the left edge, on the box itself.
        QTest::mouseClick(useProxy, Qt::LeftButton, {}, QPoint(4, useProxy->height() / 2));
        QVERIFY(useProxy->isChecked());
        QVERIFY(group->isVisible());
        QVERIFY(group->isEnabled());
        // Growth may come after the click, so the test waits. The dialog must grow by at least the
        // group height, and the group's bottom must lie inside it.
        QTRY_VERIFY(dlg->height() >= small + group->height());
        QVERIFY(group->mapTo(dlg.get(), group->rect().bottomLeft()).y() < dlg->height());

        useProxy->click();
        QVERIFY(!group->isVisible());
        // Hiding the group brings the height back exactly to its first value.
        QTRY_COMPARE(dlg->height(), small);
    }

    void socks4DisablesProxyUserAndPassword_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<bool>("userEnabled");
        QTest::newRow("SOCKS4") << "RadioButtonSocks4" << false;
        QTest::newRow("SOCKS5") << "RadioButtonSocks5" << true;
        QTest::newRow("HTTP") << "RadioButtonHttp" << true;
    }
    void socks4DisablesProxyUserAndPassword()
    {
        QFETCH(QString, radio);
        QFETCH(bool, userEnabled);
        auto dlg = makeDialog();
        child<QCheckBox>(dlg.get(), "CheckBoxUseProxy")->click();
        // Passing through SOCKS4 first: leaving it must enable the fields again.
        child<QRadioButton>(dlg.get(), "RadioButtonSocks4")->click();
        child<QRadioButton>(dlg.get(), qPrintable(radio))->click();
        QCOMPARE(child<QLineEdit>(dlg.get(), "EditProxyUser")->isEnabled(), userEnabled);
        QCOMPARE(child<QLineEdit>(dlg.get(), "EditProxyPassword")->isEnabled(), userEnabled);
        // The address field stays enabled in every row.
        QVERIFY(child<QLineEdit>(dlg.get(), "EditIPaddress")->isEnabled());
    }

    // ---- OK: what is remembered, where, and what comes back ----

    void okRemembersInputsAndTheNextStartRestoresThem_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("userValue");
        QTest::addColumn<QString>("otherUserValue");
        QTest::addColumn<QString>("passwordKey");
        // The account key depends on the edition, and the other edition's key must stay absent.
        // The password key names the entry in the credential store.
        QTest::newRow("Traditional edition") << QStringList { "TAIWAN" } << "UserID"
                                             << "ChinaUserID"
                                             << "LoginPassword";
        QTest::newRow("Simplified edition") << QStringList { "CHINA" } << "ChinaUserID"
                                            << "UserID"
                                            << "ChinaLoginPassword";
    }
    void okRemembersInputsAndTheNextStartRestoresThem()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, userValue);
        QFETCH(QString, otherUserValue);
        QFETCH(QString, passwordKey);
        useEditions(words, "zh_TW");
        {
            auto dlg = makeDialog();
            dlg->show();
            fill(*dlg, true, true);
            // Checked as well, to show that the offline check box is stored and restored apart
            // from the offline button.
            child<QCheckBox>(dlg.get(), "CheckBoxOffline")->setChecked(true);
            child<QPushButton>(dlg.get(), "BitBtnOK")->click();
            QCOMPARE(dlg->result(), int(QDialog::Accepted));

            const LoginInputs in = dlg->inputs();
            QCOMPARE(in.account, QStringLiteral("trader_01"));
            QCOMPARE(in.password, QStringLiteral("pw-Alpha-7"));
            QVERIFY(in.proxy.inUse);
            QCOMPARE(in.proxy.kind, ProxySettings::Socks5);
            QCOMPARE(in.proxy.address, QStringLiteral("10.1.2.3"));
            QCOMPARE(in.proxy.port, quint16(3128));
            QCOMPARE(in.proxy.user, QStringLiteral("proxyman"));
            QCOMPARE(in.proxy.password, QStringLiteral("proxy-Beta-9"));
            QVERIFY(in.rememberInputs);
            // saveReceived comes from the offline check box, while offline stays false because
            // only the offline button sets it.
            QVERIFY(in.saveReceived);
            QVERIFY(!in.offline);
        }
        QCOMPARE(common("SaveInfo"), QStringLiteral("1"));
        QCOMPARE(common(qPrintable(userValue)), QStringLiteral("trader_01"));
        QCOMPARE(common(qPrintable(otherUserValue)), QStringLiteral("<absent>"));
        QCOMPARE(common("ProxyUserID"), QStringLiteral("proxyman"));
        QCOMPARE(common("UseProxyServer"), QStringLiteral("1"));
        // The stored mode for SOCKS5 is "1"; the other tests use "0" for SOCKS4 and "2" for HTTP.
        QCOMPARE(common("ProxyMode"), QStringLiteral("1"));
        QCOMPARE(common("ProxyServerIP"), QStringLiteral("10.1.2.3"));
        QCOMPARE(common("ProxyServerPort"), QStringLiteral("3128"));
        // The root "SaveInfo" comes from the offline check box, and "Common" "SaveInfo" from the
        // remember box.
        QCOMPARE(rootSaveInfo(), QStringLiteral("1"));

        // The secrets are in the credential store, and nowhere in the file.
        QCOMPARE(m_store.entries.value(passwordKey), QStringLiteral("pw-Alpha-7"));
        // The proxy password key takes no edition argument.
        QCOMPARE(m_store.entries.value(TPasswordDlg::proxyPasswordKey()), QStringLiteral("proxy-Beta-9"));
        const QByteArray file = settingsFileText();
        QVERIFY(file.contains("trader_01"));
        QVERIFY(!file.contains("pw-Alpha-7"));
        QVERIFY(!file.contains("proxy-Beta-9"));
        for (const char* legacy : { "NewPassword", "Password", "ProxyUserPass" })
            QCOMPARE(common(legacy), QStringLiteral("<absent>"));

        // Next start.
        auto again = makeDialog();
        QCOMPARE(child<QLineEdit>(again.get(), "EditName")->text(), QStringLiteral("trader_01"));
        QCOMPARE(child<QLineEdit>(again.get(), "Password")->text(), QStringLiteral("pw-Alpha-7"));
        QCOMPARE(child<QLineEdit>(again.get(), "EditProxyUser")->text(), QStringLiteral("proxyman"));
        QCOMPARE(child<QLineEdit>(again.get(), "EditProxyPassword")->text(), QStringLiteral("proxy-Beta-9"));
        QVERIFY(child<QCheckBox>(again.get(), "CheckBoxSaveInfo")->isChecked());
        QVERIFY(child<QCheckBox>(again.get(), "CheckBoxUseProxy")->isChecked());
        QVERIFY(child<QGroupBox>(again.get(), "GroupBoxProxySetup")->isVisibleTo(again.get()));
        QVERIFY(child<QRadioButton>(again.get(), "RadioButtonSocks5")->isChecked());
        QCOMPARE(child<QLineEdit>(again.get(), "EditIPaddress")->text(), QStringLiteral("10.1.2.3"));
        QCOMPARE(child<QLineEdit>(again.get(), "EditPortNum")->text(), QStringLiteral("3128"));
        QVERIFY(child<QCheckBox>(again.get(), "CheckBoxOffline")->isChecked());
    }

    // Not remembering writes "SaveInfo" "0", forgets the passwords, and the
    // next start shows empty account fields; the proxy choice is kept.
    void uncheckedSaveInfoForgetsTheAccount()
    {
        // The entry is seeded under passwordKey(false), the key the traditional edition from
        // init() reads, as the first check shows.
        m_store.entries.insert(TPasswordDlg::passwordKey(false), QStringLiteral("old-pass"));
        m_store.entries.insert(TPasswordDlg::proxyPasswordKey(), QStringLiteral("old-proxy"));
        storeCommon("SaveInfo", QStringLiteral("1"));
        storeCommon("UserID", QStringLiteral("old_user"));
        {
            auto dlg = makeDialog();
            QCOMPARE(child<QLineEdit>(dlg.get(), "Password")->text(), QStringLiteral("old-pass"));
            fill(*dlg, false, true);
            // OK is called directly on a dialog never shown, which is enough to store the choices.
            dlg->BitBtnOKClick();
            QVERIFY(!dlg->inputs().rememberInputs);
            QCOMPARE(dlg->inputs().password, QStringLiteral("pw-Alpha-7")); // still used for this login
        }
        QCOMPARE(common("SaveInfo"), QStringLiteral("0"));
        QCOMPARE(common("UseProxyServer"), QStringLiteral("1"));
        QCOMPARE(common("ProxyServerIP"), QStringLiteral("10.1.2.3"));
        // Both passwords are removed from the store.
        QVERIFY(m_store.entries.isEmpty());
        QCOMPARE(rootSaveInfo(), QStringLiteral("0"));

        auto again = makeDialog();
        QVERIFY(!child<QCheckBox>(again.get(), "CheckBoxSaveInfo")->isChecked());
        for (const char* name : { "EditName", "Password", "EditProxyUser", "EditProxyPassword" })
            QVERIFY2(child<QLineEdit>(again.get(), name)->text().isEmpty(), name);
        // The proxy choice and the address are restored even though the account is not.
        QVERIFY(child<QCheckBox>(again.get(), "CheckBoxUseProxy")->isChecked());
        QCOMPARE(child<QLineEdit>(again.get(), "EditIPaddress")->text(), QStringLiteral("10.1.2.3"));
    }

    // Without a credential store everything but the passwords is remembered,
    // and the dialog says so.
    void withoutCredentialStorePasswordsAreNotKept_data()
    {
        // In the row where the store is missing the pointer is null, so the answering flag only
        // matters in the other row.
        QTest::addColumn<bool>("storeMissing"); // else: a store that stopped answering
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("note");
        QTest::newRow("no store, Taiwan") << true << "zh_TW" << u8("系統沒有可用的密碼庫，密碼不會被保存。");
        QTest::newRow("store not answering, English")
            << false << "en_US" << u8("系统没有可用的密码库，密码不会被保存。");
    }
    void withoutCredentialStorePasswordsAreNotKept()
    {
        QFETCH(bool, storeMissing);
        QFETCH(QString, locale);
        QFETCH(QString, note);
        useEditions({ QStringLiteral("TAIWAN") }, qPrintable(locale));
        storeCommon("SaveInfo", QStringLiteral("1"));
        m_store.answering = false;
        CredentialStore* store = storeMissing ? nullptr : &m_store;
        {
            auto dlg = makeDialog(store);
            dlg->show();
            auto* label = child<QLabel>(dlg.get(), "LabelNoCredentialStore");
            // The note shows in both cases, in traditional characters under Taiwan and in
            // simplified ones under English.
            QVERIFY(label->isVisible());
            QCOMPARE(label->text(), note);
            QVERIFY(!dlg->canRememberPasswords());
            fill(*dlg, true, false);
            dlg->BitBtnOKClick();
        }
        // With remembering still on, the names are kept; only the passwords are dropped, and the
        // legacy keys stay absent.
        QCOMPARE(common("SaveInfo"), QStringLiteral("1"));
        QCOMPARE(common("UserID"), QStringLiteral("trader_01"));
        QCOMPARE(common("ProxyUserID"), QStringLiteral("proxyman"));
        const QByteArray file = settingsFileText();
        QVERIFY(!file.contains("pw-Alpha-7"));
        QVERIFY(!file.contains("proxy-Beta-9"));
        for (const char* legacy : { "NewPassword", "Password", "ProxyUserPass" })
            QCOMPARE(common(legacy), QStringLiteral("<absent>"));

        auto again = makeDialog(store);
        QCOMPARE(child<QLineEdit>(again.get(), "EditName")->text(), QStringLiteral("trader_01"));
        // The password field comes back empty while the name is restored.
        QVERIFY(child<QLineEdit>(again.get(), "Password")->text().isEmpty());
    }

    // Scrambled passwords of an older version are neither shown nor kept.
    void olderScrambledPasswordsAreIgnoredAndRemoved()
    {
        storeCommon("SaveInfo", QStringLiteral("1"));
        storeCommon("UserID", QStringLiteral("veteran"));
        // An older scrambled value under a legacy key, alongside two plain ones.
        storeCommon("NewPassword", QStringLiteral("\x7f\x15\x33"));
        storeCommon("Password", QStringLiteral("qwe"));
        storeCommon("ProxyUserPass", QStringLiteral("zzz"));
        auto dlg = makeDialog();
        QCOMPARE(child<QLineEdit>(dlg.get(), "EditName")->text(), QStringLiteral("veteran"));
        // Neither legacy password reaches the fields.
        QVERIFY(child<QLineEdit>(dlg.get(), "Password")->text().isEmpty());
        QVERIFY(child<QLineEdit>(dlg.get(), "EditProxyPassword")->text().isEmpty());
        child<QLineEdit>(dlg.get(), "Password")->setText(QStringLiteral("fresh"));
        // OK removes all three legacy keys and puts the new password in the store.
        dlg->BitBtnOKClick();
        for (const char* legacy : { "NewPassword", "Password", "ProxyUserPass" })
            QCOMPARE(common(legacy), QStringLiteral("<absent>"));
        QCOMPARE(m_store.entries.value(TPasswordDlg::passwordKey(false)), QStringLiteral("fresh"));
    }

    void emptyProxyAddressOrPortFallsBack_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("usedAddress");
        QTest::addColumn<int>("usedPort");
        // A blank or empty address falls back to the built-in one. A port that is empty, 0 or
        // above 65535 (e.g. 70000) falls back to 1080, while a blank address leaves a valid port
        // such as 8080 in use.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "192.168.0.1" << 1080;
        QTest::newRow("blank address") << "   "
                                       << "8080"
                                       << "192.168.0.1" << 8080;
        QTest::newRow("given") << "proxy.example"
                               << "3128"
                               << "proxy.example" << 3128;
        QTest::newRow("port out of range") << "10.0.0.9"
                                           << "70000"
                                           << "10.0.0.9" << 1080;
        QTest::newRow("port zero") << "10.0.0.9"
                                   << "0"
                                   << "10.0.0.9" << 1080;
    }
    void emptyProxyAddressOrPortFallsBack()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, usedAddress);
        QFETCH(int, usedPort);
        auto dlg = makeDialog();
        // setChecked on a dialog never shown is enough for OK to use the proxy fields.
        child<QCheckBox>(dlg.get(), "CheckBoxUseProxy")->setChecked(true);
        child<QLineEdit>(dlg.get(), "EditIPaddress")->setText(address);
        child<QLineEdit>(dlg.get(), "EditPortNum")->setText(port);
        dlg->BitBtnOKClick();
        QCOMPARE(dlg->inputs().proxy.address, usedAddress);
        QCOMPARE(int(dlg->inputs().proxy.port), usedPort);
        // The settings keep what was typed, so a cleared field stays cleared.
        QCOMPARE(common("ProxyServerIP"), address.trimmed());
        QCOMPARE(common("ProxyServerPort"), port);
        // Mode "2" is the default HTTP radio button.
        QCOMPARE(common("ProxyMode"), QStringLiteral("2"));
    }

    void rememberedProxyChoiceIsLoaded_data()
    {
        QTest::addColumn<QString>("useProxy"); // "<absent>": not stored
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("radio");
        // A use value above 1 ("2") still counts as in use, and an unknown mode ("x") selects
        // HTTP.
        QTest::newRow("nothing stored") << "<absent>"
                                        << "<absent>" << false << "RadioButtonHttp";
        QTest::newRow("SOCKS4") << "1"
                                << "0" << true << "RadioButtonSocks4";
        QTest::newRow("SOCKS5") << "1"
                                << "1" << true << "RadioButtonSocks5";
        QTest::newRow("HTTP, not in use") << "0"
                                          << "2" << false << "RadioButtonHttp";
        QTest::newRow("use greater than 1") << "2"
                                            << "1" << true << "RadioButtonSocks5";
        QTest::newRow("unknown mode") << "1"
                                      << "x" << true << "RadioButtonHttp";
    }
    void rememberedProxyChoiceIsLoaded()
    {
        QFETCH(QString, useProxy);
        QFETCH(QString, mode);
        QFETCH(bool, checked);
        QFETCH(QString, radio);
        if (useProxy != QLatin1String("<absent>"))
            storeCommon("UseProxyServer", useProxy);
        if (mode != QLatin1String("<absent>"))
            storeCommon("ProxyMode", mode);
        auto dlg = makeDialog();
        QCOMPARE(child<QCheckBox>(dlg.get(), "CheckBoxUseProxy")->isChecked(), checked);
        // isVisibleTo is used because the dialog is not shown.
        QCOMPARE(child<QGroupBox>(dlg.get(), "GroupBoxProxySetup")->isVisibleTo(dlg.get()), checked);
        QVERIFY(child<QRadioButton>(dlg.get(), qPrintable(radio))->isChecked());
        const bool socks4 = radio == QLatin1String("RadioButtonSocks4");
        auto* group = child<QGroupBox>(dlg.get(), "GroupBoxProxySetup");
        // Measured against the group, so the SOCKS4 rule is checked whatever the group's own
        // enabled state.
        QCOMPARE(child<QLineEdit>(dlg.get(), "EditProxyUser")->isEnabledTo(group), !socks4);
        // inputs() reflects the loaded values even without OK.
        QCOMPARE(dlg->inputs().proxy.inUse, checked);
    }

    void offlineCheckBoxFollowsAndWritesRootSaveInfo_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("choice");
        QTest::addColumn<QString>("written");
        // An absent root "SaveInfo" loads as unchecked and is written as "0" after OK.
        QTest::newRow("off to on") << "0" << false << true << "1";
        QTest::newRow("on to off") << "1" << true << false << "0";
        QTest::newRow("absent stays off") << "<absent>" << false << false << "0";
    }
    void offlineCheckBoxFollowsAndWritesRootSaveInfo()
    {
        QFETCH(QString, stored);
        QFETCH(bool, loaded);
        QFETCH(bool, choice);
        QFETCH(QString, written);
        if (stored != QLatin1String("<absent>"))
            QVERIFY(WriteSetting(QString(), QStringLiteral("SaveInfo"), stored));
        auto dlg = makeDialog();
        auto* box = child<QCheckBox>(dlg.get(), "CheckBoxOffline");
        QCOMPARE(box->isChecked(), loaded);
        box->setChecked(choice);
        dlg->BitBtnOKClick();
        QCOMPARE(rootSaveInfo(), written);
        QCOMPARE(dlg->inputs().saveReceived, choice);
        // The Common "SaveInfo" is the other switch: remembering the inputs.
        QCOMPARE(common("SaveInfo"), QStringLiteral("0"));
    }

    // ---- Offline button ----

    void offlineButtonNoticesAndAcceptsOffline_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("notice");
        QTest::newRow("Taiwan") << "zh_TW"
                                << u8("注意，離線模式查股票功能，必須先選擇『開啟離線查看功能』選項，在連線後，"
                                      "查詢過的股票與功能將會儲存，才可查看。");
        QTest::newRow("other locale") << "en_GB"
                                      << u8("注意，离线模式查股票功能，必须先选择‘开启离线查看功能’选项，在连线后，"
                                            "查询过的股票与功能将会储存，才可查看。");
    }
    void offlineButtonNoticesAndAcceptsOffline()
    {
        QFETCH(QString, locale);
        QFETCH(QString, notice);
        useEditions({ QStringLiteral("TAIWAN") }, qPrintable(locale));
        auto dlg = makeDialog();
        fill(*dlg, true, true);
        // The zero-delay shot clicks once exec() runs its event loop; dlg outlives the shot, which
        // is why it can be captured by reference.
        QTimer::singleShot(0, dlg.get(), [&dlg] { child<QToolButton>(dlg.get(), "SpeedButtonOffLine")->click(); });
        QCOMPARE(dlg->exec(), int(QDialog::Accepted));

        QCOMPARE(m_prompter.notices.size(), 1);
        // The prompter records the notice kind before "|", so only the text after it is fixed.
        QVERIFY(m_prompter.notices.first().endsWith(QLatin1Char('|') + notice));
        QVERIFY(dlg->inputs().offline);
        // Nothing is remembered by the offline button.
        QCOMPARE(common("SaveInfo"), QStringLiteral("<absent>"));
        QCOMPARE(rootSaveInfo(), QStringLiteral("<absent>"));
        QVERIFY(m_store.entries.isEmpty());

        // Shown again later, the choice starts afresh.
        dlg->show();
        // A new show clears the offline choice.
        QVERIFY(!dlg->inputs().offline);
    }

    // ---- Showing ----

    void shownCentredOverItsParentWithFocus_data()
    {
        QTest::addColumn<QString>("rememberedName");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no name: name field") << ""
                                             << "EditName";
        QTest::newRow("name remembered: OK") << "trader_01"
                                             << "BitBtnOK";
    }
    void shownCentredOverItsParentWithFocus()
    {
        QFETCH(QString, rememberedName);
        QFETCH(QString, focused);
        // A name is restored only when "SaveInfo" is "1", so both keys are written.
        if (!rememberedName.isEmpty()) {
            storeCommon("SaveInfo", QStringLiteral("1"));
            storeCommon("UserID", rememberedName);
        }
        QWidget owner;
        owner.setGeometry(120, 80, 1000, 700);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        auto dlg = makeDialog(&m_store, &owner);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));

        const QPoint ownerCentre = owner.frameGeometry().center();
        const QPoint dialogCentre = dlg->frameGeometry().center();
        // A 2-pixel Manhattan tolerance covers integer rounding of the two centres.
        QVERIFY2((ownerCentre - dialogCentre).manhattanLength() <= 2,
            qPrintable(QStringLiteral("owner %1,%2 dialog %3,%4")
                           .arg(ownerCentre.x())
                           .arg(ownerCentre.y())
                           .arg(dialogCentre.x())
                           .arg(dialogCentre.y())));
        // Focus goes to the name field when it is empty, and to OK when a name is restored. It may
        // be set after showing, hence the wait.
        QTRY_COMPARE(dlg->focusWidget() ? dlg->focusWidget()->objectName() : QString(), focused);

        // Moved elsewhere and shown again: centred again.
        dlg->hide();
        // The dialog is re-centred on each show, not just the first.
        owner.move(300, 200);
        dlg->show();
        QTRY_VERIFY((owner.frameGeometry().center() - dlg->frameGeometry().center()).manhattanLength() <= 2);
    }
};

QTEST_MAIN(tst_PasswordDlg)
#include "tst_passworddlg.moc"
