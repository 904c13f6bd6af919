#pragma once
// The rows of the games pages, built in code and made by name:
//   OFGameDiscoveryRowCell: the shape the rows of a page share: made at the
//     rows' width and a fixed height with their views built once
//     (buildRow), painted as the games pages paint rows unless a row paints
//     itself (configureSelf).
//   OFPlayedGameCell ("PlayedGame"): a game with its icon, "n friends have
//     this game", and the gamer scores in it: the local player's alone, or
//     another player's beside the local player's with the higher one's
//     "Win" icon and each one's favourite star; a shopping cart instead of
//     the local player's column when he does not have a game the other has.
//     The cart opens the game's description (placement "playedGameCell").
//   OFGameDiscoveryCategoryCell ("GameDiscoveryCategory"): a category's
//     picture in its frame, its name and two lines of text on grey; a long
//     name wraps whole and the row grows when it needs to.
//   OFGameDiscoveryImageHyperlinkCell ("GameDiscoveryImageHyperlink"): a
//     banner picture; its click opens a game's description or another
//     discovery page. Also the cell of the framed stack's banner strip.
//   OFGameDiscoveryNewsItemCell ("GameDiscoveryNewsItem"): a news item's
//     icon, title and subtitle.
// Main thread only; each cell owns its views and holds its owner weakly.
#include <string>

#include "online/dashboard/frame/OFBannerFrame.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/services/social/OFGameDiscoveryService.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/views/Color.h"

class OFNavigationController;

namespace OFGameDiscoveryCells {
inline constexpr const char* kGreyBackground = "OFGameDiscoveryGreyBG.png";
inline constexpr const char* kGreySelectedBackground = "OFGameDiscoveryGreyBGSelected.png";
inline constexpr const char* kDividerTop = "OFGameDiscoveryDividerTop.png";
inline constexpr const char* kDividerBottom = "OFGameDiscoveryDividerBottom.png";
inline constexpr const char* kIconFrame = "OFGameDiscoveryIconFrame.png";

// Registers the four row classes.
void registerClasses(ui::ClassRegistry& registry);
// A pattern of the bundle picture `picture`, else `fallback` (a bundle
// without the picture).
ui::Color patternOr(const std::string& picture, ui::Color fallback);
// Pushes, animated, the description of game `id` with the store
// `placement` on `stack`; nothing without a stack or the page (logged).
void pushApplicationDescription(OFNavigationController* stack, const std::string& id,
                                const std::string& placement);
// Loads "PlayedGame" as discovery page `name` titled `title` and pushes it,
// animated, on `stack`; nothing without either.
void pushDiscoveryPage(OFNavigationController* stack, const std::string& name, const std::string& title);
}  // namespace OFGameDiscoveryCells

class OFGameDiscoveryRowCell : public OFTableCellHelper, public OFNamedCell {
public:
    void initOFTableCellHelper(const std::string& reuseIdentifier) final;
    bool hasConstantHeight() const override { return true; }
    bool wantsToConfigureSelf() const override { return true; }
    void configureSelf(bool leading, bool trailing, bool odd) override;

protected:
    explicit OFGameDiscoveryRowCell(float height) : m_rowHeight(height) {}
    // Adds the row's views; runs once, after the cell has its frame.
    virtual void buildRow() = 0;

private:
    float m_rowHeight;
};

class OFPlayedGameCell : public OFGameDiscoveryRowCell {
public:
    static constexpr const char* kCellName = "PlayedGame";
    static constexpr float kHeight = 56;
    static constexpr const char* kPointsIcon = "OFTableRuzezPoints.png";
    static constexpr const char* kPointsWinIcon = "OFTableRuzezPointsWin.png";
    static constexpr const char* kDefaultIcon = "OFDefaultApplicationIcon.png";
    static constexpr const char* kCartPlacement = "playedGameCell";

    void setOwner(core::Object* owner) override { m_owner = core::Weak<core::Object>(owner); }
    void onResourceChanged(core::Object* record) override;

    // The cart's actions.
    void showAppStorePage();
    void showIPurchasePage();

    ui::Label* nameLabel() const { return m_nameLabel.get(); }
    ui::Label* friendsWithAppLabel() const { return m_friendsWithAppLabel.get(); }
    OFImageView* iconView() const { return m_iconView.get(); }
    ui::View* firstStatView() const { return m_firstStatView.get(); }
    ui::View* secondStatView() const { return m_secondStatView.get(); }
    ui::Label* firstGamerScoreLabel() const { return m_firstGamerScoreLabel.get(); }
    ui::Label* secondGamerScoreLabel() const { return m_secondGamerScoreLabel.get(); }
    ui::Button* shoppingCartButton() const { return m_shoppingCartButton.get(); }
    ui::ImageView* firstGamerScoreIcon() const { return m_firstGamerScoreIcon.get(); }
    ui::ImageView* secondGamerScoreIcon() const { return m_secondGamerScoreIcon.get(); }
    ui::ImageView* firstFavoritedIcon() const { return m_firstFavoritedIcon.get(); }
    ui::ImageView* secondFavoritedIcon() const { return m_secondFavoritedIcon.get(); }
    ui::ImageView* comparisonDividerIcon() const { return m_comparisonDividerIcon.get(); }
    const std::string& clientApplicationId() const { return m_clientApplicationId; }

protected:
    OFPlayedGameCell() : OFGameDiscoveryRowCell(kHeight) {}
    friend void OFGameDiscoveryCells::registerClasses(ui::ClassRegistry&);
    void buildRow() override;

private:
    // A stat column at x: its points icon, score label and favourite star.
    core::Ref<ui::View> statColumn(float x, core::Ref<ui::ImageView>& icon, core::Ref<ui::Label>& score,
                                   core::Ref<ui::ImageView>& star);

    core::Ref<ui::Label> m_nameLabel;
    core::Ref<ui::Label> m_friendsWithAppLabel;
    core::Ref<OFImageView> m_iconView;
    core::Ref<ui::View> m_firstStatView;
    core::Ref<ui::View> m_secondStatView;
    core::Ref<ui::Label> m_firstGamerScoreLabel;
    core::Ref<ui::Label> m_secondGamerScoreLabel;
    core::Ref<ui::Button> m_shoppingCartButton;
    core::Weak<core::Object> m_owner;
    std::string m_clientApplicationId;
    std::string m_appStoreUrl;
    core::Ref<ui::ImageView> m_firstGamerScoreIcon;
    core::Ref<ui::ImageView> m_secondGamerScoreIcon;
    core::Ref<ui::ImageView> m_firstFavoritedIcon;
    core::Ref<ui::ImageView> m_secondFavoritedIcon;
    core::Ref<ui::ImageView> m_comparisonDividerIcon;
};

class OFGameDiscoveryCategoryCell : public OFGameDiscoveryRowCell {
public:
    static constexpr const char* kCellName = "GameDiscoveryCategory";
    // The row's usual height; a name of three lines or more makes it taller.
    static constexpr float kHeight = 64;
    // The name's one line shrinks from kNameFontSize down to
    // kNameMinimumFontSize; a longer name wraps onto as many lines as it
    // needs at kWrappedNameFontSize, the lines below moving down (the row
    // grows to keep kWrappedTextTop below them).
    static constexpr float kNameFontSize = 15;
    static constexpr float kNameMinimumFontSize = 11;
    static constexpr float kWrappedNameFontSize = 12;
    static constexpr float kTextTop = 8;
    static constexpr float kWrappedTextTop = 3;
    static constexpr float kTwoLineNameHeight = 30;
    static constexpr float kTextLineHeight = 14;

    bool hasConstantHeight() const override { return false; }
    void configureSelf(bool leading, bool trailing, bool odd) override;
    void onResourceChanged(core::Object* record) override;
    void layoutSubviews() override;

    OFImageView* iconView() const { return m_iconView.get(); }
    ui::View* textContentView() const { return m_textContentView.get(); }
    ui::Label* nameLabel() const { return m_nameLabel.get(); }
    ui::Label* subtextLabel() const { return m_subtextLabel.get(); }
    ui::Label* secondaryTextLabel() const { return m_secondaryTextLabel.get(); }

protected:
    OFGameDiscoveryCategoryCell() : OFGameDiscoveryRowCell(kHeight) {}
    friend void OFGameDiscoveryCells::registerClasses(ui::ClassRegistry&);
    void buildRow() override;

private:
    // Places the name (one line, or the lines it needs) and the lines below
    // it; answers the bottom of the last line.
    float layoutText();

    core::Ref<OFImageView> m_iconView;
    core::Ref<ui::ImageView> m_iconFrame;
    core::Ref<ui::View> m_textContentView;
    core::Ref<ui::Label> m_nameLabel;
    core::Ref<ui::Label> m_subtextLabel;
    core::Ref<ui::Label> m_secondaryTextLabel;
    core::Ref<ui::View> m_topDividerView;
    core::Ref<ui::View> m_bottomDividerView;
    core::Ref<ui::ImageView> m_disclosureView;
};

class OFGameDiscoveryImageHyperlinkCell : public OFBannerCell, public OFNamedCell {
public:
    static constexpr const char* kCellName = "GameDiscoveryImageHyperlink";
    static constexpr float kHeight = 58;
    // Shown until the banner's picture has come.
    static constexpr const char* kDefaultPicture = "OFNowPlayingBanner.png";

    void initOFTableCellHelper(const std::string& reuseIdentifier) override;
    void onResourceChanged(core::Object* record) override;
    void layoutSubviews() override;
    // In the banner strip a touch opens the link on the provider's stack; in
    // a table the page's row tap does (one push per tap).
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    // Opens the record's target on `stack`: a game's description
    // ("gameDiscoveryImageHyperlink_<placement>") or a discovery page.
    void onCellWasClicked(OFNavigationController* stack);

    OFImageView* imageView() const { return m_imageView.get(); }

protected:
    OFGameDiscoveryImageHyperlinkCell() = default;
    friend void OFGameDiscoveryCells::registerClasses(ui::ClassRegistry&);
    void setImageView(OFImageView* view) { m_imageView = core::keepAlive(view); }

private:
    core::Ref<OFImageView> m_imageView;
};

class OFGameDiscoveryNewsItemCell : public OFGameDiscoveryRowCell {
public:
    static constexpr const char* kCellName = "GameDiscoveryNewsItem";
    static constexpr float kHeight = 56;

    void onResourceChanged(core::Object* record) override;

    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Label* subtitleLabel() const { return m_subtitleLabel.get(); }

protected:
    OFGameDiscoveryNewsItemCell() : OFGameDiscoveryRowCell(kHeight) {}
    friend void OFGameDiscoveryCells::registerClasses(ui::ClassRegistry&);
    void buildRow() override;

private:
    core::Ref<ui::ImageView> m_iconFrame;
    core::Ref<OFImageView> m_iconView;
    core::Ref<ui::Label> m_titleLabel;
    core::Ref<ui::Label> m_subtitleLabel;
};
