#pragma once
// The small rounded count beside a tab or button: a left cap, a stretchable
// centre and a right cap under a white bold number. The badge widens about
// its centre to fit its text, never shrinks below 29 x 29 points, and hides
// itself exactly while its text is "0". Red and green variants differ only
// in their pictures; OFBadgeButton carries a badge drawn over it (a sibling
// just above it) at the offset the interface file laid out.
//
// Pictures come from the main bundle. Main thread only.
#include <string>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/views/View.h"

namespace ui {
class ClassRegistry;
}

class OFBadgeView : public ui::View {
public:
    static constexpr float kMinimumSide = 29;
    static gfx::Size minimumSize() { return gfx::Size{kMinimumSide, kMinimumSide}; }

    static core::Ref<OFBadgeView> redBadge();
    static core::Ref<OFBadgeView> greenBadge();
    // A badge from three bundle pictures, hidden and showing "0".
    static core::Ref<OFBadgeView> badgeWithImages(const std::string& left, const std::string& right,
                                                  const std::string& center);
    bool initWithLeftImage(const std::string& left, const std::string& right, const std::string& center);

    void setValue(int value);
    // The label's text read as a whole number (0 when it is not one).
    int value() const;
    // Widens or narrows the badge about its centre to fit `text` (never
    // below the minimum size) and hides it exactly when `text` is "0".
    void setValueText(const std::string& text);
    const std::string& valueText() const { return m_label->text(); }
    ui::Label* label() const { return m_label.get(); }
    // The frame, raised to at least the minimum size.
    void setFrame(const gfx::Rect& frame);

    static void registerClasses(ui::ClassRegistry& registry);

protected:
    OFBadgeView() = default;
    bool initWithCoder(ui::Coder& coder) override;
    // Makes the parts from three bundle pictures; the badge starts hidden.
    void build(const std::string& left, const std::string& right, const std::string& center);

private:
    core::Ref<ui::ImageView> m_leftCap;
    core::Ref<ui::ImageView> m_rightCap;
    core::Ref<ui::ImageView> m_center;
    core::Ref<ui::Label> m_label;
};

// The variants interface files name; each builds its pictures on decoding.
class OFRedBadgeView : public OFBadgeView {
public:
    OFRedBadgeView() = default;
    bool initWithCoder(ui::Coder& coder) override;
};

class OFGreenBadgeView : public OFBadgeView {
public:
    OFGreenBadgeView() = default;
    bool initWithCoder(ui::Coder& coder) override;
};

// A button with a badge kept at a fixed offset from it. The offset is taken
// when the interface file wakes the button; before that nothing moves.
// Afterwards the badge follows the button's frame and centre when they are
// set on the button itself, and at every layout.
class OFBadgeButton : public ui::Button {
public:
    OFBadgeButton() = default;
    OFBadgeView* badgeView() const { return m_badge.get(); }
    void setBadgeView(OFBadgeView* badge) { m_badge = core::keepAlive(badge); }
    void setBadgeNumber(int number);
    int badgeNumber() const;
    gfx::Point badgeOffset() const { return m_offset; }
    bool isAwake() const { return m_awake; }

    void setFrame(const gfx::Rect& frame);
    void setCenter(gfx::Point center);
    void awakeFromNib() override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;
    // Places the badge at the button's origin plus the offset (once awake).
    void positionBadge();

private:
    core::Ref<OFBadgeView> m_badge;
    gfx::Point m_offset{};
    bool m_awake = false;
};
