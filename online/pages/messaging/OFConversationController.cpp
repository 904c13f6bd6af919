#include "online/pages/messaging/OFConversationController.h"

core::Ref<OFConversationController> OFConversationController::conversationWithId(
    std::optional<std::string> conversationId, OFResource* user) {
    core::Ref<OFConversationController> page(new OFConversationController);
    page->m_conversationId = std::move(conversationId);
    page->m_user = core::keepAlive(user);
    return page;
}

void OFConversationController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFConversationController, ui::ViewController>("OFConversationController", [] {
        return core::Ref<OFConversationController>(new OFConversationController);
    });
}
