// The conversation page against the test server: opened with a player and
// no id it starts the conversation, loads its first page and polls every
// 3 s on the stepped clock, a later post joining at the bottom; one whose
// first page is empty shows the online line, then the player's sent line
// and the other's reply as the polls bring them; a start
// answer of any other size shows the IM error and loads nothing; "Send"
// POSTs post[body] (the field keeping its height), an empty field sends
// nothing and a failed send keeps the text; the field's return key sends the line as "Send" does; the other
// player's presence pushes add online lines (no one else's), posts of other conversations are not shown; a
// failed poll closes the page; with the keyboard up the last line sits whole just above the message bar and
// the navigation bar stays; the bubbles take the side of their author.
#include <gtest/gtest.h>

#include "online/client/net/OFPoller.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/messaging/ForumRecords.h"
#include "online/pages/messaging/OFConversationCells.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/tests/inbox/MessagingStage.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FontShaping.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/testing/HostileText.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/KeyboardMode.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"
#include "tools/testserver/endpoints/EndpointHelpers.h"

namespace {

using testserver::get;
using testserver::post;

// Drives a conversation page on a test stage with a stepped clock and checks it from two ends: the
// requests in the server's log and the rows the table shows. A test seeds players and posts, puts
// a page in m_page, mostly through open(), then acts on its message bar or announces records. The
// row helpers and pollOnce() read m_page unchecked, so it must be set before they are called. New
// records join at the bottom, so the last row tells what arrived last. Waits step frames until the
// server's log and the client's state both agree.
class Conversation : public messagingtesting::MessagingStage {
protected:
    // The conversation page for `id` (none: to be started) with `user`, shown and loaded.
    // `overAPage`: pushed over a plain page, as the inbox pushes it, so it
    // has a navigation bar.
    OFConversationController* open(std::optional<std::string> id, OFUser* user, bool overAPage = false) {
        // m_page owns the page and the caller gets a raw pointer, which is good until m_page is
        // set again.
        m_page = OFConversationController::conversationWithId(std::move(id), user);
        if (overAPage) {
            core::Ref<ui::ViewController> below = ui::ViewController::viewController();
            below->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 400)).get());
            show(below.get());
            stage().navigation()->pushViewController(m_page.get(), false);
        } else {
            show(m_page.get());
        }
        // An EXPECT, since gtest's fatal ASSERT needs a function returning void. A failed load is
        // recorded but the test goes on, so callers check what they get back before using it.
        EXPECT_TRUE(waitLoaded());
        // A page that did not load may have no message box, so it is tested first.
        if (m_page->messageBox()) m_page->messageBox()->setProvider(m_provider.get());
        return m_page.get();
    }
    // A new conversation with Bo, open: its message bar (null when the page
    // did not load), its id and the path its lines are posted to.
    struct OpenConversation {
        // Borrowed from the page in m_page, so use it only while m_page still holds that page.
        OFConversationMessageBoxController* bar = nullptr;
        std::string id;
        std::string posts;
    };
    OpenConversation openConversationWithBo() {
        core::Ref<OFUser> bo = addPlayer("Bo");
        OpenConversation c;
        c.id = startConversationWith(*bo);
        // For id 12 this is "discussions/12/posts.xml". The same path serves the GETs of the first
        // page and the polls as well as the POSTs, so log counts must name the method.
        c.posts = "discussions/" + c.id + "/posts.xml";
        OFConversationController* page = open(c.id, bo.get());
        c.bar = page ? page->messageBox() : nullptr;
        return c;
    }
    // The record shown on the table's last row.
    core::Object* lastRecord() {
        // With 3 rows the last index is 2; an empty table gives null instead of asking for row -1.
        const int rows = m_page->numCellsInSection(0);
        return rows > 0 ? m_page->recordAtIndexPath(ui::IndexPath{0, rows - 1}) : nullptr;
    }
    // Whether the last row lies, at least in part, in the table's visible band.
    bool lastRowIsInSight() {
        ui::TableView* table = m_page->tableView();
        const int rows = m_page->numCellsInSection(0);
        if (!table || rows == 0) return false;
        // Row rectangles are in content coordinates, so the visible band runs from the content
        // offset down by the table's height. With offset 0 and height 400, a row from 380 to 420
        // counts as in sight, while one starting at exactly 400 does not.
        const gfx::Rect last = table->rectForRowAtIndexPath(ui::IndexPath{0, rows - 1});
        const float top = table->contentOffset().y;
        return last.maxY() > top && last.origin.y < top + table->frame().size.height;
    }
    // Gives an empty string for an empty table and for a record of any other kind, so an empty
    // result does not tell which of the two it was.
    std::string lastRowText() {
        core::Object* record = lastRecord();
        if (auto* status = dynamic_cast<OFOnlineStatus*>(record)) return status->text();
        if (auto* posted = dynamic_cast<messaging::OFForumPost*>(record)) return posted->body;
        return {};
    }
    // Steps the clock by one polling period and waits for the poll's answer.
    void pollOnce(const std::string& path) {
        // Counted before the clock moves, because the first page's GET and earlier polls have the
        // same path and would otherwise end the wait at once.
        const size_t before = srv().log().count(get(path));
        // One period, as the poller's frequency of 3 asserted in the first test; a change of that
        // frequency must be made here too.
        stage().driver().advance(3);
        // A failure here returns from pollOnce() only, and the calling test runs on.
        ASSERT_TRUE(stage().waitUntil([&] {
            stage().driver().frame();
            // The log grows when the request reaches the server, and the poller is idle again once
            // the client has dealt with the answer. Neither says the row is shown, so callers wait
            // for its text separately.
            return srv().log().count(get(path)) > before && !m_page->poller()->isPollInFlight();
        }));
    }
    // Wraps a single record in a series and posts it under the given name. Tests read the rows
    // straight after the call with no frame between, so they rely on the page handling the
    // notification at once.
    static void announce(const char* notification, core::Object* record) {
        core::Ref<OFPaginatedSeries> records = OFPaginatedSeries::paginatedSeriesWithObject(record);
        core::NotificationCenter::defaultCenter().postNotificationName(notification, records.get());
    }

    // Tests that need another way of showing the page set this themselves instead of calling
    // open().
    core::Ref<OFConversationController> m_page;
};

TEST_F(Conversation, WithAPlayerAndNoIdItStartsTheConversationThenLoadsAndPollsEveryThreeSeconds) {
    core::Ref<OFUser> bo = addPlayer("Bo");
    OFConversationController* page = open(std::nullopt, bo.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "Bo");
    // The start request has to be logged once; its parameter shows which player the conversation
    // is for.
    const testserver::LogEntry start = srv().log().only(post("discussions.xml"));
    EXPECT_EQ(start.paramValue("discussion[other_user_id]"), bo->userId());
    // The client passed no id, so the expected one is read from the server and compared with what
    // the page took from the answer.
    const std::string id = lastConversationId();
    ASSERT_EQ(page->conversationId(), std::optional<std::string>(id));
    const std::string posts = "discussions/" + id + "/posts.xml";
    EXPECT_EQ(srv().log().only(get(posts)).paramValue("page"), "1");
    ASSERT_NE(page->poller(), nullptr);
    EXPECT_EQ(page->poller()->getPollingFrequency(), 3);

    postInConversation(id, std::stoi(bo->userId()), "Race you to the lighthouse?");
    pollOnce(posts);
    const testserver::LogEntry poll = srv().log().all(get(posts)).back();
    EXPECT_EQ(poll.paramValue("last_seen_post_id"), "0") << "nothing seen in an empty conversation";
    // pollOnce() ends with the poller, not with the table, so more frames may pass before the row
    // is there.
    ASSERT_TRUE(stage().waitUntil([&] {
        stage().driver().frame();
        return lastRowText() == "Race you to the lighthouse?";
    })) << "the polled post at the bottom";

    postInConversation(id, 0, "Only if the bridge is open");
    pollOnce(posts);
    ASSERT_TRUE(stage().waitUntil([&] {
        stage().driver().frame();
        return lastRowText() == "Only if the bridge is open";
    }));
    // One online line and two posts make 3; a first post added again by the second poll would make
    // 4.
    EXPECT_EQ(page->numCellsInSection(0), 3) << "Bo's online line and each post once";
    // The last logged GET is the second poll, sent after the first post was shown, so it must
    // carry a seen post's id in place of 0.
    EXPECT_NE(srv().log().all(get(posts)).back().paramValue("last_seen_post_id"), "0");
}

TEST_F(Conversation, AConversationStartedEmptyShowsTheOnlineLineItsOwnSentLineAndThePolledReply) {
    core::Ref<OFUser> bo = addPlayer("Bo");
    OFConversationController* page = open(startConversationWith(*bo), bo.get());
    ASSERT_NE(page, nullptr);
    const std::string id = lastConversationId();
    const std::string posts = "discussions/" + id + "/posts.xml";
    EXPECT_EQ(lastRowText(), "Bo is offline") << "the other player's line, though the first page is empty";
    EXPECT_EQ(page->emptyDataSetMessage(), std::nullopt) << "a shown line replaces the invitation";

    OFConversationMessageBoxController* bar = page->messageBox();
    ASSERT_NE(bar, nullptr);
    // The keyboard is raised before sending so that the later check on the last row covers a table
    // that was resized for it.
    bar->messageField()->becomeFirstResponder();
    ASSERT_TRUE(stage().waitUntil([&] {
        settle();
        return page->isKeyboardShown();
    }));
    bar->messageField()->setText("hello there");
    bar->send();
    ASSERT_TRUE(stage().waitUntil([&] {
        stage().driver().frame();
        // Both are needed: the count shows the request arrived, and isSubmitting() turning false
        // shows the bar has finished with the answer.
        return srv().log().count(post(posts)) == 1 && !bar->isSubmitting();
    }));
    pollOnce(posts);
    ASSERT_TRUE(stage().waitUntil([&] {
        stage().driver().frame();
        return lastRowText() == "hello there";
    })) << "the sent line, brought back by the poll";
    // Lets running motion end, since a row measured in the middle of a scroll could be in or out
    // of sight by chance.
    settle();
    EXPECT_TRUE(lastRowIsInSight()) << "not scrolled away by the keyboard's coming and going";

    postInConversation(id, std::stoi(bo->userId()), "Hello! Race you?");
    pollOnce(posts);
    ASSERT_TRUE(stage().waitUntil([&] {
        stage().driver().frame();
        return lastRowText() == "Hello! Race you?";
    })) << "the other player's reply";
    // The online line, the sent line and the reply: the sent line must not appear a second time
    // when the next poll comes.
    EXPECT_EQ(page->numCellsInSection(0), 3) << "the online line and each post once";
}

TEST_F(Conversation, AStartAnswerOfAnyOtherSizeShowsTheIMErrorAndLoadsNothing) {
    core::Ref<OFUser> bo = addPlayer("Bo");
    // One complete record, used twice for an answer of two; with the empty string this covers the
    // sizes on both sides of one, 0 and 2.
    const std::string conversation = "<conversation><id>77</id><subject>Ann and Bo</subject></conversation>";
    for (const std::string& records : {std::string(), conversation + conversation}) {
        SCOPED_TRACE(records.empty() ? "no record" : "two records");
        // The canned answer is good for a single request, so each round sets its own before the
        // page asks.
        srv().on(post("discussions.xml")).times(1).reply(testserver::endpoints::resources(records));
        // Not opened through open(), which expects the page to load.
        m_page = OFConversationController::conversationWithId(std::nullopt, bo.get());
        show(m_page.get());
        auto* deadEnd = waitForPage<OFDeadEndErrorController>();
        ASSERT_NE(deadEnd, nullptr);
        EXPECT_EQ(deadEnd->message(), OFConversationController::kStartErrorMessage);
        EXPECT_EQ(m_page->conversationId(), std::nullopt);
        EXPECT_EQ(m_page->poller(), nullptr);
        // A page that took the first of the two records would ask for conversation 77, so this
        // count catches it in the second round.
        EXPECT_EQ(srv().log().count(get("discussions/77/posts.xml")), 0u);
        // Takes the error page away, so that the second round's wait cannot be met by the page
        // left from the first.
        stage().navigation()->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(Conversation, SendPostsTheBodyAnEmptyFieldSendsNothingAndAFailedSendKeepsTheText) {
    const OpenConversation c = openConversationWithBo();
    ASSERT_NE(c.bar, nullptr);
    OFConversationMessageBoxController* bar = c.bar;
    const std::string& posts = c.posts;
    // Both heights are taken before anything is typed, as the reference for the checks after
    // typing and after sending.
    const float fieldHeight = bar->messageField()->frame().size.height;
    const float barHeight = bar->view()->frame().size.height;

    // Sent with the field still empty. Nothing is checked here: a request from it would show
    // later, when exactly one POST is expected in the log.
    bar->send();
    bar->messageField()->setText("hi");
    EXPECT_EQ(bar->messageField()->frame().size.height, fieldHeight)
        << "a short line keeps the field's height";
    bar->send();
    // Read before any frame or wait, so the field must empty on sending and not on the server's
    // answer.
    EXPECT_EQ(bar->messageField()->text(), "") << "the field empties as the message goes";
    EXPECT_EQ(bar->messageField()->frame().size.height, fieldHeight) << "and keeps its height";
    EXPECT_EQ(bar->view()->frame().size.height, barHeight);
    ASSERT_TRUE(
        stage().waitUntil([&] { return srv().log().count(post(posts)) == 1 && !bar->isSubmitting(); }));
    EXPECT_EQ(srv().log().only(post(posts)).paramValue("post[body]"), "hi") << "the empty field sent nothing";

    // Fails only the next POST; the first message has already been stored.
    srv().on(post(posts)).times(1).reply(testserver::Reply::status(500));
    bar->messageField()->setText("hi");
    bar->send();
    ASSERT_TRUE(stage().waitUntil([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(bar->messageField()->text(), "hi") << "a failed send gives the text back";
    // Both messages read "hi", so it is the number of entries that counts: one entry means the
    // failed send stored nothing.
    EXPECT_EQ(srv().model().messaging().postBodies(std::stoi(c.id)), (std::vector<std::string>{"hi"}));
}

TEST_F(Conversation, TheReturnKeySendsTheLineInPlaceOfANewLine) {
    const OpenConversation c = openConversationWithBo();
    ASSERT_NE(c.bar, nullptr);
    OFConversationMessageBoxController* bar = c.bar;
    const std::string& posts = c.posts;
    // Return is given to the inner text view, because that is the view that takes the keys, not
    // the field around it.
    ui::TextView* line = bar->messageField()->internalTextView();
    ASSERT_TRUE(line->becomeFirstResponder());

    // Must neither add a line nor send; the wait for exactly one POST below would fail had this
    // sent an empty message.
    line->insertReturn();
    EXPECT_EQ(bar->messageField()->text(), "") << "Return in an empty field adds no new line";
    bar->messageField()->setText("see you");
    line->insertReturn();
    EXPECT_EQ(bar->messageField()->text(), "") << "the field empties as the line goes";
    ASSERT_TRUE(
        stage().waitUntil([&] { return srv().log().count(post(posts)) == 1 && !bar->isSubmitting(); }));
    EXPECT_EQ(srv().log().only(post(posts)).paramValue("post[body]"), "see you");
}

// At a desktop a conversation started with a player opens with its message
// box taking the keys once the bar is in place (the text view shown, not
// the rounded field drawn under it): the first line typed, with Return, is
// sent as typed.
TEST_F(Conversation, AtADesktopANewConversationTakesTheFirstLineTypedAndReturnSendsIt) {
    // Pushed with its slide over a page, as a profile's Message pushes it:
    // the message bar is put in place after the page has appeared.
    core::Ref<ui::ViewController> below = ui::ViewController::viewController();
    below->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 400)).get());
    show(below.get());
    core::Ref<OFUser> bo = addPlayer("Bo");
    // open() pushes without animation, so this test pushes the page itself to have the slide.
    m_page = OFConversationController::conversationWithId(std::nullopt, bo.get());
    OFConversationController* page = m_page.get();
    stage().navigation()->pushViewController(page, true);
    ASSERT_TRUE(waitLoaded());
    ASSERT_NE(page->messageBox(), nullptr);
    page->messageBox()->setProvider(m_provider.get());
    // Moves the clock on by a second so that the slide and what follows it are over before the
    // first responder is read.
    stage().driver().advance(1.0);
    ui::Window* window = ui::Application::sharedApplication().keyWindow();
    ASSERT_NE(window, nullptr);
    const core::Ref<ui::Responder> first = window->firstResponder();
    EXPECT_EQ(first.get(), page->messageBox()->messageField()->internalTextView())
        << (first ? first->className() : "nothing") << " takes the keys";
    // Typed as key input to the window instead of set on the field, so the text arrives only if
    // the right view has the focus.
    stage().driver().type("see you");
    stage().driver().key(gl::Key::Return);
    const std::string posts = "discussions/" + lastConversationId() + "/posts.xml";
    ASSERT_TRUE(stage().waitUntil(
        [&] { return srv().log().count(post(posts)) == 1 && !page->messageBox()->isSubmitting(); }));
    EXPECT_EQ(srv().log().only(post(posts)).paramValue("post[body]"), "see you");
    EXPECT_EQ(page->messageBox()->messageField()->internalTextField()->text(), "")
        << "nothing typed into the field under the box";
}

TEST_F(Conversation, PresenceOfTheOtherPlayerAddsOnlineLinesAndOtherRecordsAreLeftOut) {
    core::Ref<OFUser> bo = addPlayer("Bo");
    const std::string id = startConversationWith(*bo);
    postInConversation(id, std::stoi(bo->userId()), "Tea at the harbour?");
    OFConversationController* page = open(id, bo.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(lastRowText(), "Bo is offline") << "the line the first page ends with";

    // A separate object given Bo's id, so the page has to recognise the player by value; comparing
    // pointers would miss him. The stranger keeps an id of his own.
    core::Ref<OFUser> online = addPlayer("Bo", true);
    online->setResourceId(bo->userId());
    core::Ref<OFUser> stranger = addPlayer("Cy", true);
    announce("user_discovered", stranger.get());
    EXPECT_EQ(lastRowText(), "Bo is offline") << "someone else's presence";
    announce("user_discovered", online.get());
    EXPECT_EQ(lastRowText(), "Bo is ONLINE");

    core::Ref<core::Object> made = messaging::OFForumPost::kClass.create();
    auto& elsewhere = dynamic_cast<messaging::OFForumPost&>(*made);
    // For id 12 this gives 120, a different conversation whose id begins with the same characters,
    // so comparing only the start of the ids would fail here.
    elsewhere.discussionId = id + "0";
    elsewhere.body = "wrong conversation";
    announce("post_discovered", &elsewhere);
    EXPECT_EQ(lastRowText(), "Bo is ONLINE") << "a post of another conversation";
    // The post, the offline line and the online line; the stranger and the foreign post added
    // none.
    EXPECT_EQ(page->numCellsInSection(0), 3);
}

// However long the other player's name, the line keeps its status whole:
// the name gives way, ending in "…", and the line fits its label.
TEST_F(Conversation, ALongNameEndsBeforeTheStatusAndTheStatusStaysWhole) {
    const struct {
        const char* name;
        const char* shown;  // the whole line, or only its end when the name is cut
        bool cut;
    } cases[] = {
        {"Bo", "Bo is offline", false},
        {"Bartholomew Featherstonehaugh-Cholmondeley of Kirkcudbright", "\u2026 is offline", true},
    };
    for (const auto& c : cases) {
        core::Ref<OFUser> player = addPlayer(c.name);
        const std::string id = startConversationWith(*player);
        OFConversationController* page = open(id, player.get());
        ASSERT_NE(page, nullptr) << c.name;
        const int rows = page->numCellsInSection(0);
        // Null when the last row's cell is of another kind or the table has none for it, hence the
        // check before use.
        auto* cell = dynamic_cast<OFOnlineStatusCell*>(
            page->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, rows - 1}));
        ASSERT_NE(cell, nullptr) << c.name;
        // Lays the cell out first, as the text and bounds read below depend on the label's final
        // width.
        cell->layoutIfNeeded();
        ui::Label* label = cell->statusLabel();
        const std::string text = label->text();
        const std::string shown = c.shown;
        // The strict size comparison demands that some of the name is left before the ellipsis,
        // since the bare ending alone would also pass ends_with.
        if (c.cut)
            EXPECT_TRUE(text.size() > shown.size() && text.ends_with(shown)) << text;
        else
            EXPECT_EQ(text, shown);
        // Measured in the label's own font, so the text must fit as it stands without the label
        // cutting it again.
        EXPECT_LE(gfx::sizeWithFont(text, label->font()).width, label->bounds().size.width) << text;
    }
}

TEST_F(Conversation, AFailedPollClosesThePage) {
    core::Ref<OFUser> bo = addPlayer("Bo");
    const std::string id = startConversationWith(*bo);
    core::Ref<ui::ViewController> root = ui::ViewController::viewController();
    root->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 400)).get());
    show(root.get());
    OFConversationController* page = open(id, bo.get());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(stage().page(), page);

    // Another poller's failure is not the page's business.
    core::Ref<OFPoller> other = OFPoller::pollerWithProvider(m_provider.get(), "users/@me/activities.xml");
    // The notification's object is the poller that failed, and the page must compare it with its
    // own before closing.
    core::NotificationCenter::defaultCenter().postNotificationName(OFPollerNotificationPollingFailed,
                                                                   other.get());
    EXPECT_EQ(stage().page(), page);

    // Set after the page has opened, so the first page loads normally and it is the poll that
    // fails.
    srv().on(get("discussions/" + id + "/posts.xml")).reply(testserver::Reply::status(500));
    stage().driver().advance(3);
    ASSERT_TRUE(stage().waitUntil([&] {
        settle();
        return stage().page() == root.get();
    }));
}

TEST_F(Conversation, AGrowingMessageFieldRaisesTheBarAndScrollsTheTableByTheGrowthOnly) {
    core::Ref<OFUser> bo = addPlayer("Bo");
    const std::string id = startConversationWith(*bo);
    for (int i = 0; i < 2; ++i) postInConversation(id, std::stoi(bo->userId()), "Lap " + std::to_string(i));
    OFConversationController* page = open(id, bo.get());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->messageBox(), nullptr);
    ui::TableView* table = page->tableView();
    // Makes the content 200 higher than the table, which gives the offset room from 0 to 200. The
    // expected 40 + 18 = 58 then lies inside the range and is not clamped.
    table->setContentSize(gfx::Size{table->frame().size.width, table->frame().size.height + 200});
    table->setContentOffset(gfx::Point{0, 40}, false);
    OFExpandableSinglelineTextField* field = page->messageBox()->messageField();
    ui::View* bar = page->messageBox()->view();
    const float barHeight = bar->frame().size.height;
    EXPECT_EQ(barHeight, field->frame().size.height + 6) << "the field and its margin";
    const float line = 18;

    struct Step {
        float fieldGrowth;
        float offsetAfter;
    };
    // The first step grows the field by 18 and moves the offset from 40 to 58; the second takes
    // the 18 back and must leave the offset at 58.
    for (const Step& step : {Step{line, 40 + line}, Step{-line, 40 + line}}) {
        gfx::Rect frame = field->frame();
        frame.size.height += step.fieldGrowth;
        field->setFrame(frame);
        // The frame was set by hand, so the page is told of it through the call it gets when the
        // field resizes.
        page->multilineTextFieldDidResize(field);
        settle();
        EXPECT_EQ(bar->frame().size.height, field->frame().size.height + 6) << step.fieldGrowth;
        EXPECT_EQ(table->contentOffset().y, step.offsetAfter)
            << "growing scrolls by the growth, shrinking not";
    }
    // The growth of 18 and the shrinking of 18 cancel out, so no height may be left over.
    EXPECT_EQ(bar->frame().size.height, barHeight);
}

TEST_F(Conversation, WithTheKeyboardUpTheLastLineSitsWholeJustAboveTheMessageBar) {
    const ui::testing::KeyboardMode screenKeyboard("screen");  // the on-screen keyboard, as on a touch screen
    core::Ref<OFUser> bo = addPlayer("Bo");
    const std::string id = startConversationWith(*bo);
    // Eight long posts make the content taller than the table, so its end comes into view only by
    // scrolling. Even numbers are Bo's, odd ones are posted with author 0.
    for (int i = 0; i < 8; ++i)
        postInConversation(id, i % 2 ? 0 : std::stoi(bo->userId()),
                           "Lap " + std::to_string(i) +
                               ": the coast road was clear all the way from the bridge to the harbour, "
                               "and the nitro token came right after the lighthouse. The snowline pass was "
                               "closed again, so the long way round the bay it was, twice, in the dark, with "
                               "the traffic of the ferry coming the other way all the time.");
    OFConversationController* page = open(id, bo.get(), true);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->messageBox(), nullptr);
    ASSERT_FALSE(page->navigationController()->isNavigationBarHidden());
    // Adds an online line below the posts, which makes it the last row that is measured further
    // down.
    page->updateOnlineStatus(bo.get(), true);
    page->messageBox()->messageField()->setText("Deal. See you on the grid");
    page->messageBox()->messageField()->becomeFirstResponder();
    ASSERT_TRUE(stage().waitUntil([&] {
        settle();
        return page->isKeyboardShown();
    }));
    // The keyboard flag may be set before the table has come to rest, so positions are read after
    // one more settling.
    settle();
    ASSERT_EQ(lastRowText(), "Bo is ONLINE");

    ui::TableView* table = page->tableView();
    const gfx::Rect last = table->rectForRowAtIndexPath(ui::IndexPath{0, page->numCellsInSection(0) - 1});
    const float tableTop = table->superview()->convertPointToWindow(table->frame().origin).y;
    // Turns a content position into a window one. With the table's top at 64, the row's end at
    // 1500 and the offset at 1300, it lies at 264.
    const float lastBottom = tableTop + last.maxY() - table->contentOffset().y;
    ui::View* bar = page->messageBox()->view();
    const float barTop = bar->convertPointToWindow(gfx::Point{0, 0}).y;
    const float keyboardTop = stage().window()->bounds().height() - ui::Keyboard::kPortraitHeight;
    // The half point here and below allows for rounding in the layout.
    EXPECT_LE(barTop + bar->frame().size.height, keyboardTop + 0.5f) << "the bar rests on the keyboard";
    const float tableBottom = tableTop + table->frame().size.height;
    EXPECT_LE(tableBottom, barTop + 0.5f) << "the table ends above the bar";
    EXPECT_LE(lastBottom, barTop + 0.5f) << "the last line is not under the bar";
    // With the check before it, this holds the last line's end between the table's bottom and the
    // bar's top; a table stopped short of its end would fail here.
    EXPECT_GE(lastBottom, tableBottom - 0.5f) << "the table shows its end";
    // The navigation bar and its back button stay in view.
    ui::NavigationBar* navigation = page->navigationController()->navigationBar();
    EXPECT_FALSE(page->navigationController()->isNavigationBarHidden());
    // A page moved up as a whole to make room for the keyboard would put the bar at a negative
    // position.
    EXPECT_GE(navigation->convertPointToWindow(gfx::Point{0, 0}).y, 0);
}

TEST_F(Conversation, BubblesTakeTheSideOfTheirAuthorAndAOneLinePostIs64High) {
    core::Ref<ui::TableViewCell> made = OFControllerLoader::loadCell(OFConversationCell::kCellName, nullptr);
    auto* cell = dynamic_cast<OFConversationCell*>(made.get());
    ASSERT_NE(cell, nullptr);
    core::Ref<OFUser> me = OFUser::user();
    // The cell tells the player's own posts by the author's id, so this user needs the id of the
    // player signed in, while Bo has another.
    me->setResourceId(std::to_string(m_user));
    me->setName("Ann");
    core::Ref<OFUser> bo = addPlayer("Bo");
    struct Case {
        OFUser* author;
        float bubbleX, pictureX;
        bool green;
    };
    // One cell is used for both authors, so the second round also shows that the side, colour and
    // picture position of the first are undone. The own picture stands at 320 - 40 - 14 = 266 and
    // the other's bubble at 40 + 28 = 68.
    for (const Case& c : {Case{me.get(), 7, 320 - 40 - 14, true}, Case{bo.get(), 40 + 28, 14, false}}) {
        SCOPED_TRACE(c.author->name());
        core::Ref<core::Object> record = messaging::OFForumPost::kClass.create();
        auto& line = dynamic_cast<messaging::OFForumPost&>(*record);
        line.author = core::keepAlive(static_cast<OFResource*>(c.author));
        line.body = "Morning!";
        line.date = "2026-12-01T10:00:00Z";
        cell->changeResource(&line);
        EXPECT_EQ(cell->bubbleView(), c.green ? cell->greenBubbleView() : cell->greyBubbleView());
        // Comparing two bools for inequality means the green bubble is hidden exactly when the
        // case is not green; with the next line, one bubble is shown and the other hidden.
        EXPECT_NE(cell->greenBubbleView()->isHidden(), c.green);
        EXPECT_NE(cell->greyBubbleView()->isHidden(), !c.green);
        EXPECT_EQ(cell->bubbleView()->frame().origin.x, c.bubbleX);
        EXPECT_EQ(cell->authorPictureView()->frame().origin.x, c.pictureX);
        EXPECT_EQ(cell->authorLabel()->text(), c.author->name() + " | ");
        EXPECT_EQ(cell->dateLabel()->text(), "Dec 1, 2026 10:00");
        EXPECT_EQ(cell->frame().size.height, OFConversationCell::kMinimumHeight);
    }
}

// A bubble whose author and body hold a letter under 40,000 pairs of a
// mark and each kind of invisible character measures and draws them with
// a few texts of at most 31 characters handed to the shaper.
TEST_F(Conversation, BubblesHandTheShaperBoundedClustersWhateverPartsTheMarks) {
    core::Ref<ui::TableViewCell> made = OFControllerLoader::loadCell(OFConversationCell::kCellName, nullptr);
    auto* cell = dynamic_cast<OFConversationCell*>(made.get());
    ASSERT_NE(cell, nullptr);
    for (const gfx::testing::PartingCharacter& parting : gfx::testing::kPartingCharacters) {
        const std::string hostile = gfx::testing::marksPartedBy(parting.utf8, 40000);
        core::Ref<OFUser> author = addPlayer(hostile);
        core::Ref<core::Object> record = messaging::OFForumPost::kClass.create();
        auto& line = dynamic_cast<messaging::OFForumPost&>(*record);
        line.author = core::keepAlive(static_cast<OFResource*>(author.get()));
        line.body = hostile;
        line.date = "2026-12-01T10:00:00Z";
        // Reset after the player and the record are made, so the counts cover only the cell's
        // measuring and the drawing below.
        gfx::shapingWorkOnThisThread() = {};
        cell->changeResource(&line);
        for (ui::Label* label : {cell->authorLabel(), cell->bodyLabel()}) {
            const gfx::Size size = label->bounds().size;
            // Each label gets a canvas of its own size with 4 bytes to a pixel, hence rows of
            // width * 4 bytes.
            auto canvas =
                gfx::BitmapContext::create(nullptr, int(size.width), int(size.height), 8, int(size.width) * 4,
                                           gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);
            // Drawing goes to the context on top, so it must be popped again before the canvas
            // goes out of scope at the end of the loop body.
            gfx::pushContext(canvas.get());
            label->drawRect(label->bounds());
            gfx::popContext();
        }
        // Shows that the shaper was reached at all; without it the upper bound below would also
        // hold for labels that drew nothing.
        EXPECT_GT(gfx::shapingWorkOnThisThread().texts, 0u) << parting.name;
        // At 31 characters a cluster the bound is 16 * 31 = 496 for both labels, measured and
        // drawn, against some 80,000 characters in each string.
        EXPECT_LE(gfx::shapingWorkOnThisThread().characters, 16 * gfx::testing::kLongestCluster)
            << parting.name;
    }
}

}  // namespace
