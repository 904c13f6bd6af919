#include "online/pages/messaging/OFInboxTopLevelController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/community/OFCommunityLook.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/tables/TableView.h"

void OFInboxTopLevelController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFInboxTopLevelController, ui::TableViewController>("OFInboxTopLevelController", [] {
        return core::Ref<OFInboxTopLevelController>(new OFInboxTopLevelController);
    });
}

OFInboxTopLevelController::~OFInboxTopLevelController() {
    core::NotificationCenter::defaultCenter().removeObserver(this);
}

void OFInboxTopLevelController::addRow(std::vector<core::Ref<core::Object>>& cells, const std::string& title,
                                       const char* icon, int64_t badge, const std::string& page) {
    core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(OFFanClubCell::kCellName, this);
    auto* cell = dynamic_cast<OFFanClubCell*>(loaded.get());
    if (!cell) return;
    if (cell->titleLabel()) cell->titleLabel()->setText(title);
    cell->setControllerName(page);
    if (cell->iconView()) cell->iconView()->setImage(ui::Image::named(icon).get());
    if (cell->badgeView()) cell->badgeView()->setValue(static_cast<int>(badge));
    cells.push_back(core::keepAlive(static_cast<core::Object*>(cell)));
}

OFTableControllerHelper::Sections OFInboxTopLevelController::buildTableSectionDescriptions() {
    std::vector<core::Ref<core::Object>> cells;
    addRow(cells, "Invitations", "OFInboxAcceptInviteIcon.png", ZaruZudiv::unreadInviteCount(),
           "Invitations");
    addRow(cells, "IM Conversations", "OFInboxIMIcon.png", ZaruZudiv::unreadIMCount(),
           "InboxIMConversations");
    addRow(cells, "Starred Forum Posts", "OFInboxForumsIcon.png", ZaruZudiv::unreadPostCount(),
           "InboxSubscribedForumThreads");
    return {OFTableSectionDescription::sectionWithTitleAndStaticCells(std::nullopt, std::move(cells))};
}

void OFInboxTopLevelController::viewDidLoad() {
    OFTableStaticControllerHelper::viewDidLoad();
    setTitle(kTitle);
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    struct Badge {
        const char* notification;
        const char* key;
        Row row;
    };
    for (const Badge& badge :
         {Badge{OFNSNotificationUnreadIMCountChanged, OFNSNotificationInfoUnreadIMCount, kIMRow},
          Badge{OFNSNotificationUnreadPostCountChanged, OFNSNotificationInfoUnreadPostCount, kPostsRow},
          Badge{OFNSNotificationUnreadInviteCountChanged, OFNSNotificationInfoUnreadInviteCount,
                kInvitationsRow}}) {
        center.addObserver(this, badge.notification, nullptr, [this, badge](core::Notification* note) {
            const core::Value* value = note ? note->userInfo().find(badge.key) : nullptr;
            if (const int64_t* number = value ? value->getInteger() : nullptr) setBadge(badge.row, *number);
        });
    }
}

OFFanClubCell* OFInboxTopLevelController::rowCell(Row row) const {
    if (sections().empty() || static_cast<size_t>(row) >= sections()[0]->staticCells.size()) return nullptr;
    return dynamic_cast<OFFanClubCell*>(sections()[0]->staticCells[static_cast<size_t>(row)].get());
}

void OFInboxTopLevelController::setBadge(Row row, int64_t value) {
    if (OFFanClubCell* cell = rowCell(row); cell && cell->badgeView())
        cell->badgeView()->setValue(static_cast<int>(value));
}

void OFInboxTopLevelController::onCellWasClicked(core::Object*, const ui::IndexPath& path) {
    if (path.section != 0 || path.row < 0) return;
    OFFanClubCell* cell = rowCell(static_cast<Row>(path.row));
    if (!cell) return;
    core::Ref<ui::ViewController> page = OFDashboard::loadController(cell->controllerName());
    if (page) OFCommunityLook::pushOnStackOf(*this, page.get());
    if (ui::TableView* table = tableView()) table->deselectRowAtIndexPath(path, true);
}
