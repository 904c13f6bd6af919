#pragma once
// A push button on Control's tracking and target–action: a title label, an
// image view and a background image, each chosen per state.
//
// Per-state looks: title, title colour, title shadow colour, image and
// background image are set for a state (Normal, Highlighted, Disabled,
// Selected, or a combination); the current state's own value is used when
// set, else the Normal value. currentTitle and the other current* answer
// what shows now.
//
// Types: Custom (nothing drawn but what is set) and DetailDisclosure (a
// 29 × 31 blue disc with a white chevron, showing touches). A highlighted
// button darkens its image and background (adjustsImageWhenHighlighted,
// unless a highlighted image of its own is set) and, with
// showsTouchWhenHighlighted, shows a soft white glow at its centre.
//
// Layout (layoutSubviews): the bounds less contentEdgeInsets hold the image
// then the title side by side, placed by the content alignments; the image
// and the title are then inset by their own edge insets. The background
// image fills the bounds.
//
// Ownership: the button owns its subviews and retains its images. Main
// thread only.
#include <array>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"

namespace ui {

struct EdgeInsets {
    float top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};
// `rect` made smaller by the insets (negative insets grow it).
gfx::Rect insetRect(const gfx::Rect& rect, const EdgeInsets& insets);

enum class ButtonType : int { Custom = 0, RoundedRect = 1, DetailDisclosure = 2 };

class Button : public Control {
public:
    static core::Ref<Button> buttonWithType(ButtonType type);
    bool initWithFrame(const gfx::Rect& frame) override;

    ButtonType buttonType() const { return type_; }

    // ---- per-state looks (null or empty: not set for that state)
    void setTitle(std::optional<std::string> title, ControlState state);
    std::optional<std::string> titleForState(ControlState state) const;
    void setTitleColor(std::optional<gfx::Color> color, ControlState state);
    std::optional<gfx::Color> titleColorForState(ControlState state) const;
    void setTitleShadowColor(std::optional<gfx::Color> color, ControlState state);
    std::optional<gfx::Color> titleShadowColorForState(ControlState state) const;
    void setImage(Image* image, ControlState state);
    Image* imageForState(ControlState state) const;
    void setBackgroundImage(Image* image, ControlState state);
    Image* backgroundImageForState(ControlState state) const;

    // ---- what shows now
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    // White when no colour is set for the state or Normal.
    gfx::Color currentTitleColor() const;
    std::optional<gfx::Color> currentTitleShadowColor() const { return titleShadowColorForState(state()); }
    Image* currentImage() const { return imageForState(state()); }
    Image* currentBackgroundImage() const { return backgroundImageForState(state()); }

    Label* titleLabel() const { return titleLabel_.get(); }
    ImageView* imageView() const { return imageView_.get(); }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets insets);

    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool shows);
    bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
    void setAdjustsImageWhenHighlighted(bool adjusts);

    void setHighlighted(bool highlighted) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void layoutSubviews() override;
    // The content's size plus the content insets.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    // The current title as the dump's text.
    void describeForDump(DumpInfo& info) const override;

    // How dark a highlighted image gets (its colours are multiplied by this).
    static constexpr float kHighlightBrightness = 0.65f;

protected:
    Button() = default;

private:
    // A value per state, for the four single states; combinations are keyed apart.
    template <typename T>
    struct PerState {
        std::vector<std::pair<ControlState, T>> values;
        const T* find(ControlState state) const;
        void set(ControlState state, std::optional<T> value);
    };
    void updateLooks();

    ButtonType type_ = ButtonType::Custom;
    PerState<std::string> titles_;
    PerState<gfx::Color> titleColors_;
    PerState<gfx::Color> shadowColors_;
    PerState<core::Ref<Image>> images_;
    PerState<core::Ref<Image>> backgrounds_;
    core::Ref<ImageView> backgroundView_;
    core::Ref<ImageView> imageView_;
    core::Ref<Label> titleLabel_;
    core::Ref<View> glow_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool showsTouch_ = false;
    bool adjustsImage_ = true;
};

}  // namespace ui
