#pragma once
// The game profile's banner ("FeaturedGame"): the now-playing background
// (online or offline picture, following the client's online state) and,
// over it, the server's featured-game pictures (the now-playing featured
// placement) one after the other, each cross-fading in (1.0 s) once the one
// before has shown for its own display time. A touch opens the shown
// picture's link (OFGameDiscoveryImageHyperlinkCell).
//
// Cycling runs only while the banner is on screen: going off screen keeps
// the time left on the running timer, coming back waits just that long
// (0 at first, so the first picture shows at once). A failed or empty
// placement shows the background alone and starts no timer.
//
// The placement is asked of the running game-discovery service when the
// cell is made online (the client context's answer). Ownership: the cell
// owns its pictures, records and timer; the timer holds the cell weakly.
// Main thread only.
#include <string>
#include <vector>

#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/net/OFRequestHandle.h"
#include "online/pages/game/OFGameDiscoveryCells.h"
#include "platform/core/Timer.h"

class OFFeaturedGameCell : public OFGameDiscoveryImageHyperlinkCell, public OFCallbackable {
public:
    static constexpr const char* kCellName = "FeaturedGame";
    static constexpr float kCrossFadeSeconds = 1.0f;

    static void registerClasses(ui::ClassRegistry& registry);

    void initOFTableCellHelper(const std::string& reuseIdentifier) override;
    void onResourceChanged(core::Object*) override {}
    // A cell of the banner strip, on no stack.
    bool canReceiveCallbacksNow() override { return true; }
    void layoutSubviews() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

    // The placement's answer (a paginated series of image links).
    void onFeaturedGamesDownloaded(core::Object* series, core::Object* = nullptr);
    void onFeaturedGamesFailed(core::Object*, core::Object*) {}

    const std::vector<core::Ref<OFGameDiscoveryImageHyperlink>>& imageHyperlinks() const {
        return m_imageHyperlinks;
    }
    uint32_t currentHyperlinkIndex() const { return m_currentHyperlinkIndex; }
    core::Timer* cyclingTimer() const { return m_cyclingTimer.get(); }
    float inProgressTransitionRemainingSeconds() const { return m_inProgressTransitionRemainingSeconds; }
    ui::ImageView* bgImageView() const { return m_bgImageView.get(); }
    bool isAppeared() const { return m_viewIsAppeared; }

protected:
    OFFeaturedGameCell() = default;
    ~OFFeaturedGameCell() override;

private:
    // "IPad", "Landscape" or "".
    static std::string bannerSuffix();
    void changeBannerToOnline(core::Object* = nullptr);
    void changeBannerToOffline(core::Object* = nullptr);
    void fadeToNextFeaturedGame();
    void scheduleNextHyperlinkTransitionIn(double seconds);

    core::Ref<ui::ImageView> m_bgImageView;
    std::vector<core::Ref<OFGameDiscoveryImageHyperlink>> m_imageHyperlinks;
    uint32_t m_currentHyperlinkIndex = 0;
    core::Ref<core::Timer> m_cyclingTimer;
    float m_inProgressTransitionRemainingSeconds = 0;
    bool m_viewIsAppeared = false;
    bool m_hasDownloadedLinks = false;
    core::Ref<OFRequestHandle> m_request;
};
