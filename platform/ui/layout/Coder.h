#pragma once
// What an object sees of itself while it is decoded from an interface file:
// its attributes (each taken once; the loader sends what is left to the
// class's property setters), its own elements (a button's `state`) and its
// child objects, already decoded, in file order. A bad value throws
// LayoutError, which fails the whole load. Lives for one decode; main thread.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/XmlEventParser.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/views/Color.h"

namespace ui {

class Image;
}  // namespace ui

namespace gfx {
class SystemFont;
}

namespace ui {

// A refused interface file: where and why. Logged once by the loader as
// "file:line:column: message" (line and column from 1).
struct LayoutError : std::runtime_error {
    LayoutError(std::string file, unsigned long line, unsigned long column, std::string message);
    std::string file;
    unsigned long line = 0;
    unsigned long column = 0;
    std::string message;
};

// One element of a layout file as read.
struct LayoutNode {
    std::string element;
    core::XmlAttributes attributes;
    unsigned long line = 0;
    unsigned long column = 0;
    std::vector<LayoutNode> children;
};

// The text of `node`'s attribute `key`, or null when it has none.
const std::string* findAttribute(const LayoutNode& node, const char* key);

class Coder {
public:
    Coder(std::string file, const LayoutNode& node);

    const std::string& file() const { return file_; }
    const LayoutNode& node() const { return node_; }
    const std::string& className() const;

    // Takes an attribute (it is then no longer a leftover).
    std::optional<std::string> take(const std::string& key);
    std::optional<gfx::Rect> takeRect(const std::string& key);
    // Everything not taken yet, in name order.
    const core::XmlAttributes& leftovers() const { return attributes_; }

    // Elements other than `object` (a class's own elements).
    std::vector<const LayoutNode*> elements(std::string_view name) const;

    // Child objects without a role, in file order.
    const std::vector<core::Ref<core::Object>>& children() const { return children_; }
    void addChild(core::Object* child) { children_.push_back(core::keepAlive(child)); }

    // Value readers for `text` of the attribute or element `at`; each throws
    // LayoutError naming `at`'s position when the text is not accepted.
    gfx::Rect rect(const LayoutNode& at, const std::string& text) const;
    Color color(const LayoutNode& at, const std::string& text) const;
    double number(const LayoutNode& at, const std::string& text) const;
    // A bundle image by file name, with optional "left top" caps.
    core::Ref<Image> image(const LayoutNode& at, const std::string& name, const std::string* caps) const;
    // "system 14", "system-bold 18", "system-italic 12" or a face name and size.
    core::Ref<gfx::SystemFont> font(const LayoutNode& at, const std::string& text) const;
    [[noreturn]] void fail(const LayoutNode& at, const std::string& message) const;

private:
    std::string file_;
    const LayoutNode& node_;
    core::XmlAttributes attributes_;
    std::vector<core::Ref<core::Object>> children_;
};

}  // namespace ui
