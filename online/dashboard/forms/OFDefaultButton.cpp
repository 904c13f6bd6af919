/*
 * Dresses a button with stretchable background pictures and title colours picked by its Dress
 * value. Buttons made in code are dressed while they are initialised; those from interface files
 * come out of the factories added by registerClasses and are dressed later, in
 * awakeAfterUsingCoder, from the dress stored at construction. Pictures go through
 * setupBackgroundImage, which also sets the button's height, and title colours through
 * setupStandardButtonAttributes, which the shadowed dresses skip. An optional icon lies beside the
 * button in the superview, so its place and visibility are kept in step by hand.
 */
#include "online/dashboard/forms/OFDefaultButton.h"

#include <cmath>

#include "platform/ui/views/Device.h"

namespace {

using Dress = OFDefaultButton::Dress;

constexpr ui::ControlState kNormal = ui::ControlStateBit::Normal;
constexpr ui::ControlState kPressed = ui::ControlStateBit::Highlighted;
// Titles and title colours are set state by state from this list, so a state missing here would
// keep its old look.
constexpr ui::ControlState kAllStates[] = {ui::ControlStateBit::Normal, ui::ControlStateBit::Highlighted,
                                           ui::ControlStateBit::Disabled, ui::ControlStateBit::Selected};

// Compares with a small tolerance, because colour components are floats and a stored 79/255 need
// not match the constant bit for bit.
bool sameColour(const gfx::Color& a, const gfx::Color& b) {
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
           std::fabs(a.a - b.a) < 1e-4f;
}

// The class names interface files use, by dress.
struct ClassName {
    const char* name;
    Dress dress;
};
// The first two names share one dress, so a button loaded under either looks the same.
constexpr ClassName kClassNames[] = {
    {"OFDefaultButton", Dress::GreenBordered},
    {"OFGreenBorderedButton", Dress::GreenBordered},
    {"OFRedBorderedButton", Dress::RedBordered},
    {"OFGreyBorderedButton", Dress::GreyBordered},
    {"OFGreenButton", Dress::Green},
    {"OFGreyButton", Dress::Grey},
    {"OFTextButton", Dress::Text},
    {"OFShadowedGreenButton", Dress::ShadowedGreen},
    {"OFShadowedGreyButton", Dress::ShadowedGrey},
    {"OFBevelButton", Dress::Bevel},
};

}  // namespace

// "Green" gives "OFButtonGreen.png", or "OFButtonGreenIPad.png" on a large screen.
std::string OFDefaultButton::buttonImageName(const std::string& name) {
    return "OFButton" + name + (ui::Screen::mainScreen().isLargeScreen() ? "IPad" : "") + ".png";
}

core::Ref<OFDefaultButton> OFDefaultButton::buttonWithDress(Dress dress, const gfx::Rect& frame) {
    return core::makeInitialised(new OFDefaultButton(dress), [&](OFDefaultButton& b) {
        // Calls the base initialiser by name, so the pictures are set once, by setupButton, from
        // the dress.
        if (!b.ui::Button::initWithFrame(frame)) return false;
        setupButton(b, dress);
        return true;
    });
}

core::Ref<OFDefaultButton> OFDefaultButton::textButton(const gfx::Rect& frame) {
    return core::makeInitialised(new OFDefaultButton(Dress::Text), [&](OFDefaultButton& b) {
        // With no picture names the background stays empty and the frame keeps the height it was
        // given.
        return b.initWithFrame(frame, nullptr, nullptr);
    });
}

core::Ref<OFDefaultButton> OFDefaultButton::greenButton(const gfx::Rect& frame) {
    return core::makeInitialised(new OFDefaultButton(Dress::Green), [&](OFDefaultButton& b) {
        return b.initWithFrame(frame, "OFButtonSmallGreen.png", "OFButtonSmallGreenHit.png");
    });
}

core::Ref<OFDefaultButton> OFDefaultButton::greenBorderedButton(const gfx::Rect& frame) {
    const std::string normal = buttonImageName("Green");
    return core::makeInitialised(new OFDefaultButton(Dress::GreenBordered), [&](OFDefaultButton& b) {
        return b.initWithFrame(frame, normal.c_str(), "OFButtonGreenHit.png");
    });
}

core::Ref<OFDefaultButton> OFDefaultButton::redBorderedButton(const gfx::Rect& frame) {
    return core::makeInitialised(new OFDefaultButton(Dress::RedBordered), [&](OFDefaultButton& b) {
        return b.initWithFrame(frame, "OFButtonRed.png", "OFButtonRedHit.png");
    });
}

// Leaves m_dress alone, so the dress has to be given to the constructor. The two zero caps are
// ignored, since the last argument asks for half-width caps.
bool OFDefaultButton::initWithFrame(const gfx::Rect& frame, const char* normalImage, const char* hitImage) {
    if (!ui::Button::initWithFrame(frame)) return false;
    setupBackgroundImage(normalImage, hitImage, 0, 0, true);
    setupStandardButtonAttributes(false);
    return true;
}

void OFDefaultButton::awakeAfterUsingCoder() {
    ui::Button::awakeAfterUsingCoder();
    // Dressing waits until now because it reads the title colour and changes the frame, both of
    // which an interface file may set after the factory has run.
    setupButton(*this, m_dress);
}

// Records the dress before applying it, so dress() agrees with the look. The Text case sets no
// pictures, so dressing a button as Text leaves earlier ones in place.
void OFDefaultButton::setupButton(OFDefaultButton& button, Dress dress) {
    button.m_dress = dress;
    switch (dress) {
        case Dress::GreenBordered:
        case Dress::RedBordered: {
            const std::string colour = dress == Dress::GreenBordered ? "Green" : "Red";
            const std::string normal = buttonImageName(colour);
            const std::string hit = buttonImageName(colour + "Hit");
            button.setupBackgroundImage(normal.c_str(), hit.c_str(), 0, 0, true);
            button.setupStandardButtonAttributes(false);
            break;
        }
        case Dress::GreyBordered:
            // The same picture serves both states, so a press does not change the background.
            button.setupBackgroundImage("OFButtonGrey.png", "OFButtonGrey.png", 0, 0, true);
            button.setupStandardButtonAttributes(false);
            break;
        case Dress::Green:
            button.setupBackgroundImage("OFButtonSmallGreen.png", "OFButtonSmallGreenHit.png", 0, 0, true);
            button.setupStandardButtonAttributes(false);
            break;
        case Dress::Grey:
            button.setupBackgroundImage("OFButtonSmallGrey.png", "OFButtonSmallGreyHit.png", 0, 0, true);
            button.setupStandardButtonAttributes(false);
            break;
        case Dress::Text:
            button.setupStandardButtonAttributes(false);
            break;
        case Dress::ShadowedGreen:
            // Without a pressed picture the normal one is used for both states. The title colours
            // are left as they were.
            button.setupBackgroundImage("OFButtonShadowGreen.png", nullptr, 20, 20, false);
            break;
        case Dress::ShadowedGrey:
            button.setupBackgroundImage("OFButtonShadowGrey.png", nullptr, 20, 20, false);
            break;
        case Dress::Bevel:
            button.setupBackgroundImage("OFButtonBevel.png", "OFButtonBevelHit.png", 0, 1, false);
            button.setupStandardButtonAttributes(true);
            break;
    }
}

void OFDefaultButton::registerClasses(ui::ClassRegistry& registry) {
    for (const ClassName& entry : kClassNames) {
        // Copied for the lambda, which is kept in the registry and runs long after this loop.
        const Dress dress = entry.dress;
        registry.add<OFDefaultButton, ui::Button>(entry.name, [dress] {
            core::Ref<OFDefaultButton> b(new OFDefaultButton(dress));
            b->ui::Button::initWithFrame({});
            return b;
        });
    }
}

void OFDefaultButton::setupBackgroundImage(const char* normalImage, const char* hitImage, int leftCap,
                                           int topCap, bool halfWidthCap) {
    auto stretched = [&](const char* name) -> core::Ref<ui::Image> {
        core::Ref<ui::Image> picture = name ? ui::Image::named(name) : nullptr;
        if (!picture) return nullptr;
        // A picture 41 points wide gets a left cap of floor(20.5) = 20; the top cap is then 0.
        const int left = halfWidthCap ? static_cast<int>(std::floor(0.5f * picture->size().width)) : leftCap;
        return picture->stretchable(left, halfWidthCap ? 0 : topCap);
    };
    core::Ref<ui::Image> normal = stretched(normalImage);
    // Only a null name falls back to the normal picture. A name that finds no picture leaves the
    // pressed state without one.
    core::Ref<ui::Image> pressed = hitImage ? stretched(hitImage) : normal;
    // The height follows the picture, while origin and width stay. If the picture is not found,
    // the given height stays too.
    if (normal) {
        gfx::Rect frame = this->frame();
        frame.size.height = normal->size().height;
        setFrame(frame);
    }
    setBackgroundImage(normal.get(), kNormal);
    setBackgroundImage(pressed.get(), kPressed);
}

void OFDefaultButton::setupStandardButtonAttributes(bool bevel) {
    if (ui::Label* title = titleLabel()) title->setShadowOffset(gfx::Size{0, -1});
    const std::optional<gfx::Color> colour = titleColorForState(kNormal);
    const gfx::Color black{0, 0, 0, 1};
    // The system's blue-grey, (50, 79, 133) divided by 255.
    const gfx::Color blueGrey{0.19607843f, 0.30980393f, 0.52156866f, 1};
    // A title in any other colour, such as pure red, was chosen on purpose and keeps its colours;
    // only the shadow offset above has been applied to it.
    if (colour && !sameColour(*colour, black) && !sameColour(*colour, blueGrey)) return;
    const gfx::Color shadow = bevel ? gfx::Color{0, 0, 0, 0.5f} : gfx::Color{1.f / 3, 1.f / 3, 1.f / 3, 1};
    for (ui::ControlState state : kAllStates) {
        setTitleColor(gfx::Color{1, 1, 1, 1}, state);
        setTitleShadowColor(shadow, state);
    }
}

void OFDefaultButton::setTitleForAllStates(const std::string& title) {
    for (ui::ControlState state : kAllStates) setTitle(title, state);
    // Run again after each title change, so the room for the icon is kept.
    adjustTitleForIcon();
}

void OFDefaultButton::setHiddenWithIcon(bool hidden) {
    setHidden(hidden);
    // The icon is a sibling and not a subview, so hiding the button alone would leave it on
    // screen.
    if (m_iconImageView) m_iconImageView->setHidden(hidden);
}

void OFDefaultButton::setIconImageView(ui::ImageView* icon) {
    // Only a reference is taken here; putting the icon into the superview is up to the caller.
    m_iconImageView = core::keepAlive(icon);
    adjustTitleForIcon();
    setNeedsLayout();
}

void OFDefaultButton::adjustTitleForIcon() {
    if (!m_iconImageView) return;
    setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    // Measured from the picture and not from the icon's frame. A picture 24 points wide insets the
    // title by 28 on the left; an icon without a picture insets it by 4.
    const float iconWidth = m_iconImageView->image() ? m_iconImageView->image()->size().width : 0;
    setContentEdgeInsets(ui::EdgeInsets{0, iconWidth + 4, 0, 0});
}

void OFDefaultButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    if (!m_iconImageView) return;
    // The frame is used, not the bounds, because the icon is placed in the superview's
    // coordinates. For a button at (100, 50), 40 high, with a 21 x 21 icon, the centre is (120,
    // 70) and the icon's origin (109.5, 59.5).
    const gfx::Rect frame = this->frame();
    const gfx::Size icon = m_iconImageView->frame().size;
    const gfx::Point centre{frame.origin.x + 10 + std::floor(0.5f * icon.width),
                            frame.origin.y + std::floor(0.5f * frame.size.height)};
    m_iconImageView->setFrame(gfx::Rect{{centre.x - icon.width / 2, centre.y - icon.height / 2}, icon});
}
