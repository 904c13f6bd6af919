// The forum pages against the test server, made by name as the dashboard
// makes them: the topic list "Forums & Chat" with its chat entry (opening
// the global chat rooms), a topic's threads with their sticky, locked,
// count and star marks, a thread's posts under the subscription button
// (subscribe.xml / unsubscribe.xml, a failure changing nothing), the reply
// button only on an open thread, a post's author opening the profile, and
// the post form: what it sends, the "Incomplete" refusals, the reload of
// the thread below and a failed send keeping the text.
#include <gtest/gtest.h>

#include "online/pages/community/OFChatRoomSelection.h"
#include "online/pages/community/OFForumCells.h"
#include "online/pages/community/OFForumListControllers.h"
#include "online/pages/community/OFForumThreadViewController.h"
#include "online/pages/community/OFPostNewMessage.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/tests/community/CommunityStage.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

namespace {

using testserver::get;
using testserver::post;

// Drives the forum pages through row taps, button events and direct calls, then compares what the
// page shows with the test server's request log and its stored state. Most tests start at the
// topic list and go down to a thread list or a thread, waiting for each page to load before the
// next tap, because the row numbers count only once the rows are there. Failures are scripted on
// the server, and pushes, pops and reloads are waited for on the stage's clock.
class Forums : public communitytesting::CommunityStage {
protected:
    // The thread page of "Welcome" (10) in topic 1, reached from the topic list.
    OFForumThreadViewController* openWelcomeThread() {
        // Row 0 is "General" in the topic list and "Welcome" in the thread list, which holds as
        // long as the sticky thread stays first. The result is null when a page does not come up,
        // so callers must assert it before use.
        show("ForumTopicList");
        EXPECT_TRUE(waitLoaded());
        tapRow(0);
        if (!waitForPage<OFForumThreadListController>()) return nullptr;
        tapRow(0);
        return waitForPage<OFForumThreadViewController>();
    }
    ui::Button* subscribeButton(OFForumThreadViewController& page) {
        // Called for its effect, with the texts dropped: the button belongs to the leading row, so
        // that row's cell has to be made before the page is asked for it.
        stage().rowTexts(0);  // the leading row made
        return page.subscribeButton();
    }
};

TEST_F(Forums, TheTopicListShowsTheGamesTopicsAndTheChatEntryOpensTheGlobalRooms) {
    registerRunning(messaging::OFChatRoomDefinitionService::make(parts()));
    registerRunning(messaging::OFChatMessageService::make(parts()));
    core::Ref<ui::ViewController> page = show("ForumTopicList");
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(page->title(), "Forums & Chat");
    // The 1 in the path is the client application id that the stage sets in SetUp.
    EXPECT_EQ(srv().log().count(get("client_applications/1/forums.xml")), 1u) << "the local game's forums";
    // The chat entry follows the server's two topics, which makes it row 2 for the tap below.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"General", "Suggestions", "Chat Rooms"}));

    tapRow(2);
    auto* rooms = waitForPage<OFSelectChatRoomDefinitionController>();
    ASSERT_NE(rooms, nullptr) << "the entry without an id opens the chat rooms";
    // The flags on the page and the parameters of its request are checked separately, so a page
    // that is set up rightly but asks for the wrong rooms would still fail.
    EXPECT_TRUE(rooms->includeGlobalRooms());
    EXPECT_FALSE(rooms->includeApplicationRooms());
    EXPECT_FALSE(rooms->includeDeveloperRooms());
    const testserver::LogEntry request = srv().log().only(get("chat_room_definitions.xml"));
    EXPECT_EQ(request.paramValue("include_global_rooms"), "1");
    EXPECT_EQ(request.paramValue("include_application_rooms"), "0");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Lobby"}));
}

TEST_F(Forums, ThreadsShowStickyLockedCountsAndTheStarAndOnlyAnOpenThreadTakesReplies) {
    // subscribe takes the topic id by pointer, hence the named string. It runs before any page is
    // shown, so the star comes with the loaded thread and not from a tap.
    std::string topic = "1";
    srv().model().messaging().subscribe(m_user, 10, &topic, true);
    show("ForumTopicList");
    ASSERT_TRUE(waitLoaded());
    tapRow(0);
    auto* threads = waitForPage<OFForumThreadListController>();
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(threads->title(), "General");
    EXPECT_NE(threads->navigationItem()->rightBarButtonItem(), nullptr) << "the compose button";
    // The right side is a std::string, so this compares the text and not two pointers.
    EXPECT_EQ(srv().log().only(get("topics/1/discussions.xml")).param("page")->c_str(), std::string("1"));
    // Sticky and open: the mark, the count, the star; locked: no count.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Sticky | Welcome | Last post by Moderator | 3",
                                                    "Rules | Last post by Moderator",
                                                    "No More To Load | Showing 2 of 2"}));
    // The paths are section and row: both threads are in section 0, in the order of the texts
    // above.
    auto* welcome = dynamic_cast<OFForumThreadCell*>(stage().table()->cellForRowAtIndexPath({0, 0}));
    auto* rules = dynamic_cast<OFForumThreadCell*>(stage().table()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(welcome && rules);
    EXPECT_FALSE(welcome->favoritedIcon()->isHidden()) << "subscribed";
    EXPECT_TRUE(welcome->threadStatusIcon()->isHidden());
    EXPECT_GT(welcome->titleLabel()->frame().origin.x, rules->titleLabel()->frame().origin.x)
        << "a sticky title starts after the mark";
    EXPECT_TRUE(rules->postsCountLabel()->isHidden());
    EXPECT_FALSE(rules->threadStatusIcon()->isHidden()) << "locked: the lock instead of the count";
    EXPECT_TRUE(rules->favoritedIcon()->isHidden());
    // The count, the star and the lock stay inside a row narrower than the
    // screen (the framed page's table).
    const std::pair<ui::View*, OFForumThreadCell*> rightSide[] = {{welcome->postsCountLabel(), welcome},
                                                                  {welcome->favoritedIcon(), welcome},
                                                                  {rules->threadStatusIcon(), rules}};
    // Each view's bounds are converted into its row's coordinates, since a frame is relative to
    // the direct parent and would mislead for a nested view.
    for (const auto& [view, row] : rightSide)
        EXPECT_LE(view->convertRectToView(view->bounds(), row).maxX(), row->bounds().size.width)
            << "cut off at the row's right edge";

    tapRow(1);
    auto* locked = waitForPage<OFForumThreadViewController>();
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->navigationItem()->rightBarButtonItem(), nullptr) << "no reply on a locked thread";
    // With no button to press, reply is called directly: the page itself must refuse a locked
    // thread, not just hide the way in.
    locked->reply();
    EXPECT_EQ(alertText(), "Thread is Locked / Cannot post in thread. It is locked.");
}

TEST_F(Forums, TheSubscriptionButtonAddsAndRemovesTheThreadAndAFailureChangesNothing) {
    OFForumThreadViewController* page = openWelcomeThread();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "Welcome");
    // The subscription button takes row 0, so the posts start at row 1.
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{
                  "Add To My Conversations    ",
                  "Moderator | Welcome to the Varnotrek forums! Say hello and share your best distance.",
                  "Moderator | Tips and questions go in General, ideas for new roads in Suggestions.",
                  "Moderator | Keep it friendly, and no spoilers for the secret achievements.",
                  "No More To Load | Showing 3 of 3"}))
        << "the leading row, then the thread's one page of posts";
    ui::Button* button = subscribeButton(*page);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->titleForState(ui::ControlStateBit::Normal), "Add To My Conversations    ")
        << "the title as the system words it: four spaces after it and none before, so the star (the "
           "button's image) lies right against it on purpose";

    // The touch event is sent to the button itself. The thread's flag and the title are checked
    // only after the request has been answered.
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(waitLoaded());
    const testserver::LogEntry added = srv().log().only(post("discussions/10/subscribe.xml"));
    EXPECT_EQ(added.paramValue("topic_id"), "1");
    // The server's record and the page's own thread are checked apart, as either could change
    // without the other.
    EXPECT_TRUE(srv().model().messaging().isSubscribed(m_user, 10));
    EXPECT_TRUE(page->thread()->isSubscribed);
    // The title is read for the disabled state here and for the normal state before and after, so
    // the wording is seen in both.
    EXPECT_EQ(button->titleForState(ui::ControlStateBit::Disabled), "Remove From My Conversations    ");

    // The error is given once only, so the first press fails and the next press of the same button
    // reaches the server's ordinary answer.
    srv().on(post("discussions/10/unsubscribe.xml")).times(1).reply(testserver::Reply::status(500));
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The wait is for the alert, as that is the visible end of a failed request; the flag keeps
    // its value and could not signal it.
    ASSERT_TRUE(stage().waitUntil([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertText(), "Error Occurred / Could not unsubscribe from thread. Please try again later.");
    EXPECT_TRUE(page->thread()->isSubscribed) << "a failure changes nothing";
    dismissAlerts();

    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // Here the flag does change, so it serves as the signal that the request has succeeded; the
    // server's record is read after it.
    ASSERT_TRUE(stage().waitUntil([&] { return !page->thread()->isSubscribed; }));
    EXPECT_FALSE(srv().model().messaging().isSubscribed(m_user, 10));
    EXPECT_EQ(button->titleForState(ui::ControlStateBit::Normal), "Add To My Conversations    ");
}

TEST_F(Forums, APostsAuthorOpensTheProfileToldThePostAndTheThread) {
    // The profile page needs its own services, so they run before the tap that opens it.
    runProfileServices();
    OFForumThreadViewController* page = openWelcomeThread();
    ASSERT_NE(page, nullptr);
    // Row 1 is the first post, below the subscription button.
    tapRow(1);
    settle();
    auto* profile = dynamic_cast<OFProfileController*>(stage().page());
    ASSERT_NE(profile, nullptr) << "the author's profile";
    EXPECT_EQ(profile->title(), "Moderator's Profile");
    auto* reported = dynamic_cast<messaging::OFForumPost*>(profile->reportUserForumPost());
    ASSERT_NE(reported, nullptr);
    // Moderator wrote all three posts, so the author cannot tell which one was handed over; the
    // body shows that it is the tapped one.
    EXPECT_EQ(reported->body, "Welcome to the Varnotrek forums! Say hello and share your best distance.");
    EXPECT_EQ(profile->forumThreadView(), page);
}

TEST_F(Forums, ANewThreadSendsSubjectAndBodyAndEmptyFieldsAreRefused) {
    show("ForumTopicList");
    ASSERT_TRUE(waitLoaded());
    tapRow(0);
    auto* threads = waitForPage<OFForumThreadListController>();
    ASSERT_NE(threads, nullptr);
    threads->post();
    settle();
    auto* form = dynamic_cast<OFPostNewMessage*>(stage().page());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "New Post");
    // Set before any submit, so the form's requests go out through the test's own provider.
    form->setProvider(m_provider.get());
    EXPECT_FALSE(form->subjectView()->isHidden());
    EXPECT_TRUE(form->subjectField()->isFirstResponder()) << "the subject takes the keyboard";
    // The subject's label shows whole, in ink that stands out from the form,
    // and the field starts after it.
    const ui::Label* subjectLabel = nullptr;
    // The label is looked up among the subviews, and the last one found is kept; the text check
    // below confirms that it is the right one.
    for (const auto& v : form->subjectView()->subviews())
        if (auto* label = dynamic_cast<const ui::Label*>(v.get())) subjectLabel = label;
    ASSERT_NE(subjectLabel, nullptr);
    EXPECT_EQ(subjectLabel->text(), "Subject:");
    EXPECT_EQ(dashboardtesting::labelsCutShort(*subjectLabel), std::vector<std::string>{});
    // The colour is optional and is dereferenced next, so it must be present.
    ASSERT_TRUE(subjectLabel->textColor());
    // With components from 0 to 1 the sum runs from 0 for black to 3 for white, and 1.5 is the
    // middle. A grey of 0.3 gives 0.9 and passes, one of 0.6 gives 1.8 and fails.
    EXPECT_LT(subjectLabel->textColor()->r + subjectLabel->textColor()->g + subjectLabel->textColor()->b,
              1.5f)
        << "light ink on the form's light grey";
    EXPECT_LE(subjectLabel->frame().maxX(), form->subjectField()->frame().origin.x);
    ASSERT_NE(form->subjectView()->superview(), nullptr);
    EXPECT_EQ(form->subjectView()->frame().width(), form->subjectView()->superview()->bounds().width());
    // At least 4 points must stay free at the right of the field.
    EXPECT_LE(form->subjectField()->frame().maxX(), form->subjectView()->bounds().width() - 4)
        << "the field runs past the page's edge";

    struct Refusal {
        const char* subject;
        const char* body;
        const char* alert;
    };
    // The subject is checked before the body: with both empty the alert names the subject, and the
    // body is mentioned only once a subject is there.
    for (const Refusal& c :
         {Refusal{"", "", "Incomplete / Please enter a subject and try again."},
          Refusal{"", "Body", "Incomplete / Please enter a subject and try again."},
          Refusal{"Carpool", "", "Incomplete / Please enter a message body and try again."}}) {
        // Both fields are set in each round, so no text is left from the case before. The alert is
        // dismissed at the end for the same reason, as alertText reads whichever is on top.
        form->subjectField()->setText(c.subject);
        form->bodyField()->setText(c.body);
        form->submit();
        EXPECT_EQ(alertText(), c.alert) << c.subject << " / " << c.body;
        dismissAlerts();
    }
    // A count of zero proves little right after submit, when a request could still be on its way.
    // Once a later request has been answered, a wrongly sent post would be in the log.
    ASSERT_TRUE(laterRequestAnswered());
    EXPECT_EQ(srv().log().count(post("topics/1/discussions.xml")), 0u) << "nothing sent";

    form->subjectField()->setText("Carpool");
    form->bodyField()->setText("Who drives the coast road on Sunday?");
    form->submit();
    // The form leaves with an animated pop, so the condition itself has to move the clock on
    // through settle, or the page on top would not change.
    ASSERT_TRUE(stage().waitUntil([&] {
        settle();
        return stage().page() == threads;
    })) << "the form closes once sent";
    const testserver::LogEntry sent = srv().log().only(post("topics/1/discussions.xml"));
    EXPECT_EQ(sent.paramValue("discussion[subject]"), "Carpool");
    EXPECT_EQ(sent.paramValue("discussion[body]"), "Who drives the coast road on Sunday?");
    // The reload is asked once the form has gone: wait for it, then for its rows.
    ASSERT_TRUE(stage().waitUntil([&] { return srv().log().count(get("topics/1/discussions.xml")) >= 2; }))
        << "the list reloads after composing";
    // The request is logged before its rows are in the table, so the trailer is awaited as well.
    // The emptiness test comes first because back needs at least one row.
    ASSERT_TRUE(stage().waitUntil([&] {
        settle();
        return !rowTexts().empty() && rowTexts().back() == "No More To Load | Showing 3 of 3";
    })) << "the new thread on the first page: "
        << (rowTexts().empty() ? "" : rowTexts().back());
    // Carpool's count of 1 is its opening post, and it is listed after the two seeded threads.
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"Sticky | Welcome | Last post by Moderator | 3",
                                        "Rules | Last post by Moderator", "Carpool | Last post by Ann | 1",
                                        "No More To Load | Showing 3 of 3"}))
        << "shown with the others, never behind \"Load 1 More\"";
    // The wait above accepts two or more requests; this holds the number to exactly two.
    EXPECT_EQ(srv().log().count(get("topics/1/discussions.xml")), 2u) << "reloaded once";
}

// The server's topic and thread ids go into the form's signed path as one
// escaped segment: one holding "/", "?" or "..", or being "..", asks for no
// other resource.
TEST_F(Forums, AFormPutsItsTopicOrThreadIdIntoItsPathAsOneEscapedSegment) {
    struct Case {
        const char* id;
        const char* segment;
    };
    // A slash would split the segment, and "?" or "#" would end the path. Dots are escaped only
    // when they are the whole id, since a segment of "." or ".." alone is a step in the path,
    // while "..%2Fadmin" is an ordinary name.
    const Case cases[] = {{"7", "7"},
                          {"../admin", "..%2Fadmin"},
                          {"..", "%2E%2E"},
                          {".", "%2E"},
                          {"1?page=2#x", "1%3Fpage%3D2%23x"}};
    // No topic or thread of these ids (the server reads a path decoded):
    // the server refuses each post.
    srv().on(post("topics/*")).reply(testserver::Reply::status(404));
    // Neither refusal has a limit, as the loop sends ten posts: five ids, each through a new
    // thread form and a reply form.
    srv().on(post("discussions/*")).reply(testserver::Reply::status(404));
    // What the form sent: its request's target.
    const auto sentTarget = [&](OFPostNewMessage& form) {
        form.setProvider(m_provider.get());
        show(&form);
        form.subjectField()->setText("Carpool");
        form.bodyField()->setText("Who drives on Sunday?");
        // The log keeps the requests of earlier rounds, so this form's request is recognised by
        // the log growing, and it is then the last entry.
        const size_t before = srv().log().entries().size();
        form.submit();
        EXPECT_TRUE(stage().waitUntil([&] { return srv().log().entries().size() > before; }));
        dismissAlerts();
        // The target is returned as it was sent, still escaped, since a decoded path would hide
        // the difference between "%2F" and a real slash.
        return srv().log().entries().back().request.target;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        core::Ref<messaging::OFForumTopic> topic = messaging::OFForumTopic::make();
        topic->setResourceId(std::string(c.id));
        core::Ref<OFPostNewMessage> newThread = OFPostNewMessage::postNewMessageInTopic(topic.get());
        ASSERT_NE(newThread, nullptr);
        // Searching with rfind from position 0 is a test for a prefix, so anything after the path,
        // such as a query, is left open. For ".." the target must begin with
        // "/topics/%2E%2E/discussions.xml".
        EXPECT_EQ(sentTarget(*newThread).rfind("/topics/" + std::string(c.segment) + "/discussions.xml", 0),
                  0u);

        // create returns a base reference; it has to outlive the plain thread pointer taken from
        // it.
        const core::Ref<core::Object> made = messaging::OFForumThread::kClass.create();
        auto* thread = dynamic_cast<messaging::OFForumThread*>(made.get());
        ASSERT_NE(thread, nullptr);
        thread->setResourceId(std::string(c.id));
        // Topic and thread carry the same id here, so it is the "/discussions/" part that shows
        // the reply going to the thread.
        core::Ref<OFPostNewMessage> reply = OFPostNewMessage::postNewMessageInThread(thread, topic.get());
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(sentTarget(*reply).rfind("/discussions/" + std::string(c.segment) + "/posts.xml", 0), 0u);
    }
}

TEST_F(Forums, AReplyHasNoSubjectReloadsTheThreadBelowToItsEndAndAFailedSendKeepsTheText) {
    // A thread longer than a page (the server's 25): 3 seeded posts and 24 more.
    for (int i = 1; i <= 24; ++i) {
        // With the 3 seeded posts this makes 27, which is 25 on the first page and 2 on the
        // second, so the end of the thread is not in the first load.
        const std::string body = "Lap " + std::to_string(i);
        srv().model().messaging().addPost(srv().model(), m_user, 10, &body);
    }
    OFForumThreadViewController* page = openWelcomeThread();
    ASSERT_NE(page, nullptr);
    page->reply();
    settle();
    auto* form = dynamic_cast<OFPostNewMessage*>(stage().page());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "Reply");
    form->setProvider(m_provider.get());
    EXPECT_TRUE(form->subjectView()->isHidden());
    EXPECT_TRUE(form->bodyField()->isFirstResponder());
    // With the subject hidden, the body moves up to the top of the form.
    EXPECT_EQ(form->bodyView()->frame().origin.y, 5);

    // Only the first send is refused, so the same form can be submitted again below without any
    // change to the server.
    srv().on(post("discussions/10/posts.xml")).times(1).reply(testserver::Reply::status(500));
    form->bodyField()->setText("See you at the lighthouse");
    form->submit();
    ASSERT_TRUE(stage().waitUntil([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(stage().page(), form) << "a failed send keeps the form";
    EXPECT_EQ(form->bodyField()->text(), "See you at the lighthouse");
    // The refused request did carry the text, so the failure comes from the answer and not from an
    // empty send.
    EXPECT_EQ(srv().log().only(post("discussions/10/posts.xml")).paramValue("post[body]"),
              "See you at the lighthouse");
    dismissAlerts();

    // Opening the thread has already loaded posts, so the reload is measured against this count
    // and not against a fixed number.
    const size_t loadsBefore = srv().log().count(get("discussions/10/posts.xml"));
    // The text is not typed again: this send relies on what the form kept.
    form->submit();
    ASSERT_TRUE(stage().waitUntil([&] {
        settle();
        return stage().page() == page;
    }));
    EXPECT_EQ(srv().model().messaging().postBodies(10).back(), "See you at the lighthouse");
    ASSERT_TRUE(stage().waitUntil([&] {
        return srv().log().count(get("discussions/10/posts.xml")) > loadsBefore;
    })) << "the thread below reloads";
    // With its later pages: the player's post, the newest, shows at the end,
    // in view, and no "Load N More" hides it.
    const auto lastPostAndTrailer = [&] {
        const std::vector<std::string> rows = rowTexts();
        // With fewer than two rows, stepping back two from the end would leave the vector, so the
        // rows are returned as they are and the wait's size check turns them down.
        return rows.size() < 2 ? rows : std::vector<std::string>(rows.end() - 2, rows.end());
    };
    // The reload brings more than one page, so the wait goes on until the last row is the closing
    // trailer; its counts are compared afterwards.
    ASSERT_TRUE(stage().waitUntil([&] {
        settle();
        const std::vector<std::string> last = lastPostAndTrailer();
        return last.size() == 2 && last[1].rfind("No More To Load", 0) == 0;
    }));
    // 28 is the 3 seeded posts, the 24 added ones and this reply. The refused send has left no
    // post behind.
    EXPECT_EQ(lastPostAndTrailer(), (std::vector<std::string>{"Ann | See you at the lighthouse",
                                                              "No More To Load | Showing 28 of 28"}));
    ui::TableView* table = page->tableView();
    const int section = table->numberOfSections() - 1;
    // The trailer is the last row of the last section, so the newest post is the one before it, at
    // the row count less 2.
    const gfx::Rect last = table->rectForRowAtIndexPath({section, table->numberOfRowsInSection(section) - 2});
    // The lower edge of the visible part is the scroll offset plus the table's height; half a
    // point is allowed for rounding.
    EXPECT_LE(last.maxY(), table->contentOffset().y + table->frame().height() + 0.5f) << "scrolled into view";
}

}  // namespace
