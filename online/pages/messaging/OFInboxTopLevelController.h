#pragma once
// The inbox's first page ("InboxTopLevel", titled "Inbox"): three rows, each
// an icon, a title and an unread badge, opening a page by its loader name:
//   "Invitations"          unread invitations    "Invitations"
//   "IM Conversations"     unread conversations  "InboxIMConversations"
//   "Starred Forum Posts"  unread thread posts   "InboxSubscribedForumThreads"
// The badges start from the client's counts and follow the count-changed
// notifications while the page lives. A row whose page does not exist yet
// opens nothing (the loader logs it).
//
// Ownership: the page owns its rows. Main thread only.
#include <string>

#include "online/dashboard/tables/OFTableStaticControllerHelper.h"
#include "online/pages/game/OFFanClubController.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFInboxTopLevelController : public OFTableStaticControllerHelper {
public:
    static constexpr const char* kName = "InboxTopLevel";
    static constexpr const char* kTitle = "Inbox";
    enum Row : int { kInvitationsRow = 0, kIMRow = 1, kPostsRow = 2 };

    static void registerClasses(ui::ClassRegistry& registry);

    Sections buildTableSectionDescriptions() override;
    void viewDidLoad() override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    // The row's cell; null before the view loads.
    OFFanClubCell* rowCell(Row row) const;

protected:
    OFInboxTopLevelController() = default;
    ~OFInboxTopLevelController() override;

private:
    void addRow(std::vector<core::Ref<core::Object>>& cells, const std::string& title, const char* icon,
                int64_t badge, const std::string& page);
    void setBadge(Row row, int64_t value);
};
