/*
 * Runs the simulated quote service: a QTcpServer hands each new socket to a SimConnection under an
 * increasing id, and onRequest routes every parsed request to handlers chosen by request class,
 * code and login state. An accepted login queues a burst of messages, while quote, day, minute,
 * tick, name-price and transaction requests record per-connection, per-window views. Timers drive
 * heartbeats, periodic market lists, weight-index points and live steps, and each live step
 * advances the shared SimMarket and pushes updates for every recorded view of logged-in
 * connections. market() rebuilds the market lazily when edition, count or seed change, which also
 * discards intraday state.
 */
#include "sim/SimServer.h"
#include "foundation/FrameTypes.h"

#include "foundation/ServiceConstants.h"
#include "sim/SimAnnouncements.h"
#include "sim/SimConnection.h"
#include "sim/SimDayBars.h"
#include "sim/SimLogging.h"
#include "sim/SimMarketLists.h"
#include "sim/SimProfitMin.h"
#include "sim/SimScreening.h"
#include "sim/SimWeight.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace vxap::sim {

namespace {

// The user stock pages of a server nobody configured: one page per edition
// with a few codes of its home market.
QList<SimUserStockPage> defaultPages(SimEdition edition)
{
    // Only the Traditional edition gets the four-digit codes; every other edition falls through to
    // the six-digit set, always as page 0.
    if (edition == SimEdition::Traditional)
        return { { 0, QStringLiteral("自選股"), { "2330", "2317", "1101" } } };
    return { { 0, QStringLiteral("自选股"), { "600000", "000001", "600519" } } };
}

} // namespace

// Starts with one demo account and the client's own version as the newest version. The heartbeat
// timer runs at once, and setLiveRate starts the live timer, but the weight and list timers stay
// stopped until setWeightRate or setMarketLists start them.
SimServer::SimServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_accounts({ { "demo", "demo1234" } })
    , m_afterHoursMarker(QStringLiteral("盤後"))
    , m_newestVersion(kClientVersion)
{
    connect(m_server, &QTcpServer::newConnection, this, &SimServer::onNewConnection);
    // A precise timer keeps the heartbeat spacing close to the set interval instead of letting Qt
    // coarsen it.
    m_heartbeatTimer.setTimerType(Qt::PreciseTimer);
    m_heartbeatTimer.setInterval(kDefaultHeartbeatMs);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &SimServer::sendHeartbeats);
    m_heartbeatTimer.start();
    m_liveTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_liveTimer, &QTimer::timeout, this, &SimServer::liveStep);
    connect(&m_weightTimer, &QTimer::timeout, this, &SimServer::weightStep);
    connect(&m_listTimer, &QTimer::timeout, this, &SimServer::sendListsToAll);
    setLiveRate(kDefaultLiveRate);
}

SimServer::~SimServer()
{
    // Closing the listener first means no new connection can be accepted while the rest of the
    // object is torn down.
    m_server->close();
    // The connections are children; detach their signals from a server that
    // is half destroyed.
    for (auto& [id, connection] : m_connections)
        connection->disconnect(this);
}

// Port 0 lets the system pick a free port; serverPort then reports the one chosen, which is what
// the debug line and port() show.
bool SimServer::listen(quint16 port, const QHostAddress& address)
{
    const bool ok = m_server->listen(address, port);
    if (ok)
        qCDebug(lcSim) << "listening on" << address.toString() << m_server->serverPort();
    return ok;
}

bool SimServer::isListening() const
{
    return m_server->isListening();
}

quint16 SimServer::port() const
{
    return m_server->serverPort();
}

QString SimServer::errorString() const
{
    return m_server->errorString();
}

// Order: stop accepting, abort every open connection, then close the ranking server if
// listenRanking ever created it.
void SimServer::close()
{
    m_server->close();
    dropAllConnections();
    if (m_ranking)
        m_ranking->close();
}

void SimServer::setEdition(SimEdition edition)
{
    m_edition = edition;
}

// Replaces the whole list, the built-in demo account included; addAccount only appends, and a
// duplicate entry is harmless because login stops at the first match.
void SimServer::setAccounts(const QList<SimAccount>& accounts)
{
    m_accounts = accounts;
}

void SimServer::addAccount(const QByteArray& name, const QByteArray& password)
{
    m_accounts.append({ name, password });
}

void SimServer::setAfterHours(bool afterHours)
{
    m_afterHours = afterHours;
}

void SimServer::setAfterHoursMarker(const QString& marker)
{
    m_afterHoursMarker = marker;
}

void SimServer::setNewestVersion(const QByteArray& version)
{
    m_newestVersion = version;
}

// Once set, the configured list is used verbatim and the generated defaults are never consulted
// again.
void SimServer::setUserStockPages(const QList<SimUserStockPage>& pages)
{
    m_pages = pages;
    m_pagesConfigured = true;
}

// Unconfigured pages are rebuilt on every call; with a stock table, page 0 gets five sample codes
// of that table in place of the fixed ones, so the codes exist in the market.
QList<SimUserStockPage> SimServer::userStockPages() const
{
    if (m_pagesConfigured)
        return m_pages;
    QList<SimUserStockPage> pages = defaultPages(m_edition);
    if (m_stockTable.format != SimStockFormat::None)
        pages.first().codes = stockTable().sampleCodes(5);
    return pages;
}

void SimServer::setAddressList(const QList<QByteArray>& entries)
{
    m_addressList = entries;
}

void SimServer::setAccountConfiguration(const QList<QByteArray>& payloads)
{
    m_accountConfiguration = payloads;
}

// Only a change of count or seed makes market() build a new market; a change of format alone keeps
// the current one.
void SimServer::setStockTable(const SimStockTableSettings& settings)
{
    m_stockTable = settings;
}

// A new table object is built from edition, count and seed on every call, so callers hold their
// own copy.
SimStockTable SimServer::stockTable() const
{
    return SimStockTable(m_edition, m_stockTable.count, m_stockTable.seed);
}

void SimServer::setCompression(SimCompression compression)
{
    m_compression = compression;
}

// Zero or negative intervals are clamped to 1 ms.
void SimServer::setHeartbeatInterval(int milliseconds)
{
    m_heartbeatTimer.setInterval(qMax(1, milliseconds));
}

// Layout: status, optional "(marker)", ";version;", then one "index,name,code,...;" record per
// page. For example, with default Traditional pages and no stock table, the tail reads "0,<page
// name>,2330,2317,1101;".
QByteArray SimServer::loginReplyPayload() const
{
    // Status field; the client takes its first 6 bytes ("使用中") as success
    // and looks for the after-hours marker anywhere in it.
    QByteArray reply = editionText(m_edition, u"使用中", u"使用中");
    // The marker is encoded for the edition and wrapped in parentheses right after the status
    // text.
    if (m_afterHours)
        reply += '(' + encodeForEdition(m_edition, m_afterHoursMarker) + ')';
    reply += ';' + m_newestVersion + ';';
    for (const SimUserStockPage& page : userStockPages()) {
        reply += QByteArray::number(page.page) + ',' + encodeForEdition(m_edition, page.name);
        for (const QByteArray& code : page.codes)
            reply += ',' + code;
        reply += ';';
    }
    return reply;
}

QByteArray SimServer::loginRefusalPayload() const
{
    // The client takes the first field as its reply text only when a ';'
    // follows it; without one it would show its own default text instead.
    return editionText(m_edition, u"帳號或密碼錯誤", u"帐号或密码错误") + ';';
}

// Closed connections stay in m_connections, so accountOf, requests, bytesReceived, isTunnel and
// tunnelPosts still answer for them, while this list and openConnection leave them out.
QList<int> SimServer::connectionIds() const
{
    QList<int> ids;
    for (const auto& [id, connection] : m_connections) {
        if (connection->isOpen())
            ids.append(id);
    }
    return ids;
}

bool SimServer::isConnected(int id) const
{
    return openConnection(id) != nullptr;
}

bool SimServer::isLoggedIn(int id) const
{
    const SimConnection* connection = openConnection(id);
    return connection && connection->loggedIn();
}

QByteArray SimServer::accountOf(int id) const
{
    const auto it = m_connections.find(id);
    return it == m_connections.end() ? QByteArray() : it->second->account();
}

QList<SimRequest> SimServer::requests(int id) const
{
    const auto it = m_connections.find(id);
    return it == m_connections.end() ? QList<SimRequest>() : it->second->requests();
}

qint64 SimServer::bytesReceived(int id) const
{
    const auto it = m_connections.find(id);
    return it == m_connections.end() ? 0 : it->second->bytesReceived();
}

bool SimServer::isTunnel(int id) const
{
    const auto it = m_connections.find(id);
    return it != m_connections.end() && it->second->isTunnel();
}

QList<SimTunnelPost> SimServer::tunnelPosts(int id) const
{
    const auto it = m_connections.find(id);
    return it == m_connections.end() ? QList<SimTunnelPost>() : it->second->tunnelPosts();
}

// Every send path goes through here, so anything addressed to an unknown or closed id is dropped.
SimConnection* SimServer::openConnection(int id) const
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end() || !it->second->isOpen())
        return nullptr;
    return it->second;
}

// An empty result means the payload could not be framed; callers use that to skip or warn.
QByteArray SimServer::wireMessage(quint8 type, QByteArrayView payload) const
{
    return SimEncoder::messageFrame(type, payload, m_compression);
}

// The frame is built before the connection is checked, and the call reports false when either the
// id is not open or framing failed.
bool SimServer::sendMessage(int id, quint8 type, QByteArrayView payload)
{
    SimConnection* connection = openConnection(id);
    const QByteArray wire = wireMessage(type, payload);
    if (!connection || wire.isEmpty())
        return false;
    connection->enqueue(wire);
    return true;
}

// Uses the compression given by the caller instead of the server's setting, and SimEncoder::frame
// rather than messageFrame.
bool SimServer::sendFrame(int id, quint8 type, QByteArrayView payload, SimCompression how)
{
    SimConnection* connection = openConnection(id);
    const QByteArray wire = SimEncoder::frame(type, payload, how);
    if (!connection || wire.isEmpty())
        return false;
    connection->enqueue(wire);
    return true;
}

// The bytes go out exactly as given, with no framing and no report when the id is not open.
void SimServer::sendRaw(int id, const QByteArray& wire)
{
    if (SimConnection* connection = openConnection(id))
        connection->enqueue(wire);
}

// Drains every pending socket in one call. Each connection is a child of the server, and both
// dropped requests and broken streams are reported through the single protocolError signal.
void SimServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const int id = m_nextId++;
        auto* connection = new SimConnection(id, socket, this);
        m_connections[id] = connection;
        connect(connection, &SimConnection::requestParsed, this, &SimServer::onRequest);
        connect(connection, &SimConnection::tunnelRequestParsed, this, &SimServer::tunnelRequestReceived);
        connect(connection, &SimConnection::requestDropped, this, &SimServer::protocolError);
        connect(connection, &SimConnection::streamBroken, this, &SimServer::protocolError);
        connect(connection, &SimConnection::closed, this, &SimServer::clientDisconnected);
        qCDebug(lcSim) << "connection" << id << "accepted";
        Q_EMIT clientConnected(id);
    }
}

// requestReceived is emitted before the connection is looked up, so observers also see requests
// from connections that have just closed. The checks below are separate ifs, not a chain: login
// runs first and sets the login state, so an accepted login request itself also reaches
// handleListRequest at the end, which ignores codes and bodies it does not know.
void SimServer::onRequest(int id, const SimRequest& request)
{
    Q_EMIT requestReceived(id, request.requestClass, request.code, request.unpacked);
    SimConnection* connection = openConnection(id);
    if (!connection)
        return;
    // Login needs no prior login, so a connection may log in again; a refused retry clears its
    // earlier login.
    if (request.requestClass == kRequestClassMain && request.code == kCodeLogin)
        handleLogin(*connection, request.body);
    if (request.requestClass == kRequestClassMain && request.code == kCodeUserStockPage && connection->loggedIn())
        storeUserStockPage(request.body);
    if (request.requestClass == kRequestClassMain && request.code == kCodeQuotePage && connection->loggedIn())
        handleQuoteRequest(*connection, request.body);
    if (request.requestClass == kRequestClassMain && request.code == kCodeDayData && connection->loggedIn())
        handleDayRequest(*connection, request.body);
    if (request.requestClass == kRequestClassMain && request.code == kCodeMoreDayHistory && connection->loggedIn())
        handleMoreDayHistory(*connection, request.body);
    if (request.requestClass == kRequestClassMain && request.code == kCodeMinuteData && connection->loggedIn())
        handleMinuteRequest(*connection, request.body);
    if (request.requestClass == kRequestClassMain && request.code == kCodeMinuteProfit && connection->loggedIn())
        handleMinuteProfitRequest(*connection, request.body);
    if (request.requestClass == kRequestClassMain && request.code == kCodeTickData && connection->loggedIn())
        handleTickRequest(*connection, request.body);
    if (request.requestClass == kRequestClassMain && request.code == kCodeSmallTicks && connection->loggedIn())
        handleSmallTickRequest(*connection, request.body);
    if (request.requestClass == kRequestClassMain && request.code == kCodeTransactions && connection->loggedIn())
        handleTransactionRequest(*connection, request.body);
    if (request.requestClass == SimNamePrices::kRequestClass && request.code == SimNamePrices::kRequestCode
        && connection->loggedIn())
        handleNamePriceRequest(*connection, request.unpacked);
    // The received list replaces this connection's previous one; alerts are checked at once here
    // and then again on every live step.
    if (request.requestClass == SimWarnings::kRequestClass && request.code == SimWarnings::kRequestCode
        && connection->loggedIn()) {
        m_warnings[id].setList(request.unpacked);
        Q_EMIT warningListReceived(id, int(m_warnings[id].entries().size()));
        sendWarningAlerts(*connection);
    }
    if (request.requestClass == kRequestClassMain && request.code == SimScreening::kRequestCode
        && connection->loggedIn())
        handleScreeningRequest(*connection, request.body);
    if (request.requestClass == kRequestClassMain && connection->loggedIn())
        handleListRequest(*connection, request.code, request.body);
}

// Example: "3;Mine;600000,,000001;" splits into "3", "Mine", "600000,,000001" and a trailing empty
// field, giving page 3 with codes 600000 and 000001, the empty code dropped. An index outside 0 to
// 9, a non-numeric index or fewer than three fields leave the pages unchanged.
void SimServer::storeUserStockPage(const QByteArray& body)
{
    // "index;name;code,code,...;": the page replaces the stored one and
    // comes back in every later login reply.
    const QList<QByteArray> fields = body.split(';');
    bool ok = false;
    const int index = fields.isEmpty() ? -1 : fields.first().toInt(&ok);
    if (!ok || index < 0 || index > 9 || fields.size() < 3)
        return;
    SimUserStockPage page { index, decodeForEdition(m_edition, fields.at(1)), {} };
    for (const QByteArray& code : fields.at(2).split(','))
        if (!code.isEmpty())
            page.codes.append(code);
    // Starting from userStockPages means the first stored page keeps the generated default page
    // next to it, and from then on the list counts as configured.
    QList<SimUserStockPage> pages = userStockPages();
    pages.removeIf([index](const SimUserStockPage& p) { return p.page == index; });
    pages.append(page);
    // Sorting by index keeps the login reply's pages in ascending order whatever order they were
    // stored in.
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.page < b.page; });
    setUserStockPages(pages);
}

void SimServer::sendWarningAlerts(SimConnection& connection)
{
    // Connections that never sent a warning list have no entry and get nothing.
    const auto warnings = m_warnings.find(connection.id());
    if (warnings == m_warnings.end())
        return;
    const QList<QByteArray> alerts = warnings->second.evaluate(market(), m_edition);
    if (alerts.isEmpty())
        return;
    // All alerts of one check travel in a single message, joined by ';'.
    connection.enqueue(wireMessage(frametype::kAlerts, alerts.join(';')));
    Q_EMIT warningAlertsSent(connection.id(), alerts);
}

void SimServer::handleScreeningRequest(SimConnection& connection, const QByteArray& body)
{
    // Needs both the screening feature and a stock table; otherwise the request gets no reply at
    // all.
    if (!m_screeningConditions || m_stockTable.format == SimStockFormat::None)
        return;
    // SimScreening keeps a reference to the table, so the table is held in this local for as long
    // as the screening object lives.
    const SimStockTable table = stockTable();
    const QByteArray codes = SimScreening(table, market()).answer(body);
    if (const QByteArray wire = wireMessage(frametype::kScreeningResults, codes); !wire.isEmpty())
        connection.enqueue(wire);
}

// Example: kBrandTag followed by "hdemo,demo1234" gives account "demo" and password "demo1234";
// "hdemo,a,b" gives password "a,b". A body without the prefix or with the comma first (empty
// account) is refused with an empty name.
void SimServer::handleLogin(SimConnection& connection, const QByteArray& body)
{
    // Body: brand tag, 'h', account, ',', password (which may itself hold
    // commas; the account may not).
    const QByteArray prefix = QByteArray(kBrandTag) + 'h';
    QByteArray name;
    bool accepted = false;
    if (body.startsWith(prefix)) {
        const QByteArray rest = body.mid(prefix.size());
        const qsizetype comma = rest.indexOf(',');
        if (comma > 0) {
            name = rest.left(comma);
            const QByteArray password = rest.mid(comma + 1);
            for (const SimAccount& account : std::as_const(m_accounts)) {
                if (account.name == name && account.password == password) {
                    accepted = true;
                    break;
                }
            }
        }
    }
    const int id = connection.id();
    qCDebug(lcSim) << "connection" << id << "login" << name << (accepted ? "accepted" : "refused");
    // The state is set on refusal too, so a failed second login logs the connection out.
    connection.setLoggedIn(accepted, name);
    if (!accepted) {
        connection.enqueue(wireMessage(frametype::kLoginReply, loginRefusalPayload()));
        Q_EMIT loginChecked(id, name, false);
        return;
    }
    // After the reply, the order is: address list, configured account payloads, generated edition
    // and ranking entries, stock table, announcements, market lists, weight index, then the
    // screening blocks.
    connection.enqueue(wireMessage(frametype::kLoginReply, loginReplyPayload()));
    if (!m_addressList.isEmpty())
        connection.enqueue(wireMessage(frametype::kServerList, m_addressList.join(';')));
    for (const QByteArray& payload : std::as_const(m_accountConfiguration))
        connection.enqueue(wireMessage(frametype::kAccountConfig, payload));
    // A configured payload starting with "2;" stands in for the generated edition entry, which is
    // sent only when a service version is set.
    const bool ownEdition = std::any_of(m_accountConfiguration.cbegin(), m_accountConfiguration.cend(),
        [](const QByteArray& payload) { return payload.startsWith("2;"); });
    if (!ownEdition && !m_serviceVersion.isEmpty())
        connection.enqueue(wireMessage(frametype::kAccountConfig, "2;EDITION,VxAP Sim," + m_serviceVersion + ';'));
    // The ranking host is advertised only once listenRanking has created the ranking server and it
    // reports a non-zero port.
    if (m_ranking && m_ranking->port() != 0)
        connection.enqueue(wireMessage(frametype::kAccountConfig,
            "3;Background_Job_Host 127.0.0.1:" + QByteArray::number(m_ranking->port()) + ';'));
    sendStockTable(connection);
    sendAnnouncements(connection);
    sendMarketLists(connection, m_screeningAtLogin);
    // The first weight-index message covers all minutes from m_weightMinute; weightStep then sends
    // one point per tick.
    if (m_weightRate > 0)
        connection.enqueue(
            wireMessage(frametype::kWeightIndex, SimWeight::payload(m_weightMinute, SimWeight::kDayMinutes)));
    if (m_screeningConditions) {
        connection.enqueue(wireMessage(frametype::kUserDataBlock, SimScreening::userDataBlock()));
        connection.enqueue(wireMessage(frametype::kReferenceConditions, SimScreening::referenceConditions(m_edition)));
    }
    Q_EMIT loginChecked(id, name, true);
}

// Nothing is sent without a table. A configured "4;" payload stands in for the generated group
// configuration. The Single format yields one payload, the others are cut into pages of pageSize;
// a payload that cannot be framed is logged and skipped while the rest still go out, and stock
// states follow the table when enabled.
void SimServer::sendStockTable(SimConnection& connection)
{
    if (m_stockTable.format == SimStockFormat::None)
        return;
    const SimStockTable table = stockTable();
    const bool ownGroups = std::any_of(m_accountConfiguration.cbegin(), m_accountConfiguration.cend(),
        [](const QByteArray& payload) { return payload.startsWith("4;"); });
    if (!ownGroups)
        connection.enqueue(wireMessage(frametype::kAccountConfig, table.groupConfiguration()));
    const quint8 type = SimStockTable::messageType(m_stockTable.format);
    const QList<QByteArray> payloads = m_stockTable.format == SimStockFormat::Single
        ? QList<QByteArray> { table.singlePayload() }
        : table.pagedPayloads(m_stockTable.format, m_stockTable.pageSize);
    const auto send = [&](quint8 messageType, const QByteArray& payload) {
        const QByteArray wire = wireMessage(messageType, payload);
        if (wire.isEmpty())
            qCWarning(lcSim) << "stock table message of" << payload.size() << "bytes does not fit a frame";
        else
            connection.enqueue(wire);
    };
    for (const QByteArray& payload : payloads)
        send(type, payload);
    if (m_stockTable.states) {
        for (const QByteArray& payload : table.statesPayloads())
            send(frametype::kStockStates, payload);
    }
}

// Uses the paged format with the count and seed that SimStockTableSettings starts with, and a
// service version of 1.21, which turns on the minute period field.
void SimServer::setUpDemo(SimEdition edition)
{
    setEdition(edition);
    SimStockTableSettings stocks;
    stocks.format = SimStockFormat::Paged237;
    setStockTable(stocks);
    setAnnouncements(true);
    setMarketLists(true);
    setScreeningConditions(true);
    setServiceVersion("1.21");
    setLiveRate(kDefaultLiveRate);
    setWeightRate(1);
}

// An empty notice address means the notice configuration message is left out; the scrolling
// messages and alerts are still sent.
void SimServer::setAnnouncements(bool on, const QByteArray& noticeAddress)
{
    m_announcements = on;
    m_noticeAddress = noticeAddress;
}

// Sends scrolling payloads 0 and 1, then the alerts, each alert carrying its own message type.
void SimServer::sendAnnouncements(SimConnection& connection)
{
    if (!m_announcements)
        return;
    const SimAnnouncements say(m_edition);
    if (!m_noticeAddress.isEmpty())
        connection.enqueue(wireMessage(frametype::kAccountConfig, say.noticeConfiguration(m_noticeAddress)));
    connection.enqueue(wireMessage(frametype::kScrollingMessages, say.scrollingPayload(0)));
    connection.enqueue(wireMessage(frametype::kScrollingMessages, say.scrollingPayload(1)));
    QList<QByteArray> codes;
    // Real codes of the table, so the alerts can open their stock.
    if (m_stockTable.format != SimStockFormat::None)
        codes = stockTable().sampleCodes(2);
    for (const SimMessage& message : say.alerts(codes))
        connection.enqueue(wireMessage(message.type, message.payload));
}

// The screening flag only affects the login burst; the periodic push through sendListsToAll always
// leaves the screening results out.
void SimServer::setMarketLists(bool on, int intervalMs, bool screening)
{
    m_marketLists = on;
    m_screeningAtLogin = screening;
    m_listTimer.setInterval(qMax(1, intervalMs));
    if (on)
        m_listTimer.start();
    else
        m_listTimer.stop();
}

// Builds nine fixed lists, plus the screening results when asked, plus twenty categorised lists:
// 29 or 30 messages in all. The table and lists objects are rebuilt on each call from the current
// market.
QList<SimMessage> SimServer::marketListMessages(bool withScreening)
{
    const SimStockTable table = stockTable();
    const SimMarketLists lists(table, market());
    namespace ft = frametype;
    QList<SimMessage> out = {
        { ft::kBuySellLists, lists.buySellLists() },
        { ft::kGainMoney, lists.gainRanking(false) },
        { ft::kGainPercent, lists.gainRanking(true) },
        { ft::kEnergyDay, lists.energyRanking(false) },
        { ft::kEnergyReal, lists.energyRanking(true) },
        { ft::kPickLists, lists.pickList(false) },
        { ft::kPickLists, lists.pickList(true) },
        { ft::kStrongWeakLists, lists.strongWeakLists() },
        { ft::kUserConditionList, lists.userConditionList(0) },
    };
    if (withScreening)
        out.append({ ft::kScreeningResults, lists.screeningResults() });
    // The twenty categorised lists: list numbers 1 to 4 by mark and sign.
    for (int number = 1; number <= 4; ++number) {
        // Mark 39 is sent only with the plus sign, while marks 38 and 103 go with both signs: five
        // lists per number, so four numbers give twenty.
        out.append({ ft::kCategorisedLists, lists.categorisedList(number, 39, true) });
        for (const int mark : { 38, 103 }) {
            for (const bool plus : { true, false })
                out.append({ ft::kCategorisedLists, lists.categorisedList(number, mark, plus) });
        }
    }
    return out;
}

// Lists that cannot be framed are skipped silently, and marketListsSent is still emitted after the
// rest.
void SimServer::sendMarketLists(SimConnection& connection, bool withScreening)
{
    if (!m_marketLists || m_stockTable.format == SimStockFormat::None)
        return;
    for (const SimMessage& message : marketListMessages(withScreening)) {
        const QByteArray wire = wireMessage(message.type, message.payload);
        if (!wire.isEmpty())
            connection.enqueue(wire);
    }
    Q_EMIT marketListsSent(connection.id());
}

// Runs on the list timer and skips connections that have not logged in.
void SimServer::sendListsToAll()
{
    for (int id : connectionIds()) {
        if (SimConnection* connection = openConnection(id); connection && connection->loggedIn())
            sendMarketLists(*connection, false);
    }
}

// A list is sent only when both the code and the start of the body match; any other main-class
// request falls through without a reply.
void SimServer::handleListRequest(SimConnection& connection, quint8 code, const QByteArray& body)
{
    if (!m_marketLists || m_stockTable.format == SimStockFormat::None)
        return;
    const SimStockTable table = stockTable();
    const SimMarketLists lists(table, market());
    namespace ft = frametype;
    const auto send = [&](quint8 type, const QByteArray& payload) {
        if (const QByteArray wire = wireMessage(type, payload); !wire.isEmpty())
            connection.enqueue(wire);
    };
    // Each branch answers with the same list the login burst sends for it.
    if (code == kCodeRealEnergy && body.startsWith("Request realtime energy"))
        send(ft::kEnergyReal, lists.energyRanking(true));
    else if (code == kCodeBuySell && body.startsWith("Request BS"))
        send(ft::kBuySellLists, lists.buySellLists());
    else if (code == kCodeGainMoney && body.startsWith("Request gain money list"))
        send(ft::kGainMoney, lists.gainRanking(false));
    else if (code == kCodeGainPercent && body.startsWith("Request gain percent list"))
        send(ft::kGainPercent, lists.gainRanking(true));
    else if (code == kCodeSelectStock && body.startsWith("Request select stock"))
        send(ft::kPickLists, lists.pickList(!body.contains(encodeForEdition(m_edition, u"盤後"))));
}

void SimServer::sendHeartbeats()
{
    // Any single byte will do; the client only looks at the type.
    const QByteArray wire = wireMessage(frametype::kHeartbeat, "1");
    for (int id : connectionIds()) {
        SimConnection* connection = openConnection(id);
        if (!connection || !connection->loggedIn())
            continue;
        connection->enqueue(wire);
        Q_EMIT heartbeatSent(id);
    }
}

void SimServer::stopHeartbeats()
{
    m_heartbeatTimer.stop();
}

void SimServer::startHeartbeats()
{
    m_heartbeatTimer.start();
}

// By default keeps the 4 header bytes plus half of the rest: a 24-byte frame keeps 4 + 20 / 2 = 14
// bytes. A keepBytes value is clamped to the frame size, and the remainder is never queued.
bool SimServer::cutMidFrame(int id, quint8 type, QByteArrayView payload, int keepBytes)
{
    SimConnection* connection = openConnection(id);
    const QByteArray wire = wireMessage(type, payload);
    if (!connection || wire.isEmpty())
        return false;
    const qsizetype keep = keepBytes >= 0 ? qMin<qsizetype>(keepBytes, wire.size()) : 4 + (wire.size() - 4) / 2;
    connection->enqueue(wire.left(keep), 0, true);
    return true;
}

// Cuts at the same point as cutMidFrame and queues both parts, the first carrying a stall time of
// at least 1 ms. A keepBytes value at or above the frame size leaves an empty second part.
bool SimServer::stallFrame(int id, quint8 type, QByteArrayView payload, int stallMs, int keepBytes)
{
    SimConnection* connection = openConnection(id);
    const QByteArray wire = wireMessage(type, payload);
    if (!connection || wire.isEmpty())
        return false;
    const qsizetype keep = keepBytes >= 0 ? qMin<qsizetype>(keepBytes, wire.size()) : 4 + (wire.size() - 4) / 2;
    connection->enqueue(wire.left(keep), qMax(1, stallMs));
    connection->enqueue(wire.mid(keep));
    return true;
}

void SimServer::sendGarbage(int id, int count, quint32 seed)
{
    sendRaw(id, SimEncoder::garbage(count, seed));
}

void SimServer::sendInvalidLength(int id, quint8 type, quint8 lengthLow, quint8 lengthHigh)
{
    sendRaw(id, SimEncoder::badHeader(type, lengthLow, lengthHigh));
}

// Example: 10 bytes with chunkSize 4 are queued as 4, 4 and 2 bytes, each with intervalMs. A chunk
// size of zero or less sends nothing.
void SimServer::sendSplit(int id, const QByteArray& wire, int chunkSize, int intervalMs)
{
    SimConnection* connection = openConnection(id);
    if (!connection || chunkSize <= 0)
        return;
    for (qsizetype at = 0; at < wire.size(); at += chunkSize)
        connection->enqueue(wire.mid(at, chunkSize), intervalMs);
}

// Nothing is sent unless both frames can be built; they are then queued as one buffer, back to
// back.
bool SimServer::sendTwoMessages(
    int id, quint8 firstType, QByteArrayView firstPayload, quint8 secondType, QByteArrayView secondPayload)
{
    SimConnection* connection = openConnection(id);
    const QByteArray first = wireMessage(firstType, firstPayload);
    const QByteArray second = wireMessage(secondType, secondPayload);
    if (!connection || first.isEmpty() || second.isEmpty())
        return false;
    connection->enqueue(first + second);
    return true;
}

// splitAt may range from 0 to the frame size; the tunnel response header is inserted at that byte,
// so at the frame size it comes right after the whole frame.
bool SimServer::sendFrameSplitByHeader(int id, quint8 type, QByteArrayView payload, int splitAt)
{
    SimConnection* connection = openConnection(id);
    const QByteArray wire = wireMessage(type, payload);
    if (!connection || wire.isEmpty() || splitAt < 0 || splitAt > wire.size())
        return false;
    connection->enqueue(wire.left(splitAt) + tunnelResponseHeader() + wire.mid(splitAt));
    return true;
}

// The host and port go as the plain payload of a redirect message.
bool SimServer::redirect(int id, const QByteArray& hostPort)
{
    return sendMessage(id, frametype::kRedirect, hostPort);
}

void SimServer::dropConnection(int id)
{
    if (SimConnection* connection = openConnection(id))
        connection->abort();
}

void SimServer::dropAllConnections()
{
    for (int id : connectionIds())
        dropConnection(id);
}

// Example: 3 steps per second gives a 333 ms interval; any rate above 1000 is held at 1 ms; 0 or a
// negative rate stops live updates.
void SimServer::setLiveRate(int stepsPerSecond)
{
    m_liveRate = qMax(0, stepsPerSecond);
    if (m_liveRate == 0)
        m_liveTimer.stop();
    else
        m_liveTimer.start(qMax(1, 1000 / m_liveRate));
}

void SimServer::setWeightRate(int pointsPerSecond)
{
    m_weightRate = qMax(0, pointsPerSecond);
    if (m_weightRate == 0)
        m_weightTimer.stop();
    else
        m_weightTimer.start(qMax(1, 1000 / m_weightRate));
}

// m_weightMinute advances even when no one is connected, so a later login's full payload starts
// further along.
void SimServer::weightStep()
{
    // The login payload held the minutes up to here; each step adds one.
    const QByteArray point = SimWeight::payload(m_weightMinute + SimWeight::kDayMinutes, 1);
    ++m_weightMinute;
    for (int id : connectionIds()) {
        if (SimConnection* connection = openConnection(id); connection && connection->loggedIn())
            connection->enqueue(wireMessage(frametype::kWeightIndex, point));
    }
}

// The ranking server is created once; its known-code check asks market() at call time, so it
// follows a rebuilt market.
bool SimServer::listenRanking(quint16 port)
{
    if (!m_ranking) {
        m_ranking = new SimRankingServer(this);
        m_ranking->setKnownCode([this](QByteArrayView code) { return market().quote(code) != nullptr; });
    }
    return m_ranking->listen(port);
}

// The market is rebuilt when none exists yet or when edition, count or seed differ from those it
// was made with. The intraday days are cleared with it because they were built from the old
// quotes; views keep only kind and subcode and find fresh days through intraday().
SimMarket& SimServer::market()
{
    if (!m_market || m_marketEdition != m_edition || m_marketMadeFrom.count != m_stockTable.count
        || m_marketMadeFrom.seed != m_stockTable.seed) {
        m_market = std::make_unique<SimMarket>(stockTable(), m_stockTable.seed);
        m_intraday.clear();
        m_marketMadeFrom = m_stockTable;
        m_marketEdition = m_edition;
    }
    return *m_market;
}

// Merges the codes of every window of the connection, keeping each code once, at its first
// occurrence.
QList<QByteArray> SimServer::quoteCodes(int id) const
{
    QList<QByteArray> codes;
    const auto it = m_quoteCodes.find(id);
    if (it == m_quoteCodes.end())
        return codes;
    for (const auto& [window, windowCodes] : it->second) {
        for (const QByteArray& code : windowCodes) {
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    return codes;
}

// Example: "2;2330;;2317;" gives window 2 with codes 2330 and 2317. A non-numeric window is
// ignored; an empty code list still replaces the window's earlier codes and stops its updates.
void SimServer::handleQuoteRequest(SimConnection& connection, const QByteArray& body)
{
    // "window;code;code;...;": the codes of the rows the window shows.
    QList<QByteArray> fields = body.split(';');
    bool ok = false;
    const int window = fields.isEmpty() ? 0 : fields.takeFirst().trimmed().toInt(&ok);
    if (!ok)
        return;
    fields.removeAll(QByteArray());
    m_quoteCodes[connection.id()][window] = fields;
    const QByteArray page = SimQuotes::pagePayload(market(), fields);
    if (!page.isEmpty())
        connection.enqueue(wireMessage(frametype::kQuotePage, page));
}

void SimServer::handleNamePriceRequest(SimConnection& connection, const QByteArray& body)
{
    const SimNamePrices::Request request = SimNamePrices::parse(body);
    if (!request.valid)
        return;
    // Stored per window so that liveStep can send price updates for the same stocks.
    m_namePriceStocks[connection.id()][request.window] = request.stocks;
    const QByteArray reply = SimNamePrices::payload(market(), request.stocks);
    if (!reply.isEmpty())
        connection.enqueue(wireMessage(frametype::kQuoteUpdate, reply));
}

// Example: "1,2330;3;" asks for kind 1, subcode 2330, window 3. The numbers are read without
// checks, so text that does not parse counts as 0. The view is stored after the load messages are
// queued and replaces any earlier view of that window.
void SimServer::handleDayRequest(SimConnection& connection, const QByteArray& body)
{
    // "kind,subcode;window;": the day chart of a stock of the market.
    const QList<QByteArray> fields = body.split(';');
    const QList<QByteArray> stock = fields.value(0).split(',');
    if (stock.size() != 2)
        return;
    const int kind = stock.at(0).toInt();
    const int window = fields.value(1).trimmed().toInt();
    const SimQuote* quote = market().quoteByKind(kind, stock.at(1));
    const QList<SimDayBar>* history = market().dayBars(kind, stock.at(1));
    if (!quote || !history)
        return;
    SimDayView view;
    view.kind = quote->kind;
    view.code = quote->code;
    view.subCode = quote->subCode;
    view.decimals = quote->decimals;
    for (const auto& [type, payload] : SimDayBars::load(m_dayForm, view, *history))
        connection.enqueue(wireMessage(type, payload));
    m_dayViews[connection.id()][window] = view;
}

// Only a window that had a day request before gets an older page; unknown connections or windows
// are ignored.
void SimServer::handleMoreDayHistory(SimConnection& connection, const QByteArray& body)
{
    // "1;window;": the page before the oldest bar the window holds.
    const QList<QByteArray> fields = body.split(';');
    const int window = fields.value(1).trimmed().toInt();
    const auto views = m_dayViews.find(connection.id());
    if (views == m_dayViews.end())
        return;
    const auto view = views->second.find(window);
    if (view == views->second.end())
        return;
    const QList<SimDayBar>* history = market().dayBars(view->second.kind, view->second.subCode);
    if (!history)
        return;
    for (const auto& [type, payload] : SimDayBars::olderPage(m_dayForm, view->second, *history))
        connection.enqueue(wireMessage(type, payload));
}

// Returns the bars the window's view holds, or an empty list when there is no view or no history.
QList<SimDayBar> SimServer::dayBarsSent(int id, int window)
{
    const auto views = m_dayViews.find(id);
    if (views == m_dayViews.end())
        return {};
    const auto view = views->second.find(window);
    if (view == views->second.end())
        return {};
    const QList<SimDayBar>* history = market().dayBars(view->second.kind, view->second.subCode);
    return history ? view->second.held(*history) : QList<SimDayBar>();
}

// The market steps first, then each intraday day steps with its new quote. Then each logged-in
// connection gets quote updates, name prices, day updates for stocks that moved, intraday and
// transaction updates, and warning alerts, in that order.
void SimServer::liveStep()
{
    SimMarket& live = market();
    live.step();
    m_newMinute = false;
    for (auto& [key, day] : m_intraday) {
        if (const SimQuote* quote = live.quoteByKind(key.first, key.second))
            m_newMinute = day->step(*quote) || m_newMinute;
    }
    for (int id : connectionIds()) {
        SimConnection* connection = openConnection(id);
        if (!connection || !connection->loggedIn())
            continue;
        const QList<QByteArray> codes = quoteCodes(id);
        const QByteArray update = codes.isEmpty() ? QByteArray() : SimQuotes::updatePayload(live, codes);
        if (!update.isEmpty()) {
            connection->enqueue(wireMessage(frametype::kQuoteUpdate, update));
            Q_EMIT quoteUpdateSent(id);
        }
        if (const auto lists = m_namePriceStocks.find(id); lists != m_namePriceStocks.end()) {
            for (const auto& [window, stocks] : lists->second) {
                const QByteArray prices = SimNamePrices::payload(live, stocks, true);
                if (prices.isEmpty())
                    continue;
                connection->enqueue(wireMessage(frametype::kQuoteUpdate, prices));
                Q_EMIT namePriceUpdateSent(id);
            }
        }
        if (const auto views = m_dayViews.find(id); views != m_dayViews.end()) {
            for (const auto& [window, view] : views->second) {
                // Day updates go only for stocks that moved in this step, and dayUpdateSent only
                // when there was something to send.
                const QList<SimDayBar>* history = live.dayBars(view.kind, view.subCode);
                if (!history || !live.movedInLastStep(view.kind, view.subCode))
                    continue;
                const SimDayMessages messages = SimDayBars::liveUpdate(m_dayForm, view, *history);
                for (const auto& [type, payload] : messages)
                    connection->enqueue(wireMessage(type, payload));
                if (!messages.isEmpty())
                    Q_EMIT dayUpdateSent(id);
            }
        }
        sendIntradayLive(*connection);
        sendTransactionsLive(*connection);
        sendWarningAlerts(*connection);
    }
}

// The version is read as a number: "1.21" gives 1.21 >= 1.19, so the field is on; an empty version
// gives false.
bool SimServer::minutePeriodField() const
{
    return !m_serviceVersion.isEmpty() && m_serviceVersion.toDouble() >= 1.19;
}

// Days are keyed by the quote's own kind and subcode, created on first use with the table seed and
// current time. A returned pointer stays valid until market() rebuilds and clears the map.
SimIntraday* SimServer::intraday(int kind, QByteArrayView subCode)
{
    const SimQuote* quote = market().quoteByKind(kind, subCode);
    if (!quote)
        return nullptr;
    const QPair<int, QByteArray> key(quote->kind, quote->subCode);
    auto it = m_intraday.find(key);
    if (it == m_intraday.end()) {
        auto day = std::make_unique<SimIntraday>(*quote, m_stockTable.seed, SimMarket::currentTime(), m_edition);
        it = m_intraday.emplace(key, std::move(day)).first;
    }
    return it->second.get();
}

namespace {

// A day without ticks yields a default-constructed tick.
SimTick lastTick(const SimIntraday& day)
{
    return day.ticks().isEmpty() ? SimTick() : day.ticks().last();
}

} // namespace

// Example: "2330;1;5;" asks for code 2330, window 1, 5-minute bars. Periods outside 1 to 60, an
// unknown code or a non-numeric window are ignored. Both frames are built before either is queued,
// so the client never gets only one of them.
void SimServer::handleMinuteRequest(SimConnection& connection, const QByteArray& body)
{
    // "code;window;period;"
    const QList<QByteArray> fields = body.split(';');
    if (fields.size() < 3)
        return;
    const QByteArray code = fields.at(0).trimmed();
    bool ok = false;
    const int window = fields.at(1).trimmed().toInt(&ok);
    const int period = fields.at(2).trimmed().toInt();
    const SimQuote* quote = market().quote(code);
    if (!ok || !quote || period < 1 || period > 60)
        return;
    SimIntraday* day = intraday(quote->kind, quote->subCode);
    if (!day)
        return;
    const SimMinuteHeader header { code, minutePeriodField() ? period : 0 };
    const QList<SimMinuteBar> bars = day->minuteBars(period);
    const QByteArray full
        = wireMessage(frametype::kMinuteBars, SimMinuteBars::fullPayload(header, day->decimals(), bars));
    const QByteArray storage = wireMessage(frametype::kMinuteStorage, SimMinuteBars::storagePayload(header, bars));
    if (full.isEmpty() || storage.isEmpty()) {
        qCWarning(lcSim) << "minute bars of" << code << "do not fit a frame";
        return;
    }
    connection.enqueue(full);
    connection.enqueue(storage);
    IntradayView view;
    view.kind = quote->kind;
    view.subCode = quote->subCode;
    view.code = code;
    view.period = period;
    // Remembering how many bars were sent lets sendIntradayLive notice when a period closes a bar.
    view.sentBars = day->minuteBarCount(period);
    m_intradayViews[connection.id()][window] = view;
}

// Comma-separated; the window field at index 2 is not read, and nothing is recorded for live
// updates.
void SimServer::handleMinuteProfitRequest(SimConnection& connection, const QByteArray& body)
{
    // "kind,subcode,window,period,"
    const QList<QByteArray> fields = body.split(',');
    if (fields.size() < 4)
        return;
    bool kindOk = false, periodOk = false;
    const int kind = fields.at(0).trimmed().toInt(&kindOk);
    const int period = fields.at(3).trimmed().toInt(&periodOk);
    if (!kindOk || !periodOk || period < 1 || period > 60)
        return;
    const SimQuote* quote = market().quoteByKind(kind, fields.at(1));
    SimIntraday* day = quote ? intraday(quote->kind, quote->subCode) : nullptr;
    if (!day)
        return;
    const SimProfitMinHeader header { quote->kind, quote->subCode, period, day->decimals() };
    const QByteArray wire = wireMessage(
        frametype::kNumbered, SimProfitMin::kNumberedPrefix + SimProfitMin::payload(header, day->minuteBars(period)));
    if (wire.isEmpty()) {
        qCWarning(lcSim) << "minute profits of" << quote->code << "do not fit a frame";
        return;
    }
    connection.enqueue(wire);
}

// A view with period 0 marks a tick window for sendIntradayLive; it replaces any minute view the
// window held.
void SimServer::handleTickRequest(SimConnection& connection, const QByteArray& body)
{
    // "kind,subcode;window;"
    const QList<QByteArray> fields = body.split(';');
    const QList<QByteArray> stock = fields.value(0).split(',');
    bool ok = false;
    const int window = fields.value(1).trimmed().toInt(&ok);
    if (stock.size() != 2 || !ok)
        return;
    const SimQuote* quote = market().quoteByKind(stock.at(0).toInt(), stock.at(1));
    SimIntraday* day = quote ? intraday(quote->kind, quote->subCode) : nullptr;
    if (!day)
        return;
    const SimTickQuote tickQuote = day->tickQuote(*quote, qint32(market().steps()));
    connection.enqueue(wireMessage(
        frametype::kTicks, tickFullPayload(quote->code, tickQuote, SimIntraday::kExpectedTicks, day->ticks())));
    IntradayView view;
    view.kind = quote->kind;
    view.subCode = quote->subCode;
    view.code = quote->code;
    m_intradayViews[connection.id()][window] = view;
}

// The lower half is the first table stock whose quote differs from the upper one. If the table is
// empty the lower quote is null, and if every stock resolves to the upper quote, both halves show
// it.
void SimServer::handleSmallTickRequest(SimConnection& connection, const QByteArray& body)
{
    // "window;kind,subcode;": the stock above, the market's first other
    // stock below.
    const QList<QByteArray> fields = body.split(';');
    bool ok = false;
    const int window = fields.value(0).trimmed().toInt(&ok);
    const QList<QByteArray> stock = fields.value(1).split(',');
    if (!ok || stock.size() != 2)
        return;
    const SimQuote* upper = market().quoteByKind(stock.at(0).toInt(), stock.at(1));
    const SimStockTable table = stockTable();
    const SimQuote* lower = nullptr;
    for (const SimStock& other : table.stocks()) {
        lower = market().quoteByKind(other.kind, other.subCode);
        if (lower != upper)
            break;
    }
    // Halves without a day keep a default view with an empty code, which sendIntradayLive skips.
    std::array<IntradayView, 2> views;
    int half = 0;
    for (const SimQuote* quote : { upper, lower }) {
        SimIntraday* day = quote ? intraday(quote->kind, quote->subCode) : nullptr;
        if (day) {
            const SimTickQuote tickQuote = day->tickQuote(*quote, qint32(market().steps()));
            connection.enqueue(wireMessage(frametype::kSmallTicks,
                smallTickPayload(window, half, quote->code, tickQuote, SimIntraday::kExpectedTicks, day->ticks())));
            views[std::size_t(half)] = { quote->kind, quote->subCode, quote->code, 0, 0 };
        }
        ++half;
    }
    m_smallViews[connection.id()][window] = views;
}

// All messages of one call share the market's step count as their sequence number. A view with
// period 0 gets a tick update; any other period gets minute bars.
void SimServer::sendIntradayLive(SimConnection& connection)
{
    const qint32 sequence = qint32(market().steps());
    if (const auto views = m_intradayViews.find(connection.id()); views != m_intradayViews.end()) {
        for (auto& [window, view] : views->second) {
            SimIntraday* day = intraday(view.kind, view.subCode);
            const SimQuote* quote = market().quoteByKind(view.kind, view.subCode);
            if (!day || !quote || day->ticks().isEmpty())
                continue;
            if (view.period == 0) {
                const SimTickQuote tickQuote = day->tickQuote(*quote, sequence);
                connection.enqueue(wireMessage(frametype::kTicks,
                    tickLivePayload(
                        view.code, tickQuote, SimIntraday::kExpectedTicks, int(day->ticks().size()), lastTick(*day))));
                continue;
            }
            // The newest real bar and the forecast bar; the bar that just
            // closed in front of them when the period began a new one.
            const QList<SimMinuteBar> bars = day->minuteBars(view.period);
            const int count = day->minuteBarCount(view.period);
            // Example: with 10 bars sent and 11 counted now, and at least three bars held, the
            // last three are sent: the closed bar, the newest and the forecast bar. Otherwise only
            // the last two go out. sentBars is updated through the reference, so the next call
            // compares against the new count.
            const bool closed = count > view.sentBars && bars.size() >= 3;
            view.sentBars = count;
            const QList<SimMinuteBar> blocks = closed ? bars.mid(bars.size() - 3) : bars.mid(bars.size() - 2);
            const SimMinuteHeader header { view.code, minutePeriodField() ? view.period : 0 };
            connection.enqueue(wireMessage(frametype::kMinuteLive, SimMinuteBars::livePayload(header, blocks)));
        }
    }
    if (const auto small = m_smallViews.find(connection.id()); small != m_smallViews.end()) {
        for (const auto& [window, halves] : small->second) {
            for (int half = 0; half < 2; ++half) {
                const IntradayView& view = halves[std::size_t(half)];
                SimIntraday* day = view.code.isEmpty() ? nullptr : intraday(view.kind, view.subCode);
                const SimQuote* quote = day ? market().quoteByKind(view.kind, view.subCode) : nullptr;
                if (!quote || day->ticks().isEmpty())
                    continue;
                const SimTickQuote tickQuote = day->tickQuote(*quote, sequence);
                connection.enqueue(wireMessage(frametype::kSmallTicks,
                    smallTickLivePayload(window, half, view.code, tickQuote, SimIntraday::kExpectedTicks,
                        int(day->ticks().size()), lastTick(*day))));
            }
        }
    }
}

// An empty payload returns false without a warning; only a payload that cannot be framed is
// logged.
bool SimServer::enqueueTransactions(SimConnection& connection, const QByteArray& payload)
{
    const QByteArray wire = payload.isEmpty() ? QByteArray() : wireMessage(frametype::kTransactions, payload);
    if (wire.isEmpty()) {
        if (!payload.isEmpty())
            qCWarning(lcSim) << "transactions of" << payload.size() << "bytes do not fit a frame";
        return false;
    }
    connection.enqueue(wire);
    return true;
}

// Example: "4;1;1;2330;-1;50;" asks window 4 for the latest 50 trades of kind 1, subcode 2330, and
// records the current trade count for live updates. A start of 0 or more sends an older page and
// records nothing; a start below -1 is ignored.
void SimServer::handleTransactionRequest(SimConnection& connection, const QByteArray& body)
{
    // "window;1;kind;subcode;start;count;" and the closing ';' of the body.
    const QList<QByteArray> fields = body.split(';');
    if (fields.size() < 6 || fields.at(1).trimmed() != "1")
        return;
    bool windowOk = false, kindOk = false, startOk = false, countOk = false;
    const int window = fields.at(0).trimmed().toInt(&windowOk);
    const int kind = fields.at(2).trimmed().toInt(&kindOk);
    const QByteArray subCode = fields.at(3).trimmed();
    const int start = fields.at(4).trimmed().toInt(&startOk);
    const int count = fields.at(5).trimmed().toInt(&countOk);
    if (!windowOk || !kindOk || subCode.isEmpty() || !startOk || !countOk || count <= 0 || start < -1)
        return;
    const SimQuote* quote = market().quoteByKind(kind, subCode);
    SimIntraday* day = quote ? intraday(quote->kind, quote->subCode) : nullptr;
    if (!day)
        return;
    const SimTradeDay& trades = day->tradeDay();
    if (start >= 0) {
        enqueueTransactions(connection, trades.payload(SimOlderTrades, start, count));
        return;
    }
    if (!enqueueTransactions(connection, trades.latestPayload(count)))
        return;
    // The view is recorded only after the latest trades were actually queued.
    m_transactionViews[connection.id()][window] = { quote->kind, quote->subCode, trades.count() };
}

void SimServer::sendTransactionsLive(SimConnection& connection)
{
    const auto views = m_transactionViews.find(connection.id());
    if (views == m_transactionViews.end())
        return;
    // Each window gets the trades it has not seen yet; a window already up to date is skipped.
    for (auto& [window, view] : views->second) {
        const SimIntraday* day = intraday(view.kind, view.subCode);
        if (!day || day->tradeDay().count() <= view.sent)
            continue;
        const SimTradeDay& trades = day->tradeDay();
        // A step's trades fit one payload many times over; the cut is only a
        // guard.
        const QByteArray payload = trades.payload(SimLiveTrades, view.sent, trades.count() - view.sent);
        if (!enqueueTransactions(connection, payload))
            continue;
        // sent moves forward by at most kMaxTradesPerPayload and never past the count, so trades
        // beyond one payload go out on the next step.
        view.sent = qMin(trades.count(), view.sent + SimTradeDay::kMaxTradesPerPayload);
        Q_EMIT transactionUpdateSent(connection.id());
    }
}

} // namespace vxap::sim
