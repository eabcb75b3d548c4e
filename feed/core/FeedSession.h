#pragma once
// The life of the market-data connection: the login sequence, the choice of
// the server address, the socket events, the login and the requests after
// it, the keep-alive with its heartbeat countdown, reconnection, redirects,
// and the connection-control messages of the service (login reply,
// heartbeat, redirect, address list, account configuration, alerts).
//
// Dialogs and the status bar are reached through SessionUi, so the whole
// sequence runs in tests against the simulated service without widgets.

#include "feed/core/AccountConfig.h"
#include "feed/core/LoginInputs.h"
#include "feed/core/LoginReply.h"
#include "feed/core/ServerTargets.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostInfo>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace vxap {

class AnalysisWindows;
class DataFiles;
class StockNameTable;
class FeedConnection;
class MessageDispatcher;

class SessionUi {
public:
    virtual ~SessionUi() = default;
    // The login dialog is missing or already showing.
    virtual bool loginDialogBusy() const { return false; }
    // The user agreement, modal; false ends the program.
    virtual bool runAgreement() = 0;
    // The login dialog, modal; nullopt for Cancel (which ends the program).
    virtual std::optional<LoginInputs> runLoginDialog() = 0;
    virtual void closeMainWindow() = 0;
    virtual void showError(const QString& text, const QString& caption) = 0;
    // Status panel 0.
    virtual void setStatusText(const QString& text) = 0;
    // The alert dialog.
    virtual void addAlert(const QByteArray& text, bool highlighted) = 0;
    virtual void clearAlerts() = 0;
    virtual void showAlerts() = 0;
    // Optional pieces.
    virtual void askMultiMonitor() { }
    virtual void showStartupPanel() { }
    virtual void replayOffline() { }
    virtual void loggedIn() { }
    virtual void accountConfigChanged(const AccountConfigUpdate&) { }
    virtual void serviceAddressesChanged(const ServiceAddresses&) { }
};

// Why the last attempt to reach the server failed.
enum class ConnectFailure { None, NameNotFound, Refused, TimedOut, Unreachable, ProxyRefused, Other };

class FeedSession : public QObject {
    Q_OBJECT
public:
    // Resolves a host name and calls done with the result (in the context's
    // thread, later). The default asks the system's resolver.
    using HostLookup
        = std::function<void(const QString& host, QObject* context, std::function<void(const QHostInfo&)> done)>;

    static constexpr int kHeartbeatStart = 20;
    static constexpr int kHeartbeatAfterConnect = 15;
    static constexpr int kConnectRetryMs = 3000;
    static constexpr int kRedirectDelayMs = 100;
    static constexpr int kFallbackPauseMs = 1000;
    static constexpr int kMaxAccountLength = 20;

    FeedSession(FeedConnection* connection, MessageDispatcher* dispatcher, AnalysisWindows* windows, SessionUi* ui,
        QObject* parent = nullptr);
    ~FeedSession() override;

    // A fixed target (--server, the demo service) instead of the address list.
    void setFixedTarget(const ServerTarget& target) { m_fixedTarget = target; }
    void setCommandLineHost(const QString& host) { m_commandLineHost = host; }
    void setServerIndex(quint16 index) { m_serverIndex = index; }
    quint16 serverIndex() const { return m_serverIndex; }
    quint16 proxyModeToggle() const { return m_proxyModeToggle; }
    void setProxyModeToggle(quint16 toggle) { m_proxyModeToggle = toggle; }

    // Posts 1127 (the login sequence).
    void startLoginSequence();
    void runLoginSequence();
    // Message 1124.
    void connectToServer();
    // Menu "Relink".
    void relink();
    // The keep-alive routine, about once a second from the polling step.
    void keepAlive();
    // Offline: the account configuration (sub-codes 0, 1, 2) and the user's
    // stock pages from their saved files.
    void replayOffline(const DataFiles& files);
    // Stores an edited user stock page compacted and, when logged in,
    // uploads it (class 7, code 25) with the codes the table knows.
    void storeUserPage(int index, const UserStockPage& page, const StockNameTable& table);
    // Closing: the service domains go back to the settings.
    void saveOnClose();

    bool loggedIn() const { return m_loggedIn; }
    bool afterHours() const { return m_afterHours; }
    bool offlineMode() const;
    int heartbeatCountdown() const { return m_heartbeatCountdown; }
    QByteArray replyText() const { return m_replyText; }
    QString account() const { return m_inputs.account; }
    const LoginInputs& inputs() const { return m_inputs; }
    const UserStockTable& userStocks() const { return m_userStocks; }
    UserStockTable& userStocks() { return m_userStocks; } // the stock master fills in the records
    const ServiceAddresses& serviceAddresses() const { return m_addresses; }
    // The two group tables of the account configuration (codes and names).
    const QList<GroupEntry>& groupTable1() const { return m_groups1; }
    const QList<GroupEntry>& groupTable2() const { return m_groups2; }
    QByteArray editionName() const { return m_editionName; }
    QByteArray editionVersion() const { return m_editionVersion; }
    QByteArray newVersionText() const { return m_newVersion; }
    QString connect1() const { return m_connect1; }
    QString connect2() const { return m_connect2; }
    QTimer& connectTimer() { return m_connectTimer; }
    // The pause between reconnection attempts (3000 ms; tests shorten it).
    void setConnectRetryMs(int ms);
    void setHostLookup(HostLookup lookup) { m_hostLookup = std::move(lookup); }
    // Why the server cannot be reached, in the edition's words (empty while
    // connected or before the first failure).
    QString connectionProblem() const { return m_problem; }
    ConnectFailure lastFailure() const { return m_failure; }
    std::optional<ServerTarget> lastTarget() const { return m_lastTarget; }

    // Requests of the main window; all short form, class 7.
    void sendTextRequest(quint8 code, const QByteArray& text);

Q_SIGNALS:
    void loginSucceeded();
    void loginFailed(const QByteArray& replyText);
    void disconnected();
    void statusChanged(const QString& text);
    // The server cannot be reached (a text naming the target and the
    // reason), or can again (an empty text).
    void connectionProblemChanged(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void registerRoutes();
    void onSocketStateChanged(QAbstractSocket::SocketState state);
    void onSocketConnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onConnectTimer();
    void onResolved(const QHostInfo& info, const ServerTarget& target);
    void resolutionFailed(const QString& host, ConnectFailure reason);
    void onProxyRefused(const QString& detail);
    void scheduleRetry();
    void setProblem(const QString& text);
    QString attemptLabel(bool forLog = false) const;
    void openTarget(const QString& host, quint16 port);
    void openSocket(const QString& host, quint16 port);
    void sendLogin();
    void afterLogin();
    void handleLoginReply(char* payload, int length);
    void handleRedirect(const char* payload, int length);
    void handleServerList(const char* payload, int length);
    void handleAccountConfig(const char* payload, int length);
    void handleAlerts(const char* payload, int length);
    bool validateAccount();
    void setStatus(const QString& text, bool keepAsBase);
    bool socketActive() const;

    FeedConnection* m_connection;
    MessageDispatcher* m_dispatcher;
    AnalysisWindows* m_windows;
    SessionUi* m_ui;

    LoginInputs m_inputs;
    UserStockTable m_userStocks;
    ServiceAddresses m_addresses;
    QList<GroupEntry> m_groups1;
    QList<GroupEntry> m_groups2;
    QByteArray m_editionName;
    QByteArray m_editionVersion;
    QTimer m_connectTimer;
    QString m_connect1;
    QString m_connect2;
    QString m_commandLineHost;
    std::optional<ServerTarget> m_fixedTarget;
    std::optional<ServerTarget> m_lastTarget;
    QString m_redirectTarget;
    HostLookup m_hostLookup;
    ServerTarget m_attempt; // what the socket dials: the server or the proxy
    ServerTarget m_tunnelTarget; // behind a proxy: the server
    bool m_attemptViaProxy = false;
    ConnectFailure m_failure = ConnectFailure::None;
    QString m_refusalDetail;
    QString m_problem;
    QString m_baseText;
    QByteArray m_replyText;
    QByteArray m_newVersion;
    quint16 m_serverIndex = 1;
    quint16 m_proxyModeToggle = 0;
    int m_heartbeatCountdown = kHeartbeatStart;
    int m_lookupId = -1;
    int m_connectRetryMs = kConnectRetryMs;
    quint32 m_loginTick = 0;
    bool m_connectAllowed = false;
    bool m_noAutoReconnect = true;
    bool m_socketError = false;
    bool m_loggedIn = false;
    bool m_afterHours = false;
    bool m_redirectPending = false;
    bool m_attemptActive = false;
    bool m_multiMonitorAsked = false;
};

} // namespace vxap
