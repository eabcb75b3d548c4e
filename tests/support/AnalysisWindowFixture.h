#pragma once
// The main window logged in to the simulated service over loopback (or
// started offline), with its first analysis window maximised: the fixture of
// the tests that drive an analysis window as the user does. A test class
// derives from it after QObject and calls setUpService() and tearDown() from
// its init() and cleanup().

#include "analysis/ui/TFormClient.h"
#include "feed/core/StockNameTable.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"
#include "support/RecordingMainWindow.h"
#include "support/SettingsFolder.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>

namespace vxap::test {

class AnalysisWindowFixture {
protected:
    std::unique_ptr<SettingsFolder> m_dir;
    std::unique_ptr<sim::SimServer> m_server;
    std::unique_ptr<RecordingMainWindow> m_main;
    FakePrompter m_prompter;
    MemoryCredentialStore m_credentials;

    // A settings folder with one window, the Traditional edition, and a
    // listening service with the paged stock table that moves only when the
    // test steps it.
    void setUpService()
    {
        m_dir = std::make_unique<SettingsFolder>();
        WriteSetting(QString(), "ActiveWindows", "1");
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        m_server = std::make_unique<sim::SimServer>();
        m_server->setEdition(sim::SimEdition::Traditional);
        sim::SimStockTableSettings stocks;
        stocks.format = sim::SimStockFormat::Paged237;
        m_server->setStockTable(stocks);
        m_server->setLiveRate(0);
        m_server->setServiceVersion("1.21");
        QVERIFY(m_server->listen());
        m_prompter = FakePrompter();
        m_prompter.answer = true;
    }
    void tearDown()
    {
        m_main.reset();
        m_server.reset();
        m_dir.reset();
    }

    TFormClient* client() const
    {
        const QList<QMdiSubWindow*> subs = m_main->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->subWindowList();
        return subs.isEmpty() ? nullptr : qobject_cast<TFormClient*>(subs.first()->widget());
    }
    // Logs in (or starts offline) and waits for the window; online, until
    // it has asked for its quote page. A size is the main window's.
    TFormClient* start(bool offline = false, QSize size = QSize())
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.credentials = &m_credentials;
        AutoLogin login;
        if (offline) {
            login.offline = true;
        } else {
            options.fixedTarget = ServerTarget { "127.0.0.1", m_server->port() };
            login.account = "demo";
            login.password = "demo1234";
        }
        options.autoLogin = login;
        options.analysisWindowFactory
            = [](AnalysisHost& host, int number) -> QWidget* { return new TFormClient(host, number); };
        m_main = std::make_unique<RecordingMainWindow>(options);
        if (size.isValid())
            m_main->resize(size);
        m_main->showNormal();
        if (!QTest::qWaitFor([this] { return client() && m_main->stockTableReady(); }, 15000))
            return nullptr;
        m_main->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->subWindowList().first()->showMaximized();
        if (!offline && !QTest::qWaitFor([this] { return !requests(39).isEmpty(); }, 10000))
            return nullptr;
        return client();
    }
    QList<sim::SimRequest> requests(int code) const
    {
        QList<sim::SimRequest> found;
        for (int id : m_server->connectionIds())
            for (const sim::SimRequest& r : m_server->requests(id))
                if (r.code == code)
                    found << r;
        return found;
    }
    const STOCK_NAME& record(int i) const { return m_main->stockTable().records()[std::size_t(i)]; }
    // Shows the stock, then the tab by its key.
    void show(TFormClient* c, const STOCK_NAME& stock, int key)
    {
        sendAppMessage(c, msg::kShowStockOrFunction, std::intptr_t(&stock));
        QVERIFY(c->HandleKey(key));
    }
};

} // namespace vxap::test
