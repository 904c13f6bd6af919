/*
 * Shows a title, a picture and a background that depend on the control's state. Setters store
 * values in per-state tables and then call updateLooks(), which looks up the current state and
 * pushes the results into the subviews. It also asks for layout, where layoutSubviews() places
 * picture and title side by side inside the content insets. State changes such as highlighting
 * take the same path, so the subviews hold no state of their own that a setter must keep in step.
 */
#include "platform/ui/controls/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapContext.h"

namespace ui {
namespace {

constexpr float kGlowSize = 40;

// The soft white glow of showsTouchWhenHighlighted.
class Glow : public View {
public:
    static core::Ref<Glow> make() {
        core::Ref<Glow> g(new Glow);
        g->initWithFrame(gfx::makeRect(0, 0, kGlowSize, kGlowSize));
        g->setOpaque(false);
        g->setDrawsContent(true);
        g->setUserInteractionEnabled(false);
        return g;
    }
    void drawRect(const gfx::Rect& rect) override {
        gfx::BitmapContext* c = gfx::currentContext();
        if (!c) return;
        gfx::Gradient g;
        g.stops = {{0, gfx::Color{1, 1, 1, 0.9f}}, {1, gfx::Color{1, 1, 1, 0}}};
        // The radius is half the square's side, 20 points, so the white has faded out where the
        // circle meets the edges.
        c->drawRadialGradient(g, {rect.midX(), rect.midY()}, 0, kGlowSize / 2);
    }

protected:
    Glow() = default;
};

// The detail-disclosure picture: a blue disc in a white ring with a white chevron.
core::Ref<Image> disclosureImage() {
    // Drawn on the first call and then shared by all buttons that use it.
    static core::Ref<Image> image = [] {
        constexpr int kSize = 29;
        auto c = gfx::BitmapContext::create(nullptr, kSize, kSize, 8, kSize * 4, gfx::ColorSpace::RGB,
                                            gfx::AlphaInfo::PremultipliedLast);
        // Together the two calls map y to 29 - y, so the coordinates below count down from the
        // top: 8.5 lands at 20.5.
        c->translateCTM(0, kSize);
        c->scaleCTM(1, -1);  // y down
        c->setFillColor(gfx::Color{1, 1, 1, 1});
        c->addEllipseInRect(gfx::makeRect(0.5f, 0.5f, kSize - 1, kSize - 1));
        c->fillPath();
        c->setFillColor(gfx::Color{0.14f, 0.44f, 0.86f, 1});
        // The white disc spans 0.5 to 28.5 and the blue one 2.5 to 26.5, which leaves a white ring
        // 2 points wide.
        c->addEllipseInRect(gfx::makeRect(2.5f, 2.5f, kSize - 5, kSize - 5));
        c->fillPath();
        c->setStrokeColor(gfx::Color{1, 1, 1, 1});
        c->setLineWidth(3);
        c->setLineCap(gfx::LineCap::Round);
        c->setLineJoin(gfx::LineJoin::Round);
        c->moveToPoint(12, 8.5f);
        // The chevron's tip; 14.5 is half of 29, so the two arms are of equal height.
        c->addLineToPoint(18, 14.5f);
        c->addLineToPoint(12, 20.5f);
        c->strokePath();
        return Image::withImage(c->createImage().get());
    }();
    return image;
}

}  // namespace

// Takes the insets off each side. The size stops at zero while the origin still moves: a width of
// 10 with insets of 8 and 5 gives width 0, starting 8 further right. Negative insets enlarge the
// rect.
gfx::Rect insetRect(const gfx::Rect& rect, const EdgeInsets& i) {
    return gfx::makeRect(rect.origin.x + i.left, rect.origin.y + i.top,
                         std::max(0.0f, rect.size.width - i.left - i.right),
                         std::max(0.0f, rect.size.height - i.top - i.bottom));
}

// Returns the value set for exactly this state, else the Normal one, else null. States are
// compared whole, not bit by bit: with values for Normal and Highlighted, a button both
// highlighted and selected gets the Normal one. The pointer goes into the table and holds only
// until the next set().
template <typename T>
const T* Button::PerState<T>::find(ControlState state) const {
    const T* normal = nullptr;
    for (const auto& [s, v] : values) {
        if (s == state) return &v;
        if (s == ControlStateBit::Normal) normal = &v;
    }
    return normal;
}

// Replaces the state's value, or clears it when given none, so that the state falls back to Normal
// again. The old entry is erased first, which keeps at most one entry per state; their order does
// not matter to find().
template <typename T>
void Button::PerState<T>::set(ControlState state, std::optional<T> value) {
    auto it = std::find_if(values.begin(), values.end(), [&](const auto& e) { return e.first == state; });
    if (it != values.end()) values.erase(it);
    if (value) values.emplace_back(state, std::move(*value));
}

core::Ref<Button> Button::buttonWithType(ButtonType type) {
    return core::makeInitialised(new Button, [&](Button& b) {
        b.type_ = type;
        if (!b.initWithFrame(gfx::Rect{})) return false;
        // Among the types, only this one gets a picture and a size here; the others stay empty
        // until the caller sets them up.
        if (type == ButtonType::DetailDisclosure) {
            b.setImage(disclosureImage().get(), ControlStateBit::Normal);
            b.setShowsTouchWhenHighlighted(true);
            b.setFrame(gfx::makeRect(0, 0, 29, 31));
        }
        return true;
    });
}

bool Button::initWithFrame(const gfx::Rect& frame) {
    if (!Control::initWithFrame(frame)) return false;
    setIsAccessibilityElement(true);
    setAccessibilityTraits(AccessibilityTrait::Button);
    setOpaque(false);
    backgroundView_ = ImageView::imageViewWithFrame(gfx::Rect{});
    imageView_ = ImageView::imageViewWithFrame(gfx::Rect{});
    // updateLooks() takes a title label as the sign that the button is ready and then uses the
    // glow too, so nothing between here and the creation of glow_ may call it.
    titleLabel_ = Label::labelWithFrame(gfx::Rect{});
    titleLabel_->setFont(gfx::SystemFont::boldSystemFontOfSize(15).get());
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::MiddleTruncation);
    glow_ = Glow::make();
    glow_->setHidden(true);
    // The order matters where the views overlap: the background goes in first and the glow last.
    for (View* v : {static_cast<View*>(backgroundView_.get()), static_cast<View*>(imageView_.get()),
                    static_cast<View*>(titleLabel_.get()), glow_.get()})
        addSubview(v);
    // The first call that gets past the check for the title label, now that all the subviews
    // exist.
    updateLooks();
    return true;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    // No title clears the entry, while an empty string is stored as a title and hides the Normal
    // one for this state.
    titles_.set(state, std::move(title));
    updateLooks();
}
std::optional<std::string> Button::titleForState(ControlState state) const {
    const std::string* t = titles_.find(state);
    // Returns a copy, so the result outlives later changes to the table.
    return t ? std::optional<std::string>(*t) : std::nullopt;
}
void Button::setTitleColor(std::optional<gfx::Color> color, ControlState state) {
    titleColors_.set(state, color);
    updateLooks();
}
std::optional<gfx::Color> Button::titleColorForState(ControlState state) const {
    const gfx::Color* c = titleColors_.find(state);
    return c ? std::optional<gfx::Color>(*c) : std::nullopt;
}
void Button::setTitleShadowColor(std::optional<gfx::Color> color, ControlState state) {
    shadowColors_.set(state, color);
    updateLooks();
}
std::optional<gfx::Color> Button::titleShadowColorForState(ControlState state) const {
    const gfx::Color* c = shadowColors_.find(state);
    return c ? std::optional<gfx::Color>(*c) : std::nullopt;
}
void Button::setImage(Image* image, ControlState state) {
    // A null image must become "no value": a stored null reference would count as a match in
    // find() and block the fall back to Normal.
    images_.set(state, image ? std::optional<core::Ref<Image>>(core::Ref<Image>(image)) : std::nullopt);
    updateLooks();
}
Image* Button::imageForState(ControlState state) const {
    const core::Ref<Image>* i = images_.find(state);
    // The table's reference keeps the image alive, so a caller that holds on to it past the next
    // change needs its own.
    return i ? i->get() : nullptr;
}
void Button::setBackgroundImage(Image* image, ControlState state) {
    // Null clears the entry here too, for the same reason as in setImage().
    backgrounds_.set(state, image ? std::optional<core::Ref<Image>>(core::Ref<Image>(image)) : std::nullopt);
    updateLooks();
}
Image* Button::backgroundImageForState(ControlState state) const {
    const core::Ref<Image>* i = backgrounds_.find(state);
    return i ? i->get() : nullptr;
}

gfx::Color Button::currentTitleColor() const {
    // White applies only when neither this state nor Normal has a colour.
    return titleColorForState(state()).value_or(gfx::Color::white());
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
    contentInsets_ = insets;
    // Insets only move the subviews, so layout is enough and the looks need no new lookup.
    setNeedsLayout();
    markDirty();
}
void Button::setTitleEdgeInsets(EdgeInsets insets) {
    titleInsets_ = insets;
    setNeedsLayout();
    markDirty();
}
void Button::setImageEdgeInsets(EdgeInsets insets) {
    imageInsets_ = insets;
    setNeedsLayout();
    markDirty();
}
void Button::setShowsTouchWhenHighlighted(bool shows) {
    showsTouch_ = shows;
    updateLooks();
}
void Button::setAdjustsImageWhenHighlighted(bool adjusts) {
    adjustsImage_ = adjusts;
    updateLooks();
}

void Button::setHighlighted(bool highlighted) {
    // The base class goes first, as in the two setters below, because updateLooks() reads the
    // state it has just changed.
    Control::setHighlighted(highlighted);
    updateLooks();
}
void Button::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    updateLooks();
}
void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    updateLooks();
}

void Button::updateLooks() {
    if (!titleLabel_) return;  // during construction
    const ControlState s = state();
    titleLabel_->setText(currentTitle().value_or(""));
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(currentTitleShadowColor());
    imageView_->setImage(currentImage());
    // Without a picture for this state the view is hidden, not just left empty.
    imageView_->setHidden(!currentImage());
    backgroundView_->setImage(currentBackgroundImage());
    // Darkened while highlighted unless the highlighted state has its own picture.
    const bool highlighted = (s & ControlStateBit::Highlighted) != 0;
    // find() falls back to Normal, so equal pointers mean that the state has no picture of its
    // own. Setting the same image for both states also counts as having none, and it is darkened.
    const bool darkenImage =
        highlighted && adjustsImage_ && imageForState(s) == imageForState(ControlStateBit::Normal);
    const bool darkenBackground =
        highlighted && adjustsImage_ &&
        backgroundImageForState(s) == backgroundImageForState(ControlStateBit::Normal);
    // Set on each pass, also back to 1, so the darkening ends with the highlight.
    imageView_->setBrightness(darkenImage ? kHighlightBrightness : 1);
    backgroundView_->setBrightness(darkenBackground ? kHighlightBrightness : 1);
    glow_->setHidden(!(highlighted && showsTouch_));
    setNeedsLayout();
    markDirty();
}

void Button::describeForDump(DumpInfo& info) const {
    Control::describeForDump(info);
    if (auto title = currentTitle()) info.text = *title;
}

// Ignores the size offered. The title and the picture stand side by side: 60 by 18 and 20 by 24
// make 80 by 24, and content insets of 10 left and right make it 100 wide. The title and image
// insets are not counted.
gfx::Size Button::sizeThatFits(gfx::Size) const {
    const gfx::Size title = titleLabel_->sizeThatFitsText({0, 0});
    const gfx::Size image = currentImage() ? currentImage()->size() : gfx::Size{};
    gfx::Size s{title.width + image.width, std::max(title.height, image.height)};
    // The background is a minimum for the content, and the content insets are added on top of it:
    // a 120-point background with the insets above gives 140.
    if (Image* bg = currentBackgroundImage())
        s = {std::max(s.width, bg->size().width), std::max(s.height, bg->size().height)};
    return {s.width + contentInsets_.left + contentInsets_.right,
            s.height + contentInsets_.top + contentInsets_.bottom};
}

// Places picture and title as one row inside the content insets, by the control's alignments, with
// the title taking what width the picture leaves. The title and image insets come last and change
// only their own view, so shifting the title does not move the picture.
void Button::layoutSubviews() {
    const gfx::Rect b = bounds();
    backgroundView_->setFrame(b);
    const gfx::Rect content = insetRect(b, contentInsets_);
    const gfx::Size image = currentImage() ? currentImage()->size() : gfx::Size{};
    gfx::Size title = titleLabel_->sizeThatFitsText({std::max(0.0f, content.size.width - image.width), 0});
    const bool fillH = contentHorizontalAlignment() == ContentHorizontalAlignment::Fill;
    const bool fillV = contentVerticalAlignment() == ContentVerticalAlignment::Fill;
    // Fill gives the title all the width beside the picture, so the row spans the content and
    // starts at its left edge.
    if (fillH) title.width = std::max(0.0f, content.size.width - image.width);
    // Capped, so a row that is too wide starts at the left edge and does not stick out on both
    // sides. In 200 points, a picture of 20 and a title of 60 centre at x = 60, which puts the
    // title at 80.
    const float total = std::min(content.size.width, image.width + title.width);
    float x = content.origin.x;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Center:
            x += (content.size.width - total) / 2;
            break;
        case ContentHorizontalAlignment::Right:
            x += content.size.width - total;
            break;
        default:
            break;
    }
    // The top edge for a piece of height h. Picture and title call it separately, so each is
    // aligned by its own height.
    auto top = [&](float h) {
        switch (contentVerticalAlignment()) {
            case ContentVerticalAlignment::Top:
            case ContentVerticalAlignment::Fill:
                return content.origin.y;
            case ContentVerticalAlignment::Bottom:
                return content.origin.y + content.size.height - h;
            case ContentVerticalAlignment::Center:
                break;
        }
        return content.origin.y + (content.size.height - h) / 2;
    };
    const float imageH = fillV ? content.size.height : image.height;
    // The title is cut to the content's height, but the picture keeps its own: a centred one that
    // is too tall sticks out equally above and below.
    const float titleH = fillV ? content.size.height : std::min(title.height, content.size.height);
    imageView_->setFrame(
        insetRect(gfx::makeRect(std::round(x), std::round(top(imageH)), image.width, imageH), imageInsets_));
    // Limits the title to what is left to the right of the picture, and to zero when the picture
    // takes it all.
    const float titleW =
        std::max(0.0f, std::min(title.width, content.origin.x + content.size.width - x - image.width));
    // Positions are rounded to whole points, but the width is rounded up, since a title of 60.3
    // points in a 60-point frame would be truncated.
    titleLabel_->setFrame(insetRect(
        gfx::makeRect(std::round(x + image.width), std::round(top(titleH)), std::ceil(titleW), titleH),
        titleInsets_));
    // Centred on the whole button and not on the content; the glow keeps its own size, even on a
    // smaller button.
    glow_->setCenter({b.midX(), b.midY()});
}

}  // namespace ui
