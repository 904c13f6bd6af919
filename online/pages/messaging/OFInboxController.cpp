#include "online/pages/messaging/OFInboxController.h"

#include "online/client/front/OFClientServices.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/messaging/MessagingRecords.h"
#include "platform/core/Log.h"

void OFInboxController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFInboxController, ui::TableViewController>(
        "OFInboxController", [] { return core::Ref<OFInboxController>(new OFInboxController); });
}

bool OFInboxController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // The rows' cell is made here; any other cell comes from the loader.
    setCellMaker([owner = this](const std::string& name) {
        if (name == kCellName) return core::Ref<OFTableCellHelper>(OFInboxCell::cell().get());
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
    return true;
}

void OFInboxController::viewDidLoad() {
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<messaging::OFSubscriptionService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFInboxController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<messaging::OFSubscription>(kCellName);
}

void OFInboxController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFInboxController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                              const OFDelegate& failure) {
    if (!m_service) {
        core::log("OFInboxController: no subscription service is running; the inbox stays empty");
        failure.invoke(nullptr);
        return;
    }
    m_service->getSubscriptionsPage(page, success, failure);
}

core::Ref<OFInboxCell> OFInboxCell::cell() {
    core::Ref<OFInboxCell> cell = core::makeInitialised(new OFInboxCell, [&](OFInboxCell& made) {
        return made.initWithStyle(ui::TableViewCellStyle::Default, OFInboxController::kCellName);
    });
    if (!cell) return nullptr;
    cell->setFrame(gfx::makeRect(0, 0, 320, 60));
    cell->m_typeLabel = ui::Label::labelWithFrame(gfx::makeRect(10, 2, 300, 14));
    cell->contentView()->addSubview(cell->m_typeLabel.get());
    return cell;
}

void OFInboxCell::onResourceChanged(core::Object* record) {
    auto* subscription = dynamic_cast<messaging::OFSubscription*>(record);
    std::string kind, title;
    if (subscription && subscription->isForumThread()) {
        kind = "Forum Posting";
        title = subscription->title;
    } else if (subscription && subscription->isConversation()) {
        kind = "IM Conversation";
        if (subscription->otherUser) title = subscription->otherUser->fieldText("name").value_or("");
    }
    textLabel()->setText(title);
    m_typeLabel->setText(kind);
}
