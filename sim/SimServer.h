#pragma once
// The simulated market-data service on 127.0.0.1: accepts client
// connections, records every request, checks logins against a small account
// table, answers with the login reply and the configured account messages,
// sends heartbeats, and offers the fault injections the client's tests need.
//
// Connections are numbered from 1 in the order they are accepted; a number
// stays valid (with its request record) after the connection closed.
//
// A client may also come through an HTTP proxy that forwards plain
// requests: a connection that begins with "POST " is an HTTP tunnel, its
// requests arrive in POST bodies and every POST is answered with
// tunnelResponseHeader() in the output stream (SimHttpTunnel.h). Everything
// else, sending and fault injection included, is the same on both kinds.

#include "sim/SimAnnouncements.h"
#include "sim/SimDayBars.h"
#include "sim/SimEdition.h"
#include "sim/SimEncoder.h"
#include "sim/SimHttpTunnel.h"
#include "sim/SimIntraday.h"
#include "sim/SimMarket.h"
#include "sim/SimNamePrices.h"
#include "sim/SimQuotes.h"
#include "sim/SimRankingServer.h"
#include "sim/SimRequestParser.h"
#include "sim/SimStockTable.h"
#include "sim/SimWarnings.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <map>
#include <memory>

class QTcpServer;

namespace vxap::sim {

class SimConnection;

struct SimAccount {
    QByteArray name;
    QByteArray password;
};

// The stock table sent after the account configuration of a login, and the
// state tokens after it.
struct SimStockTableSettings {
    SimStockFormat format = SimStockFormat::None;
    int pageSize = 100; // records per page of the paged formats
    int count = SimStockTable::kDefaultCount;
    quint32 seed = 1;
    bool states = true;
};

// One page of the user's stock lists as the login reply carries it.
struct SimUserStockPage {
    int page = 0;
    QString name; // converted to the edition's code page
    QList<QByteArray> codes; // stock codes, ASCII
};

class SimServer : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultHeartbeatMs = 5000;
    static constexpr int kDefaultStallMs = 16000;
    static constexpr quint8 kCodeLogin = 24;
    static constexpr quint8 kCodeUserStockPage = 25;

    explicit SimServer(QObject* parent = nullptr);
    ~SimServer() override;

    // Listens on loopback (127.0.0.1 unless told otherwise); port 0 picks a
    // free port.
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    bool isListening() const;
    quint16 port() const;
    QString errorString() const;
    // Stops listening and drops every connection.
    void close();

    // The service `vxap --demo` runs in the edition: the stock table in
    // pages of type 237, then the scrolling texts and alerts, and the market
    // moving at the default live rate, with the weight index a point a second.
    void setUpDemo(SimEdition edition);

    // Configuration; it applies from the next login on.
    void setEdition(SimEdition edition);
    SimEdition edition() const { return m_edition; }
    // Replaces the account table (by default the demo account demo/demo1234).
    void setAccounts(const QList<SimAccount>& accounts);
    void addAccount(const QByteArray& name, const QByteArray& password);
    QList<SimAccount> accounts() const { return m_accounts; }
    // Marks the login reply's status text as after the close.
    void setAfterHours(bool afterHours);
    // The text added to the status for after hours (UTF-8; by default 盤後
    // in the edition's code page, the marker the client looks for).
    void setAfterHoursMarker(const QString& marker);
    // The newest client version the login reply announces (default the
    // client's own, so no update notice).
    void setNewestVersion(const QByteArray& version);
    void setUserStockPages(const QList<SimUserStockPage>& pages);
    QList<SimUserStockPage> userStockPages() const;
    // "host:port" entries sent as the address list (type 239) after a login.
    void setAddressList(const QList<QByteArray>& entries);
    // Account configuration payloads (type 253), each a sub-code, ';' and
    // its text in the edition's code page, sent in order after a login.
    void setAccountConfiguration(const QList<QByteArray>& payloads);
    // The stock table after login (default none). Unless the account
    // configuration has a sub-code 4 of its own, the table's group tables go
    // before it. Without configured pages, the user's default page then
    // holds codes of the table.
    void setStockTable(const SimStockTableSettings& settings);
    const SimStockTableSettings& stockTableSettings() const { return m_stockTable; }
    // The table a login gets now (edition, count and seed as configured).
    SimStockTable stockTable() const;
    // After the stock table: the two scrolling texts (type 104), the alerts
    // (types 29, 240, 241, spoken ones naming codes of the table) and, when
    // noticeAddress is set, the notice (account configuration sub-code 3).
    // Off by default.
    void setAnnouncements(bool on, const QByteArray& noticeAddress = QByteArray());
    bool announcements() const { return m_announcements; }
    // Compression of the message types the client decompresses (default
    // LZO1X-1, zlib where LZO would begin with 'x').
    void setCompression(SimCompression compression);
    SimCompression compression() const { return m_compression; }
    void setHeartbeatInterval(int milliseconds);
    int heartbeatInterval() const { return m_heartbeatTimer.interval(); }

    // The market every payload reads (SimMarket), made from the stock
    // table's settings: one state per stock, so the quote board, the name
    // list's prices and the day chart of a stock agree.
    SimMarket& market();

    // Live steps: at this many a second (0 = none) the market moves once,
    // and then each connection gets, for what its windows asked for and
    // changed in that step, the quote update (type 110, first byte 1), the
    // name list's prices (type 110, first byte 2) and the day chart's live
    // update of today's bar, all with the same new last price.
    static constexpr int kDefaultLiveRate = 4;
    void setLiveRate(int stepsPerSecond);
    // One live step now, whatever the rate (tests step the market by hand).
    void stepOnce() { liveStep(); }
    int liveRate() const { return m_liveRate; }

    // The market weight index (type 13): after a login the day's first
    // SimWeight::kDayMinutes points in one payload, then one point (the next
    // minute) to every logged-in connection this many times a second (0 =
    // none; the demo sends one a second).
    void setWeightRate(int pointsPerSecond);
    int weightRate() const { return m_weightRate; }
    // One weight point now, whatever the rate.
    void weightStep();

    // Quotes: a request of class 7, code 39 ("window;code;code;...;") is
    // answered with the page for those codes (type 21), and the codes are
    // remembered per connection and window for the live steps.
    static constexpr quint8 kCodeQuotePage = 39;
    // The codes whose updates a connection gets, all its windows together.
    QList<QByteArray> quoteCodes(int id) const;

    // The name list's prices: a request of class 6, code 2 ("window;kind,
    // subcode;...") is answered with the prices of those stocks, which are
    // remembered per connection and window for the live steps (a request
    // without stocks stops them).

    // Day charts: a request of class 7, code 26 ("kind,subcode;window;") is
    // answered in the day form set here (default the full load); code 129
    // ("1;window;") with the next older page of the stock that window asked
    // for; the live steps update today's bar of every window that asked.
    static constexpr quint8 kCodeDayData = 26;
    static constexpr quint8 kCodeMoreDayHistory = 129;
    void setDayForm(SimDayForm form) { m_dayForm = form; }
    SimDayForm dayForm() const { return m_dayForm; }
    // The bars a window holds after what was sent to it, oldest first.
    QList<SimDayBar> dayBarsSent(int id, int window);

    // The service version sent after a login as the account configuration's
    // edition entry (sub-code 2, "EDITION,name,version"; the demo sends
    // "1.21"). From 1.19 on the minute payloads carry their period after the
    // code. Empty (the default): no edition entry, and no period fields.
    void setServiceVersion(const QByteArray& version) { m_serviceVersion = version; }
    bool minutePeriodField() const;

    // The strategy ranking service beside this one (SimRankingServer) on
    // loopback (port 0: a free port), knowing the codes of this market;
    // close() stops it too. While it listens, a login's account
    // configuration names it as "Background_Job_Host 127.0.0.1:<port>".
    bool listenRanking(quint16 port = 0);
    SimRankingServer* rankingServer() const { return m_ranking; }

    // Minute charts: a request of class 7, code 30 ("code;window;period;")
    // is answered with the bars of that period (type 16) and their storage
    // values (type 18); the live steps then send the newest bars (type 106),
    // three blocks when a bar closed. The request does not say which of the
    // window's two charts asked, so the answers go to both: the chart on the
    // active tab takes them, and the period tells a chart its own.
    static constexpr quint8 kCodeMinuteData = 30;
    // Minute profits: code 42 ("kind,subcode,window,period,") is answered
    // with the trades of that period's minute signals (SimProfitMin) in a
    // numbered frame.
    static constexpr quint8 kCodeMinuteProfit = 42;
    // Trend chart: code 38 ("kind,subcode;window;") is answered with the
    // day's ticks and the quote (type 20); the live steps append a tick.
    static constexpr quint8 kCodeTickData = 38;
    // Small trend chart: code 40 ("window;kind,subcode;") is answered with
    // two halves (type 108): the stock asked for above, the market's first
    // other stock below, each followed by a live tick every step.
    static constexpr quint8 kCodeSmallTicks = 40;
    // Transaction chart: code 41 ("window;1;kind;subcode;start;count;;") is
    // answered with trades of the stock's day (type 111): start -1 the
    // latest `count` as a full load, which also makes the window's stream:
    // every live step then appends the step's new trades. Any other start
    // is an older fill of the trades from there (cut to the ones there
    // are); a start past the end or a malformed text gets no answer.
    static constexpr quint8 kCodeTransactions = 41;
    // The intraday state of a stock (null for a stock the market lacks).
    SimIntraday* intraday(int kind, QByteArrayView subCode);

    // Market lists (SimMarketLists), off by default and only with a stock
    // table: every list after a login's stock table and announcements (the
    // screening results only when screening is set: the client asks its
    // user about them), then every intervalMs the lists again without the
    // screening results, and single lists on the requests of class 7: code
    // 31 (real-time energy), 32 "Request BS", 34 and 35 (gain rankings), 36
    // "Request select stock" with the after-close word or not.
    static constexpr int kDefaultListIntervalMs = 60000;
    static constexpr quint8 kCodeRealEnergy = 31;
    static constexpr quint8 kCodeBuySell = 32;
    static constexpr quint8 kCodeGainMoney = 34;
    static constexpr quint8 kCodeGainPercent = 35;
    static constexpr quint8 kCodeSelectStock = 36;
    void setMarketLists(bool on, int intervalMs = kDefaultListIntervalMs, bool screening = false);
    // Condition screening (SimScreening), off by default: the user data block
    // and the reference conditions after each login's market lists, and
    // answers to screening requests (class 7, code 254) with a stock table.
    void setScreeningConditions(bool on) { m_screeningConditions = on; }
    bool marketLists() const { return m_marketLists; }
    // Every list as the market stands now, in the order they are sent.
    QList<SimMessage> marketListMessages(bool withScreening);

    // The payloads the server builds, before compression.
    QByteArray loginReplyPayload() const;
    QByteArray loginRefusalPayload() const;

    // Connections.
    QList<int> connectionIds() const; // open connections, in accepted order
    bool isConnected(int id) const;
    bool isLoggedIn(int id) const;
    QByteArray accountOf(int id) const;
    QList<SimRequest> requests(int id) const;
    // Bytes read from the connection so far (lets a test know the server
    // has taken what it wrote before it writes more).
    qint64 bytesReceived(int id) const;
    // Whether the connection began with "POST " (false while undecided).
    bool isTunnel(int id) const;
    // The POSTs of a tunnel connection, in order. A request sent in a POST
    // of its own has post.bodyOffset == request.streamOffset and
    // post.contentLength == request.wireSize, with post =
    // tunnelPosts(id)[request.post - 1].
    QList<SimTunnelPost> tunnelPosts(int id) const;
    // What the server writes for every POST: "HTTP/1.1 200 OK", a few
    // header lines and an empty line, no Content-Length.
    static QByteArray tunnelResponseHeader() { return SimTunnelReader::responseHeader(); }

    // Sending. A message gets the compression its type calls for.
    bool sendMessage(int id, quint8 type, QByteArrayView payload);
    bool sendFrame(int id, quint8 type, QByteArrayView payload, SimCompression how);
    // Wire bytes as they are (already scrambled).
    void sendRaw(int id, const QByteArray& wire);

    // Fault injection.
    void stopHeartbeats();
    void startHeartbeats();
    bool heartbeatsRunning() const { return m_heartbeatTimer.isActive(); }
    // Writes the first keepBytes of the message's frame (by default the
    // header and half the payload), then closes the connection.
    bool cutMidFrame(int id, quint8 type, QByteArrayView payload, int keepBytes = -1);
    // Writes the header and part of the payload (by default half), sends
    // nothing for stallMs, then the rest.
    bool stallFrame(int id, quint8 type, QByteArrayView payload, int stallMs = kDefaultStallMs, int keepBytes = -1);
    // count bytes none of which descrambles to the frame marker.
    void sendGarbage(int id, int count, quint32 seed = 1);
    // A frame header with the given length bytes and no payload: 0x00 0x80
    // is over the accepted range, 0x00 0x00 is empty.
    void sendInvalidLength(int id, quint8 type = 2, quint8 lengthLow = 0x00, quint8 lengthHigh = 0x80);
    // Writes wire in chunkSize-byte pieces, flushing after each and waiting
    // intervalMs between them (give at least the client's poll period to
    // get one receive per piece).
    void sendSplit(int id, const QByteArray& wire, int chunkSize, int intervalMs = 0);
    // Two messages in a single write.
    bool sendTwoMessages(
        int id, quint8 firstType, QByteArrayView firstPayload, quint8 secondType, QByteArrayView secondPayload);
    // Writes the message's frame with tunnelResponseHeader() inserted after
    // its first splitAt bytes (0..frame size), all in one write: a client in
    // tunnel mode has to take the header out and join the frame around it.
    // False when splitAt is out of range.
    bool sendFrameSplitByHeader(int id, quint8 type, QByteArrayView payload, int splitAt);
    // Tells the client to reconnect to hostPort ("host:port", type 255).
    bool redirect(int id, const QByteArray& hostPort);
    void dropConnection(int id);
    void dropAllConnections();

Q_SIGNALS:
    void clientConnected(int id);
    void clientDisconnected(int id);
    // Every request, in the order received. For a packed request body is
    // the unpacked body.
    void requestReceived(int id, quint8 requestClass, quint8 code, const QByteArray& body);
    void loginChecked(int id, const QByteArray& account, bool accepted);
    // A POST header came in on a tunnel connection (header: request line
    // through the empty line, as received; contentLength -1 for the opening
    // POST without one). Emitted before the requests of its body, after its
    // response header was queued.
    void tunnelRequestReceived(int id, const QByteArray& header, int contentLength);
    void heartbeatSent(int id);
    // A tagged quote update was queued for the connection.
    void quoteUpdateSent(int id);
    // An update of the name list's prices was queued for the connection.
    void namePriceUpdateSent(int id);
    // The market lists were queued for the connection (after a login or on
    // the interval).
    void marketListsSent(int id);
    // A live day update was queued for the connection.
    void dayUpdateSent(int id);
    // New trades of a window's stock were queued for the connection.
    void transactionUpdateSent(int id);
    // A client's decision warning list was taken (its number of stocks),
    // and the alerts its conditions raised were sent.
    void warningListReceived(int id, int count);
    void warningAlertsSent(int id, const QList<QByteArray>& alerts);
    // A request was dropped or the stream broke (the connection is then
    // dropped).
    void protocolError(int id, const QString& reason);

private:
    void onNewConnection();
    void onRequest(int id, const SimRequest& request);
    void handleLogin(SimConnection& connection, const QByteArray& body);
    void storeUserStockPage(const QByteArray& body);
    void sendStockTable(SimConnection& connection);
    void sendAnnouncements(SimConnection& connection);
    void sendMarketLists(SimConnection& connection, bool withScreening);
    // Class 7, code 254: the stocks passing the condition, as type 27.
    void handleScreeningRequest(SimConnection& connection, const QByteArray& body);
    void sendWarningAlerts(SimConnection& connection);
    void sendListsToAll();
    void handleListRequest(SimConnection& connection, quint8 code, const QByteArray& body);
    void sendHeartbeats();
    SimConnection* openConnection(int id) const;
    QByteArray wireMessage(quint8 type, QByteArrayView payload) const;
    void handleQuoteRequest(SimConnection& connection, const QByteArray& body);
    void handleNamePriceRequest(SimConnection& connection, const QByteArray& body);
    void handleDayRequest(SimConnection& connection, const QByteArray& body);
    void handleMoreDayHistory(SimConnection& connection, const QByteArray& body);
    void handleMinuteRequest(SimConnection& connection, const QByteArray& body);
    void handleMinuteProfitRequest(SimConnection& connection, const QByteArray& body);
    void handleTickRequest(SimConnection& connection, const QByteArray& body);
    void handleSmallTickRequest(SimConnection& connection, const QByteArray& body);
    void sendIntradayLive(SimConnection& connection);
    void handleTransactionRequest(SimConnection& connection, const QByteArray& body);
    void sendTransactionsLive(SimConnection& connection);
    bool enqueueTransactions(SimConnection& connection, const QByteArray& payload);
    void liveStep();

    QTcpServer* m_server;
    std::map<int, SimConnection*> m_connections; // owned as QObject children
    int m_nextId = 1;

    SimEdition m_edition = SimEdition::Simplified;
    QList<SimAccount> m_accounts;
    bool m_afterHours = false;
    QString m_afterHoursMarker;
    QByteArray m_newestVersion;
    QList<SimUserStockPage> m_pages;
    bool m_pagesConfigured = false;
    QList<QByteArray> m_addressList;
    QList<QByteArray> m_accountConfiguration;
    SimStockTableSettings m_stockTable;
    bool m_announcements = false;
    bool m_marketLists = false;
    bool m_screeningAtLogin = false;
    bool m_screeningConditions = false;
    QTimer m_listTimer;
    QByteArray m_noticeAddress;
    SimCompression m_compression = SimCompression::Lzo;
    QTimer m_heartbeatTimer;

    std::unique_ptr<SimMarket> m_market;
    SimStockTableSettings m_marketMadeFrom;
    SimEdition m_marketEdition = SimEdition::Simplified;
    int m_liveRate = kDefaultLiveRate;
    QTimer m_liveTimer;
    int m_weightRate = 0;
    int m_weightMinute = 0; // the next point streamed
    QTimer m_weightTimer;
    std::map<int, std::map<int, QList<QByteArray>>> m_quoteCodes; // connection, window
    std::map<int, std::map<int, QList<SimNamePrices::Stock>>> m_namePriceStocks; // connection, window
    SimDayForm m_dayForm = SimDayForm::Full;
    std::map<int, std::map<int, SimDayView>> m_dayViews; // connection, window
    std::map<int, SimWarnings> m_warnings; // connection
    QByteArray m_serviceVersion;
    SimRankingServer* m_ranking = nullptr;
    std::map<QPair<int, QByteArray>, std::unique_ptr<SimIntraday>> m_intraday; // kind, sub-code
    bool m_newMinute = false; // in the latest step
    struct IntradayView {
        int kind = 0;
        QByteArray subCode;
        QByteArray code; // as the window asked
        int period = 0; // minute views; 0 for the trend chart
        int sentBars = 0; // real bars of the period at the last send
    };
    std::map<int, std::map<int, IntradayView>> m_intradayViews; // connection, window
    std::map<int, std::map<int, std::array<IntradayView, 2>>> m_smallViews; // connection, window
    struct TransactionView {
        int kind = 0;
        QByteArray subCode;
        int sent = 0; // trades of the day the window has been sent up to
    };
    std::map<int, std::map<int, TransactionView>> m_transactionViews; // connection, window
};

} // namespace vxap::sim
