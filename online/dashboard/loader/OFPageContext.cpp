/*
 * Finds what surrounds a page by looking at its navigation controller. The two lookups cast that
 * controller to the framed or the dashboard type, and a failed cast, or no controller at all,
 * gives null, which the other functions turn into their empty answer. No lookup is cached, so a
 * page pushed onto another stack gets that stack's answers from the next call on.
 */
#include "online/dashboard/loader/OFPageContext.h"

#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/frame/OFTabBar.h"

namespace OFPageContext {

namespace {

OFFramedNavigationController* framedStack(const ui::ViewController& page) {
    return dynamic_cast<OFFramedNavigationController*>(page.navigationController());
}

}  // namespace

OFNavigationController* dashboardNavigationController(const ui::ViewController& page) {
    return dynamic_cast<OFNavigationController*>(page.navigationController());
}

void showLoadingIndicator(const ui::ViewController& page, const std::string& text) {
    if (OFNavigationController* nav = dashboardNavigationController(page))
        nav->showLoadingIndicatorWithText(text);
}

void hideLoadingIndicator(const ui::ViewController& page) {
    if (OFNavigationController* nav = dashboardNavigationController(page)) nav->hideLoadingIndicator();
}

// Null has two meanings here: the page is in no framed stack, or the stack has no current user.
OFUser* contextUser(const ui::ViewController& page) {
    OFFramedNavigationController* framed = framedStack(page);
    return framed ? framed->currentUser() : nullptr;
}

OFUser* comparisonUser(const ui::ViewController& page) {
    OFFramedNavigationController* framed = framedStack(page);
    return framed ? framed->comparisonUser() : nullptr;
}

OFResource* contextGame(const ui::ViewController& page) {
    OFFramedNavigationController* framed = framedStack(page);
    return framed ? framed->currentGameContext() : nullptr;
}

bool isInHiddenTab(const ui::ViewController& page) {
    OFNavigationController* nav = dashboardNavigationController(page);
    return nav && nav->isInHiddenTab();
}

// There is no cast here: any navigation controller takes the value ahead of `ownTab`, and with
// neither the value is dropped.
void setBadgeValue(const ui::ViewController& page, OFTabBarItem* ownTab, int value) {
    if (ui::ViewController* nav = page.navigationController())
        setTabBadgeValue(nav, value);
    else if (ownTab)
        ownTab->setBadgeValue(value);
}

}  // namespace OFPageContext
