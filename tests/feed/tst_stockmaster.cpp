// The stock master on the dispatcher: what it tells the analysis windows,
// when it opens windows, which files it saves and how offline replay brings
// the same table back; then the client core against the simulated service,
// loading the table in each format and edition with the state digits.

#include "feed/core/AnalysisWindows.h"
#include "feed/core/DataFiles.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/StockMaster.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/ServiceConstants.h"
#include "platform/AppMessage.h"
#include "sim/SimEncoder.h"
#include "sim/SimServer.h"
#include "sim/SimStockTable.h"
#include "support/SessionFakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace vxap;
using namespace vxap::sim;

namespace {

// An analysis window that records the numbers of the messages posted to it.
class PostedWindow : public QObject {
public:
    // Message numbers in arrival order; posted() empties this list each time it reads it, so every
    // check sees only what arrived since the last one.
    QList<int> numbers;
    // Only AppMessage events are recorded and accepted; any other event goes to the base class so
    // Qt's own handling of the object is unchanged.
    bool event(QEvent* e) override
    {
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        // The type check above is what allows the static_cast to AppMessage here.
        numbers << static_cast<AppMessage*>(e)->number();
        return true;
    }
};

// Sets the global edition, so anything built afterwards sees it: the Simplified edition passes
// only the "vxap" switch, the Traditional one adds "TAIWAN"; both use the zh_TW locale.
void useEdition(bool simplified)
{
    setEditions(parseEditionSwitches(simplified ? QStringList { "vxap" } : QStringList { "vxap", "TAIWAN" }, "zh_TW"));
}
// Maps the same flag to the simulator's edition, so the client and the simulated service agree on
// the edition within a test.
SimEdition simEdition(bool simplified)
{
    return simplified ? SimEdition::Simplified : SimEdition::Traditional;
}

// Collects the codes in record order; the tests compare orders and kind lists through these lists.
QList<QByteArray> codesOf(std::span<const STOCK_NAME> records)
{
    QList<QByteArray> codes;
    for (const STOCK_NAME& r : records)
        codes << r.codeText();
    return codes;
}

// What the client keeps of a name: the paged formats pad it to 8 bytes.
QByteArray keptName(const QByteArray& name, bool paged)
{
    // leftJustified only pads: a name longer than 8 bytes comes back unchanged, so this matches
    // only names of 8 bytes or fewer.
    return paged ? name.leftJustified(8, ' ') : name;
}

// The group index the client derives from the simulated group tables.
int expectedGroupIndex(const SimStockTable& table, int group)
{
    // Groups are 1-based; group 0, or one past the end of the second table, yields index 0.
    if (group <= 0 || group > table.secondGroups().size())
        return 0;
    const QByteArray& target = table.secondGroups().at(group - 1).code;
    // The first entry of the first table that begins the target code wins, as a 1-based index;
    // with first codes "10", "2", "20" and target "2001", "2" matches at i = 1, giving 2.
    for (qsizetype i = 0; i < table.firstGroups().size(); ++i) {
        if (target.startsWith(table.firstGroups().at(i).code))
            return int(i + 1);
    }
    return 0;
}

// Copies both simulated group tables in their order, so indexes the client derives from them line
// up with expectedGroupIndex.
GroupTables groupsOf(const SimStockTable& table)
{
    GroupTables groups;
    for (const SimGroup& g : table.firstGroups())
        groups.first.append({ g.code, g.name });
    for (const SimGroup& g : table.secondGroups())
        groups.second.append({ g.code, g.name });
    return groups;
}

} // namespace

// Each test gets a fresh temporary directory, dispatcher and master from init(); the fields below
// record what the master's callbacks were asked to do.
class tst_StockMaster : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Writes into the temporary directory; the dispatcher's saver and the master both use it, so
    // saved files can be checked and replayed.
    std::unique_ptr<DataFiles> m_files;
    std::unique_ptr<MessageDispatcher> m_dispatcher;
    std::unique_ptr<StockMaster> m_master;
    // Posting goes through this object's child source, which init() points at m_window or at
    // nothing.
    AnalysisWindows m_windows;
    PostedWindow m_window;
    // When false, the child source reports no window, which is the case in which the master opens
    // windows.
    bool m_windowOpen = true;
    // One entry per openWindows call, holding the count it was given.
    QList<int> m_opened;
    int m_choiceRefreshes = 0;
    int m_browserSchedules = 0;
    // What the groupTables callback returns; saveAndReplay fills it before loading so paged
    // records get group indexes.
    GroupTables m_groups;

    // The old master is released first, while the dispatcher it was built on still exists; only
    // then is the dispatcher replaced and a new master built on the new one.
    void makeMaster()
    {
        m_master.reset();
        m_dispatcher = std::make_unique<MessageDispatcher>(&m_windows);
        // Every save by the dispatcher lands in m_files, i.e. in the test's temporary directory.
        m_dispatcher->setSaver(
            [this](const QString& name, const char* bytes, int n) { m_files->SaveDataFile(name, bytes, n); });
        // Saving is on here for the online tests; the offline half of saveAndReplay turns it off
        // again.
        m_dispatcher->setSaveInfo(true);
        m_master = std::make_unique<StockMaster>(m_dispatcher.get(), &m_windows, m_files.get());
        StockMaster::Callbacks c;
        c.groupTables = [this] { return m_groups; };
        // Three windows to restore, so each row that expects windows to open expects the list { 3
        // }.
        c.windowsToRestore = [] { return 3; };
        c.openWindows = [this](int count) { m_opened << count; };
        c.refreshStockChoice = [this] { ++m_choiceRefreshes; };
        c.scheduleMessageBrowser = [this] { ++m_browserSchedules; };
        m_master->setCallbacks(c);
    }
    // A frame as the connection hands it over: compressed, in a buffer
    // that holds the decompressed payload.
    void dispatch(quint8 type, const QByteArray& plain)
    {
        // The length handed over is the compressed size, while the buffer has room for a full
        // payload plus one byte; the vector starts zero-filled, so whatever follows the packed
        // bytes is zero.
        const QByteArray packed = SimEncoder::compressZlib(plain);
        std::vector<char> frame(kPayloadCapacity + 1);
        std::memcpy(frame.data(), packed.constData(), std::size_t(packed.size()));
        m_dispatcher->dispatchFrame(type, frame.data(), int(packed.size()));
    }
    QList<int> posted()
    {
        // AppMessages are posted, not sent, so they reach m_window only once pending events are
        // delivered; std::exchange then returns the numbers and leaves the list empty.
        QCoreApplication::sendPostedEvents(&m_window);
        return std::exchange(m_window.numbers, {});
    }
    // Looks in the same directory DataFiles was given, where the saver writes.
    bool fileExists(const QString& name) const { return QFile::exists(QDir(m_dir->path()).filePath(name)); }

private Q_SLOTS:
    // Per test: new directory and settings location, Traditional edition, a window open, counters
    // at zero; makeMaster() comes last so the master is built after the edition and files are set.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        m_files = std::make_unique<DataFiles>(m_dir->path());
        useEdition(false);
        m_windowOpen = true;
        // The lambda reads m_windowOpen on every call, so a test may change it after init() and
        // the next post sees the change.
        m_windows = AnalysisWindows();
        m_windows.setChildSource([this] { return m_windowOpen ? QList<QObject*> { &m_window } : QList<QObject*> {}; });
        m_window.numbers.clear();
        m_opened.clear();
        m_choiceRefreshes = 0;
        m_browserSchedules = 0;
        m_groups = {};
        makeMaster();
    }
    // The master goes before the dispatcher it was built on.
    void cleanup()
    {
        m_master.reset();
        m_dispatcher.reset();
    }

    // A complete load tells the windows (1035, then 1039) and refreshes the
    // stock choice; only with no analysis window open are windows opened,
    // and the message browser follows only a paged load.
    void loadOutcomes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<QList<int>>("opened");
        QTest::addColumn<int>("browser");
        QTest::newRow("type 3, a window open") << 3 << true << QList<int> {} << 0;
        QTest::newRow("type 3, no window") << 3 << false << QList<int> { 3 } << 0;
        QTest::newRow("type 238, a window open") << 238 << true << QList<int> {} << 0;
        // Paged load with no window open: windows are opened with 3 and the message browser is
        // scheduled once; with a window open (the row above) neither happens.
        QTest::newRow("type 238, no window") << 238 << false << QList<int> { 3 } << 1;
        QTest::newRow("type 237, no window") << 237 << false << QList<int> { 3 } << 1;
    }
    void loadOutcomes()
    {
        QFETCH(int, type);
        QFETCH(bool, windowOpen);
        QFETCH(QList<int>, opened);
        QFETCH(int, browser);
        m_windowOpen = windowOpen;
        // Type 3 is one payload of '.'-terminated records; the paged types come as two pages with
        // header "2,2,i" (two records in two pages, page i), so readiness can only come with page
        // 1.
        if (type == 3) {
            dispatch(3, "2330,A,96,0,2.");
        } else {
            // Type 237 carries the field layout (kind, market, group, decimals, code, name); type
            // 238 the text layout (code, name, kind, market, decimals, then '.').
            const QByteArray record = type == 237 ? "96,0,0,2,2330,A" : "2330,A,96,0,2.";
            dispatch(quint8(type), "2,2,0," + record);
            QCOMPARE(posted(), QList<int> {}); // nothing until the last page
            QVERIFY(m_opened.isEmpty());
            dispatch(quint8(type), "2,2,1," + QByteArray(type == 237 ? "96,0,0,2,2317,B" : "2317,B,96,0,2."));
        }
        QVERIFY(m_master->ready());
        // With no window open the child source is empty, so nothing is posted even though the load
        // completed.
        QCOMPARE(posted(), windowOpen ? (QList<int> { msg::kStockNamesLoaded, msg::kStockNamesReady }) : QList<int> {});
        QCOMPARE(m_opened, opened);
        QCOMPARE(m_browserSchedules, browser);
        // The stock choice is refreshed once per completed table, not once per page.
        QCOMPARE(m_choiceRefreshes, 1);
    }

    // A type 3 payload with no '.', a type 237 page whose total is 0, and states with no table
    // yet: none may post, open windows or make the master ready.
    void failedLoadsTellNobody()
    {
        dispatch(3, "no record end");
        dispatch(237, "0,1,0,96,0,0,2,2330,A");
        dispatch(254, "32330;");
        QCOMPARE(posted(), QList<int> {});
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!m_master->ready());
        // A frame that does not decompress is dropped before the handler.
        std::vector<char> frame(kPayloadCapacity + 1, 'x');
        // Twenty bytes of 'x' are not zlib data, so decompression fails and the frame never
        // reaches a handler.
        m_dispatcher->dispatchFrame(3, frame.data(), 20);
        QCOMPARE(posted(), QList<int> {});
    }

    // The reapply call alone: user stocks take the records, windows are
    // told with 1039 only.
    void reapplyFillsTheUserStocks()
    {
        UserStockTable user;
        // Page 0 of the user stocks gets the codes 2330 and 1101 only; names stay empty until a
        // table fills them.
        applyUserSection("2.0;0,P,2330,1101;", 2.2196, user);
        m_master->setUserStocks(&user);
        // The first table holds only 2330, so after this load only that entry has a name.
        dispatch(3, "2330,A,96,0,2.");
        QCOMPARE(user.page(0).entries[0].nameText(), QByteArray("A"));
        QCOMPARE(user.page(0).entries[1].nameText(), QByteArray());
        // The second table holds only 1101; the section is then applied again so the entries carry
        // codes only before reapply() runs.
        dispatch(3, "1101,B,96,0,2.");
        applyUserSection("2.0;0,P,2330,1101;", 2.2196, user);
        // Drops the messages of the second load, leaving only what reapply() posts.
        posted();
        m_master->reapply();
        QCOMPARE(posted(), QList<int> { msg::kStockNamesReady });
        // 2330 is no longer in the table, so its entry stays without a name.
        QCOMPARE(user.page(0).entries[0].nameText(), QByteArray());
        QCOMPARE(user.page(0).entries[1].nameText(), QByteArray("B"));
    }

    void statesArePostedAndSavedWhenLong()
    {
        // Two records, then posted() drops the load messages so only the states message is
        // compared.
        dispatch(3, "2330,A,96,0,2.2317,B,96,0,2.");
        posted();
        // A state token is one digit followed by a code and ';': this one sets 2330 to state 4.
        dispatch(254, "42330;");
        QCOMPARE(posted(), QList<int> { msg::kStockStates });
        QCOMPARE(int(m_master->table().FindStock("2330")->state), 4);
        QVERIFY(!fileExists("StockState.dat")); // 1000 bytes or fewer are not saved

        // Each "09999;" adds 6 bytes and names an unknown code, so the table does not change; the
        // loop stops at the first size above the threshold, e.g. with a threshold of 1000, at 1002
        // bytes.
        QByteArray longer = "52317;";
        while (longer.size() <= StockMaster::kStateSaveThreshold)
            longer += "09999;";
        dispatch(254, longer);
        QCOMPARE(posted(), QList<int> { msg::kStockStates });
        // The file holds the states payload as dispatched, after decompression, byte for byte.
        QCOMPARE(m_files->readWhole("StockState.dat"), std::optional<QByteArray>(longer));
    }

    // Saved online, replayed by a new master from the files alone: the same
    // table, kind lists and states. The client version decides which file
    // the table comes from.
    void saveAndReplay_data()
    {
        // The client version matters only for the type 3 rows, where it decides whether the replay
        // may look for the record file.
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("version");
        QTest::addColumn<QString>("tableFile");
        QTest::addColumn<QString>("stateFile");
        const auto paged237 = int(SimStockFormat::Paged237);
        const auto paged238 = int(SimStockFormat::Paged238);
        const auto single = int(SimStockFormat::Single);
        QTest::newRow("Traditional, 237") << false << paged237 << 2.2196 << "SNameNew.dat"
                                          << "StockState.dat";
        QTest::newRow("Simplified, 237") << true << paged237 << 2.2196 << "ChinaSNameNew.dat"
                                         << "ChinaStockState.dat";
        QTest::newRow("Simplified, 238") << true << paged238 << 2.2196 << "ChinaSNameNew.dat"
                                         << "ChinaStockState.dat";
        QTest::newRow("Traditional, type 3, old client") << false << single << 1.20 << "StockName.dat"
                                                         << "StockState.dat";
        // A type 3 load saves only StockName.dat, so a client version that would read the record
        // file finds none and replays from StockName.dat instead.
        QTest::newRow("Traditional, type 3, falls back without a record file")
            << false << single << 2.2196 << "StockName.dat"
            << "StockState.dat";
        QTest::newRow("Simplified, type 3, old client") << true << single << 1.20 << "C_StockName.dat"
                                                        << "ChinaStockState.dat";
    }
    void saveAndReplay()
    {
        QFETCH(bool, simplified);
        QFETCH(int, format);
        QFETCH(double, version);
        QFETCH(QString, tableFile);
        QFETCH(QString, stateFile);
        useEdition(simplified);
        makeMaster();
        const SimStockTable sim(simEdition(simplified), 250, 3);
        // The group tables must be in place before the paged pages arrive, because group indexes
        // are derived during the load.
        m_groups = groupsOf(sim);
        const auto f = SimStockFormat(format);
        const QList<QByteArray> payloads
            = f == SimStockFormat::Single ? QList<QByteArray> { sim.singlePayload() } : sim.pagedPayloads(f, 40);
        for (const QByteArray& p : payloads)
            dispatch(SimStockTable::messageType(f), p);
        // States follow the table: they are applied only to a ready table.
        for (const QByteArray& p : sim.statesPayloads())
            dispatch(254, p);
        QVERIFY(m_master->ready());
        QVERIFY(fileExists(tableFile));
        QVERIFY(fileExists(stateFile));
        // The online record bytes and kind 3 list are kept to compare with what the replay
        // rebuilds.
        const QByteArray online = m_master->table().recordBytes();
        const QList<QByteArray> online3 = codesOf(m_master->table().kindList(3));

        // Drops the online messages; the replay below must post its own.
        posted();
        // A new dispatcher and master with an empty table; only the files in the temporary
        // directory carry over.
        makeMaster();
        m_dispatcher->setSaveInfo(false); // offline never saves
        m_master->setClientVersion(version);
        QVERIFY(!m_master->replayStates()); // not before the table
        QVERIFY(m_master->replayStockTable());
        QVERIFY(m_master->replayStates());
        // The replay posts what an online load posts for the table, then the states message.
        QCOMPARE(posted(), (QList<int> { msg::kStockNamesLoaded, msg::kStockNamesReady, msg::kStockStates }));
        QCOMPARE(m_master->table().recordBytes(), online);
        if (f == SimStockFormat::Paged238) {
            // Online, this variant leaves the kind lists empty; the file
            // alone cannot tell, and its lists come from its records.
            QVERIFY(online3.isEmpty());
            // The expected list is every kind 3 record in table order.
            QList<QByteArray> indexes;
            for (const STOCK_NAME& r : m_master->table().records()) {
                if (r.kind == 3)
                    indexes << r.codeText();
            }
            QCOMPARE(codesOf(m_master->table().kindList(3)), indexes);
        } else {
            QCOMPARE(codesOf(m_master->table().kindList(3)), online3);
        }
    }

    // With no files in the directory, neither replay succeeds.
    void replayWithoutUsableFiles()
    {
        QVERIFY(!m_master->replayStockTable());
        QVERIFY(!m_master->replayStates());
        // 75 bytes is one short of a 76-byte record, so the file is not a table and the replay
        // still fails.
        m_files->SaveDataFile("SNameNew.dat", QByteArray(75, 'x'));
        QVERIFY(!m_master->replayStockTable());
        QVERIFY(!m_master->ready());
        QCOMPARE(posted(), QList<int> {});
        QVERIFY(m_opened.isEmpty());
    }

    // With the master gone, its routes on the dispatcher are gone too: frames still arrive but
    // nothing is posted.
    void routesLeaveWithTheMaster()
    {
        m_master.reset();
        dispatch(3, "2330,A,96,0,2.");
        dispatch(254, "32330;");
        QCOMPARE(posted(), QList<int> {});
    }

    // The client core against the simulated service: login, the group
    // tables of the account configuration, the table in one of its formats
    // and the states, in both editions.
    void loginLoadsTheTable_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<int>("format");
        for (bool simplified : { false, true }) {
            for (SimStockFormat f : { SimStockFormat::Single, SimStockFormat::Paged237, SimStockFormat::Paged238 }) {
                QTest::addRow(
                    "%s, type %d", simplified ? "Simplified" : "Traditional", int(SimStockTable::messageType(f)))
                    << simplified << int(f);
            }
        }
    }
    void loginLoadsTheTable()
    {
        QFETCH(bool, simplified);
        QFETCH(int, format);
        const auto f = SimStockFormat(format);
        const bool paged = f != SimStockFormat::Single;
        useEdition(simplified);
        // No window open, so a completed load must open windows, here with the count 2 from
        // windowsToRestore.
        m_windowOpen = false;

        SimServer server;
        QVERIFY(server.listen());
        server.setEdition(simEdition(simplified));
        server.setStockTable({ f, 37, 180, 11, true });
        const SimStockTable sim = server.stockTable();

        FeedConnection connection;
        MessageDispatcher dispatcher(&m_windows);
        // Frames from the connection go to this dispatcher; the session and the master below use
        // the same dispatcher and window list.
        connection.setFrameHandler(&dispatcher);
        test::FakeSessionUi ui;
        FeedSession session(&connection, &dispatcher, &m_windows, &ui);
        // The session connects to the simulator on the loopback address at the port it listens on.
        session.setFixedTarget({ QStringLiteral("127.0.0.1"), server.port() });
        StockMaster master(&dispatcher, &m_windows, m_files.get());
        StockMaster::Callbacks c;
        // The group tables are read from the session when the master asks, after login has filled
        // them from the account configuration.
        c.groupTables = [&session] { return GroupTables { session.groupTable1(), session.groupTable2() }; };
        c.windowsToRestore = [] { return 2; };
        c.openWindows = [this](int count) { m_opened << count; };
        master.setCallbacks(c);
        master.setUserStocks(&session.userStocks());
        // Readiness is reset at each successful login, so the wait below sees only the table of
        // this login.
        connect(&session, &FeedSession::loginSucceeded, this, [&master] { master.clearReady(); });

        LoginInputs in;
        in.account = QStringLiteral("demo");
        in.password = QStringLiteral("demo1234");
        // The fake UI hands these inputs to the login sequence when asked.
        ui.logins << in;
        session.runLoginSequence();
        // The states come last: once the last kept stock has its state, the
        // whole burst is in.
        SimStock last;
        // For type 237 only kinds pagedKind accepts are kept, so the last awaited stock is the
        // last such one; the other formats keep every stock.
        for (const SimStock& s : sim.stocks()) {
            if (f != SimStockFormat::Paged237 || SimStockTable::pagedKind(s.kind))
                last = s;
        }
        // Waits up to 10 seconds for a ready table that knows the last code and holds its state,
        // which means the states have been applied too.
        QTRY_VERIFY_WITH_TIMEOUT(master.ready() && master.table().LookupStockName(sim.code(last))
                && master.table().FindStock(sim.code(last))->state == last.state,
            10000);
        QCOMPARE(m_opened, QList<int> { 2 });

        const StockNameTable& table = master.table();
        int expectedCount = 0;
        QMap<int, int> kindCounts;
        for (const SimStock& s : sim.stocks()) {
            if (f == SimStockFormat::Paged237 && !SimStockTable::pagedKind(s.kind))
                continue;
            ++expectedCount;
            ++kindCounts[s.kind];
            const QByteArray code = sim.code(s);
            const STOCK_NAME* r = nullptr;
            // A linear scan, so a record is found whatever order the edition leaves the table in;
            // QVERIFY2 prints the missing code in hex.
            for (const STOCK_NAME& candidate : table.records()) {
                if (candidate.codeText() == code)
                    r = &candidate;
            }
            QVERIFY2(r, code.toHex().constData());
            // Paged formats store names padded to 8 bytes; type 3 keeps them as sent.
            QCOMPARE(r->nameText(), keptName(s.name, paged));
            QCOMPARE(int(r->kind), int(s.kind));
            QCOMPARE(int(r->market), int(s.market));
            QCOMPARE(int(r->decimals), int(s.decimals));
            QCOMPARE(int(r->state), int(s.state));
            // Only type 237 carries sub-codes and groups, so only there are they and the derived
            // group index compared.
            if (f == SimStockFormat::Paged237) {
                QCOMPARE(r->subCodeText(), s.subCode);
                QCOMPARE(int(r->group), int(s.group));
                QCOMPARE(int(r->groupIndex), expectedGroupIndex(sim, s.group));
            }
        }
        QCOMPARE(table.count(), expectedCount);
        // Only a type 237 load fills the kind lists, with one copy per record of that kind; the
        // other formats leave them empty.
        for (int kind : { 3, 4, 5 })
            QCOMPARE(int(table.kindList(kind).size()), f == SimStockFormat::Paged237 ? kindCounts.value(kind) : 0);
        if (f == SimStockFormat::Paged237) {
            // Every kind of the edition's market came through.
            const QList<int> kinds
                = simplified ? QList<int> { 1, 2, 3, 4, 5, 176 } : QList<int> { 3, 4, 5, 96, 128, 160, 168, 176 };
            // QMap keys come out in ascending order, so the expected kinds are listed ascending.
            QCOMPARE(kindCounts.keys(), kinds);
        }

        // The Simplified edition keeps each run of one letter in code order.
        const QList<QByteArray> codes = codesOf(table.records());
        // Only neighbours with the same first byte are compared, and only in the Simplified
        // edition; the Traditional edition keeps the server's order.
        for (qsizetype i = 1; i < codes.size(); ++i) {
            if (simplified && codes[i][0] == codes[i - 1][0])
                QVERIFY2(codes[i - 1] < codes[i], codes[i].toHex().constData());
        }

        // The user's default page holds codes of the table; each entry now
        // carries its whole record.
        const UserStockPage& userPage = session.userStocks().page(0);
        // The account's default page holds the first five sample codes of the simulated table.
        QCOMPARE(userPage.codes(), sim.sampleCodes(5));
        for (int i = 0; i < 5; ++i) {
            const STOCK_NAME& e = userPage.entries[std::size_t(i)];
            // value_or("?") makes an entry whose code is missing from the table fail here rather
            // than compare two empty names.
            QCOMPARE(e.nameText(), table.LookupStockName(e.codeText()).value_or("?"));
            // Entries carry kind 0 until a record is copied in, so a non-zero kind shows the whole
            // record arrived.
            QVERIFY(e.kind != 0);
        }
    }
};

QTEST_GUILESS_MAIN(tst_StockMaster)
#include "tst_stockmaster.moc"
