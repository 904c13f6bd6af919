/*
 * Builds views in code for pages: each add function makes one view, sets it up, puts it in the
 * parent and returns a reference so the caller can fill it later. The show functions fill picture
 * views and ignore a null one.
 */
#include "online/pages/shell/OFPageViews.h"

#include "platform/gfx/SystemFont.h"
#include "platform/ui/images/Image.h"

namespace OFPageViews {

// The parent is used unchecked, so it must not be null, here and in the other add functions.
core::Ref<ui::Label> addLabel(ui::View* parent, const gfx::Rect& frame, float size, bool bold,
                              const gfx::Color& color, int lines) {
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(frame);
    label->setFont(
        (bold ? gfx::SystemFont::boldSystemFontOfSize(size) : gfx::SystemFont::systemFontOfSize(size)).get());
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setNumberOfLines(lines);
    label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    parent->addSubview(label.get());
    return label;
}

core::Ref<OFImageView> addPicture(ui::View* parent, const gfx::Rect& frame) {
    core::Ref<OFImageView> picture = OFImageView::imageViewWithFrame(frame);
    parent->addSubview(picture.get());
    return picture;
}

core::Ref<ui::ImageView> addIcon(ui::View* parent, const gfx::Rect& frame) {
    core::Ref<ui::ImageView> icon = ui::ImageView::imageViewWithFrame(frame);
    parent->addSubview(icon.get());
    return icon;
}

// No action is attached here; the caller adds the target that a press is to reach.
core::Ref<ui::Button> addButton(ui::View* parent, const gfx::Rect& frame, const std::string& title,
                                const gfx::Color& color, float fontSize) {
    core::Ref<ui::Button> button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundColor(ui::Color(color));
    button->setTitle(title, ui::ControlStateBit::Normal);
    button->setTitleColor(gfx::Color::white(), ui::ControlStateBit::Normal);
    button->titleLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(fontSize).get());
    parent->addSubview(button.get());
    return button;
}

void showBundleImage(ui::ImageView* view, const std::string& name) {
    if (!view) return;
    // An empty name clears the picture without a lookup. The looked-up reference lives until the
    // statement ends, so the pointer is still valid during the call.
    view->setImage(name.empty() ? nullptr : ui::Image::named(name).get());
}

void showPicture(OFImageView* view, const std::string& defaultImage, const std::string& url) {
    if (!view) return;
    // The default goes in first, so it is in place when the address is set.
    view->setDefaultImage(ui::Image::named(defaultImage).get());
    view->setImageUrl(url);
}

}  // namespace OFPageViews
