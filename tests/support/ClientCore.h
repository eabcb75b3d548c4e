// The client core wired as the main window wires it — connection, dispatch
// and session — for end-to-end tests against the simulated service.
#pragma once

#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/StockNameTable.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "sim/SimServer.h"
#include "support/SessionFakes.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vxap::test {

struct ClientCore {
    std::unique_ptr<FeedConnection> connection;
    std::unique_ptr<MessageDispatcher> dispatcher;
    std::unique_ptr<FeedSession> session;

    ClientCore(AnalysisWindows* windows, SessionUi* ui, int connectRetryMs = 50)
        : connection(std::make_unique<FeedConnection>())
        , dispatcher(std::make_unique<MessageDispatcher>(windows))
    {
        connection->setFrameHandler(dispatcher.get());
        session = std::make_unique<FeedSession>(connection.get(), dispatcher.get(), windows, ui);
        session->setConnectRetryMs(connectRetryMs);
    }
    ~ClientCore()
    {
        // The session uses the other two while it goes.
        session.reset();
        dispatcher.reset();
        connection.reset();
    }

    // Runs the login sequence with the demo account answered by ui; true
    // once the service accepted it.
    bool loginDemo(FakeSessionUi& ui)
    {
        QSignalSpy accepted(session.get(), &FeedSession::loginSucceeded);
        LoginInputs in;
        in.account = QStringLiteral("demo");
        in.password = QStringLiteral("demo1234");
        ui.logins << in;
        session->runLoginSequence();
        return accepted.wait(10000);
    }
};

// A service with its stock table in pages that stands still until the
// test steps it.
inline void pagedStillMarket(sim::SimServer& server)
{
    server.setLiveRate(0);
    sim::SimStockTableSettings stocks;
    stocks.format = sim::SimStockFormat::Paged237;
    server.setStockTable(stocks);
}

// One window's worth of client against the simulated service on loopback: a
// settings folder of its own, the Simplified edition, the service (set up by
// `configure` before it listens) and the client core aimed at it, handing
// what it receives to `window`.
struct LoopbackClient {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<sim::SimServer> server;
    std::unique_ptr<ClientCore> core;
    AnalysisWindows windows;
    FakeSessionUi ui;

    bool start(QObject* window, const std::function<void(sim::SimServer&)>& configure = {})
    {
        dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(dir->path()));
        setEditions(parseEditionSwitches({ "vxap" }, "zh_CN"));
        windows.setChildSource([window] { return QList<QObject*> { window }; });
        server = std::make_unique<sim::SimServer>();
        if (configure)
            configure(*server);
        if (!server->listen())
            return false;
        core = std::make_unique<ClientCore>(&windows, &ui);
        core->session->setFixedTarget({ QStringLiteral("127.0.0.1"), server->port() });
        return true;
    }
    void stop()
    {
        core.reset();
        server.reset();
        dir.reset();
    }
    bool login() { return core->loginDemo(ui); }
    // The client's stock table read from the service's own pages.
    std::unique_ptr<StockNameTable> serviceStockNames(bool simplified = true) const
    {
        auto table = std::make_unique<StockNameTable>(simplified);
        for (const QByteArray& page : server->stockTable().pagedPayloads(sim::SimStockFormat::Paged237, 1000))
            table->LoadStockNamesPaged(page.constData(), int(page.size()), StockNameTable::kPagedVariantFields, {});
        return table;
    }
};

} // namespace vxap::test
