/*
 * Fills and lays out the two achievement rows: the local player's own list row and the comparison
 * row. The loader creates a row through the registry and hands it its views through the outlet
 * setters, which also record the title font and bar position that later layouts start from. Each
 * new record then arrives in onResourceChanged, which sets pictures and texts. The own row leaves
 * positions to layoutSubviews, guided by the flags showProgress and hideProgress set; the
 * comparison row places its columns at once and sets its own height. Both share the helpers for
 * icons, secret texts and long titles.
 */
#include "online/pages/game/OFAchievementListCells.h"

#include <algorithm>
#include <limits>

#include "online/pages/game/OFAchievementListController.h"
#include "online/services/achievements/OFAchievement.h"
#include "platform/ui/images/Image.h"

namespace {

constexpr const char* kUnlockedIcon = "OFUnlockedAchievementIcon.png";
constexpr const char* kUnlockedRoundIcon = "OFUnlockedAchievementIconNotSquare.png";
constexpr const char* kLockedIcon = "OFLockedAchievementIcon.png";
constexpr const char* kProgressBackground = "OFAchievementProgressBackground.png";
constexpr const char* kProgressBar = "OFAchievementProgressBar.png";
// The comparison row's one-line title height, as in its file.
constexpr float kCompareTitleHeight = 19;
// The own row's title and description frames, as in its file, restored for
// each record (a reused row may have moved them for a long title).
constexpr gfx::Rect kTitleFrame{{65, 5}, {200, 19}};
constexpr gfx::Rect kDescriptionFrame{{65, 50}, {200, 27}};
// The least room between a wrapped title and the progress bar under it.
constexpr float kTitleToBarGap = 2;

// The local player has it: complete by percent, or given an unlock date by
// the server (its compared pages carry the date, not the percent).
bool unlockedByLocalPlayer(const OFAchievement& achievement) {
    return achievement.isUnlocked() || achievement.unlockDate.has_value();
}

// An icon that shows a picture as it stands: no frame, square corners.
void plainIcon(OFImageView* icon) {
    if (!icon) return;
    icon->setUnframed(true);
    icon->setUseSharpCorners(true);
}

// The achievement's own picture over the unlocked default, or the lock.
void showAchievementIcon(OFImageView* icon, bool unlocked, const char* unlockedDefault,
                         const std::string& url) {
    if (!icon) return;
    // The web picture is requested only for an unlocked achievement; a locked one shows the lock
    // and its url is ignored.
    if (unlocked) {
        icon->setDefaultImageNamed(unlockedDefault);
        icon->setImageUrl(url);
    } else {
        icon->setImage(ui::Image::named(kLockedIcon).get());
    }
}

// A bar picture stretched from its 10-point left cap, filling the view.
void dressProgressPicture(OFImageView* view, const char* name) {
    if (!view) return;
    // When the picture is not found the view keeps its present default image, and the scaling set
    // below still applies.
    if (core::Ref<ui::Image> picture = ui::Image::named(name))
        view->setDefaultImage(picture->stretchable(10, 0).get());
    view->setContentMode(ui::ContentMode::ScaleToFill);
    view->setShouldScaleImageToFillRect(true);
    plainIcon(view);
}

// The label's size for its text within (width, height); its origin stays.
void fitLabel(ui::Label* label, float width, float height) {
    if (!label) return;
    gfx::Rect frame = label->frame();
    frame.size = label->sizeThatFitsText(gfx::Size{width, height});
    label->setFrame(frame);
}

void setFrameY(ui::View* view, float y) {
    gfx::Rect frame = view->frame();
    frame.origin.y = y;
    view->setFrame(frame);
}

// Fits `title` in `width`: its one-line font, shrunk as the label allows;
// when even the smallest size does not fit, word-wrapped lines at that size,
// as many as the text needs. The label's frame is left to the caller;
// answers whether it wrapped.
bool shrinkOrWrapTitle(ui::Label& title, gfx::SystemFont* oneLineFont, float width) {
    // Without a recorded font there is nothing to start from, so the label is left as it is and
    // counts as one line.
    if (!oneLineFont) return false;
    // A reused row may still be set up for a wrapped title, so line count, break mode and font go
    // back to the one-line state before measuring. Otherwise a short title would start from the
    // small font of the record before it.
    title.setNumberOfLines(1);
    title.setLineBreakMode(gfx::LineBreakMode::TailTruncation);
    title.setFont(oneLineFont);
    const core::Ref<gfx::SystemFont> shrunk = title.fontFittingWidth(width);
    // The font found is measured again, since it may be the smallest allowed and still too wide. A
    // text exactly as wide as the room counts as fitting. On this path the label keeps its
    // full-size font and its own shrinking does the rest.
    if (!shrunk || gfx::sizeWithFont(title.text(), shrunk.get()).width <= width) return false;
    title.setNumberOfLines(0);
    title.setLineBreakMode(gfx::LineBreakMode::WordWrap);
    title.setFont(shrunk.get());
    return true;
}

void showTexts(ui::Label* title, ui::Label* description, const OFAchievement& achievement, bool secret) {
    if (title) title->setText(secret ? OFAchievementListCells::kSecretTitle : achievement.title);
    if (description)
        description->setText(secret ? OFAchievementListCells::kSecretDescription : achievement.description);
}

}  // namespace

void OFAchievementListCells::registerClasses(ui::ClassRegistry& r) {
    using Progression = OFAchievementProgressionList;
    using Compare = OFAchievementCompareListCell;
    // Without its file the loader asks for the class "OF<name>Cell": the
    // progression row answers under that name too (registered first, so the
    // file's class name stays the one the registry reports).
    r.add<Progression, ui::View>("OFAchievementProgressionListCell", [] { return Progression::cell(); });
    // The outlets hang on this second registration, under the class name the row's file uses. The
    // setters with bodies further down do more than store the view, so an outlet must go through
    // its setter.
    r.add<Progression, ui::View>("OFAchievementProgressionList", [] { return Progression::cell(); })
        .outlet("titleLabel", &Progression::setTitleLabel)
        .outlet("descriptionLabel", &Progression::setDescriptionLabel)
        .outlet("unlockedIcon", &Progression::setUnlockedIcon)
        .outlet("gamerScoreLabel", &Progression::setGamerScoreLabel)
        .outlet("progressBackground", &Progression::setProgressBackground)
        .outlet("progressBar", &Progression::setProgressBar)
        .outlet("progressionBubbleContainer", &Progression::setProgressionBubbleContainer)
        .outlet("progressAmountBubbleLabel", &Progression::setProgressAmountBubbleLabel)
        .outlet("gamerScoreContainer", &Progression::setGamerScoreContainer)
        .outlet("disclosureIcon", &Progression::setDisclosureIcon);
    r.add<Compare, ui::View>("OFAchievementCompareListCell", [] { return Compare::cell(); })
        .outlet("titleLabel", &Compare::setTitleLabel)
        .outlet("descriptionLabel", &Compare::setDescriptionLabel)
        .outlet("firstIconContainer", &Compare::setFirstIconContainer)
        .outlet("secondIconContainer", &Compare::setSecondIconContainer)
        .outlet("firstUnlockedIcon", &Compare::setFirstUnlockedIcon)
        .outlet("secondUnlockedIcon", &Compare::setSecondUnlockedIcon)
        .outlet("gamerScoreContainer", &Compare::setGamerScoreContainer)
        .outlet("gamerScoreLabel", &Compare::setGamerScoreLabel);
    // These two classes are shared with other pages, so they are added only when the registry does
    // not have them yet.
    if (!r.find("OFTableCellHelper"))
        r.add<OFTableCellHelper, ui::View>("OFTableCellHelper",
                                           [] { return OFTableCellHelper::cellWithIdentifier({}); });
    if (!r.find("OFImageView"))
        r.add<OFImageView, ui::View>("OFImageView", [] { return OFImageView::imageViewWithFrame({}); });
}

// --- the own list's row ---------------------------------------------------------------------------

core::Ref<OFAchievementProgressionList> OFAchievementProgressionList::cell() {
    return core::makeInitialised(new OFAchievementProgressionList, [](OFAchievementProgressionList& made) {
        return made.initWithStyle(ui::TableViewCellStyle::Default, kCellName);
    });
}

// Remembers the font the label has now, as given by its file. shrinkOrWrapTitle may later put a
// smaller font on the label, after which the label itself could no longer tell the original.
void OFAchievementProgressionList::setTitleLabel(ui::Label* v) {
    m_titleLabel = core::keepAlive(v);
    m_titleFont = core::keepAlive(v ? v->font() : nullptr);
}

void OFAchievementProgressionList::setUnlockedIcon(OFImageView* v) {
    m_unlockedIcon = core::keepAlive(v);
    plainIcon(v);
}

void OFAchievementProgressionList::setProgressBackground(OFImageView* v) {
    m_progressBackground = core::keepAlive(v);
    // Taken once, before any layout moves the bar. layoutSubviews measures from this value, so
    // repeated passes do not push the bar further down each time.
    if (v) m_barTop = v->frame().origin.y;
    plainIcon(v);
}

void OFAchievementProgressionList::setProgressBar(OFImageView* v) {
    m_progressBar = core::keepAlive(v);
    plainIcon(v);
}

// Puts a record into the row, which may have shown another before. A record of any other type
// leaves the row as it was.
void OFAchievementProgressionList::onResourceChanged(core::Object* record) {
    auto* achievement = dynamic_cast<OFAchievement*>(record);
    if (!achievement) return;
    const double percent = achievement->percentComplete;
    showAchievementIcon(m_unlockedIcon.get(), achievement->isUnlocked(), kUnlockedIcon, achievement->iconUrl);
    // A secret achievement gives up its texts as soon as there is any progress: at 0.5 percent the
    // real title shows, though there is no bar yet.
    showTexts(m_titleLabel.get(), m_descriptionLabel.get(), *achievement,
              achievement->isSecret && percent == 0.0);
    // Layout keeps each label's x and, with a bar, the title's y. A record without a bar moves the
    // title to the icon's top, so without this reset the next record would start from there.
    if (m_descriptionLabel) m_descriptionLabel->setFrame(kDescriptionFrame);
    if (m_titleLabel) m_titleLabel->setFrame(kTitleFrame);
    if (m_gamerScoreLabel) m_gamerScoreLabel->setText(std::to_string(achievement->gamerscore));
    // The bar is for achievements under way: 0.5 and 100 show none, 1 and 64 do.
    if (percent >= 1.0 && percent != 100.0)
        showProgress(percent);
    else
        hideProgress();
    setNeedsLayout();
}

void OFAchievementProgressionList::showProgress(double percent) {
    m_textNeedsRearrangement = false;
    // The casts give the braced list one element type, which the loop needs in order to deduce it.
    for (ui::View* view : {static_cast<ui::View*>(m_progressBackground.get()),
                           static_cast<ui::View*>(m_progressBar.get()), m_progressionBubbleContainer.get()})
        if (view) view->setHidden(false);
    dressProgressPicture(m_progressBackground.get(), kProgressBackground);
    dressProgressPicture(m_progressBar.get(), kProgressBar);
    // The fraction is cut off, not rounded, so 99.9 reads "99%" and an unfinished achievement does
    // not claim 100.
    if (m_progressAmountBubbleLabel) m_progressAmountBubbleLabel->setText(std::to_string(int(percent)) + "%");
    // Only stored here; layoutSubviews turns it into a width once the background has its final
    // frame.
    m_percentComplete = percent;
}

void OFAchievementProgressionList::hideProgress() {
    for (ui::View* view : {static_cast<ui::View*>(m_progressBackground.get()),
                           static_cast<ui::View*>(m_progressBar.get()), m_progressionBubbleContainer.get()})
        if (view) view->setHidden(true);
    // Tells layoutSubviews to close the texts up. The stored percent is left alone, as layout
    // reads it only while the bar is visible.
    m_textNeedsRearrangement = true;
}

// Works from top to bottom, each step using the frames set before it: title, bar background,
// description, bar, bubble. The base's layout runs first; if one of the four views the texts
// depend on is missing, the rest is skipped.
void OFAchievementProgressionList::layoutSubviews() {
    OFTableCellHelper::layoutSubviews();
    if (!m_titleLabel || !m_descriptionLabel || !m_unlockedIcon || !m_gamerScoreContainer) return;
    const gfx::Rect icon = m_unlockedIcon->frame();
    // The room between icon and score with 15 points kept free on each side: an icon from 5 to 50
    // and a score at 270 leave 270 - 15 - 65 = 190.
    const float width = m_gamerScoreContainer->frame().origin.x - 15 - (icon.origin.x + icon.size.width + 15);
    const bool wrapped = shrinkOrWrapTitle(*m_titleLabel, m_titleFont.get(), width);
    fitLabel(m_titleLabel.get(), width, wrapped ? 0 : kTitleFrame.size.height);
    const gfx::Rect title = m_titleLabel->frame();
    float descriptionTop = kDescriptionFrame.origin.y;
    if (m_textNeedsRearrangement) {
        // With no bar between them, the title lines up with the icon's top and the description
        // starts right at the title's lower edge.
        setFrameY(m_titleLabel.get(), icon.origin.y);
        descriptionTop = m_titleLabel->frame().maxY();
    } else if (m_progressBackground) {
        // A title of three lines or more pushes the bar, and the description
        // under it, down.
        const float barTop = std::max(m_barTop, title.maxY() + kTitleToBarGap);
        setFrameY(m_progressBackground.get(), barTop);
        // The description moves by as much as the bar did. With the bar's own top at 30 and a
        // title ending at 45, the bar goes to 47 and the description from 50 to 67.
        descriptionTop += barTop - m_barTop;
    }
    // The description keeps within the row, giving up lines to a long title.
    setFrameY(m_descriptionLabel.get(), descriptionTop);
    // The height is what the row has left, at most the file's 27 and at least 1, even when the
    // title has used up the row. In a row 80 high, a description at 67 gets 13.
    fitLabel(m_descriptionLabel.get(), width,
             std::clamp(frame().size.height - descriptionTop, 1.0f, kDescriptionFrame.size.height));
    // The bar copies the background's frame, so it must come after the background was moved, and
    // then keeps its share of the width: 64 percent of 200 is 128.
    if (m_progressBar && m_progressBackground && !m_progressBar->isHidden()) {
        gfx::Rect bar = m_progressBackground->frame();
        bar.size.width = float(bar.size.width * m_percentComplete / 100.0);
        m_progressBar->setFrame(bar);
    }
    if (m_progressionBubbleContainer && m_progressBar && !m_progressionBubbleContainer->isHidden()) {
        const gfx::Rect bar = m_progressBar->frame();
        gfx::Rect bubble = m_progressionBubbleContainer->frame();
        // Centres the bubble on the bar's right end, with its bottom at the bar's middle. A bar at
        // x 65, y 30, 128 wide and 10 high puts a 40 by 20 bubble at x 173, y 15.
        bubble.origin.x = bar.origin.x + bar.size.width - bubble.size.width / 2;
        bubble.origin.y = bar.origin.y + bar.size.height / 2 - bubble.size.height;
        m_progressionBubbleContainer->setFrame(bubble);
    }
    // A touchable row shows a disclosure arrow in place of the gamer score.
    const bool touchable = isUserInteractionEnabled();
    // Hiding does not change the container's frame, so the text width taken from it above is the
    // same for touchable and plain rows.
    m_gamerScoreContainer->setHidden(touchable);
    if (m_disclosureIcon) m_disclosureIcon->setHidden(!touchable);
}

// --- the comparison's row -------------------------------------------------------------------------

core::Ref<OFAchievementCompareListCell> OFAchievementCompareListCell::cell() {
    return core::makeInitialised(new OFAchievementCompareListCell, [](OFAchievementCompareListCell& made) {
        return made.initWithStyle(ui::TableViewCellStyle::Default, kCellName);
    });
}

// As in the own row, the file's font is kept so that each title starts from full size again.
void OFAchievementCompareListCell::setTitleLabel(ui::Label* v) {
    m_titleLabel = core::keepAlive(v);
    m_titleFont = core::keepAlive(v ? v->font() : nullptr);
}

void OFAchievementCompareListCell::setFirstUnlockedIcon(OFImageView* v) {
    m_firstUnlockedIcon = core::keepAlive(v);
    plainIcon(v);
}

void OFAchievementCompareListCell::setSecondUnlockedIcon(OFImageView* v) {
    m_secondUnlockedIcon = core::keepAlive(v);
    plainIcon(v);
}

void OFAchievementCompareListCell::onResourceChanged(core::Object* record) {
    auto* achievement = dynamic_cast<OFAchievement*>(record);
    if (!achievement) return;
    const std::string& compared = achievement->comparedToUserId;
    // A record compared with nobody, or with the local player, is shown as a single column.
    const bool comparing =
        !compared.empty() && compared != OFAchievementListController::clientContext().lastLoggedInUserId();
    const bool localUnlocked = unlockedByLocalPlayer(*achievement);
    OFImageView* localIcon = m_firstUnlockedIcon.get();
    if (m_secondIconContainer) m_secondIconContainer->setHidden(!comparing);
    // In a comparison the first column belongs to the other player, so the local player's icon
    // moves to the second. Otherwise localIcon stays on the first, which the shared call below
    // then fills.
    if (comparing) {
        if (!achievement->isUnlockedByComparedToUser)
            showAchievementIcon(m_firstUnlockedIcon.get(), false, kUnlockedRoundIcon, {});
        else if (localUnlocked)
            showAchievementIcon(m_firstUnlockedIcon.get(), true, kUnlockedRoundIcon, achievement->iconUrl);
        else if (m_firstUnlockedIcon)  // the plain badge: the picture is the local player's to earn
            m_firstUnlockedIcon->setImage(ui::Image::named(kUnlockedRoundIcon).get());
        localIcon = m_secondUnlockedIcon.get();
    }
    showAchievementIcon(localIcon, localUnlocked, kUnlockedRoundIcon, achievement->iconUrl);
    // Only the local player's own unlock reveals a secret; that the compared player has it does
    // not.
    showTexts(m_titleLabel.get(), m_descriptionLabel.get(), *achievement,
              achievement->isSecret && !localUnlocked);
    if (m_gamerScoreLabel) m_gamerScoreLabel->setText(std::to_string(achievement->gamerscore));
    // Must come last: it reads the texts just set and whether the second column is hidden.
    layoutColumns();
}

void OFAchievementCompareListCell::layoutColumns() {
    if (!m_titleLabel || !m_descriptionLabel || !m_firstIconContainer || !m_gamerScoreContainer) return;
    // Despite its name, this is the column the score is placed against: the second while it is
    // shown, else the first.
    ui::View* rightmost = m_secondIconContainer && !m_secondIconContainer->isHidden()
                              ? m_secondIconContainer.get()
                              : m_firstIconContainer.get();
    gfx::Rect score = m_gamerScoreContainer->frame();
    // The score ends 5 points left of that column, and the texts end 10 points left of the score.
    // With the column at 250 and a score 40 wide, the score goes to 205 and a title at x 10 gets
    // 185.
    score.origin.x = rightmost->frame().origin.x - score.size.width - 5;
    m_gamerScoreContainer->setFrame(score);
    gfx::Rect title = m_titleLabel->frame();
    title.size.width = score.origin.x - title.origin.x - 10;
    title.size.height = shrinkOrWrapTitle(*m_titleLabel, m_titleFont.get(), title.size.width)
                            ? m_titleLabel->sizeThatFitsText(gfx::Size{title.size.width, 0}).height
                            : kCompareTitleHeight;
    m_titleLabel->setFrame(title);
    gfx::Rect description = m_descriptionLabel->frame();
    description.origin.y = title.origin.y + title.size.height + 1;  // the file's gap
    const float descriptionWidth = score.origin.x - description.origin.x - 10;
    // A description with text gets the full width and as much height as it needs; an empty one
    // keeps the size it had.
    if (!m_descriptionLabel->text().empty()) {
        const gfx::Size fits = m_descriptionLabel->sizeThatFitsText(
            gfx::Size{descriptionWidth, std::numeric_limits<float>::max()});
        description.size = gfx::Size{descriptionWidth, fits.height};
    }
    m_descriptionLabel->setFrame(description);
    // The icon column keeps the same margin below as above.
    const gfx::Rect icons = m_firstIconContainer->frame();
    // The taller of the two sides decides. A description from 25 to 55 asks for 65, icons at y 10
    // and 50 high ask for 70, so the row becomes 70 high.
    const float height = std::max(description.origin.y + description.size.height + 10,
                                  icons.origin.y + icons.size.height + icons.origin.y);
    gfx::Rect frame = this->frame();
    frame.size.height = height;
    setFrame(frame);
    // Called directly, so that the base's layout is already done for the new height when this
    // returns.
    layoutSubviews();
}
