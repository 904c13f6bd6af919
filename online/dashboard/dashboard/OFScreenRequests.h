#pragma once
// The screens the services ask for by name (OFScreenRequest), made and shown
// by the dashboard: a screen is loaded through the controller loader
// (OFDashboard::loadController), then gets the request's values through its
// registered properties and its records through its registered outlets, so
// a request reaches no more than what the screen's class registered.
//
// A modal screen gets a close button (Cancel, on the right) that sends the
// screen's own registered "cancel" action, goes into a new framed stack and
// becomes the dashboard's modal root over the game. The dashboard opened
// on a tab pushes its screens in order (OFDashboard::launchDashboard).
// A name that loads nothing is logged and skipped.
//
// Main thread only.
#include <string>
#include <vector>

#include "online/client/front/OFClientContext.h"
#include "platform/core/Ref.h"
#include "platform/ui/navigation/ViewController.h"

namespace OFScreenRequests {

// The action the close button sends to the page.
inline constexpr const char* kCloseAction = "cancel";

// The screen `request` names with its values and records; null when no
// screen answers the name.
core::Ref<ui::ViewController> load(const OFScreenRequest& request);
// Cancel on the right of the page's navigation item, sending its registered
// "cancel" action; false (logged, no button) when its class has none.
bool addCloseButton(ui::ViewController& page);
// The requested screen with its close button in a new framed stack, shown
// as the dashboard's modal root (OFDashboard::presentRootControllerWithModal).
void presentFramedModal(const OFScreenRequest& request);
// The dashboard opened on `tab` with the screens that load pushed in order.
void launchDashboard(const std::string& tab, const std::vector<OFScreenRequest>& screens);

}  // namespace OFScreenRequests
