/*
 * Turns the text of a layout file into live, connected objects. TreeReader parses the XML into a
 * tree of LayoutNodes under size, depth and count limits; Loader then checks the tree, builds the
 * objects, connects outlets, then actions, and at last wakes them. Structural mistakes throw
 * LayoutError and end the load, while an unknown class that can fall back, an unknown property or
 * a connection that does not fit is logged and the load goes on. The public functions are layers:
 * load() reads the file, loadFromData() turns a LayoutError into nullopt, and loadOrThrow() does
 * the work.
 */
#include "platform/ui/layout/Layout.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"
#include "platform/core/XmlEventParser.h"
#include "platform/ui/controls/Control.h"

namespace ui {
namespace {

// Both checkConnection() and connectAction() parse with this table, so a name that passes the
// check also parses when the action is connected.
const layout::EnumNames kControlEvents = {
    {"touchDown", ControlEvent::TouchDown},
    {"touchDownRepeat", ControlEvent::TouchDownRepeat},
    {"touchDragInside", ControlEvent::TouchDragInside},
    {"touchDragOutside", ControlEvent::TouchDragOutside},
    {"touchUpInside", ControlEvent::TouchUpInside},
    {"touchUpOutside", ControlEvent::TouchUpOutside},
    {"touchCancel", ControlEvent::TouchCancel},
    {"valueChanged", ControlEvent::ValueChanged},
    {"editingDidBegin", ControlEvent::EditingDidBegin},
    {"editingChanged", ControlEvent::EditingChanged},
    {"editingDidEnd", ControlEvent::EditingDidEnd},
    {"editingDidEndOnExit", ControlEvent::EditingDidEndOnExit},
};

// Reads the document into a tree of nodes, enforcing the limits as it goes.
class TreeReader final : public core::XmlEventParserDelegate {
public:
    explicit TreeReader(std::string file) : file_(std::move(file)) {}
    // Not copyable, because open_ points into this reader's own root_.
    TreeReader(const TreeReader&) = delete;
    TreeReader& operator=(const TreeReader&) = delete;
    ~TreeReader() = default;

    LayoutNode read(std::string data) {
        // Refused before parsing, so there is no position to give and line and column are 0.
        if (data.size() > Layout::kMaxFileBytes) throw LayoutError(file_, 0, 0, "file larger than 1 MiB");
        auto parser = core::XmlEventParser::parserWithData(std::move(data));
        parser->setDelegate(this);
        if (!parser->parse()) {
            throw LayoutError(file_, parser->currentLine(), parser->currentColumn() + 1,
                              "malformed XML: " + parser->error());
        }
        if (!root_) throw LayoutError(file_, 1, 0, "no root element");
        return std::move(*root_);
    }

    void didStartElement(core::XmlEventParser* parser, const std::string& name,
                         const core::XmlAttributes& attributes) override {
        // The parser's column is shifted by one, since LayoutError counts columns from 1.
        LayoutNode node{name, attributes, parser->currentLine(), parser->currentColumn() + 1, {}};
        // open_ holds just the ancestors at this point, so a node that already has kMaxDepth of
        // them is one too many; the root counts as the first level.
        if (int(open_.size()) >= Layout::kMaxDepth)
            throw LayoutError(file_, node.line, node.column, "nested deeper than 64 elements");
        if (name == "object" && ++objects_ > Layout::kMaxObjects)
            throw LayoutError(file_, node.line, node.column, "more than 10000 objects");
        if (open_.empty()) {
            root_ = std::move(node);
            open_.push_back(&*root_);
        } else {
            // push_back may move the earlier siblings, but these are closed and have left open_;
            // the pointers kept there are to ancestors, which stay put.
            open_.back()->children.push_back(std::move(node));
            open_.push_back(&open_.back()->children.back());
        }
    }
    void didEndElement(core::XmlEventParser*, const std::string&) override { open_.pop_back(); }
    void foundCharacters(core::XmlEventParser* parser, std::string_view text) override {
        // Indentation between elements arrives here too, so blank text is let through.
        if (text.find_first_not_of(" \t\r\n") != std::string_view::npos)
            throw LayoutError(file_, parser->currentLine(), parser->currentColumn() + 1, "unexpected text");
    }

private:
    std::string file_;
    std::optional<LayoutNode> root_;
    std::vector<LayoutNode*> open_;  // children vectors only grow at the back of the open element
    size_t objects_ = 0;
};

// One load: check, build, connect, awake.
class Loader {
public:
    Loader(std::string file, core::Object* owner, const ClassRegistry& registry)
        : file_(std::move(file)), owner_(owner), registry_(registry) {}

    // The whole tree is checked before the first object is made, so a duplicate id or an unknown
    // reference fails without running the code of the classes named.
    Layout::Objects run(const LayoutNode& root) {
        if (root.element != "layout") fail(root, "the root element must be <layout>");
        const std::string* version = findAttribute(root, "version");
        if (!version || *version != "1") fail(root, "unsupported layout version (want version=\"1\")");
        for (const auto& child : root.children) {
            if (child.element == "object")
                check(child, 0);
            else if (child.element != "connect")
                fail(child, "unexpected <" + child.element + "> at the top level");
        }
        // A separate pass, since a connect element may name an id that comes later in the file.
        for (const auto& child : root.children)
            if (child.element == "connect") checkConnection(child);

        Layout::Objects top;
        for (const auto& child : root.children)
            if (child.element == "object") top.push_back(build(child));
        // Connecting has to wait until the objects are built, as ids_ holds null pointers until
        // build() fills them.
        for (const auto& child : root.children)
            if (child.element == "connect" && findAttribute(child, "outlet")) connectOutlet(child);
        for (const auto& child : root.children)
            if (child.element == "connect" && findAttribute(child, "action")) connectAction(child);
        // The connections are made by now, so awakeFromNib can use them. made_ lists children
        // first: with B inside A, B wakes before A.
        for (auto& [object, info] : made_) info->awake(*object);
        return top;
    }

private:
    [[noreturn]] void fail(const LayoutNode& at, const std::string& message) const {
        throw LayoutError(file_, at.line, at.column, message);
    }

    // An attribute the checks have made sure of.
    const std::string& need(const LayoutNode& node, const char* key) const {
        auto it = node.attributes.find(key);
        if (it == node.attributes.end()) fail(node, std::string("missing \"") + key + "\"");
        return it->second;
    }

    void check(const LayoutNode& node, int depth) {
        const std::string* id = findAttribute(node, "id");
        if (id) {
            if (id->empty() || *id == "owner") fail(node, "the id \"" + *id + "\" is reserved or empty");
            // Reserves the id with null pointers; build() puts in the object and its class.
            // emplace answers false for an id already taken, wherever in the tree that was.
            if (!ids_.emplace(*id, std::pair<core::Object*, const ClassRegistry::ClassInfo*>{}).second)
                fail(node, "duplicate id \"" + *id + "\"");
        }
        const std::string* className = findAttribute(node, "class");
        if (!className || className->empty()) fail(node, "an object needs a class");
        // An unknown class without a fallback passes here, as classOf() then tries View.
        if (!registry_.find(*className)) {
            const std::string* fallback = findAttribute(node, "fallback");
            if (fallback && !registry_.find(*fallback))
                fail(node, "unknown fallback class \"" + *fallback + "\"");
        }
        // Recurses through objects only; other child elements are judged in build(), where the
        // class that must know them is at hand.
        for (const auto& child : node.children)
            if (child.element == "object") check(child, depth + 1);
    }

    void checkConnection(const LayoutNode& node) {
        const std::string* outlet = findAttribute(node, "outlet");
        const std::string* action = findAttribute(node, "action");
        // Equal when both or neither is given.
        if (bool(outlet) == bool(action)) fail(node, "a connection needs exactly one of outlet and action");
        for (const char* key : {"of", "to"}) {
            const std::string* ref = findAttribute(node, key);
            if (!ref) fail(node, std::string("a connection needs \"") + key + "\"");
            if (*ref != "owner" && !ids_.contains(*ref)) fail(node, "unknown id \"" + *ref + "\"");
            if (*ref == "owner" && !owner_) fail(node, "the file refers to an owner but none was given");
        }
        // Checked here so that connectAction() can use the parsed event without testing it.
        if (action) {
            const std::string* event = findAttribute(node, "event");
            if (!event) fail(node, "an action needs an event");
            if (!layout::parseEnum(*event, kControlEvents)) fail(node, "unknown event \"" + *event + "\"");
        }
    }

    // A class found under its own name is used without a log line. Otherwise the fallback, or View
    // when none is given, replaces it, and build() looks up elements, roles and properties on that
    // class.
    const ClassRegistry::ClassInfo& classOf(const LayoutNode& node) {
        const std::string& name = need(node, "class");
        if (const auto* info = registry_.find(name)) return *info;
        const std::string* fallback = findAttribute(node, "fallback");
        core::log("Unknown class %s in layout %s", name.c_str(), file_.c_str());
        const auto* info = registry_.find(fallback ? *fallback : "View");
        if (!info) fail(node, "unknown class \"" + name + "\" and no View class registered");
        return *info;
    }

    // Makes the bare object, then its nested objects, and then fills it in a fixed order: decode,
    // own elements, roles, leftover attributes, afterDecode. Each step may rely on the ones before
    // it; initWithCoder, for one, finds the child objects ready.
    core::Ref<core::Object> build(const LayoutNode& node) {
        const auto& info = classOf(node);
        core::Ref<core::Object> object = info.make ? info.make() : nullptr;
        if (!object) fail(node, "class \"" + info.name + "\" cannot be made from a file");
        Coder coder(file_, node);
        // Role children are kept out of coder.children(); the Ref keeps each alive until its
        // setter runs after the decode.
        std::vector<std::pair<const LayoutNode*, core::Ref<core::Object>>> roles;
        for (const auto& child : node.children) {
            if (child.element != "object") continue;
            auto made = build(child);
            if (findAttribute(child, "role"))
                roles.emplace_back(&child, made);
            else
                coder.addChild(made.get());
        }
        // coder.children() is complete by now, and what the decode takes from the coder is no
        // longer a leftover below.
        if (!info.decode(*object, coder)) fail(node, "class \"" + info.name + "\" refused its decoding");
        for (const auto& child : node.children) {
            if (child.element == "object") continue;
            const auto* decode = registry_.element(info, child.element);
            if (!decode) fail(child, "class \"" + info.name + "\" has no <" + child.element + "> element");
            (*decode)(*object, child, coder);
        }
        for (const auto& [child, made] : roles) {
            const std::string& role = need(*child, "role");
            const auto* setter = registry_.outlet(info, role);
            if (!setter) fail(*child, "class \"" + info.name + "\" has no role \"" + role + "\"");
            if (!(*setter)(*object, made.get())) fail(*child, "wrong class for the role \"" + role + "\"");
        }
        // Walks a copy, because a setter gets the coder and may take() an attribute, which erases
        // from the map being read.
        for (const auto& [key, value] : core::XmlAttributes(coder.leftovers())) {
            const auto* setter = registry_.property(info, key);
            if (!setter) {
                core::log("%s:%lu: class %s has no property \"%s\"", file_.c_str(), node.line,
                          info.name.c_str(), key.c_str());
                continue;
            }
            (*setter)(*object, value, coder);
        }
        info.afterDecode(*object);
        // From here resolve() gives the object with the class used to make it, which may be the
        // fallback.
        if (const std::string* id = findAttribute(node, "id")) ids_[*id] = {object.get(), &info};
        made_.emplace_back(object.get(), &info);
        return object;
    }

    // The owner was not made from the file, so its class is null and callers find it through
    // mostDerivedClassOf(). For other ids at() finds an entry, as checkConnection() has refused
    // unknown ones.
    std::pair<core::Object*, const ClassRegistry::ClassInfo*> resolve(const std::string& id) const {
        if (id == "owner") return {owner_, nullptr};
        return ids_.at(id);
    }

    void connectOutlet(const LayoutNode& node) {
        const std::string& name = need(node, "outlet");
        auto [of, ofClass] = resolve(need(node, "of"));
        auto [to, toClass] = resolve(need(node, "to"));
        const auto* setter = ofClass ? registry_.outlet(*ofClass, name) : ownerOutlet(name);
        if (!setter) {
            core::log("%s:%lu: no outlet \"%s\"", file_.c_str(), node.line, name.c_str());
            return;
        }
        if (!(*setter)(*of, to))
            core::log("%s:%lu: wrong class for the outlet \"%s\"", file_.c_str(), node.line, name.c_str());
    }

    // Reached only for the id "owner", which checkConnection() refuses without an owner, so owner_
    // is not null here.
    const std::function<bool(core::Object&, core::Object*)>* ownerOutlet(const std::string& name) const {
        const auto* info = registry_.mostDerivedClassOf(*owner_);
        return info ? registry_.outlet(*info, name) : nullptr;
    }

    void connectAction(const LayoutNode& node) {
        const std::string& name = need(node, "action");
        // Null when the source is no Control; that is logged below like an unknown action.
        auto* control = dynamic_cast<Control*>(resolve(need(node, "of")).first);
        auto [to, toClass] = resolve(need(node, "to"));
        if (!toClass) toClass = registry_.mostDerivedClassOf(*to);
        const auto* action = toClass ? registry_.action(*toClass, name) : nullptr;
        if (!control || !action) {
            core::log("%s:%lu: cannot connect the action \"%s\"", file_.c_str(), node.line, name.c_str());
            return;
        }
        auto events = ControlEvents(*layout::parseEnum(need(node, "event"), kControlEvents));
        core::Object* target = to;  // lambdas may not capture structured bindings on every compiler
        std::visit([&](const auto& selector) { control->addTarget(target, selector, events); }, *action);
    }

    std::string file_;
    core::Object* owner_;
    const ClassRegistry& registry_;
    std::map<std::string, std::pair<core::Object*, const ClassRegistry::ClassInfo*>> ids_;
    std::vector<std::pair<core::Object*, const ClassRegistry::ClassInfo*>> made_;  // creation order
};

}  // namespace

Layout::Objects Layout::loadOrThrow(const std::string& file, std::string data, core::Object* owner,
                                    const ClassRegistry& registry) {
    LayoutNode root = TreeReader(file).read(std::move(data));
    return Loader(file, owner, registry).run(root);
}

// Catches LayoutError alone; other exceptions pass through to the caller.
std::optional<Layout::Objects> Layout::loadFromData(const std::string& file, std::string data,
                                                    core::Object* owner, const ClassRegistry& registry) {
    try {
        return loadOrThrow(file, std::move(data), owner, registry);
    } catch (const LayoutError& error) {
        core::log("LayoutError %s", error.what());
        return std::nullopt;
    }
}

std::optional<Layout::Objects> Layout::load(const core::Bundle& bundle, const std::string& name,
                                            core::Object* owner, const ClassRegistry& registry) {
    auto path = bundle.pathForResource(name, "layout", "ui");
    // A missing resource returns without a log line, unlike one that cannot be read.
    if (!path) return std::nullopt;
    const std::string file = name + ".layout";
    core::Error error;
    std::optional<std::string> data = core::readFile(*path, kMaxFileBytes, &error);
    if (!data) {
        // Built for its text and not thrown: the file name, ":0:0: " and the read error.
        core::log("LayoutError %s", LayoutError(file, 0, 0, error.message).what());
        return std::nullopt;
    }
    return loadFromData(file, std::move(*data), owner, registry);
}

// Looks at the objects given, in order, and not inside them. An unregistered className gives null.
// The pointer is borrowed, so the list or another owner must keep the object alive.
core::Object* Layout::firstOfKind(const Objects& objects, std::string_view className,
                                  const ClassRegistry& registry) {
    for (const auto& object : objects)
        if (registry.isKindOf(*object, className)) return object.get();
    return nullptr;
}

}  // namespace ui
