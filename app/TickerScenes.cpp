#include "app/TickerScenes.h"

#include "app/UiHost.h"
#include "game/Menu.h"
#include "online/dashboard/ticker/OFTickerProxy.h"
#include "online/dashboard/ticker/OFTickerView.h"
#include "platform/core/Clock.h"
#include "platform/ui/views/Window.h"

namespace app {
namespace {

constexpr double kSceneLeadSeconds = 2.5;

// The strip's owner in the scene, as the dashboard will be: it takes the
// list's messages in turn and asks for the next when one has scrolled by.
class TickerPacer : public core::Object, public OFTickerViewDelegate, public OFTickerProxyRecipient {
public:
    explicit TickerPacer(OFTickerView* strip) : m_strip(strip) {}
    void newTickerMessage(const std::string& text) override { m_strip->setText(text); }
    void textFinishedScrolling() override { OFTickerProxy::getNextMessage(this); }

private:
    OFTickerView* m_strip;  // owned by the scene's host
};

void showTicker(UiHost& host, ui::Window* window) {
    OFTickerProxy::reset();
    // Queued at the front in turn: the list reads in the server's order.
    for (const char* message : {"New leaderboard: Longest Drift", "Road works on the coast",
                                "Weekend cup: the longest run on the Ridge road wins a gold badge"})
        OFTickerProxy::queueNewMessage(message);
    core::Ref<OFTickerView> strip = OFTickerView::tickerWithDelegate<TickerPacer>(
        nullptr, gfx::makeRect(0, 20, window->bounds().size.width, 24));
    core::Ref<TickerPacer> pacer(new TickerPacer(strip.get()));
    strip->setDelegate(pacer.get());
    window->addSubview(strip.get());
    host.shows(strip.get());
    host.keeps(pacer.get());
    host.atEnd(&OFTickerProxy::reset);
    OFTickerProxy::getNextMessage(pacer.get());
    if (auto* stepped = dynamic_cast<core::ManualClock*>(&core::Clock::current()))
        stepped->advance(kSceneLeadSeconds);
}

}  // namespace

void registerTickerScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add(
        "dashboard-ticker",
        "the dashboard's ticker strip over the game's menu: three server messages scrolling by in turn", [] {
            core::Ref<CCScene> scene = game::Menu::scene();
            scene->addChild(UiHost::make(showTicker).get());
            return scene;
        });
}

}  // namespace app
