// The achievement list made by name as the game profile page makes it: the
// local player's own list read from the offline store with no request (its
// counted title, the share row only when online with something unlocked,
// an empty store's message), the rows' progress bars and secret texts, and
// a comparison with another player asked of the test server, shown in two
// icon columns under the game's leading cell and reloaded when the users
// change.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "online/client/testing/TestContext.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFAchievementListCells.h"
#include "online/pages/game/OFAchievementListController.h"
#include "online/pages/game/OFSelectAchievementToShareController.h"
#include "online/pages/samples/OFAchievementSamples.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/shell/OFCommonTableCells.h"
#include "online/pages/testing/PageStage.h"
#include "online/services/store/OFOfflineService.h"
#include "platform/core/Log.h"
#include "platform/ui/images/Image.h"

namespace {

using testserver::get;

// Handed to each page as its application name. It comes back in the comparison's leading cell and
// in the empty store's message.
constexpr const char* kGame = "Varnotrek";
// The path a comparison asks for. Counting requests to it tells whether a list came from the
// server or from the offline store.
constexpr const char* kDefinitions = "client_applications/@me/achievement_definitions.xml";

// Sets up a session, an offline store and the test server, so that a test can open the achievement
// list either way. The own list is seeded into the store under the session's user id and read back
// from there, while a comparison is prepared on the server's achievement board and fetched by
// request. Each page is made through makePage, which records it so that TearDown can detach it
// from the store's service before the store closes. Tests may change the session between pages,
// and the next page loaded is expected to follow it.
class AchievementList : public pagestesting::PageStage {
protected:
    void SetUp() override {
        PageStage::SetUp();
        // The session is filled in before the current context and the store are made from it. The
        // store must be attached and registered before a test seeds it or opens a page.
        m_session.userId = std::to_string(m_user);
        m_session.online = true;
        m_current = std::make_unique<clienttesting::CurrentContext>(m_session);
        m_store = std::make_unique<OFOfflineService>(
            m_session, OFOfflineService::Options{(m_folder / "ruzez_offline").string(), "1.0.0", ""});
        m_store->attach(*m_provider, m_front);
        m_store->setRegistered(true);
    }
    void TearDown() override {
        // The store's statements go with the store: the page lets go of its
        // service first, and nothing may be in flight when the store closes.
        for (const auto& page : m_pages) page->setService(nullptr);
        // Both the vector and m_page hold references to the last page, so both have to be cleared
        // for it to go.
        m_pages.clear();
        m_page = nullptr;
        m_provider->shutdown();
        m_store.reset();
        PageStage::TearDown();
        // The session's context goes last, after the store and the base's stage, which may still
        // be in use until then.
        m_current.reset();
    }

    // The five sample achievements in the store, as the local player's.
    void seedStore() {
        OFResourceRecords records;
        for (const auto& achievement : OFAchievementSamples::localPlayers()) records.push_back(achievement);
        // Stored under the session's user id, the same one the own list is read for. A failure
        // here ends only this helper, not the test that called it.
        ASSERT_TRUE(m_store->achievements().synchAchievementsList(records, m_session.userId));
    }

    // Makes a page without showing it. It returns a value, so it cannot use a fatal assertion: it
    // records a failure and returns null, and callers must check for that.
    OFAchievementListController* makePage() {
        m_page = OFPages::load<OFAchievementListController>();
        EXPECT_NE(m_page, nullptr) << "AchievementList is not an OFAchievementListController";
        if (!m_page) return nullptr;
        m_page->setApplicationName(kGame);
        // A test may make several pages, and m_page remembers just the last. Keeping each one here
        // lets TearDown take the service from all of them.
        m_pages.push_back(m_page);
        return m_page.get();
    }
    // The list as the root of the stack (the local player's own).
    OFAchievementListController* openOwnList() {
        if (!makePage()) return nullptr;
        show(m_page.get());
        EXPECT_TRUE(waitLoaded());
        return m_page.get();
    }
    // The list pushed over a leaderboard, the local player compared with `other`.
    OFAchievementListController* openComparedWith(OFUser* other) {
        // The leaderboard is shown first so that the list is pushed over another page. The other
        // player is handed over with the push, not set on the list beforehand.
        if (!makePage()) return nullptr;
        show(OFSampleLeaderboardController::controllerWithPages().get());
        stage().navigation()->pushViewControllerInContextOfLocalUserComparedTo(m_page.get(), false, other);
        stage().driver().frame();
        EXPECT_TRUE(waitLoaded());
        return m_page.get();
    }

    // Gives null both when the row has no cell and when the cell is of another type. The arguments
    // are row then section, the reverse of the order inside IndexPath.
    template <class Cell>
    Cell* cellAt(int row, int section) {
        rowTexts(section);  // scrolls every row of the section into view
        return dynamic_cast<Cell*>(stage().table()->cellForRowAtIndexPath(ui::IndexPath{section, row}));
    }
    // The own list's rows by title, from the counted section.
    std::map<std::string, OFAchievementProgressionList*> ownRowsByTitle(int section) {
        std::map<std::string, OFAchievementProgressionList*> rows;
        for (int row = 0; row < m_page->numCellsInSection(section); ++row)
            if (auto* cell = cellAt<OFAchievementProgressionList>(row, section))
                rows[cell->titleLabel()->text()] = cell;
        return rows;
    }
    // An absent section and a section without a title both give an empty optional, so a comparison
    // with a title fails cleanly in either case.
    static std::optional<std::string> titleOf(const OFAchievementListController& page, int section) {
        return page.sectionAt(section) ? page.sectionAt(section)->title : std::nullopt;
    }

    clienttesting::TestContext m_session;
    std::unique_ptr<clienttesting::CurrentContext> m_current;
    std::unique_ptr<OFOfflineService> m_store;
    core::Ref<OFAchievementListController> m_page;  // the last made
    std::vector<core::Ref<OFAchievementListController>> m_pages;
};

TEST_F(AchievementList, TheOwnListComesFromTheStoreWithoutAnyRequest) {
    seedStore();
    // Taken after the setup, which may have sent requests of its own, so that only what opening
    // the list adds is measured.
    const size_t requestsBefore = srv().log().entries().size();
    OFAchievementListController* page = openOwnList();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(srv().log().entries().size(), requestsBefore) << srv().log().transcript();
    EXPECT_EQ(page->title(), OFAchievementListController::kTitle) << "the bar names the page";

    // Online with two unlocked: the share row's section, then the counted one.
    ASSERT_EQ(page->sections().size(), 2u);
    EXPECT_EQ(page->cellTypeAtIndexPath({0, 0}), OFTableRowType::Static);
    EXPECT_EQ(titleOf(*page, 1), std::optional<std::string>("2/5 Achievements Unlocked"));
    ASSERT_EQ(page->numCellsInSection(1), 5);
    const auto rows = ownRowsByTitle(1);
    ASSERT_EQ(rows.size(), 5u);
    // The unlocked row is checked by its view's default image and the locked row by its current
    // image, so the two lines read different properties.
    EXPECT_EQ(rows.at("First Kilometre")->unlockedIcon()->defaultImage(),
              ui::Image::named("OFUnlockedAchievementIcon.png").get());
    EXPECT_EQ(rows.at("Power Hunter")->unlockedIcon()->image(),
              ui::Image::named("OFLockedAchievementIcon.png").get());
    EXPECT_EQ(rows.at("Power Hunter")->progressAmountBubbleLabel()->text(), "64%");
    EXPECT_TRUE(rows.count("Secret")) << "the untouched secret one keeps its title hidden";
    EXPECT_EQ(rows.at("Power Hunter")->gamerScoreLabel()->text(), "20");
    screenshot(testFile("achievements-own.png"));
}

// The share row needs both conditions, so beside the case with both there is one with each of them
// missing.
TEST_F(AchievementList, TheShareRowNeedsTheClientOnlineAndSomethingUnlocked) {
    struct Case {
        bool online;
        bool unlockSome;
        const char* countedTitle;
        bool shareRow;
    };
    for (const Case c : {Case{true, true, "2/5 Achievements Unlocked", true},
                         Case{false, true, "2/5 Achievements Unlocked", false},
                         Case{true, false, "0/5 Achievements Unlocked", false}}) {
        SCOPED_TRACE(std::string(c.countedTitle) + (c.online ? " online" : " offline"));
        OFResourceRecords records;
        for (const auto& achievement : OFAchievementSamples::localPlayers()) {
            // Achievements at 100 or more drop to 50, which turns the samples' "2/5" into "0/5"
            // while all five stay in the list.
            if (!c.unlockSome && achievement->percentComplete >= 100.0) achievement->percentComplete = 50.0;
            records.push_back(achievement);
        }
        m_session.online = c.online;
        // A new player for each case keeps the achievements stored by the case before out of this
        // one's count.
        const std::string player = std::to_string(srv().model().addUser("Player"));
        m_session.userId = player;
        ASSERT_TRUE(m_store->achievements().synchAchievementsList(records, player));
        OFAchievementListController* page = makePage();
        ASSERT_NE(page, nullptr);
        show(page);
        ASSERT_TRUE(waitLoaded());
        // Without the share row its section is left out altogether, not left empty, so the counted
        // section moves from index 1 to 0.
        const int counted = c.shareRow ? 1 : 0;
        ASSERT_EQ(page->sections().size(), size_t(counted + 1));
        EXPECT_EQ(titleOf(*page, counted), std::optional<std::string>(c.countedTitle));
        EXPECT_EQ(page->achievementProgressionListLeading() != nullptr, c.shareRow);
    }
}

TEST_F(AchievementList, TappingTheShareRowOpensTheSharingPageAndAnAchievementDoesNothing) {
    seedStore();
    OFAchievementListController* page = openOwnList();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->achievementProgressionListLeading(), nullptr);
    {
        // The capture has its own scope so that it covers the tap on an achievement and not the
        // opening of the sharing page.
        core::LogCapture log;
        // Row 0 of section 1 is the first achievement. It is tapped before the share row, because
        // afterwards another page is on top.
        tapRow(0, 1);
        EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_EQ(stage().page(), page);
    tapRow(0, 0);
    stage().driver().advance(1.0);
    EXPECT_NE(dynamic_cast<OFSelectAchievementToShareController*>(stage().page()), nullptr)
        << "the share row opens the page for choosing what to share";
}

// Nothing is seeded here. An empty store still counts as loaded, and the list then has no sections
// at all, not even one titled "0/0".
TEST_F(AchievementList, AnEmptyStoreSaysThereAreNoAchievementsForTheGame) {
    OFAchievementListController* page = openOwnList();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->sections().empty());
    EXPECT_EQ(page->emptyDataSetMessage(),
              std::optional<std::string>("There are no achievements for Varnotrek"));
}

TEST_F(AchievementList, AComparisonAsksTheServerAndShowsBothPlayersColumns) {
    testserver::AchievementBoard& board = srv().model().achievementBoard();
    board.addAchievement(
        {.id = "11", .title = "First Kilometre", .description = "Drive a whole mile.", .gamerscore = 10});
    board.addAchievement(
        {.id = "12", .title = "Night Rider", .description = "Finish after dark.", .gamerscore = 15});
    board.addAchievement({.id = "13",
                          .title = "Ghost Driver",
                          .description = "Pass a convoy unseen.",
                          .gamerscore = 50,
                          .secret = true});
    board.addAchievement({.id = "14", .title = "Bridge Jumper", .description = "", .gamerscore = 25});
    const int bo = srv().model().addUser("Bo");
    // The progress gives four kinds of row: 11 is unlocked by both players, 12 by Bo alone, 13 by
    // Bo alone and secret, and 14 by neither.
    board.setProgress(m_user, "11", 100);
    board.setProgress(bo, "11", 100);
    board.setProgress(bo, "12", 100);
    board.setProgress(bo, "13", 100);
    core::Ref<OFUser> other = OFDashboardSamples::player(bo);

    OFAchievementListController* page = openComparedWith(other.get());
    ASSERT_NE(page, nullptr);
    // The checks on the request and the columns mean something only if the page took the other
    // user as a real comparison.
    ASSERT_TRUE(page->isComparingToOtherUser());
    const testserver::LogEntry request = srv().log().only(get(kDefinitions));
    EXPECT_EQ(request.paramValue("compared_to_user_id"), std::to_string(bo));
    EXPECT_EQ(request.paramValue("page"), "1");

    // The game's leading cell, then one row per achievement.
    auto* leading = cellAt<OFDefaultLeadingCell>(0, 0);
    ASSERT_NE(leading, nullptr);
    EXPECT_EQ(leading->headerLabel()->text(), kGame);
    EXPECT_FALSE(leading->leftIconView()->isHidden());
    // The comparison uses a different unlocked icon from the own list's, while the locked icon is
    // the same in both.
    const ui::Image* unlocked = ui::Image::named("OFUnlockedAchievementIconNotSquare.png").get();
    const ui::Image* locked = ui::Image::named("OFLockedAchievementIcon.png").get();
    struct Row {
        const char* title;        // as shown
        const ui::Image* theirs;  // the compared player's column
        const ui::Image* mine;    // the local player's
    };
    // The second and third rows have different icons in their two columns, so they would reveal
    // swapped players. The first and last look the same either way.
    const Row expected[] = {{"First Kilometre", unlocked, unlocked},
                            {"Night Rider", unlocked, locked},
                            {"Secret", unlocked, locked},  // secret until the local player has it
                            {"Bridge Jumper", locked, locked}};
    // The leading cell is row 0 of the same section, which makes five rows for four achievements
    // and is why the loop reads row i + 1.
    ASSERT_EQ(page->numCellsInSection(0), 5);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].title);
        auto* cell = cellAt<OFAchievementCompareListCell>(i + 1, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->titleLabel()->text(), expected[i].title);
        EXPECT_FALSE(cell->secondIconContainer()->isHidden());
        EXPECT_EQ(cell->firstUnlockedIcon()->image(), expected[i].theirs);
        EXPECT_EQ(cell->secondUnlockedIcon()->image(), expected[i].mine);
        EXPECT_LT(cell->gamerScoreContainer()->frame().maxX(), cell->secondIconContainer()->frame().origin.x);
    }
    screenshot(testFile("achievements-compare.png"));

    // A change of the stack's users loads the first page again.
    page->profileUsersChanged(nullptr, other.get());
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(srv().log().count(get(kDefinitions)), 2u);
    EXPECT_EQ(srv().log().all(get(kDefinitions)).back().paramValue("page"), "1");
}

// Two users count as nobody else: one that was never given an id, and the local player. Both must
// lead to the store's list with its counted title in section 1.
TEST_F(AchievementList, AComparisonWithNobodyElseIsTheOwnList) {
    seedStore();
    for (const std::string& id : {std::string(), std::to_string(m_user)}) {
        SCOPED_TRACE("compared user id \"" + id + "\"");
        core::Ref<OFUser> user = OFUser::user();
        if (!id.empty()) user->setResourceId(id);
        OFAchievementListController* page = openComparedWith(user.get());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->isComparingToOtherUser());
        EXPECT_EQ(titleOf(*page, 1), std::optional<std::string>("2/5 Achievements Unlocked"));
    }
    // Checked after both users, so one request from either of them would fail the test.
    EXPECT_EQ(srv().log().count(get(kDefinitions)), 0u);
}

// ---- the rows alone

TEST_F(AchievementList, TheRowsComeFromTheirFilesWithEveryOutletConnected) {
    // Starts before the cells are loaded, so anything logged during the loading is caught as well.
    core::LogCapture log;
    core::Ref<ui::TableViewCell> progression = OFControllerLoader::loadCell("AchievementProgressionList");
    auto* p = dynamic_cast<OFAchievementProgressionList*>(progression.get());
    ASSERT_NE(p, nullptr);
    // The list's element type is spelled out because the outlets are of different view classes and
    // a plain braced list could not deduce one.
    for (const ui::View* outlet : std::initializer_list<const ui::View*>{
             p->titleLabel(), p->descriptionLabel(), p->unlockedIcon(), p->gamerScoreLabel(),
             p->progressBackground(), p->progressBar(), p->progressionBubbleContainer(),
             p->progressAmountBubbleLabel(), p->gamerScoreContainer(), p->disclosureIcon()})
        EXPECT_NE(outlet, nullptr);
    core::Ref<ui::TableViewCell> compare = OFControllerLoader::loadCell("AchievementCompareList");
    auto* c = dynamic_cast<OFAchievementCompareListCell*>(compare.get());
    ASSERT_NE(c, nullptr);
    for (const ui::View* outlet : std::initializer_list<const ui::View*>{
             c->titleLabel(), c->descriptionLabel(), c->firstIconContainer(), c->secondIconContainer(),
             c->firstUnlockedIcon(), c->secondUnlockedIcon(), c->gamerScoreContainer(), c->gamerScoreLabel()})
        EXPECT_NE(outlet, nullptr);
    // The loaded cell is tested within one expression because no reference keeps it alive after
    // that.
    EXPECT_NE(dynamic_cast<OFTableCellHelper*>(
                  OFControllerLoader::loadCell(OFAchievementListCells::kLeadingCellName).get()),
              nullptr);
    // The streamed front() is evaluated only when the check fails, and then there is at least one
    // line, so an empty log is no problem.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// No compared user is set, so a compare row filled from this shows one icon column until the test
// sets comparedToUserId.
core::Ref<OFAchievement> achievementAt(double percent, bool secret = false,
                                       std::string description = "Drive on.") {
    core::Ref<OFAchievement> a = OFAchievement::withId("7");
    a->title = "Long Haul";
    a->description = std::move(description);
    a->gamerscore = 30;
    a->percentComplete = percent;
    a->isSecret = secret;
    return a;
}

// The cases sit at the edges: 0.5 is too little for a bar, 1.0 gets one, 99.9 still has it and 100
// does not. The bubble cuts the number down instead of rounding it, so 99.9 reads "99%". A secret
// achievement is hidden only at exactly 0; at 0.5 its title and description already show.
TEST_F(AchievementList, AProgressionRowShowsABarOnlyFromOnePercentToUnderAHundred) {
    struct Case {
        double percent;
        bool secret;
        bool bar;
        const char* bubble;
        const char* title;
    };
    const Case cases[] = {{0.5, false, false, "", "Long Haul"},    {1.0, false, true, "1%", "Long Haul"},
                          {99.9, false, true, "99%", "Long Haul"}, {100.0, false, false, "", "Long Haul"},
                          {0.0, true, false, "", "Secret"},        {0.5, true, false, "", "Long Haul"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + (c.secret ? " secret" : ""));
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell("AchievementProgressionList");
        auto* cell = dynamic_cast<OFAchievementProgressionList*>(loaded.get());
        ASSERT_NE(cell, nullptr);
        cell->changeResource(achievementAt(c.percent, c.secret).get());
        // The cell is in no table here, so its layout has to be run by hand before frames are
        // read.
        cell->layoutSubviews();
        EXPECT_EQ(cell->titleLabel()->text(), c.title);
        EXPECT_EQ(cell->descriptionLabel()->text(),
                  std::string(c.secret && c.percent == 0.0 ? OFAchievementListCells::kSecretDescription
                                                           : "Drive on."));
        EXPECT_EQ(!cell->progressBar()->isHidden(), c.bar);
        EXPECT_EQ(!cell->progressionBubbleContainer()->isHidden(), c.bar);
        EXPECT_EQ(cell->textNeedsRearrangement(), !c.bar);
        if (c.bar) {
            EXPECT_EQ(cell->progressAmountBubbleLabel()->text(), c.bubble);
            const gfx::Rect trough = cell->progressBackground()->frame(), bar = cell->progressBar()->frame();
            // The bar follows the exact percentage, not the whole number in the bubble: at 99.9 it
            // fills 99.9% of the trough although the bubble says "99%".
            EXPECT_NEAR(bar.width(), trough.width() * c.percent / 100.0, 0.01);
            const gfx::Rect bubble = cell->progressionBubbleContainer()->frame();
            EXPECT_NEAR(bubble.origin.x + bubble.width() / 2, bar.maxX(), 0.01)
                << "the bubble stands on the bar's end";
        } else {
            // The description closes up under the title, which moves to the icon's top.
            EXPECT_EQ(cell->titleLabel()->frame().origin.y, cell->unlockedIcon()->frame().origin.y);
            // The description starts exactly where the title ends, leaving no gap where the bar
            // would have been.
            EXPECT_EQ(cell->descriptionLabel()->frame().origin.y, cell->titleLabel()->frame().maxY());
        }
        // These rows take no touches: the score shows, the arrow does not.
        EXPECT_FALSE(cell->gamerScoreContainer()->isHidden());
        EXPECT_TRUE(cell->disclosureIcon()->isHidden());
    }
}

// The title's whole text fits its label in the font it is drawn with (one
// line shrunk, or wrapped lines), never below 11 points, and the label ends
// before the gamer score and above what lies under it.
void expectTitleShownWhole(const ui::Label& title, const ui::View& score, const ui::View& below) {
    const gfx::Rect frame = title.frame();
    const core::Ref<gfx::SystemFont> drawn = title.fontFittingWidth(frame.width());
    ASSERT_NE(drawn, nullptr);
    EXPECT_GE(drawn->pointSize(), 11.0f);
    if (title.numberOfLines() == 1) {
        EXPECT_LE(gfx::sizeWithFont(title.text(), drawn.get()).width, frame.width()) << "cut short";
    } else {
        EXPECT_EQ(title.numberOfLines(), 0) << "as many lines as the text needs";
        // The height of 1e6 is in effect no limit, so the size that comes back is what the wrapped
        // text needs at the label's width.
        const gfx::Size wrapped = gfx::sizeWithFont(title.text(), drawn.get(), gfx::Size{frame.width(), 1e6f},
                                                    title.lineBreakMode());
        EXPECT_LE(wrapped.height, frame.height()) << "cut short";
    }
    EXPECT_LE(frame.maxX(), score.frame().origin.x) << "the title runs under the score";
    EXPECT_LE(frame.maxY(), below.frame().origin.y) << "the title runs into what is under it";
}

TEST_F(AchievementList, LongTitlesShrinkOrWrapToShowWholeBesideTheScore) {
    // Three lines at the smallest size: the bar and the description move down.
    static constexpr const char* kThreeLineTitle =
        "Overtake twelve lorries and three buses on the coast road at night";
    struct Case {
        const char* title;
        double percent;  // 50: a progress bar under the title
    };
    // The order matters. The last case is a short title right after a wrapped one, and the checks
    // after the loop read the rows as that case left them. The entry at index 1 is also used there
    // by its position.
    const Case cases[] = {{"Long Haul", 100.0},
                          {"20 km without bonus points", 100.0},
                          {"20 km without bonus points", 50.0},
                          {"Overtake twelve lorries on the coast road", 100.0},
                          {"Overtake twelve lorries on the coast road", 50.0},
                          {kThreeLineTitle, 100.0},
                          {kThreeLineTitle, 50.0},
                          {"Long Haul", 50.0}};
    // One cell of each kind, reused as the table reuses its rows: a short
    // title after a wrapped one is one line again.
    core::Ref<ui::TableViewCell> own = OFControllerLoader::loadCell("AchievementProgressionList");
    auto* row = dynamic_cast<OFAchievementProgressionList*>(own.get());
    core::Ref<ui::TableViewCell> compared = OFControllerLoader::loadCell("AchievementCompareList");
    auto* compareRow = dynamic_cast<OFAchievementCompareListCell*>(compared.get());
    ASSERT_TRUE(row && compareRow);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " at " + std::to_string(c.percent));
        core::Ref<OFAchievement> achievement = achievementAt(c.percent);
        achievement->title = c.title;
        row->changeResource(achievement.get());
        row->layoutSubviews();
        const bool bar = !row->progressBar()->isHidden();
        // What lies under the title depends on the progress: the bar's trough when there is one,
        // otherwise the description. The cast gives both branches the same type.
        expectTitleShownWhole(
            *row->titleLabel(), *row->gamerScoreContainer(),
            bar ? static_cast<ui::View&>(*row->progressBackground()) : *row->descriptionLabel());
        EXPECT_LE(row->descriptionLabel()->frame().maxY(), row->frame().height())
            << "the description fits the row";
        EXPECT_GT(row->descriptionLabel()->frame().height(), 0) << "a line of the description still shows";
        if (bar) {
            EXPECT_LE(row->progressBackground()->frame().maxY(), row->descriptionLabel()->frame().origin.y)
                << "the bar runs into the description";
        }

        // Set after the own row was filled, so it affects only the compare row, which now shows
        // its second icon column and leaves less width for the title.
        achievement->comparedToUserId = "77";
        compareRow->changeResource(achievement.get());
        expectTitleShownWhole(*compareRow->titleLabel(), *compareRow->gamerScoreContainer(),
                              *compareRow->descriptionLabel());
        EXPECT_LE(compareRow->descriptionLabel()->frame().maxY(), compareRow->frame().height());
    }
    EXPECT_EQ(row->titleLabel()->numberOfLines(), 1) << "a short title after a wrapped one";
    // The label's height must shrink back too, not just its line count, or the description would
    // stay pushed down after a wrapped title.
    EXPECT_EQ(compareRow->titleLabel()->frame().height(), 19);
    // From here on the test data itself is checked: if the fonts or the row's layout changed so
    // that these titles fitted easily, the cases above would pass without testing anything.
    const core::Ref<gfx::SystemFont> full = gfx::SystemFont::boldSystemFontOfSize(15);
    EXPECT_GT(gfx::sizeWithFont(cases[1].title, full.get()).width, row->titleLabel()->frame().width())
        << "the long title must be too wide at full size to show the fault";
    const core::Ref<gfx::SystemFont> smallest = gfx::SystemFont::boldSystemFontOfSize(11);
    // The width open to a title: from 15 past the icon to 15 before the score. With an icon ending
    // at 60 and a score starting at 250, that is 250 - 15 - 75 = 160.
    const float room =
        row->gamerScoreContainer()->frame().origin.x - 15 - (row->unlockedIcon()->frame().maxX() + 15);
    // Taller than two lines at the smallest size means at least three lines.
    EXPECT_GT(gfx::sizeWithFont(kThreeLineTitle, smallest.get(), gfx::Size{room, 1e6f},
                                gfx::LineBreakMode::WordWrap)
                  .height,
              2 * smallest->lineHeight())
        << "the longest title must need three lines at the smallest size to show the fault";
}

TEST_F(AchievementList, ACompareRowGrowsWithItsDescriptionButNeverBelowItsIcons) {
    const std::string longText =
        "Pass a convoy of twelve lorries on the coast road at night without touching the brakes once.";
    core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell("AchievementCompareList");
    auto* cell = dynamic_cast<OFAchievementCompareListCell*>(loaded.get());
    ASSERT_NE(cell, nullptr);
    const gfx::Rect icons = cell->firstIconContainer()->frame();
    // The icon's bottom edge plus the same gap below as above it. An icon at 5 with a height of 50
    // gives 55 + 5 = 60, the least height the row may take.
    const float iconColumn = icons.maxY() + icons.origin.y;

    core::Ref<OFAchievement> empty = achievementAt(100.0, false, "");
    // Read before the cell is given an achievement, so this is the height that comes from the
    // cell's file.
    const float emptyHeight = cell->descriptionLabel()->frame().height();
    cell->changeResource(empty.get());
    EXPECT_EQ(cell->descriptionLabel()->frame().height(), emptyHeight)
        << "an empty description keeps its height";
    EXPECT_EQ(cell->frame().height(), iconColumn);
    EXPECT_TRUE(cell->secondIconContainer()->isHidden()) << "compared with nobody: one column";

    // Given to the cell that has just shown an empty description, so the row must grow again and
    // bring out its second column.
    core::Ref<OFAchievement> long_ = achievementAt(100.0, false, longText);
    long_->comparedToUserId = "77";
    cell->changeResource(long_.get());
    EXPECT_FALSE(cell->secondIconContainer()->isHidden());
    const gfx::Rect description = cell->descriptionLabel()->frame();
    EXPECT_GT(description.height(), emptyHeight);
    // The taller side decides. With an icon column of 60, a description ending at 90 gives a row
    // of 100, while one ending at 40 leaves it at 60.
    EXPECT_EQ(cell->frame().height(), std::max(description.maxY() + 10, iconColumn));
    // The description stops at least 10 short of the score. The 0.01 allows for floating-point
    // rounding in the frames.
    EXPECT_LE(description.maxX(), cell->gamerScoreContainer()->frame().origin.x - 10 + 0.01f);
}

}  // namespace
