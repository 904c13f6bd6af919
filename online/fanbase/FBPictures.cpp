/*
 * Paints small pictures from filled shapes, lines and centred text. The public functions supply a
 * size and a drawing closure; drawn() opens an image context, runs the closure on it, takes the
 * picture and closes the context again. Nothing is cached between calls.
 */
#include "online/fanbase/FBPictures.h"

#include <functional>
#include <string>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageContext.h"

namespace fbpictures {

namespace {

constexpr gfx::Color kMarkBlue{0.23f, 0.35f, 0.6f, 1.0f};
constexpr gfx::Color kFaceBlue{0.31f, 0.42f, 0.65f, 1.0f};
constexpr gfx::Color kFacePressed{0.2f, 0.29f, 0.5f, 1.0f};

core::Ref<ui::Image> drawn(gfx::Size size, const std::function<void(gfx::BitmapContext&)>& draw) {
    // If no context can be opened the caller gets null, and there is nothing to close. After this
    // line the picture must be taken before endImageContext(), which has to run once for the
    // context opened here.
    if (!ui::beginImageContext(size, false, 2)) return nullptr;
    if (gfx::BitmapContext* context = gfx::currentContext()) draw(*context);
    core::Ref<ui::Image> image = ui::imageFromCurrentImageContext();
    ui::endImageContext();
    return image;
}

void centredText(gfx::BitmapContext& c, const std::string& text, gfx::Rect box, float size,
                 gfx::Color colour) {
    // Half of the space left over goes before the text: 100 wide in a box 152 wide from x 22
    // starts at 22 + 26 = 48. Text larger than its box sticks out equally on both sides.
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::boldSystemFontOfSize(size);
    const gfx::Size measured = gfx::sizeWithFont(text, font.get());
    c.setFillColor(colour);
    gfx::drawAtPoint(text,
                     {box.origin.x + (box.size.width - measured.width) / 2,
                      box.origin.y + (box.size.height - measured.height) / 2},
                     font.get());
}

}  // namespace

core::Ref<ui::Image> icon() {
    return drawn({16, 16}, [](gfx::BitmapContext& c) {
        c.setFillColor(gfx::Color::white());
        c.addRoundedRect(gfx::Rect{{0, 0}, {16, 16}}, 2, 2);
        c.fillPath();
        c.setFillColor(kMarkBlue);
        // Inset by 1 on each side, which leaves the white square visible as a thin border.
        c.addRoundedRect(gfx::Rect{{1, 1}, {14, 14}}, 2, 2);
        c.fillPath();
        centredText(c, "f", gfx::Rect{{2, 0}, {14, 17}}, 14, gfx::Color::white());
    });
}

core::Ref<ui::Image> closeCross() {
    return drawn({16, 16}, [](gfx::BitmapContext& c) {
        c.setStrokeColor(gfx::Color{167 / 255.0f, 184 / 255.0f, 216 / 255.0f, 1});
        c.setLineWidth(2.5f);
        c.moveToPoint(4, 4);
        c.addLineToPoint(12, 12);
        // Moving starts a second line without joining it to the first; the one strokePath() below
        // draws both.
        c.moveToPoint(12, 4);
        c.addLineToPoint(4, 12);
        c.strokePath();
    });
}

core::Ref<ui::Image> button(ButtonFace face, bool pressed) {
    const bool wide = face == ButtonFace::WideLogin;
    const gfx::Size size{wide ? 176.0f : 100.0f, 24};
    const std::string text = face == ButtonFace::Logout ? "Log out"
                             : wide                     ? "Connect with Fanbase"
                                                        : "Connect";
    // Capturing by reference works because drawn() runs the closure before it returns.
    return drawn(size, [&](gfx::BitmapContext& c) {
        c.setFillColor(pressed ? kFacePressed : kFaceBlue);
        c.addRoundedRect(gfx::Rect{{0, 0}, size}, 4, 4);
        c.fillPath();
        c.setFillColor(gfx::Color::white());
        c.addRoundedRect(gfx::Rect{{4, 4}, {16, 16}}, 2, 2);
        c.fillPath();
        centredText(c, "f", gfx::Rect{{5, 3}, {16, 18}}, 13, kMarkBlue);
        // The label's box runs from 22, just past the white tile that ends at 20, to 2 short of
        // the right edge: 22 to 98 on a face 100 wide, 22 to 174 on the wide one.
        centredText(c, text, gfx::Rect{{22, 0}, {size.width - 24, size.height}}, 11, gfx::Color::white());
    });
}

}  // namespace fbpictures
