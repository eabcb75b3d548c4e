/*
 * Posting queues a heap message marked as posted, which Qt's event queue then owns; sending
 * delivers a stack message at once; both ignore a null target.
 */
#include "platform/AppMessage.h"

#include <QCoreApplication>

namespace vxap {

QEvent::Type AppMessage::eventType()
{
    // Registered only once, so every AppMessage shares one event type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void postAppMessage(QObject* target, int number, int wParam, int lParam)
{
    postAppMessage(target, number, QVariant(), wParam, lParam);
}

void postAppMessage(QObject* target, int number, const QVariant& payload, int wParam, int lParam)
{
    if (target)
        QCoreApplication::postEvent(target, new AppMessage(number, wParam, lParam, payload, true));
}

bool sendAppMessage(QObject* target, int number, std::intptr_t wParam, std::intptr_t lParam)
{
    if (!target)
        return false;
    AppMessage message(number, wParam, lParam);
    // Cleared so that the send returns true only if the receiver accepts the message.
    message.setAccepted(false);
    QCoreApplication::sendEvent(target, &message);
    return message.isAccepted();
}

} // namespace vxap
