#include "online/dashboard/frame/OFFramedNavigationController.h"

core::Ref<OFFramedNavigationController> OFFramedNavigationController::controllerWithRootViewController(
    ui::ViewController* root) {
    return core::makeInitialised(new OFFramedNavigationController, [&](OFFramedNavigationController& made) {
        return made.initWithRootViewController(root);
    });
}
