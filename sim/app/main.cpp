// vxap-sim: the simulated market-data service as a standalone server on
// 127.0.0.1, for manual runs of the client and for other clients. Serves
// until SIGTERM or SIGINT.

#include "foundation/ServiceConstants.h"
#include "sim/SimServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using vxap::sim::SimDayForm;
using vxap::sim::SimEdition;
using vxap::sim::SimServer;
using vxap::sim::SimStockFormat;

namespace {

// A connected socket pair: the signal handler writes to end 0 and the event loop's notifier reads
// end 1. Both stay -1 until installQuitOnSignals creates the pair.
int g_signalPipe[2] = { -1, -1 };

// Writes one byte to wake the notifier; if that write fails, no quit follows.
void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the event loop reads the pipe.
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

// Turns SIGTERM and SIGINT into a quit of the event loop.
bool installQuitOnSignals(QCoreApplication& app)
{
    // The pair is created before the handlers are installed, so the handler never writes to -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return false;
    // The notifier is a child of app, which owns and deletes it.
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        // Only the first signal is acted on: later signals still write a byte, but the disabled
        // notifier leaves it unread, and a quit has already been asked for.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto readCount = ::read(g_signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    // Zero-initialised, so every field not set below, including the other flags, starts cleared.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    // Both signals share one handler; the result is false if either install fails, and main then
    // exits.
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

// The bounds are inclusive. A non-number or an out-of-range value, such as "70000" for a port,
// returns false and leaves *value unchanged.
bool parseNumber(const QString& text, qint64 low, qint64 high, qint64* value)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < low || number > high)
        return false;
    *value = number;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vxap-sim"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(vxap::kClientVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated VxAP market-data service on 127.0.0.1."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The default comes from kPortService; 0 lets the system choose a port, which is reported
    // later through server.port().
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("TCP port to listen on (0: any free port)."), QStringLiteral("port"),
        QString::number(vxap::kPortService));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
        QStringLiteral("Seed of the synthetic market: its stock table, quotes and day charts."),
        QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption stocksOption(QStringLiteral("stocks"),
        QStringLiteral("Number of stocks of the synthetic market."), QStringLiteral("count"), QStringLiteral("200"));
    const QCommandLineOption stockTableOption(QStringLiteral("stock-table"),
        QStringLiteral("Stock table format after login: none, single (type 3), paged237 or paged238."),
        QStringLiteral("format"), QStringLiteral("paged237"));
    const QCommandLineOption pageSizeOption(QStringLiteral("page-size"),
        QStringLiteral("Records per page of the paged stock table formats."), QStringLiteral("count"),
        QStringLiteral("100"));
    const QCommandLineOption rateOption(QStringLiteral("rate"),
        QStringLiteral("Live steps of the market per second; each moves the quotes, the name list prices, "
                       "the day charts' last bars and the trend charts together, and appends ten seconds of "
                       "trades to the transaction charts."),
        QStringLiteral("per-second"), QStringLiteral("1"));
    const QCommandLineOption editionOption(QStringLiteral("edition"),
        QStringLiteral("Client edition served: simplified (GBK) or traditional (Big5)."), QStringLiteral("edition"),
        QStringLiteral("simplified"));
    // Has no default: values() returns one text for each repeat of the option, and none when it is
    // absent.
    const QCommandLineOption accountOption(QStringLiteral("account"),
        QStringLiteral("An account NAME:PASSWORD; repeatable. Added to the demo account demo:demo1234."),
        QStringLiteral("name:password"));
    const QCommandLineOption heartbeatOption(QStringLiteral("heartbeat"),
        QStringLiteral("Milliseconds between heartbeats."), QStringLiteral("ms"),
        QString::number(SimServer::kDefaultHeartbeatMs));
    const QCommandLineOption dayFormOption(QStringLiteral("day-form"),
        QStringLiteral("How day charts are sent: full, coded or compact."), QStringLiteral("form"),
        QStringLiteral("full"));
    const QCommandLineOption announcementsOption(
        QStringLiteral("announcements"), QStringLiteral("After a login, send the scrolling texts and a few alerts."));
    const QCommandLineOption listsOption(QStringLiteral("lists"),
        QStringLiteral("After a login and then every this many seconds, send the market lists (rankings, pick and "
                       "reference lists, categorised lists); they are also sent on request. 0: none."),
        QStringLiteral("seconds"), QStringLiteral("0"));
    const QCommandLineOption rankingPortOption(QStringLiteral("ranking-port"),
        QStringLiteral("TCP port of the strategy ranking service (0: any free port); logins are told its address."),
        QStringLiteral("port"), QString::number(vxap::kRankingPort));
    const QCommandLineOption weightRateOption(QStringLiteral("weight-rate"),
        QStringLiteral("Market weight-index points per second (a minute of the trading day each), after the day's "
                       "first points at login. 0: none."),
        QStringLiteral("per-second"), QStringLiteral("0"));
    parser.addOptions({ weightRateOption, rankingPortOption, portOption, seedOption, stocksOption, stockTableOption,
        pageSizeOption, rateOption, editionOption, accountOption, heartbeatOption, dayFormOption, announcementsOption,
        listsOption });
    // process() handles --help and --version, and ends the program on unknown options or missing
    // values, before any value is read below.
    parser.process(app);

    // Each invalid setting prints one line to stderr and makes main return exit status 2.
    const auto fail = [](const QString& message) {
        std::fprintf(stderr, "vxap-sim: %s\n", qPrintable(message));
        return 2;
    };

    // These are filled only by parseNumber. Every range checked below fits the int, quint16 or
    // quint32 casts made later.
    qint64 port = 0;
    qint64 rankingPort = 0;
    qint64 seed = 0;
    qint64 stocks = 0;
    qint64 rate = 0;
    qint64 heartbeat = 0;
    qint64 pageSize = 0;
    qint64 lists = 0;
    qint64 weightRate = 0;
    if (!parseNumber(parser.value(portOption), 0, 65535, &port))
        return fail(QStringLiteral("--port must be 0..65535"));
    if (!parseNumber(parser.value(rankingPortOption), 0, 65535, &rankingPort))
        return fail(QStringLiteral("--ranking-port must be 0..65535"));
    // The upper bound is the largest quint32, the type the seed is cast to for setStockTable.
    if (!parseNumber(parser.value(seedOption), 0, 0xFFFFFFFFll, &seed))
        return fail(QStringLiteral("--seed must be 0..4294967295"));
    if (!parseNumber(parser.value(stocksOption), 1, 100000, &stocks))
        return fail(QStringLiteral("--stocks must be 1..100000"));
    if (!parseNumber(parser.value(rateOption), 1, 1000, &rate))
        return fail(QStringLiteral("--rate must be 1..1000"));
    if (!parseNumber(parser.value(weightRateOption), 0, 1000, &weightRate))
        return fail(QStringLiteral("--weight-rate must be 0..1000"));
    if (!parseNumber(parser.value(heartbeatOption), 1, 3600000, &heartbeat))
        return fail(QStringLiteral("--heartbeat must be 1..3600000"));
    if (!parseNumber(parser.value(pageSizeOption), 1, 10000, &pageSize))
        return fail(QStringLiteral("--page-size must be 1..10000"));
    if (!parseNumber(parser.value(listsOption), 0, 86400, &lists))
        return fail(QStringLiteral("--lists must be 0..86400"));
    // The text is lower-cased first, so format names, day forms and editions match in any case,
    // for example "Paged237".
    const QString tableFormat = parser.value(stockTableOption).toLower();
    const QMap<QString, SimStockFormat> formats { { QStringLiteral("none"), SimStockFormat::None },
        { QStringLiteral("single"), SimStockFormat::Single }, { QStringLiteral("paged237"), SimStockFormat::Paged237 },
        { QStringLiteral("paged238"), SimStockFormat::Paged238 } };
    if (!formats.contains(tableFormat))
        return fail(QStringLiteral("--stock-table must be none, single, paged237 or paged238"));

    const QString dayForm = parser.value(dayFormOption).toLower();
    const QMap<QString, SimDayForm> dayForms { { QStringLiteral("full"), SimDayForm::Full },
        { QStringLiteral("coded"), SimDayForm::Coded }, { QStringLiteral("compact"), SimDayForm::Compact } };
    if (!dayForms.contains(dayForm))
        return fail(QStringLiteral("--day-form must be full, coded or compact"));

    // The server is fully configured before it listens; an invalid edition returns before anything
    // is opened.
    SimServer server;
    const QString edition = parser.value(editionOption).toLower();
    if (edition == QLatin1String("traditional"))
        server.setEdition(SimEdition::Traditional);
    else if (edition == QLatin1String("simplified"))
        server.setEdition(SimEdition::Simplified);
    else
        return fail(QStringLiteral("--edition must be simplified or traditional"));

    for (const QString& text : parser.values(accountOption)) {
        // The password may contain ':'; the account name may not.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        // colon is -1 when there is no colon and 0 when the name is empty, and both fail.
        // Everything after the first colon is the password, which may be empty.
        if (colon <= 0)
            return fail(QStringLiteral("--account must be NAME:PASSWORD"));
        // The name and password are passed on as UTF-8 bytes.
        server.addAccount(text.left(colon).toUtf8(), text.mid(colon + 1).toUtf8());
    }
    server.setHeartbeatInterval(static_cast<int>(heartbeat));
    // The format is looked up in a map whose key was already checked with contains, so value()
    // finds it.
    server.setStockTable({ formats.value(tableFormat), static_cast<int>(pageSize), static_cast<int>(stocks),
        static_cast<quint32>(seed), true });
    server.setLiveRate(static_cast<int>(rate));
    server.setWeightRate(static_cast<int>(weightRate));
    server.setDayForm(dayForms.value(dayForm));
    server.setAnnouncements(parser.isSet(announcementsOption));
    // Seconds become milliseconds: --lists 60 gives 60000. 0 turns the periodic lists off, and the
    // 86400 cap keeps the product within int.
    server.setMarketLists(lists > 0, static_cast<int>(lists * 1000));
    // Screening conditions are offered only when the lists are on.
    server.setScreeningConditions(lists > 0);

    // The handlers are installed before listening, so any signal from then on leads to a quit once
    // exec() runs, instead of the default termination.
    if (!installQuitOnSignals(app))
        return fail(QStringLiteral("cannot install the signal handlers"));
    // A port that is taken or refused ends the program, and the message includes the server's
    // error text.
    if (!server.listen(static_cast<quint16>(port)))
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(server.errorString()));

    // The listening line goes to stdout with the actual port, so with --port 0 a caller learns
    // which port was chosen.
    std::printf("vxap-sim listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    // The market-data service runs without its ranking service when the port
    // is taken (a second simulator on the default port).
    if (server.listenRanking(static_cast<quint16>(rankingPort)))
        std::fprintf(stderr, "vxap-sim: strategy rankings on 127.0.0.1:%u\n",
            static_cast<unsigned>(server.rankingServer()->port()));
    else
        std::fprintf(stderr, "vxap-sim: no strategy rankings: cannot listen on 127.0.0.1:%lld: %s\n", rankingPort,
            qPrintable(server.rankingServer()->errorString()));
    // Flushed so that a process reading stdout through a pipe gets the listening line before the
    // server starts waiting for clients.
    std::fflush(stdout);
    // The settings summary goes to stderr, which leaves stdout holding only the listening line.
    std::fprintf(stderr, "vxap-sim: stock table %s of %lld stocks (seed %lld); %lld updates/s; day charts %s\n",
        qPrintable(tableFormat), stocks, seed, rate, qPrintable(dayForm));
    // Returns once the signal notifier has called quit.
    const int rc = QCoreApplication::exec();
    // Stops listening after the event loop has ended.
    server.close();
    return rc;
}
