#pragma once
// The status banner: loaded from its interface file ("NotificationView",
// found as NotificationViewOf.layout), laid out for the notification
// position, the dashboard orientation and the screen (OFBannerGeometry),
// slid in from its edge over 0.25 s, kept for its duration (2 s for text
// and request banners, 4 s for the others) and slid out over 0.5 s, then
// removed from the window.
//
// Configuration runs on the next turn of the main run loop. A request
// banner starts its request at once and is shown only when the request
// ends: with the failure icon after a failure, without a status icon after
// a success. A banner never slides in behind an alert: while a modal sheet
// is up it waits, and slides in once the last sheet has gone.
//
// The notice label of the interface files wraps over two lines, so the
// client's notices fit beside the icons.
//
// Taps: a banner holding an input response takes every touch inside it; a
// tap that ends inside runs the response once and slides the banner out at
// once. Without one it takes no touch: a tap on it reaches the view under it
// (the page's back button and title under a top banner).
//
// The notification position and the dashboard orientation come from the
// host of the dispatcher that showed it (the built-in answers without one);
// the banner shares that host.
//
// Ownership: the window holds the banner while it shows; until then the
// scheduled configuration holds it. Main thread only.
#include <memory>
#include <string>

#include "online/client/net/OFNotificationData.h"
#include "online/dashboard/banners/OFBannerGeometry.h"
#include "online/dashboard/banners/OFNotificationInputResponse.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/kernel/delegate/OFDelegate.h"
#include "platform/core/Timer.h"
#include "platform/ui/animation/Animation.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

class OAuthAPIRequestLoader;
class OFNotificationHost;

class OFNotificationView : public OFInputResponseView, public ui::AnimationDelegate, public OFCallbackable {
public:
    static constexpr double kSlideInSeconds = 0.25;
    static constexpr double kSlideOutSeconds = 0.5;
    static constexpr float kTextBannerSeconds = 2;
    static constexpr float kLongBannerSeconds = 4;

    static void showNotificationWithText(const std::string& text, const std::string& imageName,
                                         const std::string& status, ui::View* view,
                                         std::shared_ptr<OFNotificationHost> host);
    static void showNotificationWithRequest(OAuthAPIRequestLoader& loader, const std::string& text,
                                            ui::View* view, std::shared_ptr<OFNotificationHost> host);

    // Loads a banner of the registered class `className` from the interface
    // file `name` (null when there is none or it holds no such view); it asks
    // `host` (null: the built-in answers).
    static core::Ref<OFNotificationView> loadBanner(const std::string& name, const std::string& className,
                                                    std::shared_ptr<OFNotificationHost> host);

    void configureWithText(const std::string& text, const std::string& imageName, const std::string& status,
                           ui::View* view);
    void configureWithRequest(OAuthAPIRequestLoader& loader, const std::string& text, ui::View* view);

    // Outlets.
    void setNotice(ui::Label* v) { m_notice = core::keepAlive(v); }
    void setStatusIndicator(OFImageView* v) { m_statusIndicator = core::keepAlive(v); }
    void setBackgroundImage(OFImageView* v) { m_backgroundImage = core::keepAlive(v); }
    void setNotificationImage(OFImageView* v) { m_notificationImage = core::keepAlive(v); }
    void setViewToMove(ui::View* v) { m_viewToMove = core::keepAlive(v); }
    ui::Label* notice() const { return m_notice.get(); }
    OFImageView* statusIndicator() const { return m_statusIndicator.get(); }
    OFImageView* backgroundImage() const { return m_backgroundImage.get(); }
    OFImageView* notificationImage() const { return m_notificationImage.get(); }
    ui::View* viewToMove() const { return m_viewToMove.get(); }

    bool isParentViewRotatedInternally() const { return m_rotatedInternally; }
    bool isPresenting() const { return m_presenting; }
    float notificationDuration() const { return m_duration; }

    // A banner over whatever screen shows, on no stack.
    bool canReceiveCallbacksNow() override { return true; }
    void animationDidStop(ui::BasicAnimation* animation, bool finished) override;

    // Registers the banner classes (and OFImageView) for interface files.
    static void registerClasses(ui::ClassRegistry& registry);

protected:
    OFNotificationView() = default;

    void setupDefaultImages();
    void setPresentationView(ui::View* view);
    void buildViewWithText(const std::string& text);
    void makeStatusIconActiveAndDismiss(const std::string& status);
    void presentForDuration(float seconds);
    // Runs `configure` on the banner on the next turn of the main run loop.
    static void configureSoon(core::Ref<OFNotificationView> banner,
                              std::function<void(OFNotificationView&)> configure);
    // Runs the response once (it is dropped) and slides out at once.
    void tapped() override;

private:
    void requestSucceeded(core::Object* result, core::Object* nextCall);
    void requestFailed(core::Object* result, core::Object* nextCall);
    void dismiss();
    void calcFrameAndTransform();
    OFNotificationHost& host() const;
    void animate(gfx::Point from, gfx::Point to, double seconds, bool removeOnCompletion, ui::FillMode fill);

    std::shared_ptr<OFNotificationHost> m_host;
    core::Ref<ui::Label> m_notice;
    core::Ref<OFImageView> m_statusIndicator;
    core::Ref<OFImageView> m_backgroundImage;
    core::Ref<OFImageView> m_notificationImage;
    core::Ref<ui::View> m_viewToMove;
    core::Ref<ui::View> m_presentationView;
    core::Ref<core::Timer> m_dismissTimer;
    core::Ref<core::Object> m_waitForSheets;  // while an alert is up
    bool m_rotatedInternally = false;
    bool m_presenting = false;
    bool m_dismissing = false;
    float m_duration = kTextBannerSeconds;
};
