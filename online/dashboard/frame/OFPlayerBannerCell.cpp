/*
 * Shows one player in a banner. onResourceChanged throws away the old views, makes new ones for
 * the new record without frames, and asks for layout; layoutSubviews then measures the texts and
 * places everything. A null view pointer means "not shown", and layout branches on that. The score
 * and its icon are placed from the right edge, the name and status texts from the right edge of
 * the picture's frame.
 */
#include "online/dashboard/frame/OFPlayerBannerCell.h"

#include <cmath>

#include "online/dashboard/frame/OFDashboardDevice.h"
#include "platform/core/Format.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"

namespace {

// Lighter than 90/180/90, which is too dark to read on the banner's plate
// (docs/online-shell.md).
constexpr gfx::Color kOnlineGreen{140 / 255.0f, 235 / 255.0f, 140 / 255.0f, 1};

// Negative caps leave the picture unstretched, while 0 is a real cap, as the separator uses. The
// picture may be null here, which is why layoutSubviews checks image() before reading a size.
core::Ref<ui::ImageView> bannerPicture(const char* name, int leftCap = -1, int topCap = -1) {
    core::Ref<ui::Image> picture = ui::Image::named(name);
    if (picture && leftCap >= 0) picture = picture->stretchable(leftCap, topCap);
    core::Ref<ui::ImageView> view = ui::ImageView::imageViewWithImage(picture.get());
    view->setUserInteractionEnabled(false);
    return view;
}

// A clear label of white text with the banner's black shadow.
core::Ref<ui::Label> bannerLabel(const std::string& text, core::Ref<gfx::SystemFont> font,
                                 gfx::Color color = gfx::Color::white()) {
    core::Ref<ui::Label> label = ui::Label::labelWithFrame({});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextColor(color);
    label->setShadowColor(gfx::Color::black());
    label->setShadowOffset(gfx::Size{0, -1});
    label->setFont(font.get());
    label->setText(text);
    return label;
}

// Measures from the text and font alone, so it works while the label's frame is still empty.
gfx::Size textSize(const ui::Label& label) {
    return gfx::sizeWithFont(label.text(), label.font());
}

}  // namespace

void OFPlayerBannerCell::registerClasses(ui::ClassRegistry& r) {
    // The constructor is protected, so the registry gets a factory written inside the class, where
    // it can be reached.
    r.add<OFPlayerBannerCell, ui::View>("OFPlayerBannerCell",
                                        [] { return core::Ref<OFPlayerBannerCell>(new OFPlayerBannerCell); });
}

void OFPlayerBannerCell::forgetViews() {
    for (ui::View* v :
         std::initializer_list<ui::View*>{m_bgView.get(), m_ruzezPtsView.get(), m_separatorView.get(),
                                          m_profileView.get(), m_ruzezPtsLabel.get(), m_playerNameLabel.get(),
                                          m_nowPlayingLabel.get(), m_onlineStatusLabel.get()})
        if (v) v->removeFromSuperview();
    // The pointers are cleared as well as detached, since layoutSubviews takes a non-null one as a
    // view to place.
    m_bgView = m_ruzezPtsView = m_separatorView = nullptr;
    m_profileView = nullptr;
    m_ruzezPtsLabel = m_playerNameLabel = m_nowPlayingLabel = m_onlineStatusLabel = nullptr;
}

void OFPlayerBannerCell::onResourceChanged(core::Object* record) {
    forgetViews();
    // A null record and a record that is not an OFUser both give null here and lead to the offline
    // banner.
    m_user = core::keepAlive(dynamic_cast<OFUser*>(record));
    const bool large = OFDashboardDevice::isLargeScreen();
    const float small = large ? 14 : 12;
    if (!m_user) {
        m_bgView = bannerPicture(kOfflinePicture);
        addSubview(m_bgView.get());
        setNeedsLayout();
        return;
    }
    const OFUser& user = *m_user;
    m_bgView = bannerPicture(kBackgroundPicture, 10, 21);
    m_ruzezPtsView = bannerPicture(kScoreIconPicture);
    m_separatorView = bannerPicture(kSeparatorPicture, 0, 1);
    m_profileView = OFImageView::imageViewWithFrame({});
    m_profileView->useProfilePictureFromUser(&user);
    m_profileView->addTarget(this, CORE_SELECTOR(OFPlayerBannerCell, profilePictureTouched),
                             ui::ControlEvent::TouchUpInside);
    m_ruzezPtsLabel = bannerLabel(core::format("%u", user.gamerScore()),
                                  gfx::SystemFont::boldSystemFontOfSize(large ? 12 : 10));
    m_ruzezPtsLabel->setShadowColor(std::nullopt);
    m_playerNameLabel = bannerLabel(user.name(), gfx::SystemFont::boldSystemFontOfSize(large ? 17 : 15));
    const bool local = user.isLocalUser();
    // The local player is never asked for online(): they count as playing whatever their record
    // says, and get no "ONLINE" label.
    const bool otherOnline = !local && user.online();
    const char* playing = local ? "Playing %@" : otherOnline ? "playing %@" : "Last played %@";
    // A record without a game says nothing rather than "Playing" alone.
    const std::string game = user.lastPlayedGameName();
    // The label is made even when its text is empty, so layoutSubviews can place it without a
    // check.
    m_nowPlayingLabel = bannerLabel(game.empty() ? std::string() : core::withObject(playing, game),
                                    gfx::SystemFont::fontWithName("Helvetica-BoldOblique", small),
                                    gfx::Color{0.8f, 0.8f, 0.8f, 1});
    if (otherOnline)
        m_onlineStatusLabel =
            bannerLabel("ONLINE", gfx::SystemFont::boldSystemFontOfSize(small), kOnlineGreen);
    // The background goes in first so that the others draw over it. The online label is the one
    // that may be null here.
    for (ui::View* v :
         std::initializer_list<ui::View*>{m_bgView.get(), m_ruzezPtsView.get(), m_separatorView.get(),
                                          m_profileView.get(), m_ruzezPtsLabel.get(), m_playerNameLabel.get(),
                                          m_nowPlayingLabel.get(), m_onlineStatusLabel.get()})
        if (v) addSubview(v);
    setNeedsLayout();
}

void OFPlayerBannerCell::layoutSubviews() {
    OFBannerCell::layoutSubviews();
    const float w = bounds().size.width, h = bounds().size.height;
    const bool large = OFDashboardDevice::isLargeScreen();
    if (m_bgView) {
        m_bgView->setFrame(gfx::makeRect(0, 0, w, h));
        m_bgView->setContentMode(ui::ContentMode::ScaleToFill);
    }
    // The score label stands for the whole set made for a user: without it only the background
    // exists, and with it the views used below exist too, apart from the online label and the
    // picture's frame.
    if (!m_ruzezPtsLabel) return;

    m_ruzezPtsLabel->setTextAlignment(gfx::TextAlignment::Left);
    // The text is left aligned, so the extra 15 points become the margin on its right. A score 30
    // points wide in a 320-point cell gives p = 45 and starts at 275.
    const float p = textSize(*m_ruzezPtsLabel).width + 15;
    m_ruzezPtsLabel->setFrame(gfx::makeRect(w - p, 0, p, h));

    m_profileView->setContentMode(ui::ContentMode::Center);
    m_profileView->setShouldScaleImageToFillRect(true);
    m_profileView->setUnframed(true);
    m_profileView->setFrame(large ? gfx::makeRect(6, 6, 50, 50) : gfx::makeRect(3, 3, 36, 36));

    // Must follow the picture's setFrame, whose centre it reads, and precede x, which is taken
    // from the frame it makes. When there is no frame, x is 0 and the texts start near the cell's
    // left edge.
    layOutPictureFrame(large);
    // The frame's right edge, in the cell's own points.
    const float x =
        m_frameView ? m_frameView->superview()->convertPointToView({m_frameView->frame().maxX(), 0}, this).x
                    : 0;

    if (m_onlineStatusLabel) {
        const float f = large ? 20 : 18;
        // Centres the 14-point label in the strip below f. In a small-screen cell 42 points high
        // that is 18 + (24 - 14) / 2 = 23.
        m_onlineStatusLabel->setFrame(gfx::makeRect(x + 8, f + ((h - f) - 14) / 2, 55, 14));
    }
    const gfx::Size name = textSize(*m_playerNameLabel);
    m_playerNameLabel->setContentMode(ui::ContentMode::Center);
    // The name's bottom edge lands 3 points above the middle on a large screen and 4 points below
    // it on a small one.
    m_playerNameLabel->setFrame(
        gfx::makeRect(x + 9, h / 2 - name.height - (large ? 3 : -4), name.width, name.height));
    const gfx::Size playing = textSize(*m_nowPlayingLabel);
    // Next to "ONLINE" the text starts 4 points after that label, which ends at x + 63, so at x +
    // 67; alone it lines up with the name at x + 9.
    const float playingX = m_onlineStatusLabel ? m_onlineStatusLabel->frame().maxX() + 9 - 5 : x + 9;
    m_nowPlayingLabel->setContentMode(ui::ContentMode::Center);
    m_nowPlayingLabel->setFrame(
        gfx::makeRect(playingX, h / 2 + (large ? -2 : 2), playing.width, playing.height));

    const float separatorWidth = m_separatorView->image() ? m_separatorView->image()->size().width : 0;
    // With p = 45 in a 320-point cell on a small screen, the separator is at 247, the icon at 256
    // and the score at 275.
    m_separatorView->setFrame(gfx::makeRect(w - (large ? p + 38 : p + 28), 0, separatorWidth, h));
    m_separatorView->setContentMode(ui::ContentMode::ScaleToFill);
    m_ruzezPtsView->setContentMode(ui::ContentMode::Left);
    m_ruzezPtsView->setFrame(gfx::makeRect(w - (p + 19), 0, p + 19, h));
    // The icon's view runs to the right edge and so covers the score's area; the score has to stay
    // above it.
    bringSubviewToFront(m_ruzezPtsLabel.get());
}

void OFPlayerBannerCell::layOutPictureFrame(bool large) {
    // Each layout replaces the frame, so repeated layouts do not pile up copies in the
    // grandparent. If the cell has since lost its grandparent, the old frame is still removed
    // before the early return.
    if (m_frameView) m_frameView->removeFromSuperview();
    m_frameView = nullptr;
    ui::View* parent = superview();
    ui::View* grandparent = parent ? parent->superview() : nullptr;
    if (!grandparent) return;
    m_frameView = bannerPicture(large ? kPictureFrameLarge : kPictureFrame);
    m_frameView->setContentMode(ui::ContentMode::ScaleToFill);
    grandparent->addSubview(m_frameView.get());
    const gfx::Rect picture = m_profileView->frame();
    // The picture's centre is in the cell's coordinates while the frame lives in the
    // grandparent's, so it is converted before use, then rounded to whole points: 20.6 becomes 21.
    const gfx::Point centre = convertPointToView({picture.midX(), picture.midY()}, grandparent);
    m_frameView->setCenter({std::round(centre.x), std::round(centre.y)});
}

void OFPlayerBannerCell::willMoveToSuperview(ui::View* newSuperview) {
    // The frame is not a subview of the cell, so it would stay on screen after the cell has gone.
    // A move to another superview leaves it to the next layout.
    if (!newSuperview && m_frameView) {
        m_frameView->removeFromSuperview();
        m_frameView = nullptr;
    }
    OFBannerCell::willMoveToSuperview(newSuperview);
}

void OFPlayerBannerCell::profilePictureTouched() {
    if (OFBannerProvider* provider = bannerProvider()) {
        // Holds the provider for the length of the call, in case its handler releases the page
        // that it belongs to. The cast is needed because the keeper works on core::Object.
        const core::Ref<core::Object> keep = core::keepAlive(dynamic_cast<core::Object*>(provider));
        provider->bannerProfilePictureTouched();
    }
}
