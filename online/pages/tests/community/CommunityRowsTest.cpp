// The community rows from their classes, fed sample records: a chat line
// and a forum post grow with their text and never go under their least
// height (59 and 58), the player line ("Name", or "Name | " before a game),
// when a chat line's game name links somewhere, and the chat page's message
// bar shown under the frame even when the page arrives without the slide.
#include <gtest/gtest.h>

#include "online/pages/OFPages.h"
#include "online/pages/community/OFChatRoomController.h"
#include "online/pages/community/OFForumCells.h"
#include "online/pages/samples/OFCommunitySamples.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/tests/community/CommunityStage.h"

namespace {

namespace samples = OFCommunitySamples;

// Feeds hand-built records to community cells and to the chat page, then reads back label texts,
// frames and views. The cell tests load one cell by name through loadRow and rebind it with
// changeResource, so they also cover a cell reused for another record. The link test needs no
// cell, as it asks the chat cell's class directly. The last test puts real pages on the stage and
// has to register the chat message service first.
class CommunityRows : public communitytesting::CommunityStage {
protected:
    template <class Cell>
    core::Ref<Cell> loadRow(const char* name) {
        // The loader returns the base type, so the result stays held here until the typed
        // reference exists. A cell of another class makes the cast null, which is why the callers
        // assert before using it.
        core::Ref<ui::TableViewCell> made = OFControllerLoader::loadCell(name, nullptr);
        return core::keepAlive(dynamic_cast<Cell*>(made.get()));
    }
    static core::Ref<OFUser> player(const char* name, const char* game, const char* gameId) {
        // The game's id is a text field set apart from its name, so a test can pair a real name
        // with an id such as "" or "null".
        core::Ref<OFUser> user = OFDashboardSamples::bannerPlayer(7, name, 100, game, false);
        user->setText("last_played_game_id", gameId);
        return user;
    }
};

TEST_F(CommunityRows, AChatLineGrowsWithItsTextFromItsLeastHeight) {
    core::Ref<OFChatRoomChatMessageCell> cell = loadRow<OFChatRoomChatMessageCell>("ChatRoomChatMessage");
    ASSERT_NE(cell, nullptr);
    struct Case {
        const char* name;
        const char* game;
        const char* message;
        const char* playerText;
        bool taller;
    };
    // One cell takes all three records, the long one last. "Bo" has no game and stays bare, while
    // "Marta" with "Varnotrek" reads "Marta | " and leaves the game's name to its own label.
    for (const Case& c :
         {Case{"Bo", "", "gg", "Bo", false}, Case{"Marta", "Varnotrek", "gg", "Marta | ", false},
          Case{"Keiko", "Harbour Run",
               "Keep left after the lighthouse, the hairpin is tighter than it looks and the kerb "
               "throws you into the oncoming lane every single time.",
               "Keiko | ", true}}) {
        core::Ref<messaging::OFChatMessage> line = samples::chatLine(1);
        line->user = player(c.name, c.game, "7");
        line->message = c.message;
        cell->changeResource(line.get());
        EXPECT_EQ(cell->playerNameLabel()->text(), c.playerText);
        EXPECT_EQ(cell->gameNameLabel()->text(), c.game);
        if (c.taller)
            EXPECT_GT(cell->frame().size.height, OFChatRoomChatMessageCell::kMinimumHeight) << c.message;
        else
            EXPECT_EQ(cell->frame().size.height, OFChatRoomChatMessageCell::kMinimumHeight) << c.message;
        // The two labels must read as one line, so the game's name starts exactly where the
        // player's label ends, whatever that label's width.
        EXPECT_EQ(cell->gameNameLabel()->frame().origin.x, cell->playerNameLabel()->frame().maxX());
    }
}

TEST_F(CommunityRows, AChatLinesGameNameLinksOnlyToAGameItCanOpen) {
    struct Case {
        const char* gameId;
        bool owned;
        const char* iconUrl;
        bool links;
    };
    // A missing id, "" or "null", rules the link out even for an owned game with an icon. With id
    // "7", either owning the game or having an icon URL is enough; with neither there is no link.
    for (const Case& c : {Case{"", true, "http://icons/7.png", false},
                          Case{"null", true, "http://icons/7.png", false}, Case{"7", true, "", true},
                          Case{"7", false, "http://icons/7.png", true}, Case{"7", false, "", false}}) {
        core::Ref<messaging::OFChatMessage> line = samples::chatLine(2);
        line->user = player("Ines", "Night Rally", c.gameId);
        line->doesLocalPlayerOwnGame = c.owned;
        line->playerCurrentGameIconUrl = c.iconUrl;
        EXPECT_EQ(OFChatRoomChatMessageCell::shouldGameNameLink(*line), c.links)
            << "id '" << c.gameId << "', owned " << c.owned << ", icon '" << c.iconUrl << "'";
    }
}

TEST_F(CommunityRows, APostGrowsWithItsBodyFromItsLeastHeight) {
    core::Ref<OFForumPostCell> cell = loadRow<OFForumPostCell>("ForumPost");
    ASSERT_NE(cell, nullptr);
    core::Ref<OFPaginatedSeries> posts = samples::coastRoadPosts();
    // Both posts are plain pointers into the series, so posts has to stay held until the last
    // check.
    auto* shortPost = dynamic_cast<messaging::OFForumPost*>(posts->objectAtIndex(1));  // Bo, no game
    auto* longPost = dynamic_cast<messaging::OFForumPost*>(posts->objectAtIndex(2));
    ASSERT_TRUE(shortPost && longPost);
    // The body is replaced so that the least height does not depend on the sample's own text.
    shortPost->body = "gg";
    cell->changeResource(shortPost);
    EXPECT_EQ(cell->frame().size.height, OFForumPostCell::kMinimumHeight);
    EXPECT_EQ(cell->authorLabel()->text(), "Bo") << "no game: the bare name";
    EXPECT_EQ(cell->gameLabel()->text(), "");
    // Rebinding the same cell shows that height and author are worked out anew for each record:
    // "Bo" gives way to "Keiko | ".
    cell->changeResource(longPost);
    EXPECT_GT(cell->frame().size.height, OFForumPostCell::kMinimumHeight);
    EXPECT_EQ(cell->authorLabel()->text(), "Keiko | ");
    EXPECT_EQ(cell->bodyLabel()->frame().origin.y, cell->authorLabel()->frame().maxY() + 2);
}

TEST_F(CommunityRows, TheChatPagesMessageBarShowsUnderTheFrameWithoutTheSlide) {
    registerRunning(messaging::OFChatMessageService::make(parts()));
    core::Ref<ui::ViewController> root = ui::ViewController::viewController();
    // A plain page goes below, so the chat page is pushed onto a stack.
    root->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 400)).get());
    show(root.get());
    core::Ref<OFChatRoomController> loaded = OFPages::load<OFChatRoomController>();
    auto* chat = loaded.get();
    ASSERT_NE(chat, nullptr);
    chat->setRoomInstance(samples::room("Racers 1", 3, 20).get());
    show(chat);  // pushed without animation
    ASSERT_NE(chat->messageBox(), nullptr);
    // Being a child of the bottom view is not enough, since that view could itself be detached;
    // the window check proves that it is on screen.
    ui::View* shown = stage().navigation()->customBottomView();
    ASSERT_NE(shown, nullptr) << "the bar is the stack's bottom view";
    EXPECT_EQ(chat->messageBox()->view()->superview(), shown);
    EXPECT_NE(shown->window(), nullptr);
    // The message is unset until the first poll is answered, so comparing it straight after the
    // push would be too early.
    ASSERT_TRUE(waitForEmptyMessage(*chat));
    EXPECT_EQ(chat->emptyDataSetMessage(), OFChatRoomController::kNoDataMessage);
}

}  // namespace
