/*
 * Turns requests that name a screen into loaded controllers and hands them to the dashboard. Both
 * ways of showing go through load, which fills a screen before it is shown. They differ on
 * failure: a modal that does not load shows nothing, while a dashboard launch goes on with the
 * remaining screens.
 */
#include "online/dashboard/dashboard/OFScreenRequests.h"

#include <variant>

#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/core/Log.h"
#include "platform/ui/layout/ClassRegistry.h"

namespace OFScreenRequests {

core::Ref<ui::ViewController> load(const OFScreenRequest& request) {
    core::Ref<ui::ViewController> screen = OFDashboard::loadController(request.controllerName);
    if (!screen) {
        core::log("ZaruZudiv: no screen named %s", request.controllerName.c_str());
        return nullptr;
    }
    OFControllerLoader::setParams(*screen,
                                  OFControllerLoader::Params(request.values.begin(), request.values.end()));
    OFControllerLoader::setRecords(*screen, request.records);
    return screen;
}

bool addCloseButton(ui::ViewController& page) {
    const ui::ClassRegistry& registry = ui::ClassRegistry::shared();
    // The lookup starts from the page's most derived registered class, since the caller knows it
    // only as a plain ViewController.
    const ui::ClassRegistry::ClassInfo* info = registry.mostDerivedClassOf(page);
    const ui::ClassRegistry::Action* action = info ? registry.action(*info, kCloseAction) : nullptr;
    if (!action) {
        core::log("ZaruZudiv: %s has no %s action for its close button", page.className().c_str(),
                  kCloseAction);
        return false;
    }
    // The registry keeps an action as one of several selector types; the visit converts whichever
    // is held to the button's own action type.
    ui::BarButtonItem::Action sent =
        std::visit([](const auto& selector) -> ui::BarButtonItem::Action { return selector; }, *action);
    OFNavigationController::addCloseButtonToViewController(&page, &page, std::move(sent));
    return true;
}

void presentFramedModal(const OFScreenRequest& request) {
    core::Ref<ui::ViewController> screen = load(request);
    if (!screen) return;
    // The result is not needed: a page without the action is still presented, just without the
    // button.
    addCloseButton(*screen);
    OFDashboard::presentRootControllerWithModal(
        OFFramedNavigationController::controllerWithRootViewController(screen.get()).get());
}

void launchDashboard(const std::string& tab, const std::vector<OFScreenRequest>& screens) {
    std::vector<OFDashboard::Entry> entries;
    // Skipped screens leave no gap, so with the second of three failing the first and third are
    // pushed.
    for (const OFScreenRequest& request : screens)
        if (core::Ref<ui::ViewController> screen = load(request)) entries.emplace_back(std::move(screen));
    OFDashboard::launchDashboard(nullptr, tab, entries);
}

}  // namespace OFScreenRequests
