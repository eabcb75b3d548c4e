/*
 * A stays-on-top message dialog with three kinds of content: the first queued alert in a bevelled
 * label, memo text, or a notice page in a web view. Question mode adds a don't-ask check box and a
 * cancel button. Each show runs FormShow, which sets the result to kResultCancel, fades the window
 * in from opacity 0, sets the buttons for the mode, and picks the content. An alert that
 * parseSpokenAlert accepts may also show a jump button and load a speech page. Every close goes
 * through the overridden done, so FormClose resets the content, unloads both pages and posts
 * messages to the main window before QDialog::done runs.
 */
#include "feed/ui/TOKBottomDlgShowMsg.h"

#include "feed/core/SetupSwitches.h"
#include "foundation/C_REGISTER.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"
#include "platform/web/WebView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace vxap {

namespace {
// Every 10 ms the alpha rises by 15 out of 255: 255 / 15 = 17 steps, about 170 ms to full opacity.
constexpr int kFadeStepMs = 10;
constexpr int kFadeStep = 15;

// Simplified wording is used when the edition is simplified or the locale is not traditional.
bool simplifiedOrLocale()
{
    return editions().simplifiedEdition || editions().nonTraditionalLocale();
}
QString byEdition(const char* traditional, const char* simplified)
{
    return editionText(traditional, simplified);
}
} // namespace

TOKBottomDlgShowMsg::TOKBottomDlgShowMsg(QObject* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("OKBottomDlgShowMsg"));
    setFont(mainFont());
    setWindowTitle(defaultCaption());
    resize(446, 183);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("LabelMessage"));
    m_label->setWordWrap(true);
    // Every content widget starts hidden; FormShow decides which one is shown.
    m_label->hide();
    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("BevelLabelMessage"));
    m_bevel->setFrameShape(QFrame::Panel);
    m_bevel->setFrameShadow(QFrame::Sunken);
    auto* bevelLayout = new QVBoxLayout(m_bevel);
    bevelLayout->addWidget(m_label);
    m_bevel->hide();

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoMessage"));
    m_memo->setReadOnly(true);
    m_memo->hide();

    m_noticeArea = new QWidget(this);
    m_noticeArea->setObjectName(QStringLiteral("CppWebBrowserShowMsg"));
    m_noticeArea->setLayout(new QVBoxLayout);
    m_noticeArea->layout()->setContentsMargins(0, 0, 0, 0);
    m_noticeArea->hide();

    m_speech = new QLabel(this);
    m_speech->setObjectName(QStringLiteral("ImageSpeech"));
    m_speech->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(24, 24));
    m_speech->hide();

    m_disableShow = new QCheckBox(byEdition("不要再顯示此詢問", "不要再显示此询问"), this);
    m_disableShow->setObjectName(QStringLiteral("CheckBoxDisableShow"));
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(byEdition("不運行", "不运行"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_jump = new QPushButton(byEdition("查看此股", "查看此商品"), this);
    m_jump->setObjectName(QStringLiteral("ButtonJumpToStock"));
    m_jump->hide();
    // All three buttons go through the overridden done, so FormClose runs for each; OK gives
    // Accepted, cancel kResultCancel and jump kResultJump.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(kResultCancel); });
    connect(m_jump, &QPushButton::clicked, this, [this] { done(kResultJump); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_speech);
    buttons->addWidget(m_disableShow);
    buttons->addStretch();
    buttons->addWidget(m_jump);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bevel, 1);
    layout->addWidget(m_memo, 1);
    layout->addWidget(m_noticeArea, 1);
    layout->addLayout(buttons);

    m_fade.setTimerType(Qt::PreciseTimer);
    m_fade.setInterval(kFadeStepMs);
    connect(&m_fade, &QTimer::timeout, this, &TOKBottomDlgShowMsg::fadeStep);

    // These default hosts can be replaced through setPageHosts; FormClose calls unload on both, so
    // neither may be null.
    setPageHosts(std::make_unique<WebView>(m_noticeArea, true), std::make_unique<WebView>(this, false));
}

TOKBottomDlgShowMsg::~TOKBottomDlgShowMsg() = default;

void TOKBottomDlgShowMsg::setPageHosts(std::unique_ptr<WebPageHost> notice, std::unique_ptr<WebPageHost> sound)
{
    m_noticePage = std::move(notice);
    m_soundPage = std::move(sound);
}

QString TOKBottomDlgShowMsg::defaultCaption() const
{
    return QString::fromUtf8("**** 信息 ****");
}

void TOKBottomDlgShowMsg::QueueAlert(const QByteArray& text, bool highlighted)
{
    // The texts and their highlight flags are two parallel lists; takeFirstAlert uses and removes
    // the first of each together.
    m_queue.append(text);
    m_highlighted.append(highlighted);
}

void TOKBottomDlgShowMsg::ShowMemoText(const QString& text)
{
    m_label->clear();
    // Once set, the memo takes over: FormShow skips the alert queue and keeps the bevel hidden
    // until FormClose clears the flag.
    m_memoInUse = true;
    m_memo->show();
    const bool toSimplifiedForm = editions().simplifiedEdition || editions().nonTraditionalLocale();
    // The text is converted to the script shown by the edition or locale, and appended, so
    // repeated calls add lines until FormClose clears the memo.
    QString line = toSimplifiedForm ? toSimplified(text) : toTraditional(text);
    // CRLF becomes a single line break before the text is appended.
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_memo->appendPlainText(line);
}

void TOKBottomDlgShowMsg::SetNotice(const QByteArray& address)
{
    m_label->clear();
    // The address is used only when FormShow takes no alert, meaning the queue is empty or the
    // memo is in use.
    m_noticeAddress = address;
}

void TOKBottomDlgShowMsg::ClearAlerts()
{
    m_queue.clear();
    m_highlighted.clear();
}

bool TOKBottomDlgShowMsg::dontAskAgain() const
{
    // The check box counts only in question mode, where it is shown and reset on each show.
    return m_questionMode && m_disableShow->isChecked();
}

QString TOKBottomDlgShowMsg::labelText() const
{
    return m_label->text();
}

void TOKBottomDlgShowMsg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs on every show, not only the first.
    FormShow();
}

void TOKBottomDlgShowMsg::FormShow()
{
    // The result is kResultCancel until a button passes another value to done.
    setResult(kResultCancel);
    // The fade starts fully transparent; fadeStep raises the opacity until the timer stops at
    // full.
    setWindowOpacity(0.0);
    m_fade.start();
    m_disableShow->hide();
    m_cancel->hide();
    m_noticeShown = false;
    if (m_questionMode) {
        m_disableShow->setChecked(false);
        m_disableShow->show();
        m_cancel->show();
        m_ok->setText(QString::fromUtf8(simplifiedOrLocale() ? "运行" : "運行"));
    } else {
        m_ok->setText(QString::fromUtf8(simplifiedOrLocale() ? "关 闭" : "關 閉"));
    }
    // Only one queued alert is shown per showing; the rest stay queued.
    if (!m_queue.isEmpty() && !m_memoInUse) {
        m_bevel->show();
        m_label->show();
        m_memo->hide();
        m_jump->hide();
        takeFirstAlert();
    } else if (!m_noticeAddress.isEmpty()) {
        m_bevel->hide();
        m_noticeArea->show();
        m_noticeShown = true;
        m_noticePage->showUrl(QUrl(QString::fromLatin1(m_noticeAddress)));
    } else {
        // With neither an alert nor a notice, the bevel shows unless the memo, already shown by
        // ShowMemoText, is in use.
        m_bevel->setVisible(!m_memoInUse);
    }
    arrange();
}

void TOKBottomDlgShowMsg::takeFirstAlert()
{
    QByteArray text = m_queue.first();
    // A spoken alert replaces the queued raw text with its message, and is played only when the
    // "SpeechShow" switch is off.
    if (const std::optional<SpokenAlert> spoken = parseSpokenAlert(text)) {
        // The record is cleared first, so a record left from an earlier alert can never be sent by
        // the jump button.
        m_jumpRecord.clear();
        if (m_lookup) {
            if (const std::optional<QByteArray> record = m_lookup(spoken->code);
                record && record->size() == kStockRecordSize) {
                m_jumpRecord = *record;
                m_jump->show();
            }
        }
        text = spoken->message;
        m_queue.first() = text;
        if (!SetupSwitches::isOn("SpeechShow"))
            playAlert(*spoken);
    }
    const QString shown = fromWire(text);
    m_label->setText(shown);
    // A missing flag counts as not highlighted; highlighted alerts are shown in bold red.
    m_labelHighlighted = !m_highlighted.isEmpty() && m_highlighted.first();
    m_label->setStyleSheet(m_labelHighlighted ? QStringLiteral("color: #FF0000; font-weight: bold;") : QString());
    // Text no wider than the label is centred; longer text is left-aligned and wraps.
    const bool fits = m_label->fontMetrics().horizontalAdvance(shown) <= m_label->width();
    m_label->setAlignment((fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    // The alert leaves the queue only after it has been shown.
    m_queue.removeFirst();
    if (!m_highlighted.isEmpty())
        m_highlighted.removeFirst();
}

void TOKBottomDlgShowMsg::playAlert(const SpokenAlert& alert)
{
    setWindowTitle(byEdition("**** 國際智能語音播報系統 ****", "**** 国际智能语音播报系统 ****"));
    m_speech->show();
    // Without a provider the addresses are empty; the base URL is the TTS address if it is set,
    // otherwise the sound address.
    const SpeechAddresses addresses = m_addresses ? m_addresses() : SpeechAddresses {};
    // When speechPage gives no page, nothing is loaded, but the title and speaker icon have
    // already changed.
    if (const std::optional<QString> page = speechPage(addresses.tts, addresses.sound, alert)) {
        const QByteArray base = addresses.tts.isEmpty() ? addresses.sound : addresses.tts;
        m_soundPage->showHtml(*page, QUrl(QString::fromLatin1(base)));
    }
}

void TOKBottomDlgShowMsg::arrange()
{
    // Room for the text: one line, or up to the memo's or notice's height.
    const int lines = m_memoInUse || m_noticeShown ? 6 : std::max(1, int(m_label->text().count(u'\n')) + 1);
    resize(450, std::max(200, 120 + lines * fontMetrics().height()));
}

void TOKBottomDlgShowMsg::fadeStep()
{
    // The current opacity is rounded to the 0..255 scale, the step is added and the total is
    // capped at 255, so the last step stops exactly at full opacity.
    const int alpha = std::min(255, int(std::lround(windowOpacity() * 255)) + kFadeStep);
    setWindowOpacity(alpha / 255.0);
    if (alpha >= 255)
        m_fade.stop();
}

void TOKBottomDlgShowMsg::done(int result)
{
    // Cleanup and the posted messages come before QDialog::done hides the dialog and emits
    // finished.
    FormClose(result);
    QDialog::done(result);
}

void TOKBottomDlgShowMsg::FormClose(int result)
{
    setWindowTitle(defaultCaption());
    m_speech->hide();
    m_jump->hide();
    m_fade.stop();
    // Full opacity is restored in case the dialog closes during the fade.
    setWindowOpacity(1.0);
    m_noticePage->unload();
    m_soundPage->unload();
    m_noticeAddress.clear();
    m_noticeArea->hide();
    m_memo->clear();
    m_memo->hide();
    m_memoInUse = false;
    // Modality is reset to non-modal on every close.
    setWindowModality(Qt::NonModal);
    // The jump message is sent only for the jump result with a record of exactly kStockRecordSize
    // bytes; kShowAlerts below is posted on every close.
    if (result == kResultJump && m_jumpRecord.size() == kStockRecordSize) {
        // The first analysis window shows the stock.
        postAppMessage(m_mainWindow, msg::kPostFirstWParam, m_jumpRecord, msg::kShowStockOrFunction);
    }
    postAppMessage(m_mainWindow, msg::kShowAlerts);
}

} // namespace vxap
