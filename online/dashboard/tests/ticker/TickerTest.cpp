// The ticker on the stepped clock: the strip's parts, a message's position
// after stepped time at 75 points a second, its end (label gone, the
// delegate told once), a message given while another scrolls, the close
// button; and the process-wide message list: the order 1, 2, 3, 1, …, a
// message queued locally, nothing fetched offline until the client is
// online, an empty list, a failed fetch, and recipients that go.
#include <gtest/gtest.h>

#include <cmath>

#include "online/dashboard/ticker/OFTickerProxy.h"
#include "online/dashboard/ticker/OFTickerView.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

// One listener for both halves of the file: the strip's tests read the two counters, the message
// list's tests read heard, which keeps the order of arrival and any repeats.
class TickerListener : public core::Object, public OFTickerViewDelegate, public OFTickerProxyRecipient {
public:
    void textFinishedScrolling() override { ++finished; }
    void onXPressed() override { ++closes; }
    void newTickerMessage(const std::string& text) override { heard.push_back(text); }
    int finished = 0, closes = 0;
    std::vector<std::string> heard;
};

// Puts a 320-point strip in a visible window and moves time only through the driver, so a position
// can be worked out from the seconds advanced.
class Ticker : public ::testing::Test {
protected:
    void SetUp() override {
        core::testing::useBuildAssetsAsMainBundle();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        listener = core::makeInitialised(new TickerListener, [](TickerListener&) { return true; });
        ticker = OFTickerView::tickerWithDelegate(listener.get(), gfx::makeRect(0, 0, 320, 24));
        window->addSubview(ticker.get());
        ui.frame();
    }
    // Where the message's left edge shows, in the strip's clipping area.
    float shownX() const { return ticker->label()->presentation().transform.tx; }

    ui::testing::Driver ui;
    core::Ref<ui::Window> window;
    core::Ref<TickerListener> listener;
    core::Ref<OFTickerView> ticker;
};

TEST_F(Ticker, TheStripHasItsBarClippingAreaAndCloseButton) {
    // The area starts at 25 and is 266 wide, so it ends at 291 and leaves 29 points free on the
    // right.
    EXPECT_EQ(ticker->cropView()->frame(), gfx::makeRect(25, 0, 320 - 54, 24));
    EXPECT_TRUE(ticker->cropView()->clipsToBounds());
    ASSERT_NE(ticker->closeButton()->imageForState(ui::ControlStateBit::Normal), nullptr)
        << "the close picture";
    const gfx::Rect close = ticker->closeButton()->frame();
    EXPECT_EQ(close.origin.x + close.size.width, 320);
    EXPECT_EQ(close.size.height, 24);
    EXPECT_EQ(ticker->text(), "");
    EXPECT_FALSE(ticker->scrollInProgress());
}

TEST_F(Ticker, AMessageScrollsLeftAtSeventyFivePointsASecondUntilItHasLeftTheStrip) {
    const std::string text = "Weekend cup: the longest run on the Ridge road wins a gold badge";
    ticker->setText(text);
    ASSERT_NE(ticker->label(), nullptr);
    const float width = ticker->label()->frame().size.width;
    core::Ref<gfx::SystemFont> italic = gfx::SystemFont::italicSystemFontOfSize(10);
    // The expected width is measured with the same italic font at size 10, or with a null font
    // where the platform has no italic one.
    EXPECT_FLOAT_EQ(width, gfx::sizeWithFont(text, italic ? italic.get() : nullptr).width);
    EXPECT_EQ(ticker->text(), text);
    EXPECT_TRUE(ticker->scrollInProgress());
    EXPECT_EQ(ticker->label()->textColor(), gfx::Color::white());

    // The left edge travels from 320 to -width, which is width + 320 points. A 280-point message
    // would take 600 / 75 = 8 seconds.
    const double duration = (width + 320) / 75.0;
    double elapsed = 0;
    // The steps add up to duration - 0.1, so the last sample is taken just before the end, with
    // 7.5 points still to go. For the 280-point message that is 7.9 s and a position of -272.5.
    // Even a very short text takes over 320 / 75, about 4.27 s, so the last step is never
    // negative.
    for (const double step : {0.0, 1.0, 2.5, duration - 3.6}) {
        ui.advance(step);
        elapsed += step;
        SCOPED_TRACE(elapsed);
        EXPECT_NEAR(shownX(), 320 - 75 * elapsed, 1.5);  // one 1/60-s frame is 1.25 points
    }
    EXPECT_EQ(listener->finished, 0);
    // Moves from 0.1 s before the end to 0.1 s after it, so the end falls inside this one step.
    ui.advance(0.2);  // past the end
    EXPECT_EQ(listener->finished, 1);
    EXPECT_FALSE(ticker->scrollInProgress());
    EXPECT_EQ(ticker->label(), nullptr);
    EXPECT_EQ(ticker->text(), "");
    EXPECT_TRUE(ticker->cropView()->subviews().empty());
}

TEST_F(Ticker, AMessageGivenWhileAnotherScrollsIsDroppedAndTheNextOneStartsAfresh) {
    ticker->setText("Road works on the coast");
    ui.advance(1);
    // A message given during a scroll is neither shown nor kept for later: the strip is free again
    // after the next advance, and it takes the new text given then.
    ticker->setText("Dropped");
    EXPECT_EQ(ticker->text(), "Road works on the coast");
    EXPECT_NEAR(shownX(), 320 - 75, 1.5) << "the scroll goes on undisturbed";
    ui.advance(10);
    ASSERT_EQ(listener->finished, 1);

    ticker->setText("New leaderboard: Longest Drift");
    ui.frame();
    EXPECT_NEAR(shownX(), 320, 1.5) << "the next message starts past the right edge again";
    // A single subview shows that the first message's label was removed and not left under the new
    // one.
    EXPECT_EQ(ticker->cropView()->subviews().size(), 1u);
}

TEST_F(Ticker, AMessageGivenOutsideAWindowWaitsForTheStripToShow) {
    ticker->removeFromSuperview();
    ticker->setText("Road works on the coast");
    // The waiting message holds the strip just as a scrolling one does, although
    // scrollInProgress() is still false.
    ticker->setText("Dropped");  // one waits already
    EXPECT_FALSE(ticker->scrollInProgress());
    // Long enough for the whole scroll, had it started. The time spent outside the window must not
    // count towards it, which the position of 320 below confirms.
    ui.advance(10);
    EXPECT_EQ(listener->finished, 0) << "nothing ended unseen";

    window->addSubview(ticker.get());
    ui.frame();
    EXPECT_EQ(ticker->text(), "Road works on the coast");
    EXPECT_TRUE(ticker->scrollInProgress());
    EXPECT_NEAR(shownX(), 320, 1.5) << "from past the right edge";
    ui.advance(10);
    EXPECT_EQ(listener->finished, 1);
}

TEST_F(Ticker, TheCloseButtonTellsTheDelegateAndAGoneDelegateIsNotCalled) {
    ui.tap(ticker->closeButton());
    EXPECT_EQ(listener->closes, 1);
    ticker->setText("Road works on the coast");
    // Lets go of the fixture's reference in mid-scroll, so the end of the scroll has to clear the
    // message with nobody to tell.
    listener = nullptr;  // the delegate goes while the message scrolls
    ui.advance(10);
    EXPECT_FALSE(ticker->scrollInProgress());
}

// The message list, driven through a source the test answers.
class TickerMessages : public ::testing::Test {
protected:
    // The list belongs to the process, so what an earlier test left is dropped first. The source's
    // functions capture this fixture, which is why TearDown resets again while the fixture still
    // exists. A fetch is only counted and its callback kept, so each test decides when, or
    // whether, it is answered.
    void SetUp() override {
        OFTickerProxy::reset();
        OFTickerProxy::setSource({.isOnline = [this] { return online; },
                                  .fetchFirstPage =
                                      [this](std::function<void(std::vector<std::string>)> received) {
                                          ++fetches;
                                          pending = std::move(received);
                                      }});
    }
    void TearDown() override { OFTickerProxy::reset(); }
    void answer(std::vector<std::string> messages) {
        ASSERT_TRUE(pending);
        // The callback is taken out and the member cleared before the call, so a fetch started
        // from inside it would be kept and not wiped. The explicit null is needed because a
        // moved-from function has no specified state.
        auto received = std::move(pending);
        pending = nullptr;
        received(std::move(messages));
    }
    core::Ref<TickerListener> recipient() {
        return core::makeInitialised(new TickerListener, [](TickerListener&) { return true; });
    }

    bool online = true;
    int fetches = 0;
    std::function<void(std::vector<std::string>)> pending;
};

TEST_F(TickerMessages, MessagesCycleInPageOrderAndOnlyOneFetchIsMade) {
    auto dashboard = recipient();
    OFTickerProxy::getNextMessage(dashboard.get());
    EXPECT_TRUE(dashboard->heard.empty()) << "nothing before the fetch answers";
    answer({"one", "two", "three"});
    // The answer itself hands "one" to the waiting recipient. The four asks then give two, three,
    // one and two, making five messages from one fetch.
    for (int i = 0; i < 4; ++i) OFTickerProxy::getNextMessage(dashboard.get());
    EXPECT_EQ(dashboard->heard, (std::vector<std::string>{"one", "two", "three", "one", "two"}));
    EXPECT_EQ(fetches, 1);
}

TEST_F(TickerMessages, AQueuedMessageGoesToTheFrontAndComesNextOnlyOnceTheIndexWraps) {
    auto dashboard = recipient();
    OFTickerProxy::getNextMessage(dashboard.get());
    answer({"one", "two"});  // "one" handed out
    OFTickerProxy::queueNewMessage("local");
    EXPECT_EQ(*OFTickerProxy::messages(), (std::vector<std::string>{"local", "one", "two"}));
    // After "one" the next index is 1. Inserting "local" at the front moves "one" to that index,
    // so it is heard a second time; then comes "two" at index 2, and the wrap to 0 reaches
    // "local".
    for (int i = 0; i < 3; ++i) OFTickerProxy::getNextMessage(dashboard.get());
    EXPECT_EQ(dashboard->heard, (std::vector<std::string>{"one", "one", "two", "local"}));
}

TEST_F(TickerMessages, OfflineNothingIsFetchedUntilTheClientIsOnlineThenTheFirstComesAtOnce) {
    online = false;
    auto dashboard = recipient();
    OFTickerProxy::getNextMessage(dashboard.get());
    EXPECT_EQ(fetches, 0);
    online = true;  // the dashboard switched to online mode asks again
    // This ask makes the fetch, and its answer reaches the recipient without a third call.
    OFTickerProxy::getNextMessage(dashboard.get());
    EXPECT_EQ(fetches, 1);
    answer({"Road works on the coast"});
    EXPECT_EQ(dashboard->heard, std::vector<std::string>{"Road works on the coast"});
}

TEST_F(TickerMessages, AFailedFetchLeavesNoListSoTheNextAskFetchesAgain) {
    auto dashboard = recipient();
    OFTickerProxy::getNextMessage(dashboard.get());
    pending = nullptr;  // the request failed: nothing is called
    // No list at all, unlike the empty list two tests below: this state makes the next ask fetch
    // again.
    EXPECT_FALSE(OFTickerProxy::messages());
    OFTickerProxy::getNextMessage(dashboard.get());
    EXPECT_EQ(fetches, 2);
    answer({"late"});
    // Heard once although the same recipient asked twice, since it waits as one recipient and not
    // once per ask.
    EXPECT_EQ(dashboard->heard, std::vector<std::string>{"late"});
}

TEST_F(TickerMessages, AnEmptyListHandsOutNothingAndRemembersNobody) {
    auto dashboard = recipient();
    OFTickerProxy::getNextMessage(dashboard.get());
    answer({});
    OFTickerProxy::getNextMessage(dashboard.get());
    EXPECT_TRUE(dashboard->heard.empty());
    EXPECT_EQ(fetches, 1) << "an empty list is a list: no further fetch";
    // Queueing puts the message in the empty list but calls nobody; the recipient hears it only by
    // asking again.
    OFTickerProxy::queueNewMessage("local");
    OFTickerProxy::getNextMessage(dashboard.get());
    EXPECT_EQ(dashboard->heard, std::vector<std::string>{"local"});
}

TEST_F(TickerMessages, ARecipientThatGoesOrSaysNeverMindIsNotCalled) {
    auto gone = recipient();
    OFTickerProxy::getNextMessage(gone.get());
    gone = nullptr;
    answer({"one"});  // nobody waiting: no crash, nothing handed out
    // The index has not moved, so "one" was not used up and is still the first message for whoever
    // asks next.
    EXPECT_EQ(OFTickerProxy::nextIndex(), 0u);

    OFTickerProxy::reset();
    // Run by hand to install the source again for the second half. The fetch count carries on from
    // the first half, so it is not checked here.
    SetUp();
    auto stays = recipient(), other = recipient();
    OFTickerProxy::getNextMessage(stays.get());
    // Only the remembered recipient can withdraw its own request. The next call does so, and the
    // answer then finds nobody waiting.
    OFTickerProxy::neverMind(other.get());  // not the remembered one: kept
    OFTickerProxy::neverMind(stays.get());
    answer({"one"});
    EXPECT_TRUE(stays->heard.empty());
}

}  // namespace
