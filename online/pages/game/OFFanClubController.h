#pragma once
// A game's fan club ("FanClub"): a fixed menu of the rows the game's flags
// allow, in this order:
//   "Add Game as Favorite"      pushes "FavoriteThisGame"
//   "Invite a Friend to Play"   (the game sells in-game items) pushes the
//                               invitation page ("SelectInviteType")
//   "Developer Announcements"   pushes "AnnouncementBrowser", with the
//                               unread count as its badge for the running
//                               game's own fan club
//   "Subscribe to Newsletter"   pushes "NewsLetter"
//   "Suggest a Feature"         (user content allowed) pushes the game's
//                               suggestions forum ("ForumThreadList")
//   "More Games"                (the game has a featured application) the
//                               discovery page "developers_picks"
// Pages another area builds are loaded by name; while one does not exist
// its row pushes nothing (logged).
//
// The page works on its stack's game (the context game) and reports the
// visit to the server once per page object, on its first appearance. The
// flags are the stored local game's and the client's content rule;
// setRules gives others (tests, scenes). No banner.
//
// Ownership: the page owns its rows. Main thread only.
#include <optional>
#include <string>

#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFTableStaticControllerHelper.h"
#include "online/services/social/OFClientApplicationService.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

// One row of the fan club ("FanClub"): icon, title, the page it pushes or
// the fan club's action it runs, and a badge.
class OFFanClubCell : public OFTableCellHelper, public OFNamedCell {
public:
    static constexpr const char* kCellName = "FanClub";
    static constexpr float kHeight = 48;
    // The title from after the icon to a little before the badge.
    static constexpr float kTitleLeft = 50;
    static constexpr float kBadgeLeft = 252;
    static constexpr float kTitleBadgeGap = 4;

    static void registerClasses(ui::ClassRegistry& registry);
    void initOFTableCellHelper(const std::string& reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    bool wantsToConfigureSelf() const override { return true; }
    void configureSelf(bool, bool, bool odd) override;

    ui::ImageView* iconView() const { return m_iconView.get(); }
    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    OFBadgeView* badgeView() const { return m_badgeView.get(); }
    const std::string& controllerName() const { return m_controllerName; }
    void setControllerName(std::string name) { m_controllerName = std::move(name); }
    // The fan club's action to run instead of a push (a registered action name).
    const std::string& createControllerSelector() const { return m_createControllerSelector; }
    void setCreateControllerSelector(std::string action) { m_createControllerSelector = std::move(action); }

protected:
    OFFanClubCell() = default;

private:
    core::Ref<ui::ImageView> m_iconView;
    core::Ref<ui::Label> m_titleLabel;
    std::string m_controllerName;
    std::string m_createControllerSelector;
    core::Ref<OFBadgeView> m_badgeView;
};

class OFFanClubController : public OFTableStaticControllerHelper, public OFBannerProvider {
public:
    static constexpr const char* kName = "FanClub";
    // The bar's title unless the opener gave one.
    static constexpr const char* kTitle = "Fan Club";
    static constexpr const char* kAnnouncementsPage = "AnnouncementBrowser";
    static constexpr const char* kFavoritePage = "FavoriteThisGame";
    static constexpr const char* kMoreGamesPage = "developers_picks";

    // What decides the optional rows.
    struct Rules {
        bool hasiPurchase = false;
        bool allowUserGeneratedContent = true;
        bool hasFeaturedApplication = false;
    };

    static void registerClasses(ui::ClassRegistry& registry);
    // The stored local game's record (null without a client context).
    static core::Ref<OFGameProfilePageInfo> localGame();
    // The game of `page`'s stack, else the local game's id.
    static std::string gameIdOf(const ui::ViewController& page);

    void setRules(std::optional<Rules> rules) { m_rules = rules; }
    void setService(OFClientApplicationService* service) { m_service = core::keepAlive(service); }
    bool registeredView() const { return m_registeredView; }

    Sections buildTableSectionDescriptions() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

    bool isBannerAvailableNow() override { return false; }
    std::string bannerCellControllerName() override { return "GameDiscoveryImageHyperlink"; }
    core::Object* getBannerResource() override { return nullptr; }
    void onBannerClicked() override {}

    // ---- the rows' actions
    void inviteFriends();
    void createSuggestionBrowser();
    void createDeveloperRecommendationsBrowser();

protected:
    OFFanClubController() = default;

private:
    Rules rules() const;
    void createCell(std::vector<core::Ref<core::Object>>& cells, const std::string& title, const char* icon,
                    const std::string& controllerName, const std::string& action);
    // `page` (null: nothing) pushed on the dashboard's stack; by name for a
    // cell's page (its interface file names it) and a page of an area above.
    void push(ui::ViewController* page);
    void pushByName(const std::string& name);

    bool m_registeredView = false;
    std::optional<Rules> m_rules;
    core::Ref<OFClientApplicationService> m_service;
};
