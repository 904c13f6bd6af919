#pragma once
// The plain pieces pages build their rows and headers from in
// code: labels in the dashboard's light-on-dark row style, pictures, icons
// and buttons, each added to a parent view, and showing a bundle picture by
// name. Main thread only.
#include <string>

#include "online/dashboard/pictures/OFImageView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"

namespace OFPageViews {

// Left-aligned, transparent; `lines` 0 wraps without limit.
core::Ref<ui::Label> addLabel(ui::View* parent, const gfx::Rect& frame, float size, bool bold,
                              const gfx::Color& color, int lines = 1);
core::Ref<OFImageView> addPicture(ui::View* parent, const gfx::Rect& frame);
core::Ref<ui::ImageView> addIcon(ui::View* parent, const gfx::Rect& frame);
// A rounded-looking coloured button with a bold white title (16-point unless
// `fontSize` says otherwise).
core::Ref<ui::Button> addButton(ui::View* parent, const gfx::Rect& frame, const std::string& title,
                                const gfx::Color& color, float fontSize = 16);
// The bundle picture `name` (none for an empty name or a missing file).
void showBundleImage(ui::ImageView* view, const std::string& name);
// `defaultImage` until the picture at `url` ("" for none) has come.
void showPicture(OFImageView* view, const std::string& defaultImage, const std::string& url);

// The row colours of the dashboard's dark lists.
inline const gfx::Color kRowText{1, 1, 1, 1};
inline const gfx::Color kRowDetail{0.79f, 0.82f, 0.89f, 1};

}  // namespace OFPageViews
