#include "online/dashboard/frame/OFFramedNavigationController.h"

core::Ref<OFFramedNavigationController> OFFramedNavigationController::controllerWithRootViewController(
    ui::ViewController* root) {
    core::Ref<OFFramedNavigationController> nav(new OFFramedNavigationController);
    nav->initWithRootViewController(root);
    return nav;
}
