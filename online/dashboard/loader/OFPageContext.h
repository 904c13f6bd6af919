#pragma once
// What a dashboard page (a plain page or a table page) asks of the stack it
// sits in: the dashboard navigation controller, its loading indicator, the
// user, comparison user and game its framed stack shows, whether its tab is
// hidden, and where its badge value goes. Each answers null, false or
// nothing outside a dashboard stack. Main thread only.
#include <string>

#include "online/client/resource/OFResource.h"
#include "online/client/resource/OFUser.h"
#include "platform/ui/navigation/ViewController.h"

class OFNavigationController;
class OFTabBarItem;

namespace OFPageContext {

OFNavigationController* dashboardNavigationController(const ui::ViewController& page);
// The navigation controller's loading indicator over the stack, made with
// the page's text.
void showLoadingIndicator(const ui::ViewController& page, const std::string& text = {});
void hideLoadingIndicator(const ui::ViewController& page);
// The framed stack's current user, comparison user and game.
OFUser* contextUser(const ui::ViewController& page);
OFUser* comparisonUser(const ui::ViewController& page);
OFResource* contextGame(const ui::ViewController& page);
bool isInHiddenTab(const ui::ViewController& page);
// To the stack's tab when the page is in a stack, else to `ownTab`.
void setBadgeValue(const ui::ViewController& page, OFTabBarItem* ownTab, int value);

}  // namespace OFPageContext
