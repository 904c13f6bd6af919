/*
 * Runs a banner's life from its layout file to its removal from the window. A show function loads
 * the banner and posts its configuration to the next run loop turn; that sets pictures, placement
 * and text, and then presents it, for a request banner only when the request ends. Presenting
 * slides it in, the end of that slide starts a timer, the timer starts the slide out, and the end
 * of that removes the view. Both slides end in animationDidStop, where m_presenting and
 * m_dismissing tell them apart. Closures hold the banner wherever no window does yet.
 */
#include "online/dashboard/banners/OFNotificationView.h"

#include "online/dashboard/banners/OFAchievementNotificationView.h"
#include "online/dashboard/banners/OFChallengeNotificationView.h"
#include "online/dashboard/banners/OFNotification.h"
#include "online/dashboard/banners/OFServerNotificationView.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/layout/Layout.h"
#include "platform/ui/layout/LayoutNames.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"

namespace {

// Indexed by axis in animate(). Each string is both the animated property and the key it is stored
// under, which lets animationDidStop remove an animation by its own key path.
constexpr const char* kSlideKeys[] = {"position.x", "position.y"};

}  // namespace

core::Ref<OFNotificationView> OFNotificationView::loadBanner(const std::string& name,
                                                             const std::string& className,
                                                             std::shared_ptr<OFNotificationHost> host) {
    const ui::LayoutNaming naming{std::string("OF"),
                                  std::string("Of"),
                                  std::nullopt,
                                  std::nullopt,
                                  ui::Screen::mainScreen().isLargeScreen(),
                                  false};
    for (const ui::LayoutCandidate& candidate : ui::layoutCandidates(ui::LayoutKind::View, name, naming)) {
        if (!candidate.isFile) continue;
        auto objects = ui::Layout::load(*core::Bundle::mainBundle(), candidate.name, nullptr);
        if (!objects) continue;
        // A file without a view of this class is passed over and the search goes on with the next
        // candidate.
        if (auto* banner = dynamic_cast<OFNotificationView*>(ui::Layout::firstOfKind(*objects, className))) {
            // Moving inside the loop is sound because this branch returns at once, so the host is
            // moved from at most once.
            banner->m_host = host ? std::move(host) : OFNotification::builtInHost();
            return core::Ref<OFNotificationView>(banner);
        }
    }
    return nullptr;
}

void OFNotificationView::configureSoon(core::Ref<OFNotificationView> banner,
                                       std::function<void(OFNotificationView&)> configure) {
    // The posted closure owns the banner, which is in no window yet and would otherwise die when
    // the show function returns.
    core::RunLoop::main()->postAfter(0, [banner, configure] { configure(*banner); });
}

void OFNotificationView::showNotificationWithText(const std::string& text, const std::string& imageName,
                                                  const std::string& status, ui::View* view,
                                                  std::shared_ptr<OFNotificationHost> host) {
    core::Ref<OFNotificationView> banner =
        loadBanner("NotificationView", "OFNotificationView", std::move(host));
    if (!banner) return;
    // Held because the configuration runs a turn later, when the caller's pointer might no longer
    // be valid.
    core::Ref<ui::View> target = core::keepAlive(view);
    configureSoon(banner, [text, imageName, status, target](OFNotificationView& b) {
        b.configureWithText(text, imageName, status, target.get());
    });
}

void OFNotificationView::showNotificationWithRequest(OAuthAPIRequestLoader& loader, const std::string& text,
                                                     ui::View* view,
                                                     std::shared_ptr<OFNotificationHost> host) {
    core::Ref<OFNotificationView> banner =
        loadBanner("NotificationView", "OFNotificationView", std::move(host));
    if (!banner) {
        // configureWithRequest normally starts the request; with no banner to configure, it is
        // started here so that only the picture is lost.
        loader.loadSynchronously(false);
        return;
    }
    core::Ref<OAuthAPIRequestLoader> request(&loader);
    core::Ref<ui::View> target = core::keepAlive(view);
    configureSoon(banner, [request, text, target](OFNotificationView& b) {
        b.configureWithRequest(*request, text, target.get());
    });
}

void OFNotificationView::configureWithText(const std::string& text, const std::string& imageName,
                                           const std::string& status, ui::View* view) {
    // Comes before buildViewWithText, which makes a stretchable copy of the background image
    // chosen here.
    setupDefaultImages();
    if (!imageName.empty() && m_notificationImage) {
        m_notificationImage->setDefaultImageNamed(imageName);
        m_notificationImage->setUnframed(true);
        m_notificationImage->setUseSharpCorners(true);
    }
    setPresentationView(view);
    buildViewWithText(text);
    makeStatusIconActiveAndDismiss(status);
}

void OFNotificationView::configureWithRequest(OAuthAPIRequestLoader& loader, const std::string& text,
                                              ui::View* view) {
    setupDefaultImages();
    setPresentationView(view);
    buildViewWithText(text);
    // The loader's present callback is read first and chained behind the banner's own, so the
    // caller still gets its answer. Both handlers are in place before the load starts.
    loader.setOnSuccess(
        OFDelegate(this, CORE_SELECTOR(OFNotificationView, requestSucceeded), loader.getOnSuccess()));
    loader.setOnFailure(
        OFDelegate(this, CORE_SELECTOR(OFNotificationView, requestFailed), loader.getOnFailure()));
    loader.loadSynchronously(false);
}

void OFNotificationView::requestSucceeded(core::Object* result, core::Object* nextCall) {
    // The banner is presented first, then the caller's chained callback gets the same result. The
    // cast gives null for a missing or different nextCall, and then nothing more is called.
    makeStatusIconActiveAndDismiss(OFNotificationStatusSuccess);
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall)) next->invokeWith(result);
}

void OFNotificationView::requestFailed(core::Object* result, core::Object* nextCall) {
    makeStatusIconActiveAndDismiss(OFNotificationStatusFailure);
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall)) next->invokeWith(result);
}

OFNotificationHost& OFNotificationView::host() const {
    // Covers a banner made through the registered class without loadBanner, which has no host set.
    // The built-in host is static, so the reference stays valid.
    return m_host ? *m_host : *OFNotification::builtInHost();
}

void OFNotificationView::setupDefaultImages() {
    const int position = host().notificationPosition();
    // Outlets are tested before use throughout, since a layout may leave some unconnected.
    if (m_backgroundImage) {
        m_backgroundImage->setDefaultImageNamed(
            bannerBackgroundImageName(position, ui::Screen::mainScreen().isLargeScreen()));
        m_backgroundImage->setUnframed(true);
        m_backgroundImage->setUseSharpCorners(true);
    }
    if (m_statusIndicator) m_statusIndicator->setUnframed(true);
}

void OFNotificationView::setPresentationView(ui::View* view) {
    // Held only until the banner is added to it; presentForDuration lets go of it then.
    m_presentationView = core::keepAlive(view);
    calcFrameAndTransform();
}

void OFNotificationView::calcFrameAndTransform() {
    if (!m_presentationView) return;
    OFNotificationHost& asked = host();
    ui::Application& app = ui::Application::sharedApplication();
    OFBannerPlacementInput in;
    in.presentationBounds = m_presentationView->bounds().size;
    in.bannerHeight = frame().size.height;
    // A hidden status bar counts as 0 by 0, so it takes no room in the placement.
    in.statusBar = app.isStatusBarHidden() ? gfx::Size{0, 0} : app.statusBarFrame().size;
    in.screen = ui::Screen::mainScreen().bounds().size;
    in.position = asked.notificationPosition();
    in.orientation = asked.dashboardOrientation();
    in.largeScreen = ui::Screen::mainScreen().isLargeScreen();
    const OFBannerPlacement placement = bannerPlacement(in);
    m_rotatedInternally = placement.rotatedInternally;
    // The frame is set under the identity transform, since a frame set on a turned view would be
    // read through that turn.
    setTransform(gfx::AffineTransform::identity());
    setFrame(placement.frame);
    setTransform(placement.transform);
    if (placement.transform.tx != 0 || placement.transform.ty != 0) {
        // A turned banner is placed by its transform's translation: its
        // centre sits at the translation, its own frame centred on its origin.
        gfx::AffineTransform turn = placement.transform;
        // The translation moves into the centre and must leave the transform, or it would count
        // twice. A translation of (10, 240) becomes a centre at (10, 240) and a transform that
        // only turns.
        turn.tx = turn.ty = 0;
        setTransform(turn);
        setCenter({placement.transform.tx, placement.transform.ty});
    }
    if (m_viewToMove) {
        gfx::Point c = m_viewToMove->center();
        // The nudge is added to the current centre, so each pass through here shifts the view
        // again; a banner is meant to be placed once.
        m_viewToMove->setCenter({c.x + placement.nudge.x, c.y + placement.nudge.y});
    }
}

void OFNotificationView::buildViewWithText(const std::string& text) {
    // Stays hidden until makeStatusIconActiveAndDismiss knows the outcome.
    if (m_statusIndicator) m_statusIndicator->setHidden(true);
    if (m_notice) m_notice->setText(text);
    if (m_backgroundImage) {
        m_backgroundImage->setShouldScaleImageToFillRect(true);
        if (ui::Image* image = m_backgroundImage->image()) {
            // An image 200 wide gives a cap of 150; one of 50 or less gives 0 rather than a
            // negative cap.
            const int cap = static_cast<int>(image->size().width) - 50;
            m_backgroundImage->setImage(image->stretchable(cap > 0 ? cap : 0, 0).get());
        }
    }
}

void OFNotificationView::makeStatusIconActiveAndDismiss(const std::string& status) {
    // Comes first, but the icon and text changes below still happen in the same turn. If the
    // banner has to wait for a sheet, it slides in later with them already made.
    presentForDuration(kTextBannerSeconds);
    if (!m_statusIndicator) return;
    if (!status.empty()) {
        m_statusIndicator->setHidden(false);
        m_statusIndicator->setDefaultImageNamed(status);
        return;
    }
    m_statusIndicator->setHidden(true);
    // With no picture and no status icon, the text grows left over the picture's place and keeps
    // its right edge. A picture 30 wide and a notice at x 40, width 200, give x 10, width 230: the
    // right edge stays at 240.
    if (m_notificationImage && !m_notificationImage->image() && m_notice) {
        gfx::Rect f = m_notice->frame();
        const float w = m_notificationImage->frame().size.width;
        f.origin.x -= w;
        f.size.width += w;
        m_notice->setFrame(f);
    }
}

void OFNotificationView::presentForDuration(float seconds) {
    m_presenting = true;
    // Read when the slide in ends, not now, so a tap in the meantime can still shorten it.
    m_duration = seconds;
    if (!m_presentationView) return;
    if (!ui::ModalSheet::sheets().empty()) {
        // The observer holds the banner until the sheets are gone.
        const auto keep = core::keepAlive(this);
        m_waitForSheets = core::NotificationCenter::defaultCenter().addObserverForName(
            ui::kModalSheetsDidEndNotification, nullptr, [keep, seconds](core::Notification*) {
                keep->m_waitForSheets = nullptr;
                // Runs the whole check again, so a sheet put up in the meantime starts a new wait
                // with the same duration.
                keep->presentForDuration(seconds);
            });
        return;
    }
    // The window holds the banner from here on, which is why m_presentationView can be dropped
    // below.
    m_presentationView->addSubview(this);
    const gfx::Point at = layer()->position();
    const bool invert = invertsNotifications(host().notificationPosition());
    const gfx::Point from = bannerOffScreenPosition(at, bounds().size.height, m_rotatedInternally,
                                                    host().dashboardOrientation(), invert);
    // The layer's own position is already the resting place and only the animation starts off
    // screen. Removing the animation at its end therefore leaves the banner where it belongs.
    animate(from, at, kSlideInSeconds, true, ui::FillMode::Removed);
    m_presentationView = nullptr;
}

void OFNotificationView::animate(gfx::Point from, gfx::Point to, double seconds, bool removeOnCompletion,
                                 ui::FillMode fill) {
    const float values[2][2] = {{from.x, to.x}, {from.y, to.y}};
    bool any = false;
    for (int axis = 0; axis < 2; ++axis) {
        // An axis that doesn't move gets no animation. From (160, -20) to (160, 20) only
        // position.y is animated.
        if (values[axis][0] == values[axis][1]) continue;
        auto animation = ui::BasicAnimation::animationWithKeyPath(kSlideKeys[axis]);
        animation->setFromValue(values[axis][0]);
        animation->setToValue(values[axis][1]);
        animation->setDuration(seconds);
        animation->setTimingFunction(ui::Timing::easeOut());
        // If both axes move, animationDidStop is called for each. The first call clears the flag
        // for that slide, so the second finds nothing to do.
        animation->setDelegate(this);
        animation->setRemovedOnCompletion(removeOnCompletion);
        animation->setFillMode(fill);
        layer()->addAnimation(animation.get(), kSlideKeys[axis]);
        any = true;
    }
    // Nothing to move: behave as if the slide had ended.
    if (!any) {
        const auto keep = core::keepAlive(this);
        // Uses the slide's own length as the delay, so the steps that follow keep their timing.
        // The null animation tells animationDidStop there is none to remove.
        core::RunLoop::main()->postAfter(seconds, [keep] { keep->animationDidStop(nullptr, true); });
    }
}

void OFNotificationView::animationDidStop(ui::BasicAnimation* animation, bool) {
    if (m_presenting) {
        m_presenting = false;
        const auto keep = core::keepAlive(this);
        // The hold starts only after the slide in, so a text banner lasts 0.25 + 2 + 0.5 = 2.75
        // seconds in all. A duration of 0, set by a tap, leads straight on to the slide out.
        m_dismissTimer = core::Timer::scheduledTimer(
            m_duration, [keep](core::Timer*) { keep->dismiss(); }, false);
        return;
    }
    if (!m_dismissing) return;
    // The slide out stays on the layer when it completes, so it is taken off by hand.
    if (animation) layer()->removeAnimationForKey(animation->keyPathString());
    m_dismissing = false;
    // Last on purpose: the window's reference may be the final one, so no member is touched after
    // this.
    removeFromSuperview();
}

void OFNotificationView::tapped() {
    // Taken out of the view before it runs, so a second tap or a call back into the banner can't
    // run it again. The local reference keeps it alive for the call.
    core::Ref<OFNotificationInputResponse> response = core::keepAlive(inputResponse());
    setInputResponse(nullptr);
    if (response) response->respondToInput();
    // Slide out now unless still sliding in (then the slide-in's end does).
    if (m_presenting) {
        // The slide in is left to finish; its end then starts a timer of zero length.
        m_duration = 0;
    } else if (!m_dismissing) {
        // Stops the pending hold, which would otherwise call dismiss a second time. A tap during
        // the slide out reaches neither branch and lets it finish.
        if (m_dismissTimer) m_dismissTimer->invalidate();
        dismiss();
    }
}

void OFNotificationView::dismiss() {
    m_dismissTimer = nullptr;
    m_dismissing = true;
    const gfx::Point at = layer()->position();
    // The host is asked afresh, so the edge follows its answer now, not the one from the slide in.
    const bool invert = invertsNotifications(host().notificationPosition());
    const gfx::Point to = bannerOffScreenPosition(at, bounds().size.height, m_rotatedInternally,
                                                  host().dashboardOrientation(), invert);
    // The layer's own position stays at the resting place. Keeping the finished animation in force
    // holds the banner off screen until animationDidStop removes the view; otherwise it could
    // flash back into place.
    animate(at, to, kSlideOutSeconds, false, ui::FillMode::Forwards);
}

void OFNotificationView::registerClasses(ui::ClassRegistry& r) {
    // Needed beside the banners because their picture outlets are of this class.
    r.add<OFImageView, ui::View>("OFImageView", [] { return OFImageView::imageViewWithFrame({}); });
    // The name must match both the class name in the layout file and the one given to loadBanner,
    // and the outlet names must match the layout's connections.
    r.add<OFNotificationView, ui::View>(
         "OFNotificationView",
         [] {
             // The constructor is protected, so this factory has to be written inside a member of
             // the class.
             return core::makeInitialised(new OFNotificationView,
                                          [&](OFNotificationView& made) { return made.initWithFrame({}); });
         })
        .outlet("notice", &OFNotificationView::setNotice)
        .outlet("statusIndicator", &OFNotificationView::setStatusIndicator)
        .outlet("backgroundImage", &OFNotificationView::setBackgroundImage)
        .outlet("notificationImage", &OFNotificationView::setNotificationImage)
        .outlet("viewToMove", &OFNotificationView::setViewToMove);
    // Names OFNotificationView as its base and lists only the outlets it adds; the two
    // registrations below follow the same pattern.
    r.add<OFServerNotificationView, OFNotificationView>(
         "OFServerNotificationView",
         [] {
             return core::makeInitialised(new OFServerNotificationView, [&](OFServerNotificationView& made) {
                 return made.initWithFrame({});
             });
         })
        .outlet("icon", &OFServerNotificationView::setIcon)
        .outlet("twoLineTopLabel", &OFServerNotificationView::setTwoLineTopLabel)
        .outlet("twoLineBottomLabel", &OFServerNotificationView::setTwoLineBottomLabel)
        .outlet("numberLabel", &OFServerNotificationView::setNumberLabel)
        .outlet("smallRuzezIconForNumber", &OFServerNotificationView::setSmallRuzezIconForNumber);
    r.add<OFAchievementNotificationView, OFNotificationView>("OFAchievementNotificationView", [] {
         return core::makeInitialised(
             new OFAchievementNotificationView,
             [&](OFAchievementNotificationView& made) { return made.initWithFrame({}); });
     }).outlet("achievementValueText", &OFAchievementNotificationView::setAchievementValueText);
    r.add<OFChallengeNotificationView, OFNotificationView>(
         "OFChallengeNotificationView",
         [] {
             return core::makeInitialised(
                 new OFChallengeNotificationView,
                 [&](OFChallengeNotificationView& made) { return made.initWithFrame({}); });
         })
        .outlet("challengeIcon", &OFChallengeNotificationView::setChallengeIcon)
        .outlet("challengerProfileImage", &OFChallengeNotificationView::setChallengerProfileImage)
        .outlet("challengerText", &OFChallengeNotificationView::setChallengerText);
}
