/*
 * Creates the screening dialog once, bound to the member data block, with a callback that posts a
 * condition request to the window carrying the condition bytes and slot. Two dispatcher routes
 * keep it current: user data block payloads are applied to the block, and reference condition
 * payloads are parsed and handed to the dialog.
 */
#include "feed/ui/MainScreening.h"

#include "feed/core/MessageDispatcher.h"
#include "feed/ui/TFormSerchStock.h"
#include "foundation/FrameTypes.h"
#include "platform/AppMessage.h"

namespace vxap {

MainScreening::MainScreening(QWidget* window, MessageDispatcher& dispatcher, UserPrompter* prompter)
    : QObject(window)
{
    // m_block is a member already constructed before this body runs, so the dialog can hold it
    // from the start.
    m_dialog = new TFormSerchStock(
        m_block, prompter,
        [window](const QByteArray& condition, int slot) {
            postAppMessage(window, msg::kConditionRequest, QVariant(condition), 0, slot);
        },
        window);
    using D = MessageDispatcher::Decompression;
    // The dialog is told of a change only when apply() reports one.
    dispatcher.setRoute(frametype::kUserDataBlock, { D::Required, {}, [this](char* payload, int length) {
                                                        if (m_block.apply(payload, length))
                                                            m_dialog->blockChanged();
                                                    } });
    dispatcher.setRoute(frametype::kReferenceConditions, { D::Required, {}, [this](char* payload, int length) {
                                                              m_dialog->setReferenceConditions(
                                                                  parseReferenceConditions(payload, length));
                                                          } });
}

MainScreening::~MainScreening() = default;

void MainScreening::open(int slot)
{
    // A slot outside 0..kSlotCount-1, including the default -1, leaves the selection unchanged.
    if (slot >= 0 && slot < UserDataBlock::kSlotCount)
        postAppMessage(m_dialog, msg::kSelectCondition, slot); // taken once the dialog is showing
    // Modal for the whole program, without a nested event loop: the caller
    // (a menu, an analysis window) returns at once.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->open();
}

} // namespace vxap
