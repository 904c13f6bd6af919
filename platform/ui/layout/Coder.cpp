/*
 * Gives a class being decoded its view of one layout element and turns attribute text into values.
 * Attributes are handed out from a private copy, so each successful take() shrinks the leftovers
 * that the loader later sends to property setters, while the node itself stays whole. The value
 * readers parse through the layout helpers and refuse bad text with fail(), which throws a
 * LayoutError holding the file and the position of the node they were given.
 */
#include "platform/ui/layout/Coder.h"

#include "platform/core/Format.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/LayoutValues.h"

namespace ui {

LayoutError::LayoutError(std::string f, unsigned long l, unsigned long c, std::string m)
    : std::runtime_error(core::format("%s:%lu:%lu: %s", f.c_str(), l, c, m.c_str())),
      file(std::move(f)),
      line(l),
      column(c),
      message(std::move(m)) {}

const std::string* findAttribute(const LayoutNode& node, const char* key) {
    auto it = node.attributes.find(key);
    return it == node.attributes.end() ? nullptr : &it->second;
}

// node_ is a reference, so the node must outlive the coder; attributes_ is a copy.
Coder::Coder(std::string file, const LayoutNode& node)
    : file_(std::move(file)), node_(node), attributes_(node.attributes) {
    // Structural attributes are the loader's, never properties.
    for (const char* key : {"id", "class", "role", "fallback"}) attributes_.erase(key);
}

// Read from the node, as the copy has lost "class". It is the name written in the file, even when
// the loader made a fallback class.
const std::string& Coder::className() const {
    static const std::string none;
    auto it = node_.attributes.find("class");
    return it == node_.attributes.end() ? none : it->second;
}

// Empty when the attribute is absent or already taken; an attribute with empty text gives an empty
// string instead.
std::optional<std::string> Coder::take(const std::string& key) {
    auto it = attributes_.find(key);
    if (it == attributes_.end()) return std::nullopt;
    std::string value = std::move(it->second);
    attributes_.erase(it);
    return value;
}

std::optional<gfx::Rect> Coder::takeRect(const std::string& key) {
    auto text = take(key);
    if (!text) return std::nullopt;
    return rect(node_, *text);
}

std::vector<const LayoutNode*> Coder::elements(std::string_view name) const {
    std::vector<const LayoutNode*> out;
    for (const auto& child : node_.children)
        if (child.element == name) out.push_back(&child);
    return out;
}

void Coder::fail(const LayoutNode& at, const std::string& message) const {
    throw LayoutError(file_, at.line, at.column, message);
}

gfx::Rect Coder::rect(const LayoutNode& at, const std::string& text) const {
    auto r = layout::parseRect(text);
    if (!r) fail(at, "bad rectangle \"" + text + "\" (want \"x y w h\")");
    return *r;
}

Color Coder::color(const LayoutNode& at, const std::string& text) const {
    if (auto name = layout::patternImageName(text)) {
        auto picture = Image::named(*name);
        if (!picture) fail(at, "no pattern image \"" + *name + "\"");
        return Color::colorWithPatternImage(picture.get());
    }
    auto c = layout::parseColor(text);
    if (!c) fail(at, "bad colour \"" + text + "\"");
    return *c;
}

double Coder::number(const LayoutNode& at, const std::string& text) const {
    auto n = layout::parseNumber(text);
    if (!n) fail(at, "bad number \"" + text + "\"");
    return *n;
}

core::Ref<Image> Coder::image(const LayoutNode& at, const std::string& name, const std::string* caps) const {
    auto picture = Image::named(name);
    if (!picture) fail(at, "no image \"" + name + "\"");
    if (!caps) return picture;
    auto c = layout::parseCaps(*caps);
    if (!c) fail(at, "bad caps \"" + *caps + "\" (want \"left top\")");
    return picture->stretchable(c->first, c->second);
}

core::Ref<gfx::SystemFont> Coder::font(const LayoutNode& at, const std::string& text) const {
    const auto parsed = layout::parseFont(text);
    if (!parsed) fail(at, "bad font \"" + text + "\" (want \"name size\")");
    // Just these three exact names choose a system font; other names go to fontWithName as a face.
    if (parsed->name == "system") return gfx::SystemFont::systemFontOfSize(parsed->size);
    if (parsed->name == "system-bold") return gfx::SystemFont::boldSystemFontOfSize(parsed->size);
    if (parsed->name == "system-italic") return gfx::SystemFont::italicSystemFontOfSize(parsed->size);
    return gfx::SystemFont::fontWithName(parsed->name, parsed->size);
}

}  // namespace ui
