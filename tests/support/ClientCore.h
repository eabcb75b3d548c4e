// The client core wired as the main window wires it — connection, dispatch
// and session — for end-to-end tests against the simulated service.
#pragma once

#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "support/SessionFakes.h"

#include <QSignalSpy>

#include <memory>

namespace vxap::test {

struct ClientCore {
    std::unique_ptr<FeedConnection> connection;
    std::unique_ptr<MessageDispatcher> dispatcher;
    std::unique_ptr<FeedSession> session;

    ClientCore(AnalysisWindows* windows, SessionUi* ui, int connectRetryMs = 50)
        : connection(std::make_unique<FeedConnection>()), dispatcher(std::make_unique<MessageDispatcher>(windows))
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

}  // namespace vxap::test
