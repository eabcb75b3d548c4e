/*
 * Runs the market-data session over a FeedConnection socket. A posted login-sequence message shows
 * the agreement and the login dialog, checks the account, and then posts a connect message.
 * connectToServer picks a target: a pending redirect, a fixed target, a command-line host, or an
 * entry of the service domains chosen by m_serverIndex. It resolves that target unless a proxy
 * other than SOCKS4 will, and openTarget/openSocket dial it directly or through the proxy. Socket
 * signals lead to onSocketConnected, which sends the login, or to onSocketError and
 * onDisconnected, which record the failure, advance the server index and restart the retry timer;
 * dispatcher routes registered at construction feed service frames back into the session state.
 */
#include "feed/core/FeedSession.h"

#include "feed/core/DataFiles.h"

#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/ProxyHandshake.h"
#include "feed/core/RequestCodec.h"
#include "feed/core/SetupSwitches.h"
#include "feed/core/UserStockLists.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "foundation/FrameTypes.h"
#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"
#include "platform/AppMessage.h"
#include "platform/Logging.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <cstring>

namespace vxap {

namespace {
// Status texts follow the edition.
QString statusText(const char* traditional, const char* simplified)
{
    // Chooses by edition through editionText, whereas localeText below chooses by locale, so
    // status texts and error boxes may differ in character form.
    return editionText(traditional, simplified);
}
// Error boxes follow the locale.
QString localeText(const char* traditional, const char* simplified)
{
    // The simplified text is used only when the edition reports a non-traditional locale; the
    // traditional text is the fallback.
    return QString::fromUtf8(editions().nonTraditionalLocale() ? simplified : traditional);
}

// Request codes of class kRequestClassMain sent below: the login, the full stock list, and the
// keep-alive that carries kClientVersion.
constexpr quint8 kCodeLogin = 24;
constexpr quint8 kCodeAllStock = 27;
constexpr quint8 kCodeKeepAlive = 29;

// The reason of a failed attempt, in the edition's words and for the log.
QString failureText(ConnectFailure failure)
{
    // None and Other fall through to the generic text; failureWords below keeps the same cases in
    // English for the log.
    switch (failure) {
    case ConnectFailure::NameNotFound:
        return statusText("找不到主機名稱", "找不到主机名称");
    case ConnectFailure::Refused:
        return statusText("連線被拒絕", "连线被拒绝");
    case ConnectFailure::TimedOut:
        return statusText("連線逾時", "连线超时");
    case ConnectFailure::Unreachable:
        return statusText("網路無法連通", "网络无法连通");
    case ConnectFailure::ProxyRefused:
        // This text is incomplete alone: onDisconnected appends a space and the tunnel's host and
        // port.
        return statusText("拒絕轉接至", "拒绝转接至");
    case ConnectFailure::None:
    case ConnectFailure::Other:
        break;
    }
    return statusText("連線錯誤", "连线错误");
}

const char* failureWords(ConnectFailure failure)
{
    switch (failure) {
    case ConnectFailure::NameNotFound:
        return "host name not found";
    case ConnectFailure::Refused:
        return "connection refused";
    case ConnectFailure::TimedOut:
        return "timed out";
    case ConnectFailure::Unreachable:
        return "network unreachable";
    case ConnectFailure::ProxyRefused:
        // Like the status text, the log line follows this with the tunnel target.
        return "the proxy refused the tunnel to";
    case ConnectFailure::None:
    case ConnectFailure::Other:
        break;
    }
    return "connection error";
}

// Only these four socket errors get their own texts; every other error becomes Other, whose log
// line then uses the socket's own errorString.
ConnectFailure failureOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return ConnectFailure::NameNotFound;
    case QAbstractSocket::ConnectionRefusedError:
        return ConnectFailure::Refused;
    case QAbstractSocket::SocketTimeoutError:
        return ConnectFailure::TimedOut;
    case QAbstractSocket::NetworkError:
        return ConnectFailure::Unreachable;
    default:
        return ConnectFailure::Other;
    }
}

// A host containing a colon is bracketed so the port stays distinct: host "::1" with port 8080
// gives "[::1]:8080", while "host1" gives "host1:8080".
QString hostPortText(const ServerTarget& target)
{
    const QString host
        = target.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + target.host + QLatin1Char(']') : target.host;
    return host + QLatin1Char(':') + QString::number(target.port);
}

// An IPv6 literal may come in brackets ("[::1]"); the socket wants it bare.
QString bareHost(const QString& host)
{
    // The size check leaves "[]" as it is; "[::1]" becomes "::1", and a host with only one bracket
    // is unchanged.
    if (host.size() > 2 && host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        return host.mid(1, host.size() - 2);
    return host;
}

// Copies at most length bytes and stops at the first NUL: "ab\0cd" with length 5 gives "ab", while
// five bytes with no NUL are all kept. A null payload or a non-positive length gives an empty
// array.
QByteArray terminated(const char* payload, int length)
{
    if (!payload || length <= 0)
        return {};
    return QByteArray(payload, qsizetype(strnlen(payload, std::size_t(length))));
}
} // namespace

// connection, dispatcher and ui are used without checks, while windows may be null because every
// use tests it first. The two domains saved by saveOnClose are loaded before anything else.
FeedSession::FeedSession(
    FeedConnection* connection, MessageDispatcher* dispatcher, AnalysisWindows* windows, SessionUi* ui, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_dispatcher(dispatcher)
    , m_windows(windows)
    , m_ui(ui)
{
    m_connect1 = loadServiceDomain(1);
    m_connect2 = loadServiceDomain(2);
    m_replyText = kNoReplyText;

    // A repeating timer: onConnectTimer stops it only once a connect is allowed, so earlier ticks
    // just wait another interval.
    m_connectTimer.setSingleShot(false);
    m_connectTimer.setInterval(m_connectRetryMs);
    connect(&m_connectTimer, &QTimer::timeout, this, &FeedSession::onConnectTimer);

    QTcpSocket* socket = m_connection->socket();
    connect(socket, &QAbstractSocket::stateChanged, this, &FeedSession::onSocketStateChanged);
    connect(socket, &QAbstractSocket::connected, this, &FeedSession::onSocketConnected);
    connect(socket, &QAbstractSocket::errorOccurred, this, &FeedSession::onSocketError);
    connect(m_connection, &FeedConnection::keepAliveDue, this, &FeedSession::keepAlive);
    // A finished proxy handshake re-enters onSocketConnected, which sends the login only when the
    // link reports itself established.
    connect(m_connection, &FeedConnection::proxyEstablished, this, &FeedSession::onSocketConnected);
    connect(m_connection, &FeedConnection::proxyRefused, this, &FeedSession::onProxyRefused);
    registerRoutes();
}

// Updates both the stored pause and the running timer; scheduleRetry and onConnectTimer reapply
// the stored value, so a redirect's short interval lasts for one attempt only.
void FeedSession::setConnectRetryMs(int ms)
{
    m_connectRetryMs = ms;
    m_connectTimer.setInterval(ms);
}

// Cancels a system lookup still in flight (its callback resets m_lookupId to -1); lookups through
// a custom m_hostLookup have no id and are not cancelled.
FeedSession::~FeedSession()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

bool FeedSession::offlineMode() const
{
    return m_connection->offlineMode();
}

bool FeedSession::socketActive() const
{
    // Any state other than Unconnected counts, host lookup and connecting included, so a half-open
    // attempt blocks a new connect.
    return m_connection->socket()->state() != QAbstractSocket::UnconnectedState;
}

// Each route gives a decompression policy, an optional function that derives a file name from the
// payload, and the handler. Only account configuration names a file, and it names the LoginMsgURL
// files that replayOffline reads back.
void FeedSession::registerRoutes()
{
    using D = MessageDispatcher::Decompression;
    m_dispatcher->setRoute(
        frametype::kLoginReply, { D::KeepOnFailure, {}, [this](char* p, int n) { handleLoginReply(p, n); } });
    m_dispatcher->setRoute(
        frametype::kHeartbeat, { D::None, {}, [this](char*, int) { m_heartbeatCountdown = kHeartbeatStart; } });
    m_dispatcher->setRoute(frametype::kRedirect, { D::None, {}, [this](char* p, int n) { handleRedirect(p, n); } });
    m_dispatcher->setRoute(
        frametype::kServerList, { D::Required, {}, [this](char* p, int n) { handleServerList(p, n); } });
    m_dispatcher->setRoute(frametype::kAccountConfig,
        { D::Required,
            [](const char* p, int n) -> QString {
                const auto update = parseAccountConfig(p, n);
                return update ? DataFiles::editionName(QStringLiteral("LoginMsgURL%1.dat").arg(update->subCode))
                              : QString();
            },
            [this](char* p, int n) { handleAccountConfig(p, n); } });
    m_dispatcher->setRoute(frametype::kAlerts, { D::Required, {}, [this](char* p, int n) { handleAlerts(p, n); } });
    m_dispatcher->setRoute(frametype::kDecisionAlert, { D::Required, {}, [this](char* p, int n) {
                                                           const QByteArray text = terminated(p, n);
                                                           // Only text beginning with kBrandTag followed by
                                                           // "Decision" is shown, highlighted and with that
                                                           // prefix removed; any other text is dropped without
                                                           // notice.
                                                           const QByteArray prefix = QByteArray(kBrandTag) + "Decision";
                                                           if (!text.startsWith(prefix))
                                                               return;
                                                           m_ui->addAlert(text.mid(prefix.size()), true);
                                                           m_ui->showAlerts();
                                                       } });
    m_dispatcher->setRoute(frametype::kPlainAlert, { D::Required, {}, [this](char* p, int n) {
                                                        m_ui->addAlert(terminated(p, n), false);
                                                        m_ui->showAlerts();
                                                    } });
}

// Every AppMessage is consumed here, even numbers with no case, so none reaches QObject::event.
// Posting the login sequence and the connect lets them run after the posting code has returned.
bool FeedSession::event(QEvent* e)
{
    if (e->type() == AppMessage::eventType()) {
        switch (static_cast<AppMessage*>(e)->number()) {
        case msg::kLoginSequence:
            runLoginSequence();
            break;
        case msg::kConnect:
            connectToServer();
            break;
        default:
            break;
        }
        return true;
    }
    return QObject::event(e);
}

// keepAsBase makes the text m_baseText, which keepAlive repeats with the countdown appended;
// transient texts leave the base unchanged.
void FeedSession::setStatus(const QString& text, bool keepAsBase)
{
    if (keepAsBase)
        m_baseText = text;
    m_ui->setStatusText(text);
    Q_EMIT statusChanged(text);
}

void FeedSession::startLoginSequence()
{
    postAppMessage(this, msg::kLoginSequence);
}

// Aborts any live socket first, asks about multiple monitors once per session, and shows the
// agreement until it is accepted (stored as Contract=1). Refusing the agreement or cancelling the
// login dialog closes the main window.
void FeedSession::runLoginSequence()
{
    if (socketActive())
        m_connection->socket()->abort();
    if (!m_multiMonitorAsked) {
        m_multiMonitorAsked = true;
        m_ui->askMultiMonitor();
    }
    if (m_ui->loginDialogBusy())
        return;
    if (ReadSetting(QString(), QStringLiteral("Contract")).value_or(QString()) != QLatin1String("1")) {
        if (!m_ui->runAgreement()) {
            m_ui->closeMainWindow();
            return;
        }
        WriteSetting(QString(), QStringLiteral("Contract"), QStringLiteral("1"));
    }
    const std::optional<LoginInputs> inputs = m_ui->runLoginDialog();
    if (!inputs) {
        m_ui->closeMainWindow();
        return;
    }
    m_inputs = *inputs;
    m_ui->clearAlerts();
    m_dispatcher->setSaveInfo(m_inputs.saveReceived);
    m_replyText.clear();
    // The error has already been shown; reposting the sequence reopens the dialog without
    // recursing.
    if (!validateAccount()) {
        startLoginSequence();
        return;
    }
    // Offline, received data is not saved and the UI replays the stored files instead of
    // connecting.
    if (m_inputs.offline) {
        m_connection->setOfflineMode(true);
        m_dispatcher->setSaveInfo(false);
        m_ui->replayOffline();
    } else {
        m_connection->setOfflineMode(false);
        m_connection->startPolling();
        postAppMessage(this, msg::kConnect);
        // Automatic reconnection is enabled only here; a failed login and relink disable it again.
        m_noAutoReconnect = false;
        if (m_windows && m_windows->openCount() == 0)
            m_ui->showStartupPanel();
    }
}

// Both lengths are counted in UTF-16 units (20 passes, 21 fails). Only the account is limited to
// ASCII letters, digits, '_' and '-', so "ab-1" passes and "a.b" fails. An empty account passes
// both checks.
bool FeedSession::validateAccount()
{
    const QString caption = localeText("錯誤", "错误");
    if (m_inputs.account.size() > kMaxAccountLength || m_inputs.password.size() > kMaxAccountLength) {
        m_ui->showError(
            localeText("*** 帳號名稱或密碼必須少於20個字 ***", "*** 账号名称或密码必须少於20个字 ***"), caption);
        return false;
    }
    for (const QChar c : m_inputs.account) {
        const char16_t u = c.unicode();
        const bool ok
            = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!ok) {
            m_ui->showError(localeText("*** 帳號名稱必須是介於 a~z , A~Z , 0~9 ,或 '_' '-' 等字符,請重新輸入 ***",
                                "*** 账号名称必须是介於 a~z , A~Z , 0~9 ,或 '_' '-' 等字符,请重新输入 ***"),
                caption);
            return false;
        }
    }
    return true;
}

void FeedSession::connectToServer()
{
    // Returns while a socket is busy or in offline mode, so overlapping connect messages do
    // nothing.
    if (socketActive() || m_connection->offlineMode())
        return;
    std::optional<ServerTarget> direct;
    // Runs at most twice: a redirect that cannot be parsed is dropped, and the choice is made
    // again from the fixed target or the command-line host.
    while (true) {
        if (m_redirectPending) {
            direct = splitHostPort(m_redirectTarget);
            if (!direct) {
                m_redirectPending = false; // unusable: choose again
                continue;
            }
        } else if (m_fixedTarget) {
            direct = m_fixedTarget;
        } else if (!m_commandLineHost.isEmpty()) {
            direct = commandLineTarget(m_commandLineHost, m_serverIndex);
        }
        break;
    }
    setStatus(statusText("網址解析中...", "网址解析中..."), false);
    // Direct targets skip the lookup below, and the pending redirect is consumed here.
    if (direct) {
        m_redirectPending = false;
        openTarget(direct->host, direct->port);
        return;
    }
    // The address comes from the service domains indexed by m_serverIndex, which each failure and
    // disconnect increments, so the next attempt uses the next entry.
    const ServerTarget target = chooseServerTarget(m_serverIndex, editions().simplifiedEdition, m_connect1, m_connect2);
    m_lastTarget = target;
    const ProxySettings& proxy = m_inputs.proxy;
    // A SOCKS4 proxy needs an address from the client, so that kind falls through to the local
    // lookup.
    if (proxy.inUse && proxy.kind != ProxySettings::Socks4) {
        openTarget(target.host, target.port); // the proxy resolves the name
        return;
    }
    qCInfo(lcFeed) << "resolving" << target.host << target.port;
    // A lookup set by setHostLookup replaces the system resolver; its result takes the same path
    // through onResolved.
    if (m_hostLookup) {
        m_hostLookup(target.host, this, [this, target](const QHostInfo& info) { onResolved(info, target); });
        return;
    }
    m_lookupId = QHostInfo::lookupHost(target.host, this, [this, target](const QHostInfo& info) {
        m_lookupId = -1;
        onResolved(info, target);
    });
}

void FeedSession::onResolved(const QHostInfo& info, const ServerTarget& target)
{
    // An IPv4 address is preferred: it is the one remembered for later.
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress& address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        rememberResolvedAddress(address.toIPv4Address(), target.port);
        openTarget(address.toString(), target.port);
        return;
    }
    // With IPv6 addresses only, the first one is dialled and nothing is remembered; an empty list
    // counts as a failed resolution.
    if (!addresses.isEmpty()) {
        openTarget(addresses.first().toString(), target.port);
        return;
    }
    qCInfo(lcFeed) << "lookup of" << target.host << "failed:" << info.errorString();
    // Whether the name does not exist or no resolver answers, the user
    // is told the name could not be found (the log has the resolver's words).
    resolutionFailed(target.host, ConnectFailure::NameNotFound);
}

void FeedSession::resolutionFailed(const QString& host, ConnectFailure reason)
{
    // The index advances so that a later retry chooses another entry.
    ++m_serverIndex;
    m_failure = reason;
    const QString text = statusText("解析有誤,請檢查線路.", "解析有误,请检查线路.")
        + QStringLiteral(" (%1: %2)").arg(host, failureText(reason));
    setStatus(text, false);
    // Logged only when the text changes, so identical repeated failures produce a single warning.
    if (m_problem != text)
        qCWarning(lcFeed).noquote() << "cannot reach the server" << host << "-" << failureWords(reason);
    setProblem(text);
    // The pauses of the fallback path run on timers, so the window stays live.
    QTimer::singleShot(kFallbackPauseMs, this, [this] {
        const std::optional<ServerTarget> remembered = rememberedAddress();
        if (!remembered) {
            scheduleRetry();
            return;
        }
        setStatus(statusText("使用內定地址連線...", "使用内定地址连线..."), false);
        QTimer::singleShot(kFallbackPauseMs, this, [this, target = *remembered] {
            // A socket may have opened, or offline mode begun, during the two pauses; the
            // remembered address is then not used.
            if (socketActive() || m_connection->offlineMode())
                return;
            qCInfo(lcFeed) << "using the remembered address" << target.host << target.port;
            openTarget(target.host, target.port);
        });
    });
}

void FeedSession::scheduleRetry()
{
    // The next attempt waits its interval, with the next address.
    m_connectAllowed = true;
    if (m_noAutoReconnect || m_connection->offlineMode())
        return;
    m_connectTimer.setInterval(m_connectRetryMs);
    m_connectTimer.start();
}

void FeedSession::setProblem(const QString& text)
{
    // Emits only on change, so listeners see each distinct problem once, and the empty text once
    // after a reconnect.
    if (m_problem == text)
        return;
    m_problem = text;
    Q_EMIT connectionProblemChanged(text);
}

QString FeedSession::attemptLabel(bool forLog) const
{
    // Through a proxy the label names the proxy, because m_attempt is what the socket dialled; the
    // log form uses an English prefix.
    if (!m_attemptViaProxy)
        return hostPortText(m_attempt);
    return (forLog ? QStringLiteral("proxy ") : statusText("代理伺服器 ", "代理服务器 ")) + hostPortText(m_attempt);
}

// Records the refusal the way onSocketError records an error, with the same reply marker. The
// abort leads to the Unconnected state and then to onDisconnected, which shows the tunnel target.
void FeedSession::onProxyRefused(const QString& detail)
{
    m_failure = ConnectFailure::ProxyRefused;
    m_refusalDetail = detail;
    m_replyText = "eeConnect";
    qCInfo(lcFeed).noquote() << "the proxy" << hostPortText(m_attempt) << "refused the tunnel to"
                             << hostPortText(m_tunnelTarget) << "(" + detail + ")";
    m_socketError = true;
    m_connectAllowed = true;
    m_connection->socket()->abort();
}

void FeedSession::openTarget(const QString& host, quint16 port)
{
    const ProxySettings& proxy = m_inputs.proxy;
    // Without a proxy, any proxy link left from an earlier attempt is cleared before dialling.
    if (!proxy.inUse) {
        m_connection->setProxyLink({});
        openSocket(host, port);
        return;
    }
    const std::optional<ProxyRequests> requests = buildProxyRequests(proxy, bareHost(host), port, m_proxyModeToggle);
    // If no proxy request can be built for the host, it is treated as a name that cannot be found.
    if (!requests) {
        resolutionFailed(host, ConnectFailure::NameNotFound);
        return;
    }
    FeedConnection::ProxyLink link;
    link.inUse = true;
    link.kind = proxy.kind;
    link.requests = *requests;
    link.modeToggle = m_proxyModeToggle;
    m_connection->setProxyLink(link);
    // m_lastTarget keeps the host as given, brackets included; the tunnel target keeps the bare
    // form, and the socket dials the proxy.
    m_lastTarget = ServerTarget { host, port };
    m_tunnelTarget = ServerTarget { bareHost(host), port };
    qCInfo(lcFeed) << "through proxy" << proxy.kind << proxy.address << proxy.port << "to" << host << port
                   << (link.postTunnel() ? "(POST tunnel)" : "");
    openSocket(proxy.address, proxy.port);
}

void FeedSession::openSocket(const QString& host, quint16 port)
{
    m_attemptViaProxy = m_connection->proxyLink().inUse;
    if (!m_attemptViaProxy)
        m_lastTarget = ServerTarget { host, port };
    m_attempt = ServerTarget { bareHost(host), port };
    // m_attemptActive lets onSocketStateChanged turn the next Unconnected state into exactly one
    // onDisconnected; m_failure starts clean for each attempt.
    m_failure = ConnectFailure::None;
    qCInfo(lcFeed) << "connecting to" << m_attempt.host << port;
    m_attemptActive = true;
    m_connection->socket()->connectToHost(m_attempt.host, port);
}

void FeedSession::onSocketStateChanged(QAbstractSocket::SocketState state)
{
    // Entering Connecting clears the reply text and makes the connecting text the base status;
    // with a proxy, the reply text carries a proxy notice instead.
    if (state == QAbstractSocket::ConnectingState) {
        m_replyText.clear();
        setStatus(statusText("連網中...", "连网中..."), true);
        if (m_connection->proxyLink().inUse)
            m_replyText = editionBytes("目前使用代理伺服器連結中(Use proxy connecting)...",
                "目前使用代理服务器连结中(Use proxy connecting)...");
    } else if (state == QAbstractSocket::UnconnectedState && m_attemptActive) {
        m_attemptActive = false;
        // Queued, so an error reported in the same breath is seen first.
        QMetaObject::invokeMethod(this, &FeedSession::onDisconnected, Qt::QueuedConnection);
    }
}

void FeedSession::onSocketConnected()
{
    QTcpSocket* socket = m_connection->socket();
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 32768);
    const FeedConnection::ProxyLink& link = m_connection->proxyLink();
    // Runs twice through a proxy. The first TCP connect to the proxy only sends the SOCKS5
    // greeting or the prepared request. The second call, made once the link is established,
    // continues to the login.
    if (link.inUse && !link.established) {
        m_replyText = editionBytes(
            "代理伺服器連結檢查中(check proxy respond)...", "代理服务器连结检查中(check proxy respond)...");
        qCInfo(lcFeed) << "proxy connected, handshaking";
        m_connection->sendHandshake(link.kind == ProxySettings::Socks5 ? socks5Greeting() : link.requests.request);
        return; // the polling step finishes the handshake and calls back
    }
    qCInfo(lcFeed) << "connected";
    setProblem(QString());
    // A new connection gets a countdown of 15, shorter than the 20 of a heartbeat refill.
    m_heartbeatCountdown = kHeartbeatAfterConnect;
    setStatus(statusText("已與服務器連結.", "已与服务器连结."), true);
    // Polling is paused while the login is sent and the connection is reset, so no poll runs
    // between the two steps.
    m_connection->suspendPolling();
    sendLogin();
    m_connection->resetForNewConnection();
    m_connection->resumePolling();
}

void FeedSession::onSocketError(QAbstractSocket::SocketError error)
{
    // A peer that closes is an ordinary disconnect, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    // Other gets the general reply marker and the socket's own error words; the named failures get
    // the connect marker and English words. The status waits for onDisconnected.
    m_failure = failureOf(error);
    m_replyText = m_failure == ConnectFailure::Other ? QByteArray("eeGeneral") : QByteArray("eeConnect");
    const QString words = m_failure == ConnectFailure::Other ? m_connection->socket()->errorString()
                                                             : QString::fromLatin1(failureWords(m_failure));
    qCInfo(lcFeed).noquote() << "cannot connect to" << attemptLabel(true) << "-" << words;
    m_socketError = true;
    m_connectAllowed = true;
    m_connection->socket()->abort();
}

void FeedSession::onDisconnected()
{
    // Runs once per attempt, queued from the state change. m_socketError chooses between an error
    // status naming the attempt and its reason, an offline status when auto-reconnect is off, and
    // a server-closed status.
    m_loggedIn = false;
    if (m_windows)
        m_windows->PostToWindows(msg::kConnectionLost, 0, 0);
    if (m_socketError) {
        // The status names what was dialled and why it failed.
        QString reason = failureText(m_failure);
        if (m_failure == ConnectFailure::ProxyRefused)
            reason += QLatin1Char(' ') + hostPortText(m_tunnelTarget);
        const QString problem
            = QStringLiteral("%1 (%2: %3)")
                  .arg(statusText("連結有誤,重試中...", "连结有误,重试中..."), attemptLabel(), reason);
        if (m_problem != problem)
            qCWarning(lcFeed).noquote() << "cannot reach the server:" << attemptLabel(true) << "-"
                                        << failureWords(m_failure)
                                        << (m_failure == ConnectFailure::ProxyRefused
                                                   ? hostPortText(m_tunnelTarget) + " (" + m_refusalDetail + ")"
                                                   : QString());
        setStatus(problem, true);
        setProblem(problem);
    } else if (m_noAutoReconnect)
        setStatus(statusText("已離線.", "已离线."), true);
    else
        setStatus(statusText("伺服器已終止連線...", "服务器已终止连线..."), true);
    m_socketError = false;
    qCInfo(lcFeed) << "disconnected";
    // The retry timer starts only with auto-reconnect on, but the index always advances, so the
    // next connect uses the next entry.
    if (!m_noAutoReconnect)
        m_connectTimer.start();
    ++m_serverIndex;
    m_heartbeatCountdown = kHeartbeatStart;
    m_connectAllowed = true;
    // With an HTTP proxy, m_proxyModeToggle advances when the new index is even: 1→2 advances it,
    // 2→3 does not, and 3→4 does.
    if (m_inputs.proxy.inUse && m_inputs.proxy.kind == ProxySettings::Http && m_serverIndex % 2 == 0)
        ++m_proxyModeToggle;
    Q_EMIT disconnected();
}

void FeedSession::onConnectTimer()
{
    if (!m_connectAllowed)
        return; // the interval is never 0: this is no busy wait
    m_connectTimer.stop();
    postAppMessage(this, msg::kConnect);
    // Restores the normal interval after a redirect shortened it; m_connectAllowed stays set.
    m_connectTimer.setInterval(m_connectRetryMs);
}

void FeedSession::sendLogin()
{
    // Page 0 is cleared even when the socket has already gone.
    m_userStocks.clearPage(0);
    if (!socketActive())
        return;
    m_ui->clearAlerts();
    // The keep-alive goes out before the login and already decrements the countdown of 15 just
    // set.
    keepAlive();
    setStatus(statusText("權限檢查中...", "权限检查中..."), false);
    // The body is kBrandTag, 'h', then the account and the password in wire encoding, separated by
    // a comma.
    const QByteArray body = QByteArray(kBrandTag) + 'h' + toWire(m_inputs.account) + ',' + toWire(m_inputs.password);
    m_connection->SendRequest(shortRequest(kRequestClassMain, kCodeLogin, body));
}

void FeedSession::keepAlive()
{
    // The keep-alive is sent even without a connection. While connected, the status is the base
    // text with countdown×5, so 20 shows "(100)", and the countdown then drops by one.
    m_connection->touchKeepAliveTick();
    sendTextRequest(kCodeKeepAlive, QByteArray(kClientVersion));
    if (socketActive()) {
        setStatus(m_baseText + QStringLiteral("(%1)").arg(m_heartbeatCountdown * 5), false);
        --m_heartbeatCountdown;
    } else {
        m_heartbeatCountdown = kHeartbeatStart;
    }
    // Below zero the count is refilled and the socket aborted, which leads to onDisconnected and a
    // retry.
    if (m_heartbeatCountdown < 0) {
        qCInfo(lcFeed) << "heartbeat lost";
        m_heartbeatCountdown = kHeartbeatStart;
        m_connection->socket()->abort();
    }
}

void FeedSession::storeUserPage(int index, const UserStockPage& page, const StockNameTable& table)
{
    constexpr quint8 kCodeUserStockPage = 25;
    // Indexes outside the table are ignored. A valid page is stored compacted even when logged
    // out, but uploaded only when logged in.
    if (index < 0 || index >= UserStockTable::kPages)
        return;
    m_userStocks.setPage(index, compactedPage(page));
    if (m_loggedIn)
        m_connection->SendRequest(shortRequest(
            kRequestClassMain, kCodeUserStockPage, userPageUploadBody(index, m_userStocks.page(index), table)));
}

void FeedSession::sendTextRequest(quint8 code, const QByteArray& text)
{
    m_connection->SendRequest(textRequest(kRequestClassMain, code, text));
}

void FeedSession::handleLoginReply(char* payload, int length)
{
    const double version = clientVersionNumber();
    const LoginReply reply = parseLoginReply(payload, length, version);
    m_replyText = reply.replyText;
    // The user section is saved if the dispatcher's saving is on, then applied; a newer client
    // version found there is reported as an alert.
    if (reply.hasUserSection) {
        m_dispatcher->saveIfEnabled(DataFiles::editionName(QStringLiteral("UserStock.dat")), reply.userSection);
        if (const std::optional<QByteArray> newer = applyUserSection(reply.userSection, version, m_userStocks)) {
            m_newVersion = *newer;
            const QString text = editionText("目前網頁上已有更新版(%1),請至'主功能'選單內選擇'程式更新換版'",
                "目前网页上已有更新版(%1),请至'主功能'菜单内选择'软件更新换版'")
                                     .arg(fromWire(m_newVersion));
            m_ui->addAlert(toWire(text), false);
            m_ui->showAlerts();
        }
    }
    // On success, the server index that worked is saved as ServerCount for the next start.
    if (replyMeansLoggedIn(m_replyText, editionBytes("使用中", "使用中"))) {
        // The after-hours mark may come in either character form.
        m_afterHours = m_replyText.contains(toWire(QString::fromUtf8("盤後")))
            || m_replyText.contains(toWire(QString::fromUtf8("盘后")));
        m_loginTick = m_connection->now();
        m_loggedIn = true;
        setStatus(statusText("權限檢查完成", "权限检查完成"), true);
        qCInfo(lcFeed) << "login succeeded";
        afterLogin();
        WriteSetting(QString(), QStringLiteral("ServerCount"), QString::number(m_serverIndex));
        Q_EMIT loginSucceeded();
        return;
    }
    m_loggedIn = false;
    setStatus(statusText("權限檢查有誤", "权限检查有误"), false);
    qCInfo(lcFeed) << "login failed";
    // A failed login disables auto-reconnect and reposts the login sequence; the reply is shown as
    // an alert before the dialog reopens.
    m_noAutoReconnect = true;
    startLoginSequence();
    m_ui->clearAlerts();
    m_ui->addAlert(m_replyText, false);
    m_ui->showAlerts();
    Q_EMIT loginFailed(m_replyText);
}

void FeedSession::afterLogin()
{
    m_ui->loggedIn();
    // The full stock list is requested first, then the fixed text requests, then the two
    // select-stock lists.
    m_connection->SendRequest(shortRequest(kRequestClassMain, kCodeAllStock, "AllStock"));
    const struct {
        quint8 code;
        const char* text;
    } requests[] = {
        { 32, "Request BS" },
        { 32, "Request Synthesis" },
        { 33, "Request futures index" },
        { 34, "Request gain money list" },
        { 35, "Request gain percent list" },
        { 31, "Request realtime energy" },
    };
    for (const auto& r : requests)
        sendTextRequest(r.code, r.text);
    // The two list words are the service's own, in the edition's code page.
    sendTextRequest(36, QByteArray("Request select stock ") + toWire(QString::fromUtf8("盤後")));
    sendTextRequest(36, QByteArray("Request select stock ") + toWire(QString::fromUtf8("即時")));
}

void FeedSession::handleRedirect(const char* payload, int length)
{
    // The target is consumed by connectToServer. The short interval makes the retry timer,
    // restarted by the disconnect when auto-reconnect is on, fire after kRedirectDelayMs;
    // onConnectTimer then restores the normal pause.
    m_redirectTarget = QString::fromLatin1(terminated(payload, length));
    m_redirectPending = true;
    m_connectTimer.setInterval(kRedirectDelayMs);
    qCInfo(lcFeed) << "redirected to" << m_redirectTarget;
    m_connection->socket()->abort();
}

void FeedSession::handleServerList(const char* payload, int length)
{
    const QList<QByteArray> entries = parseServerList(payload, length);
    // An empty list leaves the stored providers alone.
    if (entries.isEmpty())
        return;
    const QString key = editions().simplifiedEdition ? QStringLiteral("ChinaProvider") : QStringLiteral("Provider");
    {
        // The root object is closed at the end of this scope, after deleting the old key and
        // before the key is reopened and written as P0, P1, … in list order.
        C_REGISTER root;
        root.deleteSubKey(key);
    }
    C_REGISTER provider(key);
    for (qsizetype i = 0; i < entries.size(); ++i)
        provider.writeString(QStringLiteral("P%1").arg(i), QString::fromLatin1(entries.at(i)));
}

void FeedSession::handleAccountConfig(const char* payload, int length)
{
    const std::optional<AccountConfigUpdate> update = parseAccountConfig(payload, length);
    if (!update)
        return;
    // Sub-code 0 stores the memo; 3 applies the service keys for this account and adopts non-empty
    // domains; 2 records the edition; 4 stores the group tables. Any parsed update, other
    // sub-codes included, still reaches the UI.
    if (update->subCode == 0) {
        WriteSetting(QStringLiteral("Common"),
            editions().simplifiedEdition ? QStringLiteral("ChinaLoginMemoContent") : QStringLiteral("LoginMemoContent"),
            fromWire(update->memo));
    } else if (update->subCode == 3) {
        applyServiceKeys(accountConfigRest(payload, length), toWire(m_inputs.account), m_addresses);
        if (!m_addresses.connect1.isEmpty())
            m_connect1 = acceptedServiceDomain(QString::fromLatin1(m_addresses.connect1), 1);
        if (!m_addresses.connect2.isEmpty())
            m_connect2 = acceptedServiceDomain(QString::fromLatin1(m_addresses.connect2), 2);
        m_ui->serviceAddressesChanged(m_addresses);
    } else if (update->subCode == 2) {
        m_editionName = update->editionName;
        m_editionVersion = update->editionVersion;
    } else if (update->subCode == 4) {
        m_groups1 = update->groups1;
        m_groups2 = update->groups2;
    }
    m_ui->accountConfigChanged(*update);
}

void FeedSession::handleAlerts(const char* payload, int length)
{
    // The settings can switch the alert window and its beep off, each alone.
    const bool shown = !SetupSwitches::isOn("WarningShow");
    for (const QByteArray& text : terminated(payload, length).split(';')) {
        if (shown && !text.isEmpty())
            m_ui->addAlert(text, false);
    }
    if (shown)
        m_ui->showAlerts();
    if (!SetupSwitches::isOn("SoundShow"))
        m_connection->setAlertBeepPending(true);
}

void FeedSession::replayOffline(const DataFiles& files)
{
    // Saved frames go through the same handler as live ones, and missing files are skipped;
    // sub-codes 3 and 4 are not replayed, and a newer version found in the user section is ignored
    // here.
    for (int subCode : { 0, 1, 2 }) {
        const QString name = DataFiles::editionName(QStringLiteral("LoginMsgURL%1.dat").arg(subCode));
        if (const std::optional<QByteArray> bytes = files.readWhole(name))
            handleAccountConfig(bytes->constData(), int(bytes->size()));
    }
    if (const std::optional<QByteArray> section
        = files.readWhole(DataFiles::editionName(QStringLiteral("UserStock.dat"))))
        applyUserSection(*section, clientVersionNumber(), m_userStocks);
}

void FeedSession::relink()
{
    // Auto-reconnect is turned off and the timer stopped before the abort, so the disconnect shows
    // the offline status and schedules no retry; the login sequence then starts over.
    m_connection->setOfflineMode(false);
    m_noAutoReconnect = true;
    m_connectTimer.stop();
    m_loggedIn = false;
    m_connection->socket()->abort();
    startLoginSequence();
}

void FeedSession::saveOnClose()
{
    // Saves the domains, possibly replaced by account configuration, that the constructor loads on
    // the next start.
    saveServiceDomain(1, m_connect1);
    saveServiceDomain(2, m_connect2);
}

} // namespace vxap
