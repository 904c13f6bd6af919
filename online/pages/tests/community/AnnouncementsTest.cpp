// Announcements against the test server: the current game's list as the
// announcement service holds it, marking every one read and keeping the
// latest post date; an announcement's page with its text in the header and
// the discussion below; the bar's momentary control (reply, "Close") for
// open and locked announcements; the header's least height; the buy button
// only for a linked game.
#include <gtest/gtest.h>

#include <algorithm>

#include "online/pages/community/OFAnnouncementControllers.h"
#include "online/pages/community/OFPostNewMessage.h"
#include "online/pages/tests/community/CommunityStage.h"

namespace {

// The context the announcement service reads and writes: the game's id and
// the player's last-seen announcement date (the later one kept).
class AnnouncementContext : public OFClientContext {
public:
    // The same id appears in the path client_applications/1/forums/announcements.xml, whose
    // requests the list test counts.
    std::string clientApplicationId() override { return "1"; }
    double lastAnnouncementDate() override { return stored; }
    void setLastAnnouncementDate(double seconds) override { stored = std::max(stored, seconds); }
    // Starts at zero, so that the first real post date replaces it. Tests read it directly to see
    // what the service has written back.
    double stored = 0;
};

class Announcements : public communitytesting::CommunityStage {
protected:
    // The service is built from the provider and front of the base stage, so that stage is set up
    // first.
    void SetUp() override {
        CommunityStage::SetUp();
        m_service = registerRunning(OFAnnouncementService::make({*m_provider, m_front, m_context}));
    }
    // The game's announcements as the client downloads them.
    void download() {
        // The service's list is null until the download has been handled, which is what the wait
        // looks for. Tests call this before announcement(), which dereferences the list without a
        // check.
        m_service->downloadAnnouncements();
        ASSERT_TRUE(stage().waitUntil([&] { return m_service->announcements() != nullptr; }));
    }
    // The result belongs to the service's own list and is not a copy, so a field changed through
    // it stays changed for later lookups. Records of another type are passed over, and an unknown
    // id gives nullptr.
    OFAnnouncement* announcement(const std::string& id) {
        for (const auto& record : *m_service->announcements())
            if (auto* a = dynamic_cast<OFAnnouncement*>(record.get()); a && a->resourceId() == id) return a;
        return nullptr;
    }
    // The announcement page of `announcement`, shown and loaded.
    OFAnnouncementDetailController* showDetail(OFAnnouncement* shown, bool closeButton) {
        core::Ref<OFAnnouncementDetailController> page =
            OFAnnouncementDetailController::announcementDetail(shown);
        if (!page) return nullptr;
        // Set before the page is shown, because the bar's segments depend on it. The returned
        // pointer lives on only through the stage that shows the page.
        page->setShowCloseButton(closeButton);
        show(page.get());
        EXPECT_TRUE(waitLoaded());
        return page.get();
    }

    // Declared before the service that was built with it, so that it is destroyed after the
    // fixture's reference to that service is released.
    AnnouncementContext m_context;
    core::Ref<OFAnnouncementService> m_service;
};

TEST_F(Announcements, TheListMarksEveryAnnouncementReadAndKeepsTheLatestDate) {
    download();
    // Makes sure there is something to mark: without unread announcements at the start, the zero
    // expected below would prove nothing.
    ASSERT_GT(m_service->unreadAnnouncements(), 0u);
    // Counted after the download, so an equal count later means that showing the page sent no
    // second request for the list.
    const size_t requests =
        srv().log().count(testserver::get("client_applications/1/forums/announcements.xml"));
    core::Ref<ui::ViewController> page = show("AnnouncementBrowser");
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(page->title(), "Announcements");
    EXPECT_EQ(srv().log().count(testserver::get("client_applications/1/forums/announcements.xml")), requests)
        << "the current game's list is the one the service holds";
    const std::vector<std::string> rows = rowTexts();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.front(), "Sticky | Winter tyres | 0") << "sticky first; no last poster line";
    EXPECT_EQ(m_service->unreadAnnouncements(), 0u);
    EXPECT_EQ(m_context.stored, 1796461200.0) << "2026-12-05 09:00 UTC, the latest post date";

    tapRow(3);
    EXPECT_NE(waitForPage<OFAnnouncementDetailController>(), nullptr) << "a row opens its announcement";
}

TEST_F(Announcements, ThePageShowsTheTextInTheHeaderAndTheDiscussionBelow) {
    download();
    OFAnnouncement* coastRoad = announcement("11");
    ASSERT_NE(coastRoad, nullptr);
    OFAnnouncementDetailController* page = showDetail(coastRoad, false);
    ASSERT_NE(page, nullptr);
    OFAnnouncementDetailHeaderController* header = page->header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleLabel()->text(), "Coast road open");
    EXPECT_EQ(header->bodyLabel()->text(), testserver::MessagingBoard::kCoastRoadText)
        << "the discussion's first post";
    // Two replies are listed while the last row says 3 of 3: the discussion's first post counts as
    // well, but it is shown in the header.
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{
                  "Add To My Conversations    ", "Marta | Finally! The cliffs at dusk are something.",
                  "Bo | Watch the hairpin after the lighthouse.", "No More To Load | Showing 3 of 3"}))
        << "the text is the header, not a row; the discussion pages as a thread does";
    EXPECT_TRUE(header->buyButton()->isHidden()) << "no linked game";
    EXPECT_EQ(header->view()->frame().size.height, OFAnnouncementDetailHeaderController::kMinimumHeight +
                                                       header->headerToolbarView()->frame().size.height - 1)
        << "a short text: the least height and the toolbar";

    ui::SegmentedControl* control = page->barControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->numberOfSegments(), 1) << "the reply picture only";
    EXPECT_TRUE(control->isMomentary());
    // Plays a tap by hand: the segment is selected and then the change is sent to the control's
    // listeners.
    control->setSelectedSegmentIndex(0);
    control->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    auto* form = waitForPage<OFPostNewMessage>();
    ASSERT_NE(form, nullptr) << "segment 0 replies";
    // Compares pointers, so the form has to hold the very announcement the page was opened with.
    EXPECT_EQ(form->thread(), coastRoad);
}

TEST_F(Announcements, TheBarOffersReplyAndCloseAsTheAnnouncementAllows) {
    download();
    struct Case {
        bool locked, close;
        std::vector<std::string> segments;  // "(picture)" for the reply picture
        const char* emptyMessage;
    };
    // Three of the four combinations; the open announcement without "Close" is the one the
    // previous test shows, with its single reply segment.
    for (const Case& c :
         {Case{true, true, {"Close"}, "Discussion has been disabled for this announcement."},
          Case{false, true, {"(picture)", "Close"}, "No one is discussing this announcement."},
          Case{true, false, {}, "Discussion has been disabled for this announcement."}}) {
        // Each case gets the same record from the service's list, so both fields are assigned
        // every time and nothing is left over from the case before.
        OFAnnouncement* shown = announcement("13");
        ASSERT_NE(shown, nullptr);
        shown->isLocked = c.locked;
        shown->linkedClientApplicationId = c.close ? "7" : "";
        core::Ref<OFAnnouncementDetailController> page =
            OFAnnouncementDetailController::announcementDetail(shown);
        page->setShowCloseButton(c.close);
        page->view();
        // The page never goes onto the stage here. Its view is loaded and its appearance announced
        // by hand, and the matching viewWillDisappear ends each case.
        page->viewWillAppear(false);
        std::vector<std::string> segments;
        // A page without a bar control leaves the list empty, just as a control without segments
        // would. The locked case without "Close" accepts either.
        if (ui::SegmentedControl* control = page->barControl())
            for (int32_t i = 0; i < control->numberOfSegments(); ++i)
                segments.push_back(control->imageForSegmentAtIndex(i) ? "(picture)"
                                                                      : control->titleForSegmentAtIndex(i));
        EXPECT_EQ(segments, c.segments) << "locked " << c.locked << ", close " << c.close;
        EXPECT_EQ(page->noDataFoundMessage(), c.emptyMessage);
        EXPECT_EQ(page->noDataFoundViewController() != nullptr, c.locked) << "no message view when locked";
        page->viewWillDisappear(false);
    }
}

}  // namespace
