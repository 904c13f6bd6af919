#pragma once
// The page "ImportFriends": three buttons that import the player's friends
// from Fanbase or Twitter, or open the user search, through the page's own
// OFFriendImporter (OFFriendImporter.h says what each does and what it
// pushes). Shown inside another page (the friends list's empty view), the
// page is given that page as the importer's controller (setController), so
// the import pushes on that page's stack.
//
// Ownership: the page owns its importer and tells it as it goes, so answers
// that arrive later do nothing. Main thread only.
#include "online/dashboard/loader/OFViewController.h"
#include "online/pages/social/OFFriendImporter.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFImportFriendsController : public OFViewController {
public:
    static constexpr const char* kName = "ImportFriends";
    static core::Ref<OFImportFriendsController> controller();
    static void registerClasses(ui::ClassRegistry& registry);

    void onImportFromFanbase() { m_importer->importFromFanbase(); }
    void onImportFromTwitter() { m_importer->importFromTwitter(); }
    void onFindByName() { m_importer->findByName(); }
    void setController(ui::ViewController* controller) { m_importer->setController(controller); }
    OFFriendImporter* importer() const { return m_importer.get(); }

protected:
    OFImportFriendsController();
    ~OFImportFriendsController() override;
    void loadView() override;

private:
    core::Ref<OFFriendImporter> m_importer;
};
