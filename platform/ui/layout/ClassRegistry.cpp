/*
 * Answers what a layout load asks about registered classes: which class a name stands for, which
 * setter or action a class or one of its bases has under a name, and which class an object belongs
 * to. The member look-ups share one walk along baseName, and perform() adds the way from an object
 * to its class. The convert specialisations turn attribute text into setter arguments, refusing
 * bad text through the Coder. shared() builds the process's registry on first use.
 */
#include "platform/ui/layout/ClassRegistry.h"

#include <cmath>
#include <limits>

#include "platform/core/Exception.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/popover/Popover.h"

namespace ui {

// The map owns the entry: adding other names leaves the pointer valid, but registering this name
// again destroys the entry it points to.
const ClassRegistry::ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

bool ClassRegistry::isKindOf(const core::Object& object, std::string_view name) const {
    const ClassInfo* info = find(name);
    return info && info->isKind(object);
}

// add() asks this once, while registering a subclass, so the base has to be registered first; an
// unknown base gives an empty name and the subclass inherits no members.
std::string ClassRegistry::nameOf(const char* typeName) const {
    auto it = typeNames_.find(typeName);
    return it == typeNames_.end() ? std::string() : it->second;
}

// add() calls this before it changes either map, so a refused registration leaves the registry as
// it was.
void ClassRegistry::refuseTakenName(const std::string& name, const char* typeName) const {
    auto it = classes_.find(name);
    if (it == classes_.end() || it->second->typeName == typeName) return;
    throw core::Exception("ClassNameTaken",
                          "the class name \"" + name + "\" is already registered to another class");
}

namespace {

// Walks `info` and its bases for the first table holding `name`.
template <class Member>
auto lookUp(const ClassRegistry& registry, const ClassRegistry::ClassInfo& info, std::string_view name,
            Member member) -> decltype(&(info.*member).begin()->second) {
    int depth = 0;  // a registration cycle must not hang the look-up
    // The class's own table is tried first, so a subclass's entry hides its base's of the same
    // name.
    for (const auto* at = &info; at && depth < 64; at = registry.find(at->baseName), ++depth) {
        auto it = (at->*member).find(name);
        if (it != (at->*member).end()) return &it->second;
    }
    return nullptr;
}

}  // namespace

const std::function<bool(core::Object&, core::Object*)>* ClassRegistry::outlet(const ClassInfo& info,
                                                                               std::string_view name) const {
    return lookUp(*this, info, name, &ClassInfo::outlets);
}

const ClassRegistry::Action* ClassRegistry::action(const ClassInfo& info, std::string_view name) const {
    return lookUp(*this, info, name, &ClassInfo::actions);
}

const std::function<void(core::Object&, const std::string&, Coder&)>* ClassRegistry::property(
    const ClassInfo& info, std::string_view name) const {
    return lookUp(*this, info, name, &ClassInfo::properties);
}

const std::function<void(core::Object&, const LayoutNode&, Coder&)>* ClassRegistry::element(
    const ClassInfo& info, std::string_view name) const {
    return lookUp(*this, info, name, &ClassInfo::elements);
}

const ClassRegistry::ClassInfo* ClassRegistry::mostDerivedClassOf(const core::Object& object) const {
    // Counts the class itself, so a root has depth 1 and its direct subclass 2; the cap of 64 ends
    // a cycle here too.
    auto depth = [this](const ClassInfo* c) {
        int d = 0;
        for (; c && d < 64; c = find(c->baseName)) ++d;
        return d;
    };
    const ClassInfo* best = nullptr;
    for (const auto& entry : classes_) {
        const ClassInfo* info = entry.second.get();
        // The greater depth wins; on equal depth the first in name order stays, as the comparison
        // is strict.
        if (info->isKind(object) && (!best || depth(info) > depth(best))) best = info;
    }
    return best;
}

bool ClassRegistry::perform(core::Object& target, std::string_view name, core::Object* sender) const {
    const ClassInfo* best = mostDerivedClassOf(target);
    const Action* found = best ? action(*best, name) : nullptr;
    if (!found) return false;
    std::visit(
        [&](const auto& selector) {
            if constexpr (std::is_same_v<std::decay_t<decltype(selector)>, core::CallSelector>)
                selector(&target);
            else
                selector(&target, sender);
        },
        *found);
    return true;
}

ClassRegistry& ClassRegistry::shared() {
    // Runs once. The registration functions get the registry as an argument and must not call
    // shared(), which would re-enter this initialisation.
    static ClassRegistry* registry = [] {
        auto* r = new ClassRegistry;  // kept for the process: objects may outlive statics
        registerUiClasses(*r);
        registerControlClasses(*r);
        registerPopoverClasses(*r);
        return r;
    }();
    return *registry;
}

template <>
bool ClassRegistry::convert<bool>(const std::string& text, Coder& coder) {
    bool value = false;
    if (!layout::parseBool(text, value)) coder.fail(coder.node(), "bad boolean \"" + text + "\"");
    return value;
}

template <>
double ClassRegistry::convert<double>(const std::string& text, Coder& coder) {
    return coder.number(coder.node(), text);
}

template <>
float ClassRegistry::convert<float>(const std::string& text, Coder& coder) {
    const double v = coder.number(coder.node(), text);
    // Tested as a double before the cast, because converting a value beyond float's range is
    // undefined: 1e39 is refused here.
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        coder.fail(coder.node(), "number out of range \"" + text + "\"");
    return float(v);
}

template <>
int ClassRegistry::convert<int>(const std::string& text, Coder& coder) {
    double v = coder.number(coder.node(), text);
    // The range test comes before the cast, which is undefined outside int. 2147483647 passes,
    // 2147483648 fails on range, and 2.5 fails because trunc gives 2.
    if (v < -2147483648.0 || v > 2147483647.0 || v != std::trunc(v))
        coder.fail(coder.node(), "bad whole number \"" + text + "\"");
    return int(v);
}

template <>
unsigned ClassRegistry::convert<unsigned>(const std::string& text, Coder& coder) {
    double v = coder.number(coder.node(), text);
    if (v < 0 || v > 4294967295.0 || v != std::trunc(v))
        coder.fail(coder.node(), "bad whole number \"" + text + "\"");
    return unsigned(v);
}

template <>
std::string ClassRegistry::convert<std::string>(const std::string& text, Coder&) {
    return text;
}

template <>
gfx::Rect ClassRegistry::convert<gfx::Rect>(const std::string& text, Coder& coder) {
    return coder.rect(coder.node(), text);
}

template <>
Color ClassRegistry::convert<Color>(const std::string& text, Coder& coder) {
    return coder.color(coder.node(), text);
}

template <>
std::optional<Color> ClassRegistry::convert<std::optional<Color>>(const std::string& text, Coder& coder) {
    // The optional is filled whenever this returns, as bad text throws; no text yields an empty
    // one.
    return coder.color(coder.node(), text);
}

template <>
std::optional<gfx::Color> ClassRegistry::convert<std::optional<gfx::Color>>(const std::string& text,
                                                                            Coder& coder) {
    return coder.color(coder.node(), text).rgba();
}

}  // namespace ui
