// Stand-ins for the window side of a feed session: a SessionUi that answers
// the dialogs from a list and records what it is told, and an analysis window
// that records the market data broadcast to it.
#pragma once

#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "platform/AppMessage.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <optional>

namespace vxap::test {

class FakeSessionUi : public SessionUi {
public:
    QStringList statuses;
    QList<QByteArray> alerts;
    QList<LoginInputs> logins; // answers, one per dialog
    int dialogs = 0;
    int closes = 0;
    QStringList errors;

    bool runAgreement() override { return true; }
    std::optional<LoginInputs> runLoginDialog() override
    {
        ++dialogs;
        if (logins.isEmpty())
            return std::nullopt;
        return logins.takeFirst();
    }
    void closeMainWindow() override { ++closes; }
    void showError(const QString& text, const QString&) override { errors << text; }
    void setStatusText(const QString& text) override { statuses << text; }
    void addAlert(const QByteArray& text, bool) override { alerts << text; }
    void clearAlerts() override { alerts.clear(); }
    void showAlerts() override { }
};

class RecordingWindow : public QObject {
public:
    QList<QPair<int, QByteArray>> received; // code, payload
    bool event(QEvent* e) override
    {
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        const auto* m = static_cast<AppMessage*>(e);
        if (m->number() == msg::kMarketData) {
            const auto* view = m->sentPointer<BroadcastPayload>();
            received.append({ int(m->lParam() >> 16), QByteArray(view->data, view->length) });
        }
        return true;
    }
};

} // namespace vxap::test
