#pragma once
// What the client does when the player touches a notification: open the
// dashboard at a tab and screen, call something, or push a screen onto a
// navigation stack. A banner or the dashboard strip that holds one answers
// its tap with it (the challenge banner opens the challenge list).
//
// Main thread.
#include <functional>
#include <string>

#include "online/dashboard/banners/OFNotificationInputResponse.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "platform/ui/navigation/ViewController.h"

// Opens the dashboard on a tab with one screen, loaded by name on the first
// response and kept for the next ones.
class OFInputResponseOpenDashboard : public OFNotificationInputResponse {
public:
    // Makes a screen by name (null when there is none).
    using Loader = std::function<core::Ref<ui::ViewController>(const std::string& name)>;
    static core::Ref<OFInputResponseOpenDashboard> withTabAndControllerName(std::string tab, std::string name,
                                                                            Loader loader);
    static core::Ref<OFInputResponseOpenDashboard> withTabAndController(std::string tab,
                                                                        ui::ViewController* c);
    void respondToInput() override;
    ui::ViewController* startingController() const { return m_controller.get(); }

private:
    std::string m_tab;
    std::string m_controllerName;
    Loader m_loader;
    core::Ref<ui::ViewController> m_controller;
};

class OFInputResponsePerformSelector : public OFNotificationInputResponse {
public:
    static core::Ref<OFInputResponsePerformSelector> withCall(std::function<void()> call);
    void respondToInput() override;

private:
    std::function<void()> m_call;
};

// Loads a screen by name and pushes it (or presents it modally); nothing
// when the name does not load.
class OFInputResponsePushController : public OFNotificationInputResponse {
public:
    static core::Ref<OFInputResponsePushController> withControllerName(
        std::string name, OFNavigationTarget* nav, bool showAsModal,
        OFInputResponseOpenDashboard::Loader loader);
    void respondToInput() override;

private:
    std::string m_name;
    OFNavigationTarget* m_nav = nullptr;
    bool m_modal = false;
    OFInputResponseOpenDashboard::Loader m_loader;
};
