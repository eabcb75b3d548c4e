// The main window's messages: from its own queued steps, the analysis
// windows and the dialogs.

#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/RequestCodec.h"
#include "feed/ui/MainAlerts.h"
#include "feed/ui/MainSessionUi.h"
#include "feed/ui/ScrollingBars.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/WeightStripPanel.h"
#include "foundation/Edition.h"
#include "foundation/ServiceConstants.h"
#include "platform/AppMessage.h"
#include "platform/Colors.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace vxap {

bool TFormMainAP::event(QEvent* event)
{
    // AppMessage events are recognised by their registered type and downcast. Returning true after
    // accepting stops the event here, so QMainWindow never sees them.
    if (event->type() == AppMessage::eventType()) {
        const auto* message = static_cast<AppMessage*>(event);
        handleMessage(*message);
        event->accept();
        return true;
    }
    // Nothing of a minimised window is seen: its scrolling texts rest.
    if (event->type() == QEvent::WindowStateChange && m_scrollingBars)
        m_scrollingBars->setRunning(!isMinimized());
    return QMainWindow::event(event);
}

// Dispatches on the message number. wParam and lParam are read once up front, but each case
// decides whether it uses them. Numbers not listed fall to the default case and are dropped.
void TFormMainAP::handleMessage(const AppMessage& message)
{
    const int number = message.number();
    const std::intptr_t wParam = message.wParam();
    const std::intptr_t lParam = message.lParam();
    switch (number) {
    case msg::kLayout:
        layoutPass();
        break;
    case msg::kCreateAuxWindows:
        // Created once; the strip, list dialogs and browser windows join as
        // they are built.
        m_auxWindowsCreated = true;
        m_weightStrip->createStrip(editions().simplifiedEdition, m_workFolder);
        break;
    case msg::kExtraWindowClosed:
        // The payload holds a QPointer. If the window object is already destroyed, data() yields
        // null, and that null is what is passed on.
        m_windows.unregisterExtraWindow(message.payload().value<QPointer<QObject>>().data());
        break;
    case msg::kFocusLastChild:
        // subWindowList's default order is creation order, so last() is the child created most
        // recently. With no children nothing changes.
        if (const QList<QMdiSubWindow*> children = m_mdi->subWindowList(); !children.isEmpty())
            m_mdi->setActiveSubWindow(children.last());
        break;
    case msg::kAlertText:
        // Text may come as a pointer sent with the message or as a byte payload. The pointer is
        // used whenever it is non-null.
        if (const char* text = message.sentPointer<char>())
            showAlert(QByteArray(text));
        else
            showAlert(message.payloadBytes());
        break;
    case msg::kOpenWindows:
        // wParam is the number of analysis windows to open, e.g. 3 opens three. Zero or a negative
        // count opens none, but the ready triggers still run.
        for (int i = 0; i < int(wParam); ++i)
            openAnalysisWindow();
        runReadyTriggers();
        break;
    case msg::kShowAlerts:
        m_alerts->enableTimer();
        break;
    case msg::kShowNotice:
        m_alerts->showNotice(m_session->serviceAddresses().browserPopup);
        break;
    case msg::kBackgroundColor:
        // Only wParam 0 changes the MDI background. lParam then carries a TColor value, converted
        // by colorFromTColor.
        if (wParam == 0)
            m_mdi->setBackground(colorFromTColor(std::uint32_t(lParam)));
        break;
    case msg::kPostFirstWParam:
        // This case and the next differ only in which int argument receives lParam. The other
        // argument is zero, and the payload is passed through unchanged.
        m_windows.PostToWindows(int(wParam), int(lParam), 0, false, true, message.payload());
        break;
    case msg::kPostFirstLParam:
        m_windows.PostToWindows(int(wParam), 0, int(lParam), false, true, message.payload());
        break;
    case msg::kChildrenNormal:
    case msg::kChildrenMaximized:
        // Children change state one at a time. Pending events are processed after each one, so its
        // resize is handled before the next child changes.
        for (QMdiSubWindow* child : m_mdi->subWindowList()) {
            if (number == msg::kChildrenNormal)
                child->showNormal();
            else
                child->showMaximized();
            QCoreApplication::processEvents();
        }
        break;
    case msg::kSettingsChanged:
        // The dialog may have named another data folder.
        m_workFolder = enterWorkFolder(editions().simplifiedEdition);
        m_windows.PostToWindows(msg::kRefreshActiveChart, 0, 0);
        break;
    case msg::kConditionRequest:
        // lParam is the number that starts the request body. With neither a pointer nor a valid
        // payload, the request goes out with no text part.
        if (const char* text = message.sentPointer<char>())
            sendConditionRequest(QByteArray(text), int(lParam));
        else if (message.payload().isValid())
            sendConditionRequest(message.payloadBytes(), int(lParam));
        else
            sendConditionRequest(std::nullopt, int(lParam));
        break;
    case msg::kPackedRequest:
        // A sent pointer is used only with a positive byte length in lParam. Otherwise a valid
        // payload is sent, even when it is empty.
        if (const char* bytes = message.sentPointer<char>(); bytes && lParam > 0)
            sendPackedRequest(QByteArray(bytes, qsizetype(lParam)));
        else if (message.payload().isValid())
            sendPackedRequest(message.payloadBytes()); // empty: an emptied warning list

        break;
    default:
        break;
    }
}

// The body is "number;" followed by "text;" when text is given: number 3 with text "ab" gives
// "3;ab;". With nullopt the body is just "3;".
void TFormMainAP::sendConditionRequest(const std::optional<QByteArray>& text, int number)
{
    constexpr quint8 kCodeCondition = 254;
    QByteArray body = QByteArray::number(number) + ';';
    if (text) {
        if (text->size() >= 250)
            return; // too long for the service
        body += *text + ';';
    }
    m_connection->SendRequest(shortRequest(kRequestClassMain, kCodeCondition, body));
}

void TFormMainAP::sendPackedRequest(const QByteArray& bytes)
{
    // The bytes are wrapped as a long request and then packed. An empty packing result means
    // nothing is sent.
    const QByteArray packed = packRequest(longRequest(kRequestClassPacked, 1, bytes), true);
    if (!packed.isEmpty())
        m_connection->SendRequest(packed, true);
}

} // namespace vxap
