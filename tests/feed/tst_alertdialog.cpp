// The alert dialog and its display timer: queued alerts one showing at a
// time, spoken alerts with and without a known stock, the speech and sound
// pages, the once-a-day notice, question mode and the login failure path.

#include "feed/core/AlertText.h"
#include "feed/ui/MainAlerts.h"
#include "feed/ui/TOKBottomDlgShowMsg.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/web/WebView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxap;

namespace {
// Records instead of rendering: each HTML page and URL is appended in call order and each unload
// is counted, so tests read back what the dialog would have shown or played.
class RecordingPage : public WebPageHost {
public:
    QStringList html;
    QList<QUrl> urls;
    int unloads = 0;
    void showHtml(const QString& page, const QUrl&) override { html << page; }
    bool showUrl(const QUrl& address) override
    {
        urls << address;
        // Returning true reports every address as loaded to the caller.
        return true;
    }
    void unload() override { ++unloads; }
};

// Stands in for the main window: 1130 re-arms the display timer, 1137 is
// recorded.
class MainWindowStub : public QObject {
public:
    // Set by makeAlerts after each MainAlerts is built; while it is null the show-alerts message
    // is consumed without re-arming anything.
    MainAlerts* alerts = nullptr;
    QList<QPair<std::intptr_t, QByteArray>> jumps; // message, record
    // Only AppMessage events are consumed here, and all of them return true, including numbers
    // neither branch matches; every other event goes to QObject as usual.
    bool event(QEvent* e) override
    {
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        const auto* m = static_cast<AppMessage*>(e);
        if (m->number() == msg::kShowAlerts && alerts)
            alerts->enableTimer();
        // The jump test reads the pair as message number, then the stock record bytes.
        if (m->number() == msg::kPostFirstWParam)
            jumps.append({ m->wParam(), m->payloadBytes() });
        return true;
    }
};

// Builds a fixed 76-byte stock record with the code at the start and zeros after it: "2330" gives
// 4 code bytes followed by 72 zero bytes.
QByteArray record(const QByteArray& code)
{
    QByteArray r(76, '\0');
    r.replace(0, code.size(), code);
    return r;
}
} // namespace

// Each test starts from a fresh temporary settings folder, a main-window stub and a MainAlerts
// whose dialog renders into two RecordingPage hosts.
class tst_AlertDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindowStub> m_main;
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<MainAlerts> m_alerts;
    // Points at the notice page handed to the dialog by setPageHosts; makeAlerts re-points it on
    // every call, so it always refers to the current dialog's page.
    RecordingPage* m_notice = nullptr;
    RecordingPage* m_sound = nullptr;
    // setSpeechAddresses gets a lambda that returns this member at call time, not a copy taken at
    // setup, so spokenAlerts can assign it after makeAlerts and the dialog still sees the new
    // pair.
    TOKBottomDlgShowMsg::SpeechAddresses m_addresses;

    // Owned by m_alerts, so it is only valid while m_alerts is set.
    TOKBottomDlgShowMsg* dialog() const { return m_alerts->dialog(); }

    // The old MainAlerts is destroyed before its parent widget is replaced, because it was built
    // with the old parent pointer. The settings folder is left alone, so calling this again acts
    // as a restart that keeps stored settings.
    void makeAlerts()
    {
        m_alerts.reset();
        m_parent = std::make_unique<QWidget>();
        m_alerts = std::make_unique<MainAlerts>(m_main.get(), m_parent.get());
        m_main->alerts = m_alerts.get();
        auto notice = std::make_unique<RecordingPage>();
        auto sound = std::make_unique<RecordingPage>();
        m_notice = notice.get();
        m_sound = sound.get();
        dialog()->setPageHosts(std::move(notice), std::move(sound));
        dialog()->setSpeechAddresses([this] { return m_addresses; });
        // Only "2330" is a known stock; every other code gets nullopt, which is why the "9999" row
        // shows no jump button.
        dialog()->setStockLookup([](const QByteArray& code) -> std::optional<QByteArray> {
            if (code == "2330")
                return record(code);
            return std::nullopt;
        });
    }

private Q_SLOTS:
    // The data tables encode texts too: Traditional edition from the start.
    void initTestCase() { setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW")); }
    // A new settings folder per test keeps values such as PopupMsgDate and SpeechShow from leaking
    // between tests. The edition is set again because memoFollowsTheEditionsCharacters switches
    // it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        m_main = std::make_unique<MainWindowStub>();
        // Cleared so speech addresses from an earlier data row are not reused.
        m_addresses = {};
        makeAlerts();
    }
    // MainAlerts goes first because it holds pointers to both the parent widget and the
    // main-window stub.
    void cleanup()
    {
        m_alerts.reset();
        m_parent.reset();
        m_main.reset();
    }

    // Three queued texts appear one at a time, each only after the previous one is dismissed with
    // OK.
    void queuedAlertsAreShownOneAfterAnother()
    {
        for (const char* text : { "first", "second", "third" })
            m_alerts->queueAlert(text);
        m_alerts->enableTimer();
        QStringList shown;
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(dialog()->isVisible());
            shown << dialog()->labelText();
            // While it is up, the next text waits.
            QTest::qWait(2 * MainAlerts::kTimerMs);
            QCOMPARE(dialog()->labelText(), shown.last());
            dialog()->okButton()->click();
            QVERIFY(!dialog()->isVisible());
        }
        QCOMPARE(shown, (QStringList { "first", "second", "third" }));
        QVERIFY(dialog()->queue().isEmpty());
        QCOMPARE(dialog()->okButton()->text(), QString::fromUtf8("關 閉"));
        QVERIFY(!dialog()->cancelButton()->isVisible());
    }

    // A leading ESC marks a spoken alert: the stock code and the blank after it are dropped from
    // the label. A jump is offered only for a code the lookup knows. With a text-to-speech
    // address, the message is played from that address, percent-encoded as UTF-8.
    void spokenAlerts_data()
    {
        QTest::addColumn<QByteArray>("queued");
        QTest::addColumn<QByteArray>("tts");
        QTest::addColumn<QByteArray>("sound");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("jump");
        QTest::addColumn<QString>("source"); // in the player page; empty: nothing played
        // The first row adds a 0x01 byte after ESC, which the parser skips as part of the control
        // run (see spokenAlertParsing).
        const QByteArray buy = toWire(QString::fromUtf8("2330 買進訊號"));
        QTest::newRow("known code, sound")
            << "\x1b\x01" + buy << QByteArray() << QByteArray("http://snd.example/p?") << QString::fromUtf8("買進訊號")
            << true << "http://snd.example/p?code=2330%20%B6&amp;type=Buy";
        QTest::newRow("unknown code still plays")
            << "\x1b" + toWire(QString::fromUtf8("9999 賣出")) << QByteArray() << QByteArray("http://snd.example/p?")
            << QString::fromUtf8("賣出") << false << "http://snd.example/p?code=9999%20%BD&amp;type=Sell";
        QTest::newRow("no keyword, no sound")
            << "\x1b" + toWire(QString::fromUtf8("2330 注意")) << QByteArray() << QByteArray("http://snd.example/p?")
            << QString::fromUtf8("注意") << true << QString();
        QTest::newRow("text to speech in UTF-8")
            << "\x1b" + toWire(QString::fromUtf8("2330 台積電 買進")) << QByteArray("http://tts.example/say?t=")
            << QByteArray("http://snd.example/p?") << QString::fromUtf8("台積電 買進") << true
            << "http://tts.example/say?t=%E5%8F%B0%E7%A9%8D%E9%9B%BB%20%E8%B2%B7%E9%80%B2";
        QTest::newRow("plain alert is not spoken")
            << toWire(QString::fromUtf8("2330 買進")) << QByteArray() << QByteArray("http://snd.example/p?")
            << QString::fromUtf8("2330 買進") << false << QString();
    }
    // onTimer is called directly, so the queued alert is shown without waiting on the timer.
    void spokenAlerts()
    {
        QFETCH(QByteArray, queued);
        QFETCH(QByteArray, tts);
        QFETCH(QByteArray, sound);
        QFETCH(QString, shown);
        QFETCH(bool, jump);
        QFETCH(QString, source);
        m_addresses = { tts, sound };
        m_alerts->queueAlert(queued);
        m_alerts->onTimer();
        QVERIFY(dialog()->isVisible());
        QCOMPARE(dialog()->labelText(), shown);
        QCOMPARE(dialog()->jumpButton()->isVisible(), jump);
        // Whether an alert counts as spoken depends only on the ESC first byte: the speech image
        // and title marker follow it even when nothing is played, as in the "no keyword" row.
        const bool spoken = queued.startsWith('\x1b');
        QCOMPARE(dialog()->speechImage()->isVisible(), spoken);
        QCOMPARE(dialog()->windowTitle().contains(QString::fromUtf8("語音播報")), spoken);
        if (source.isEmpty()) {
            QVERIFY(m_sound->html.isEmpty());
        } else {
            QCOMPARE(m_sound->html.size(), 1);
            // The source is checked inside a single-quoted src attribute, which is why the
            // expected value carries &amp; rather than a bare &.
            QVERIFY2(m_sound->html.first().contains("src='" + source + "'"), qPrintable(m_sound->html.first()));
            QVERIFY(m_sound->html.first().contains("onunload='Player.stop()'"));
        }
        // After OK, the title returns to the plain one, the sound page is unloaded and nothing is
        // posted to the main window, since only the jump button posts.
        dialog()->okButton()->click();
        QCOMPARE(dialog()->windowTitle(), QString::fromUtf8("**** 信息 ****"));
        QVERIFY(m_sound->unloads >= 1);
        QVERIFY(m_main->jumps.isEmpty());
    }

    // With Setup/SpeechShow at "1", the label is still stripped and the jump is still offered, but
    // nothing is played and no speech image shows.
    void speechSwitchedOffShowsTheTextOnly()
    {
        WriteSetting("Setup", "SpeechShow", "1");
        m_addresses = { {}, "http://snd.example/p?" };
        m_alerts->queueAlert("\x1b" + toWire(QString::fromUtf8("2330 買進")));
        m_alerts->onTimer();
        QCOMPARE(dialog()->labelText(), QString::fromUtf8("買進"));
        QVERIFY(dialog()->jumpButton()->isVisible());
        QVERIFY(m_sound->html.isEmpty());
        QVERIFY(!dialog()->speechImage()->isVisible());
    }

    // Jump closes with kResultJump and posts kShowStockOrFunction carrying the record from the
    // stock lookup. The next queued alert then follows; "next" is not spoken, so it offers no
    // jump.
    void jumpHandsTheStockToTheMainWindow()
    {
        m_alerts->queueAlert("\x1b" + toWire(QString::fromUtf8("2330 買進")));
        m_alerts->queueAlert("next");
        m_alerts->enableTimer();
        QTRY_VERIFY(dialog()->isVisible());
        dialog()->jumpButton()->click();
        QCOMPARE(dialog()->result(), TOKBottomDlgShowMsg::kResultJump);
        // QTRY_ is used because the record reaches the stub through the event loop, not during the
        // click.
        QTRY_COMPARE(m_main->jumps.size(), 1);
        QCOMPARE(m_main->jumps.first().first, std::intptr_t(msg::kShowStockOrFunction));
        QCOMPARE(m_main->jumps.first().second, record("2330"));
        // And the next alert follows.
        QTRY_VERIFY(dialog()->isVisible());
        QCOMPARE(dialog()->labelText(), QStringLiteral("next"));
        QVERIFY(!dialog()->jumpButton()->isVisible());
    }

    void noticeIsShownOnceADayAcrossRestarts()
    {
        const QByteArray address = "http://notice.example/today";
        QDate today(2026, 12, 13);
        // today is captured by reference through the injected clock, so moving it forward a day
        // before the third start makes the stored day stale.
        const auto start = [&] {
            makeAlerts();
            m_alerts->setToday([&today] { return today; });
            m_alerts->setPendingNotice(address);
            m_alerts->onTimer();
        };
        start();
        QVERIFY(dialog()->isVisible());
        QVERIFY(dialog()->isModal());
        QCOMPARE(m_notice->urls, QList<QUrl> { QUrl(QString::fromLatin1(address)) });
        QVERIFY(!m_alerts->noticePending());
        dialog()->okButton()->click();
        // OK stores the injected day in PopupMsgDate in year/month/day form; this is what the next
        // start compares against.
        QCOMPARE(ReadSetting(QString(), "PopupMsgDate"), std::optional<QString>("2026/12/13"));

        start(); // a restart the same day
        // urls is empty because makeAlerts made a fresh RecordingPage, not because an old list was
        // cleared.
        QVERIFY(!dialog()->isVisible());
        QVERIFY(m_notice->urls.isEmpty());

        today = today.addDays(1);
        start();
        QVERIFY(dialog()->isVisible());
        QCOMPARE(m_notice->urls.size(), 1);
    }

    // A too-short address is dropped: no dialog is shown and no day is stored.
    void shortNoticeAddressIsIgnored()
    {
        m_alerts->setPendingNotice("http://a");
        m_alerts->onTimer();
        QVERIFY(!dialog()->isVisible());
        QVERIFY(!ReadSetting(QString(), "PopupMsgDate").has_value());
    }

    // Question mode shows Cancel, relabels OK and shows the unchecked "don't ask again" box. The
    // box's state can still be read after Cancel, and the memo is no longer in use once the dialog
    // is closed.
    void questionMode()
    {
        dialog()->setQuestionMode(true);
        dialog()->ShowMemoText(QString::fromUtf8("目前發現有 2 個螢幕可供使用"));
        dialog()->show();
        QVERIFY(dialog()->cancelButton()->isVisible());
        QCOMPARE(dialog()->okButton()->text(), QString::fromUtf8("運行"));
        QCheckBox* box = dialog()->findChild<QCheckBox*>("CheckBoxDisableShow");
        QVERIFY(box->isVisible());
        QVERIFY(!box->isChecked());
        box->setChecked(true);
        QVERIFY(dialog()->dontAskAgain());
        dialog()->cancelButton()->click();
        QCOMPARE(dialog()->result(), TOKBottomDlgShowMsg::kResultCancel);
        QVERIFY(dialog()->dontAskAgain()); // still readable once closed
        QVERIFY(!dialog()->memoInUse());
    }

    // Without TAIWAN and with zh_CN, the memo is shown in simplified characters; the next init
    // restores the Traditional edition.
    void memoFollowsTheEditionsCharacters()
    {
        setEditions(parseEditionSwitches({ "vxap" }, "zh_CN"));
        dialog()->ShowMemoText(QString::fromUtf8("請以下列步驟操作"));
        dialog()->show();
        QCOMPARE(
            dialog()->findChild<QPlainTextEdit*>("MemoMessage")->toPlainText(), QString::fromUtf8("请以下列步骤操作"));
    }

    // clearAndClose drops both the visible alert and the one still waiting, and queueing still
    // works afterwards.
    void loginFailureClearsTheQueueAndClosesTheDialog()
    {
        m_alerts->queueAlert("old one");
        m_alerts->queueAlert("old two");
        m_alerts->onTimer();
        QVERIFY(dialog()->isVisible());
        m_alerts->clearAndClose();
        QVERIFY(!dialog()->isVisible());
        QVERIFY(dialog()->queue().isEmpty());
        m_alerts->queueAlert("refused");
        m_alerts->enableTimer();
        QTRY_VERIFY(dialog()->isVisible());
        QCOMPARE(dialog()->labelText(), QStringLiteral("refused"));
    }

    // A quote and tags in the service address must come out as entities; either the hex or the
    // decimal form of the apostrophe is accepted.
    void soundPageEscapesTheServiceAddress()
    {
        const SpokenAlert alert = *parseSpokenAlert("\x1b" + toWire(QString::fromUtf8("2330 買進")));
        const QString page = *speechPage({}, "http://x.example/'><script>", alert);
        QVERIFY(!page.contains("'><script>"));
        QVERIFY(page.contains("&#x27;&gt;&lt;script&gt;") || page.contains("&#39;&gt;&lt;script&gt;"));
    }

    // After ESC, a run of control bytes is skipped, the code runs up to the blank and the rest is
    // the message. ESC alone still parses, with an empty code and message.
    void spokenAlertParsing_data()
    {
        QTest::addColumn<QByteArray>("queued");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("control run") << QByteArray("\x1b\x07\x1f"
                                                   "600000 go")
                                     << QByteArray("600000") << QByteArray("go");
        QTest::newRow("code only") << QByteArray("\x1b"
                                                 "600000")
                                   << QByteArray("600000") << QByteArray();
        QTest::newRow("nothing after ESC") << QByteArray("\x1b") << QByteArray() << QByteArray();
    }
    void spokenAlertParsing()
    {
        QFETCH(QByteArray, queued);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, message);
        const std::optional<SpokenAlert> alert = parseSpokenAlert(queued);
        QVERIFY(alert);
        QCOMPARE(alert->code, code);
        QCOMPARE(alert->message, message);
        // These checks do not depend on the row: input without ESC, and empty input, give nullopt.
        QVERIFY(!parseSpokenAlert("600000 go"));
        QVERIFY(!parseSpokenAlert(QByteArray()));
    }

    // Only http and https addresses with a host, plus about:blank, may be loaded.
    void browserLoadsOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loadable");
        QTest::newRow("http") << "http://notice.example/a" << true;
        QTest::newRow("https") << "https://notice.example/a" << true;
        QTest::newRow("blank") << "about:blank" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The scheme is http, but with no host the address is refused.
        QTest::newRow("no host") << "http:///x" << false;
    }
    void browserLoadsOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, loadable);
        QCOMPARE(isLoadableAddress(QUrl(address)), loadable);
    }
};

QTEST_MAIN(tst_AlertDialog)
#include "tst_alertdialog.moc"
