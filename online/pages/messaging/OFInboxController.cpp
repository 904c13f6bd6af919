#include "online/pages/messaging/OFInboxController.h"

#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/messaging/MessagingRecords.h"

core::Ref<OFInboxController> OFInboxController::controllerWithService(
    messaging::OFSubscriptionService& service) {
    core::Ref<OFInboxController> page(new OFInboxController);
    page->service_ = core::keepAlive(&service);
    if (!page->initWithStyle(ui::TableViewStyle::Plain)) return nullptr;
    // The rows' cell is made here; any other cell comes from the loader.
    page->setCellMaker([owner = page.get()](const std::string& name) {
        if (name == kCellName) return core::Ref<OFTableCellHelper>(OFInboxCell::cell().get());
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
    return page;
}

void OFInboxController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<messaging::OFSubscription>(kCellName);
}

void OFInboxController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFInboxController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                              const OFDelegate& failure) {
    service_->getSubscriptionsPage(page, success, failure);
}

core::Ref<OFInboxCell> OFInboxCell::cell() {
    core::Ref<OFInboxCell> cell = core::makeInitialised(new OFInboxCell, [&](OFInboxCell& made) {
        return made.initWithStyle(ui::TableViewCellStyle::Default, OFInboxController::kCellName);
    });
    if (!cell) return nullptr;
    cell->setFrame(gfx::makeRect(0, 0, 320, 60));
    cell->typeLabel_ = ui::Label::labelWithFrame(gfx::makeRect(10, 2, 300, 14));
    cell->contentView()->addSubview(cell->typeLabel_.get());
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
    typeLabel_->setText(kind);
}
