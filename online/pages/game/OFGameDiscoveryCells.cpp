// Sections: shared helpers · the rows' shape · played-game row · category row · banner cell ·
// news-item row
#include "online/pages/game/OFGameDiscoveryCells.h"

#include <algorithm>
#include <cmath>

#include "online/client/front/OFClientContext.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/tables/OFTableCellBackgroundView.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFGamePageLook.h"
#include "online/pages/game/OFPlayedGameController.h"
#include "online/pages/web/OFApplicationDescriptionController.h"
#include "online/pages/web/OFWebLinks.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/images/Image.h"

// ---- shared helpers

namespace OFGameDiscoveryCells {

// Registers the four cells that can be made by name. The row class they share has no entry, so a
// new kind of row needs one of its own.
void registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFPlayedGameCell, ui::View>(
        "OFPlayedGameCell", [] { return core::Ref<OFPlayedGameCell>(new OFPlayedGameCell); });
    registry.add<OFGameDiscoveryCategoryCell, ui::View>("OFGameDiscoveryCategoryCell", [] {
        return core::Ref<OFGameDiscoveryCategoryCell>(new OFGameDiscoveryCategoryCell);
    });
    registry.add<OFGameDiscoveryImageHyperlinkCell, ui::View>("OFGameDiscoveryImageHyperlinkCell", [] {
        return core::Ref<OFGameDiscoveryImageHyperlinkCell>(new OFGameDiscoveryImageHyperlinkCell);
    });
    registry.add<OFGameDiscoveryNewsItemCell, ui::View>("OFGameDiscoveryNewsItemCell", [] {
        return core::Ref<OFGameDiscoveryNewsItemCell>(new OFGameDiscoveryNewsItemCell);
    });
}

// Returns the picture as a repeating pattern, or the plain colour when no picture of that name is
// found, so a row is coloured either way.
ui::Color patternOr(const std::string& picture, ui::Color fallback) {
    core::Ref<ui::Image> image = ui::Image::named(picture);
    return image ? ui::Color::colorWithPatternImage(image.get()) : fallback;
}

// A null stack is accepted and means nothing happens, so callers can pass the result of a failed
// cast directly. The same holds when no page can be made for the id.
void pushApplicationDescription(OFNavigationController* stack, const std::string& id,
                                const std::string& placement) {
    if (!stack) return;
    core::Ref<OFApplicationDescriptionController> page =
        OFApplicationDescriptionController::applicationDescriptionForId(id, placement);
    if (page) stack->pushViewController(page.get(), true);
}

void pushDiscoveryPage(OFNavigationController* stack, const std::string& name, const std::string& title) {
    if (!stack) return;
    core::Ref<OFPlayedGameController> page = OFPages::load<OFPlayedGameController>();
    if (!page) return;
    // Name and title are set before the push, so the page already knows what to show when it comes
    // on screen.
    page->setTargetDiscoveryPageName(name);
    page->setTitle(title);
    stack->pushViewController(page.get(), true);
}

}  // namespace OFGameDiscoveryCells

namespace {

core::Ref<ui::ImageView> pictureView(const char* picture, const gfx::Rect& frame) {
    // The view is made even when the picture is not found; it is then empty and keeps its place in
    // the layout.
    core::Ref<ui::ImageView> view = ui::ImageView::imageViewWithImage(ui::Image::named(picture).get());
    view->setFrame(frame);
    return view;
}

// The stretchable frame around a discovery picture (caps 21 × 19).
core::Ref<ui::ImageView> discoveryIconFrame(const gfx::Rect& frame) {
    core::Ref<ui::Image> picture = ui::Image::named(OFGameDiscoveryCells::kIconFrame);
    // Without the picture the view is still returned, only empty, so the layout code that later
    // resizes it needs no null check of its own.
    core::Ref<ui::ImageView> view =
        ui::ImageView::imageViewWithImage(picture ? picture->stretchable(21, 19).get() : nullptr);
    view->setFrame(frame);
    return view;
}

// Gives a picture view with no frame of its own and no scaling to fill. The discovery rows put
// discoveryIconFrame around it; the banner shows it bare.
core::Ref<OFImageView> unframedPicture(const gfx::Rect& frame) {
    core::Ref<OFImageView> view = OFImageView::imageViewWithFrame(frame);
    view->setUnframed(true);
    view->setShouldScaleImageToFillRect(false);
    return view;
}

core::Ref<ui::Label> whiteLabel(const gfx::Rect& frame, float size, bool bold) {
    core::Ref<ui::Label> label = OFGamePageLook::rowLabel(frame, size, bold);
    label->setTextColor(gfx::Color::white());
    label->setShadowColor(gfx::Color::black());
    // A black shadow one point above the text sets the white letters off from the grey background.
    label->setShadowOffset(gfx::Size{0, -1});
    return label;
}

}  // namespace

// ---- the rows' shape

void OFGameDiscoveryRowCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    // A cell that could not be initialised gets no subviews, which is why the onResourceChanged
    // methods test one of the views before using any.
    if (!initWithStyle(ui::TableViewCellStyle::Default, reuseIdentifier)) return;
    // The frame takes its height from m_rowHeight, so that must have its value before this call.
    // buildRow follows, when the cell already has its size.
    setFrame(gfx::makeRect(0, 0, OFGamePageLook::kRowWidth, m_rowHeight));
    buildRow();
}

// Only the odd flag matters here; it picks the look that alternates from row to row.
void OFGameDiscoveryRowCell::configureSelf(bool, bool, bool odd) {
    OFGamePageLook::paintRow(*this, odd);
}

// ---- played-game row

core::Ref<ui::View> OFPlayedGameCell::statColumn(float x, core::Ref<ui::ImageView>& icon,
                                                 core::Ref<ui::Label>& score,
                                                 core::Ref<ui::ImageView>& star) {
    // Builds one score column and hands its three parts back through the reference parameters, so
    // both columns share one layout. Icon and star are centred in the 48 points: (48 - 16) / 2 =
    // 16 and (48 - 10) / 2 = 19.
    core::Ref<ui::View> column = ui::View::viewWithFrame(gfx::makeRect(x, 8, 48, 40));
    column->setBackgroundColor(ui::Color::clearColor());
    icon = pictureView(kPointsIcon, gfx::makeRect(16, 0, 16, 16));
    score = OFGamePageLook::rowLabel(gfx::makeRect(0, 17, 48, 14), 11, true);
    score->setTextAlignment(gfx::TextAlignment::Center);
    star = pictureView("OFFavoriteStar.png", gfx::makeRect(19, 30, 10, 10));
    column->addSubview(icon.get());
    column->addSubview(score.get());
    column->addSubview(star.get());
    return column;
}

// Creates every part the row may need; which of them show is decided for each record in
// onResourceChanged.
void OFPlayedGameCell::buildRow() {
    ui::View* content = contentView();
    m_iconView = OFImageView::imageViewWithFrame(gfx::makeRect(8, 6, 44, 44));
    m_iconView->setShouldScaleImageToFillRect(true);
    m_nameLabel = OFGamePageLook::rowLabel(gfx::makeRect(60, 8, 150, 20), 15, true);
    m_friendsWithAppLabel = OFGamePageLook::rowLabel(gfx::makeRect(60, 30, 150, 16), 12, false);
    // The columns cover 210 to 258 and 262 to 310, and the divider at 259 to 261 stands between
    // them.
    m_firstStatView = statColumn(210, m_firstGamerScoreIcon, m_firstGamerScoreLabel, m_firstFavoritedIcon);
    m_secondStatView =
        statColumn(262, m_secondGamerScoreIcon, m_secondGamerScoreLabel, m_secondFavoritedIcon);
    m_comparisonDividerIcon = ui::ImageView::imageViewWithImage(nullptr);
    m_comparisonDividerIcon->setFrame(gfx::makeRect(259, 8, 2, 40));
    m_comparisonDividerIcon->setBackgroundColor(ui::Color::colorWithWhite(0.75f, 1));
    m_shoppingCartButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The cart lies over the second column's place, so onResourceChanged shows at most one of the
    // two.
    m_shoppingCartButton->setFrame(gfx::makeRect(266, 12, 40, 32));
    m_shoppingCartButton->setImage(ui::Image::named("OFShoppingCart.png").get(), ui::ControlStateBit::Normal);
    m_shoppingCartButton->addTarget(this, CORE_SELECTOR(OFPlayedGameCell, showIPurchasePage),
                                    ui::ControlEvent::TouchUpInside);
    for (ui::View* v : std::initializer_list<ui::View*>{
             m_iconView.get(), m_nameLabel.get(), m_friendsWithAppLabel.get(), m_firstStatView.get(),
             m_secondStatView.get(), m_comparisonDividerIcon.get(), m_shoppingCartButton.get()})
        content->addSubview(v);
}

// Fills the row from a record in one of three forms: no stats, the local player's score alone, or
// a comparison with another player. A record of another type, or a cell without its views, leaves
// the row as it was.
void OFPlayedGameCell::onResourceChanged(core::Object* record) {
    auto* game = dynamic_cast<OFPlayedGame*>(record);
    if (!game || !m_nameLabel) return;
    // The id and the store address are kept because the button handlers run later, when the record
    // is no longer at hand.
    m_clientApplicationId = game->clientApplicationId;
    m_appStoreUrl = game->iTunesAppStoreUrl;
    m_nameLabel->setText(game->name);
    const uint32_t friends = game->friendsWithApp;
    // Zero friends hides the line. One gives "1 friend has this game" and three give "3 friends
    // have this game".
    m_friendsWithAppLabel->setHidden(friends == 0);
    if (friends > 0)
        m_friendsWithAppLabel->setText(
            core::format("%u %s this game", friends, friends == 1 ? "friend has" : "friends have"));
    m_iconView->setDefaultImageNamed(kDefaultIcon);
    m_iconView->setImageUrl(game->iconUrl);

    // Cells are reused, so everything optional is hidden first and the branches below show just
    // what this record needs. Without this, a cart or star of the earlier record could remain.
    for (ui::View* v : std::initializer_list<ui::View*>{
             m_firstStatView.get(), m_secondStatView.get(), m_shoppingCartButton.get(),
             m_firstFavoritedIcon.get(), m_secondFavoritedIcon.get(), m_comparisonDividerIcon.get()})
        v->setHidden(true);
    bool cart = false;
    if (!game->userGameStats.empty()) {
        // Mine: the local player's stat (the first when it is his, else the
        // second, absent with one stat of another player); theirs: the other.
        const std::string localId = OFClientContext::currentLocalUserId();
        const auto& stats = game->userGameStats;
        const bool firstIsMine = stats[0]->userId == localId;
        // With the stats of a friend and then the player, mine is the second and theirs the first.
        // With a friend's stat alone mine is null, so the player's score counts as 0 and he does
        // not have the game. The second stat is taken by position, without comparing its user id.
        OFUserGameStat* mine = firstIsMine ? stats[0].get() : (stats.size() > 1 ? stats[1].get() : nullptr);
        OFUserGameStat* theirs = firstIsMine ? (stats.size() > 1 ? stats[1].get() : nullptr) : stats[0].get();
        const uint32_t myScore = mine ? mine->userGamerScore : 0;
        const bool myFavourite = mine && mine->userFavoritedGame;
        // Both icons go back to the plain picture, since an earlier record may have left the
        // winner's icon on one of them.
        m_firstGamerScoreIcon->setImage(ui::Image::named(kPointsIcon).get());
        m_secondGamerScoreIcon->setImage(ui::Image::named(kPointsIcon).get());
        m_firstStatView->setHidden(false);
        // With nobody to compare to, the player's own score goes in the first column. In a
        // comparison that column belongs to the other player and his own score moves to the
        // second.
        if (!theirs) {
            m_firstGamerScoreLabel->setText(core::format("%u", myScore));
            m_firstFavoritedIcon->setHidden(!myFavourite);
        } else {
            // The cart is offered when the player does not have the game and the record has an
            // icon address. It then takes the place of his score column.
            cart = !game->iconUrl.empty() && !(mine && mine->userHasGame);
            m_secondStatView->setHidden(cart);
            m_firstGamerScoreLabel->setText(core::format("%u", theirs->userGamerScore));
            m_secondGamerScoreLabel->setText(core::format("%u", myScore));
            contentView()->bringSubviewToFront(m_comparisonDividerIcon.get());
            m_comparisonDividerIcon->setHidden(false);
            m_firstFavoritedIcon->setHidden(!theirs->userFavoritedGame);
            m_secondFavoritedIcon->setHidden(!myFavourite);
            // The higher score gets the winner's icon: 300 against 120 marks the first column when
            // the 300 are theirs. Equal scores mark neither, and with the cart shown there is no
            // winner.
            if (!cart && theirs->userGamerScore > myScore)
                m_firstGamerScoreIcon->setImage(ui::Image::named(kPointsWinIcon).get());
            else if (!cart && myScore > theirs->userGamerScore)
                m_secondGamerScoreIcon->setImage(ui::Image::named(kPointsWinIcon).get());
        }
    }
    // Only the height is set; position and width stay as the table gave them.
    gfx::Rect frame = this->frame();
    frame.size.height = kHeight;
    setFrame(frame);
    m_shoppingCartButton->setHidden(!cart);
    m_shoppingCartButton->setUserInteractionEnabled(cart);
    // The first column is hidden at this point only when the record has no stats, so the arrow
    // marks plain rows that have an icon address. The test relies on the visibility set above and
    // has to come after it.
    const bool disclosure = !cart && m_firstStatView->isHidden() && !game->iconUrl.empty();
    setAccessoryType(disclosure ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                : ui::TableViewCellAccessoryType::None);
}

void OFPlayedGameCell::showAppStorePage() {
    // A game without a store address does nothing here.
    if (!m_appStoreUrl.empty()) OFWebLinks::openOutside(m_appStoreUrl);
}

void OFPlayedGameCell::showIPurchasePage() {
    // The owner is held weakly by the cell, so it is locked and kept alive for the length of the
    // call. If it is gone, or is no view controller, the stack is null and nothing is pushed.
    const core::Ref<core::Object> owner = m_owner.lock();
    auto* page = dynamic_cast<ui::ViewController*>(owner.get());
    auto* stack = page ? dynamic_cast<OFNavigationController*>(page->navigationController()) : nullptr;
    OFGameDiscoveryCells::pushApplicationDescription(stack, m_clientApplicationId, kCartPlacement);
}

// ---- category row

void OFGameDiscoveryCategoryCell::buildRow() {
    ui::View* content = contentView();
    // The picture lies inside its frame with 7 points left and right (8 to 126 around 15 to 119)
    // and 4 points above and below. layoutSubviews must keep these margins when it changes the
    // widths.
    m_iconFrame = discoveryIconFrame(gfx::makeRect(8, 4, 118, kHeight - 8));
    m_iconView = unframedPicture(gfx::makeRect(15, 8, 104, kHeight - 16));
    m_textContentView = ui::View::viewWithFrame(gfx::makeRect(137, 0, 143, kHeight));
    m_textContentView->setBackgroundColor(ui::Color::clearColor());
    m_nameLabel = whiteLabel(gfx::makeRect(0, 8, 143, 20), kNameFontSize, true);
    m_subtextLabel = whiteLabel(gfx::makeRect(0, 28, 143, 14), 11, false);
    m_secondaryTextLabel = whiteLabel(gfx::makeRect(0, 42, 143, 14), 11, false);
    m_secondaryTextLabel->setTextColor(gfx::Color{0.78f, 0.84f, 0.92f, 1});
    // Long lines shrink to the room beside the picture rather than being cut
    // short; a name too long even then wraps (layoutText).
    m_nameLabel->setMinimumFontSize(kNameMinimumFontSize);
    for (ui::Label* l : {m_subtextLabel.get(), m_secondaryTextLabel.get()}) l->setMinimumFontSize(9);
    for (ui::Label* l : {m_nameLabel.get(), m_subtextLabel.get(), m_secondaryTextLabel.get()}) {
        l->setAdjustsFontSizeToFitWidth(true);
        m_textContentView->addSubview(l);
    }
    m_topDividerView = ui::View::viewWithFrame(gfx::makeRect(0, 0, OFGamePageLook::kRowWidth, 1));
    m_topDividerView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_bottomDividerView =
        ui::View::viewWithFrame(gfx::makeRect(0, kHeight - 1, OFGamePageLook::kRowWidth, 1));
    m_bottomDividerView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_disclosureView = pictureView("OFCustomDisclosure.png", gfx::makeRect(0, (kHeight - 13) / 2, 9, 13));
    for (ui::View* v : std::initializer_list<ui::View*>{m_topDividerView.get(), m_bottomDividerView.get(),
                                                        m_iconFrame.get(), m_iconView.get(),
                                                        m_textContentView.get(), m_disclosureView.get()})
        content->addSubview(v);
}

// Paints each category row alike and ignores the three flags, so these rows do not alternate.
void OFGameDiscoveryCategoryCell::configureSelf(bool, bool, bool) {
    // The cast tells whether the row already has the right kind of background. A reused row keeps
    // its views and is only coloured again.
    if (!dynamic_cast<OFTableCellBackgroundView*>(backgroundView())) {
        setBackgroundView(OFTableCellBackgroundView::defaultBackgroundView().get());
        setSelectedBackgroundView(OFTableCellBackgroundView::defaultBackgroundView().get());
    }
    using OFGameDiscoveryCells::patternOr;
    backgroundView()->setBackgroundColor(
        patternOr(OFGameDiscoveryCells::kGreyBackground, ui::Color::colorWithWhite(0.36f, 1)));
    if (selectedBackgroundView())
        selectedBackgroundView()->setBackgroundColor(
            patternOr(OFGameDiscoveryCells::kGreySelectedBackground, ui::Color::colorWithWhite(0.26f, 1)));
    // The plain colours used without the pictures keep the raised look: the upper line is lighter
    // (0.5) than the row's 0.36 and the lower one darker (0.2).
    m_topDividerView->setBackgroundColor(
        patternOr(OFGameDiscoveryCells::kDividerTop, ui::Color::colorWithWhite(0.5f, 1)));
    m_bottomDividerView->setBackgroundColor(
        patternOr(OFGameDiscoveryCells::kDividerBottom, ui::Color::colorWithWhite(0.2f, 1)));
}

// The three texts must be set before layoutText runs, because it measures the name to find the
// height of the row.
void OFGameDiscoveryCategoryCell::onResourceChanged(core::Object* record) {
    auto* category = dynamic_cast<OFGameDiscoveryCategory*>(record);
    if (!category || !m_nameLabel) return;
    m_iconView->setDefaultImageNamed(OFPlayedGameCell::kDefaultIcon);
    m_iconView->setImageUrl(category->iconUrl);
    m_nameLabel->setText(category->name);
    m_subtextLabel->setText(category->subtext);
    m_secondaryTextLabel->setText(category->secondaryText);
    // The row's height: the usual one, or more when a long name's lines
    // push the text below it past the row's bottom margin.
    gfx::Rect frame = this->frame();
    // The gap used above a wrapped name is used again below the last line. If the text ends low
    // enough to pass kHeight with that gap added, the row grows; otherwise it keeps kHeight.
    frame.size.height = std::max(kHeight, layoutText() + kWrappedTextTop);
    setFrame(frame);
}

// Places the three labels and returns the lower edge of the last one. onResourceChanged uses that
// for the row's height, while layoutSubviews calls it only to place the labels again.
float OFGameDiscoveryCategoryCell::layoutText() {
    const float width = m_textContentView->bounds().size.width;
    // The one-line form first: it decides whether the name fits shrunk.
    m_nameLabel->setNumberOfLines(1);
    m_nameLabel->setLineBreakMode(gfx::LineBreakMode::TailTruncation);
    m_nameLabel->setFont(gfx::SystemFont::boldSystemFontOfSize(kNameFontSize).get());
    const core::Ref<gfx::SystemFont> shrunk = m_nameLabel->fontFittingWidth(width);
    // The shrunk font stops at the label's minimum size, so the text can still be wider than the
    // column. In that case the name has to wrap.
    const bool oneLine = gfx::sizeWithFont(m_nameLabel->text(), shrunk.get()).width <= width;
    float y = kTextTop;
    if (oneLine) {
        m_nameLabel->setFrame(gfx::makeRect(0, y, width, 20));
        y += 20;
    } else {
        // As many lines as the name needs: two keep the row's height, more
        // make the row taller (onResourceChanged).
        m_nameLabel->setNumberOfLines(0);
        m_nameLabel->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        m_nameLabel->setFont(gfx::SystemFont::boldSystemFontOfSize(kWrappedNameFontSize).get());
        // Rounded up, since a height of 35.2 points cut to 35 could clip the last line.
        const float needed = std::ceil(m_nameLabel->sizeThatFitsText({width, 0}).height);
        y = kWrappedTextTop;
        // A name that needs less than the two-line height still gets that much, so the texts below
        // it start at the same place in all such rows.
        m_nameLabel->setFrame(gfx::makeRect(0, y, width, std::max(kTwoLineNameHeight, needed)));
        y = m_nameLabel->frame().maxY();
    }
    m_subtextLabel->setFrame(gfx::makeRect(0, y, width, kTextLineHeight));
    m_secondaryTextLabel->setFrame(gfx::makeRect(0, y + kTextLineHeight, width, kTextLineHeight));
    return m_secondaryTextLabel->frame().maxY();
}

// Fits the row's parts to its present size and to the orientation. It works from the bounds, as a
// long name may have made the row taller than kHeight.
void OFGameDiscoveryCategoryCell::layoutSubviews() {
    OFTableCellHelper::layoutSubviews();
    // Layout can be asked for before buildRow has made the views; the frame stands for all of
    // them, as they are created together.
    if (!m_iconFrame) return;
    const gfx::Rect bounds = this->bounds();
    const bool landscape = OFDashboardDevice::isInLandscapeMode();
    gfx::Rect frame = m_iconFrame->frame();
    // In landscape, frame and picture each grow by 46 points, from 118 to 164 and from 104 to 150,
    // so the 7-point margin on either side stays.
    frame.size.width = landscape ? 164 : 118;
    m_iconFrame->setFrame(frame);
    frame = m_iconView->frame();
    frame.size.width = landscape ? 150 : 104;
    m_iconView->setFrame(frame);
    if (!landscape) {
        m_textContentView->setFrame(gfx::makeRect(137, 0, 143, bounds.size.height));
    } else {
        frame = m_textContentView->frame();
        frame.size.height = bounds.size.height;
        m_textContentView->setFrame(frame);
    }
    // Runs after the text column has its frame, because the labels are as wide as that column.
    layoutText();
    frame = m_bottomDividerView->frame();
    // The divider follows the real height: in a row 80 points high it is drawn at 79, the last
    // point.
    frame.origin.y = bounds.size.height - 1;
    m_bottomDividerView->setFrame(frame);
    frame = m_disclosureView->frame();
    // In a row 320 points wide the arrow starts at 298 and ends at 307, which leaves 13 points to
    // the edge. Below, it is centred in the height of the row.
    frame.origin.x = bounds.size.width - 22;
    frame.origin.y = (bounds.size.height - frame.size.height) / 2;
    m_disclosureView->setFrame(frame);
    m_disclosureView->setImage(ui::Image::named(OFDashboardDevice::isLargeScreen()
                                                    ? "OFCustomDisclosureIPad.png"
                                                    : "OFCustomDisclosure.png")
                                   .get());
}

// ---- banner cell

void OFGameDiscoveryImageHyperlinkCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    if (!initWithStyle(ui::TableViewCellStyle::Default, reuseIdentifier)) return;
    setFrame(gfx::makeRect(0, 0, OFGamePageLook::kRowWidth, kHeight));
    // Starts with the default picture over the whole cell; onResourceChanged later gives the view
    // the link's own picture.
    m_imageView = unframedPicture(bounds());
    m_imageView->setDefaultImageNamed(kDefaultPicture);
    m_imageView->setUseSharpCorners(true);
    m_imageView->setContentMode(ui::ContentMode::Center);
    contentView()->addSubview(m_imageView.get());
}

// Loads the picture of the new link. The featured-game cell overrides this with an empty method,
// since it sets its pictures itself when it fades.
void OFGameDiscoveryImageHyperlinkCell::onResourceChanged(core::Object* record) {
    auto* link = dynamic_cast<OFGameDiscoveryImageHyperlink*>(record);
    if (!link || !m_imageView) return;
    m_imageView->setUseSharpCorners(true);
    m_imageView->setUnframed(true);
    m_imageView->setShouldScaleImageToFillRect(false);
    m_imageView->setContentMode(ui::ContentMode::Center);
    m_imageView->setImageUrl(link->imageUrl);
}

// Keeps the picture as large as the cell, and 4 points higher on a large screen. The featured-game
// cell calls OFBannerCell's layout directly and so does not get this frame.
void OFGameDiscoveryImageHyperlinkCell::layoutSubviews() {
    OFBannerCell::layoutSubviews();
    if (!m_imageView) return;
    gfx::Rect frame = bounds();
    if (OFDashboardDevice::isLargeScreen()) frame.origin.y -= 4;
    m_imageView->setFrame(frame);
}

void OFGameDiscoveryImageHyperlinkCell::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    OFTableCellHelper::touchesEnded(touches, event);
    // The banner has no navigation stack of its own, so it borrows the one of the controller that
    // provides it. Without such a provider the touch opens nothing.
    auto* provider = dynamic_cast<ui::ViewController*>(bannerProvider());
    if (!provider) return;
    // Opening a page can change what is on screen, so the provider is held until the call returns.
    const core::Ref<core::Object> keep = core::keepAlive(dynamic_cast<core::Object*>(provider));
    onCellWasClicked(dynamic_cast<OFNavigationController*>(provider->navigationController()));
}

// Opens whatever link is the cell's resource at the moment of the touch. The purchase test comes
// first, so it would win for a link that passes both, and a link of neither kind does nothing.
void OFGameDiscoveryImageHyperlinkCell::onCellWasClicked(OFNavigationController* stack) {
    auto* link = dynamic_cast<OFGameDiscoveryImageHyperlink*>(resource());
    if (!link) return;
    if (link->isIPurchaseLink())
        OFGameDiscoveryCells::pushApplicationDescription(
            stack, link->targetApplicationIPurchaseId,
            core::withObject("gameDiscoveryImageHyperlink_%@", link->appBannerPlacement));
    else if (link->isCategoryLink())
        OFGameDiscoveryCells::pushDiscoveryPage(stack, link->targetDiscoveryActionName,
                                                link->targetDiscoveryPageTitle);
}

// ---- news-item row

void OFGameDiscoveryNewsItemCell::buildRow() {
    // The 40-point picture sits in the middle of its 48-point frame with 4 points on each side.
    // The texts begin at 62, which is 8 points to the right of the frame.
    m_iconFrame = discoveryIconFrame(gfx::makeRect(6, 4, 48, 48));
    m_iconView = unframedPicture(gfx::makeRect(10, 8, 40, 40));
    m_titleLabel = OFGamePageLook::rowLabel(gfx::makeRect(62, 8, 208, 20), 15, true);
    m_subtitleLabel = OFGamePageLook::rowLabel(gfx::makeRect(62, 30, 208, 16), 12, false);
    for (ui::View* v : std::initializer_list<ui::View*>{m_iconFrame.get(), m_iconView.get(),
                                                        m_titleLabel.get(), m_subtitleLabel.get()})
        contentView()->addSubview(v);
    // Set once while building, as the arrow does not depend on the record.
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}

// A record of another type leaves the earlier item in place. The default picture is set before the
// address, so a reused row does not depend on the earlier item's default.
void OFGameDiscoveryNewsItemCell::onResourceChanged(core::Object* record) {
    auto* item = dynamic_cast<OFGameDiscoveryNewsItem*>(record);
    if (!item || !m_titleLabel) return;
    m_iconView->setDefaultImageNamed(OFPlayedGameCell::kDefaultIcon);
    m_iconView->setImageUrl(item->iconUrl);
    m_titleLabel->setText(item->title);
    m_subtitleLabel->setText(item->subtitle);
}
