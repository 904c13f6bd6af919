/*
 * Offers three ways to find friends and hands each tap to the page's own importer. The importer is
 * made with the page as its controller, may be pointed at another page later, and is told when the
 * page is destroyed.
 */
#include "online/pages/social/OFImportFriendsController.h"

#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

void OFImportFriendsController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFImportFriendsController, ui::ViewController>(
         "OFImportFriendsController", [] { return OFImportFriendsController::controller(); })
        .action("onImportFromFanbase", &OFImportFriendsController::onImportFromFanbase)
        .action("onImportFromTwitter", &OFImportFriendsController::onImportFromTwitter)
        .action("onFindByName", &OFImportFriendsController::onFindByName);
}

// The constructor is protected, so pages are made here; the class registry uses the same way.
core::Ref<OFImportFriendsController> OFImportFriendsController::controller() {
    return core::Ref<OFImportFriendsController>(new OFImportFriendsController);
}

OFImportFriendsController::OFImportFriendsController()
    : m_importer(OFFriendImporter::friendImporterWithController(this)) {}

OFImportFriendsController::~OFImportFriendsController() {
    // The importer is reference counted and may outlive the page while an answer is on its way, so
    // it must drop its pointer to the page now.
    m_importer->controllerDealloced();
}

// Without the interface file: the three buttons, one under the other.
void OFImportFriendsController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 416));
    root->setBackgroundColor(ui::Color::colorWithWhite(0.9f, 1));
    struct Choice {
        const char* title;
        void (OFImportFriendsController::*action)();
        const char* name;
    };
    // Each name repeats the method beside it, and matches the action registered in
    // registerClasses; keep the three in step.
    const Choice choices[] = {
        {"Import from Fanbase", &OFImportFriendsController::onImportFromFanbase, "onImportFromFanbase"},
        {"Import from Twitter", &OFImportFriendsController::onImportFromTwitter, "onImportFromTwitter"},
        {"Find by Name", &OFImportFriendsController::onFindByName, "onFindByName"},
    };
    // The buttons start at y 100, 160 and 220; each is 44 high, which leaves 16 between them. At
    // 240 wide from x 40, they are centred in the 320 of the root.
    float y = 100;
    for (const Choice& choice : choices) {
        core::Ref<ui::Button> button = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
        button->setFrame(gfx::makeRect(40, y, 240, 44));
        button->setTitle(choice.title, ui::ControlStateBit::Normal);
        button->addTarget(this, core::CallSelector(choice.action, choice.name),
                          ui::ControlEvent::TouchUpInside);
        root->addSubview(button.get());
        y += 60;
    }
    setView(root.get());
}
