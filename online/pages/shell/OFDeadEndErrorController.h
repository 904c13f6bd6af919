#pragma once
// The screens that tell the player something cannot go on:
//   OFDeadEndErrorController ("DeadEndError", title "Error"): a message with
//     no way forward but back or closing, optionally with the button that
//     switches the dashboard to its offline mode;
//   OFMustBeOnlineErrorController ("MustBeOnlineError", title "You're
//     Offline"): pops itself, animated, as soon as the game server is
//     reported reachable;
//   OFServerMaintenanceNoticeController ("ServerMaintenanceNotice", title
//     "Maintenance"): the text of the "server_interruption_notice" element
//     of a reply refused for maintenance (empty without one).
// Each is made by its class function, which loads the interface file by
// name (null, and a log line from the loader, when the class is not
// registered), and pushed by its caller; the dashboard makes them through
// OFErrorScreen. A dead end's view, its interface file's, is loaded when
// first asked for (viewDidLoad then runs, as for a view made in code): the
// screen's width and 0.4 of its height, its size where nothing places it (a
// stack gives it its page area, as it gives every page); loaded by a stack
// that presents a modal screen, it gets a "Done" button on the right that
// closes the dashboard.
//
// The must-be-online screen's reachability observer is renewed on each
// appearance and reaches the screen weakly (the observer's delegate would
// otherwise keep the screen alive for good). Main thread only.
#include <optional>
#include <string>

#include "online/client/net/OFReachabilityObserver.h"
#include "online/dashboard/dashboard/OFErrorScreen.h"
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/kernel/smart/OFSmartObject.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFDeadEndErrorController : public OFViewController, public OFErrorScreen {
public:
    static constexpr const char* kName = "DeadEndError";
    void awakeFromNib() override;
    static constexpr const char* kTitle = "Error";

    static core::Ref<OFDeadEndErrorController> deadEndErrorWithMessage(const std::string& message);
    static core::Ref<OFDeadEndErrorController> deadEndErrorWithMessageAndOfflineButton(
        const std::string& message);
    static core::Ref<OFDeadEndErrorController> mustBeOnlineErrorWithMessage(const std::string& message);
    // Registers the three screens' classes with their outlets and actions.
    static void registerClasses(ui::ClassRegistry& registry);

    const std::string& message() const override { return m_message.text(); }
    void setMessage(std::string message) override { m_message.setText(std::move(message)); }
    void setOfflineButtonShown(bool shown) override;
    bool isOfflineButtonShown() const override { return m_offlineButtonShown; }
    void setHidesBackButton(bool hides) override { m_hidesBackButton = hides; }
    bool hidesBackButton() const override { return m_hidesBackButton; }

    ui::Label* messageView() const { return m_message.label(); }
    ui::Button* offlineButton() const { return m_offlineButton.get(); }
    void setMessageView(ui::View* view) { m_message.setLabel(view); }
    void setOfflineButton(ui::View* view);

    // Going on offline (ZaruZudiv::continueOffline); closing the dashboard.
    void offlinePressed();
    void dismiss();

protected:
    OFDeadEndErrorController() = default;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The screen Screen (this class or one below), with `message`; null
    // (logged) when the loader makes none.
    template <class Screen>
    static core::Ref<Screen> loadWithMessage(const std::string& message);
    // Grows the message from its place, up and down, to hold its whole text
    // in its font (never above 20 points from the top), and moves the
    // offline button below it; a text that fits keeps the file's place.
    void fitMessage();

private:
    OFLabelledText m_message;
    core::Ref<ui::View> m_viewFromFile;
    std::optional<gfx::Rect> m_messagePlace,
        m_offlineButtonPlace;  // the places the view was made with  // the interface file's view until the
                               // view is first asked for
    core::Ref<ui::Button> m_offlineButton;
    bool m_offlineButtonShown = false;
    bool m_hidesBackButton = false;
};

class OFMustBeOnlineErrorController : public OFDeadEndErrorController, public OFCallbackable {
public:
    static constexpr const char* kName = "MustBeOnlineError";
    static constexpr const char* kTitle = "You're Offline";
    // Watches reachability for as long as it lives, wherever it is shown.
    bool canReceiveCallbacksNow() override { return true; }
    // A non-zero status pops this screen (when it is its stack's top),
    // animated; zero changes nothing.
    void onReachabilityStatusChanged(int status);

protected:
    friend class OFDeadEndErrorController;
    OFMustBeOnlineErrorController() = default;
    void viewWillAppear(bool animated) override;

private:
    OFPointer<OFReachabilityObserver> m_reachabilityObserver;
};

class OFServerMaintenanceNoticeController : public OFDeadEndErrorController {
public:
    static constexpr const char* kName = "ServerMaintenanceNotice";
    static constexpr const char* kTitle = "Maintenance";
    static constexpr float kMessageFontSize = 14;
    // The notice of a reply refused for maintenance (its body as it came).
    static core::Ref<OFServerMaintenanceNoticeController> maintenanceControllerWithHtmlData(
        const std::string& body);

protected:
    friend class OFDeadEndErrorController;
    OFServerMaintenanceNoticeController() = default;
    void viewWillAppear(bool animated) override;
};
