#pragma once
// The classes interface files may name, with what a file may set on them:
// outlets (object setters), actions (members called by a control or by
// name), properties (setters fed from attribute text) and a class's own
// elements. Registration is explicit, one function per module (the linker
// would drop static registrars), e.g.
//
//   r.add<ScoreController, ViewController>("ScoreController")
//       .outlet("mapButton", &ScoreController::setMapButton)
//       .action("onMapPressed", &ScoreController::onMapPressed)
//       .property("leaderboardId", &ScoreController::setLeaderboardId);
//
// Look-ups walk from a class to its registered bases, so a subclass answers
// its bases' outlets, actions and properties. Main thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "platform/core/Ref.h"
#include "platform/core/Selector.h"
#include "platform/ui/layout/Coder.h"
#include "platform/ui/layout/LayoutValues.h"

namespace ui {

class ClassRegistry {
public:
    using Action = std::variant<core::CallSelector, core::SenderSelector>;

    struct ClassInfo {
        std::string name;
        std::string baseName;  // empty: a root
        std::string typeName;  // the C++ type's typeid name
        std::function<core::Ref<core::Object>()> make;
        // Runs the class's initWithCoder; false refuses the object.
        std::function<bool(core::Object&, Coder&)> decode;
        std::function<void(core::Object&)> awake;
        // awakeAfterUsingCoder() where the class has one.
        std::function<void(core::Object&)> afterDecode;
        std::function<bool(const core::Object&)> isKind;
        // Outlet setters answer false when the target is of the wrong class.
        std::map<std::string, std::function<bool(core::Object&, core::Object*)>, std::less<>> outlets;
        std::map<std::string, Action, std::less<>> actions;
        // Property setters throw LayoutError (through the coder) on bad text.
        std::map<std::string, std::function<void(core::Object&, const std::string&, Coder&)>, std::less<>>
            properties;
        std::map<std::string, std::function<void(core::Object&, const LayoutNode&, Coder&)>, std::less<>>
            elements;
    };

    template <class T>
    class Builder {
    public:
        explicit Builder(ClassInfo& info) : info_(info) {}

        template <class Target>
        Builder& outlet(const std::string& name, void (T::*setter)(Target*)) {
            info_.outlets[name] = [setter](core::Object& o, core::Object* target) {
                auto* typed = target ? dynamic_cast<Target*>(target) : nullptr;
                if (target && !typed) return false;
                (static_cast<T&>(o).*setter)(typed);
                return true;
            };
            return *this;
        }
        // `name` must outlive the registry (a literal): selectors keep it.
        Builder& action(const char* name, void (T::*method)(core::Object*)) {
            info_.actions[name] = core::SenderSelector(method, name);
            return *this;
        }
        Builder& action(const char* name, void (T::*method)()) {
            info_.actions[name] = core::CallSelector(method, name);
            return *this;
        }
        template <class Value>
        Builder& property(const std::string& name, void (T::*setter)(Value)) {
            info_.properties[name] = [setter](core::Object& o, const std::string& text, Coder& coder) {
                (static_cast<T&>(o).*setter)(convert<std::remove_cvref_t<Value>>(text, coder));
            };
            return *this;
        }
        // An enum or flags property by names (or their numbers).
        template <class Value>
        Builder& property(const std::string& name, void (T::*setter)(Value), layout::EnumNames names,
                          bool flags = false) {
            info_.properties[name] = [setter, names, flags](core::Object& o, const std::string& text,
                                                            Coder& coder) {
                auto v = flags ? layout::parseFlags(text, names) : layout::parseEnum(text, names);
                if (!v) coder.fail(coder.node(), "bad value \"" + text + "\" for a named value");
                (static_cast<T&>(o).*setter)(static_cast<std::remove_cvref_t<Value>>(*v));
            };
            return *this;
        }
        // A property read by `set` from the attribute's text (fonts, values
        // that need more than one setter call).
        Builder& propertyWith(const std::string& name,
                              std::function<void(T&, const std::string&, Coder&)> set) {
            info_.properties[name] = [set](core::Object& o, const std::string& text, Coder& coder) {
                set(static_cast<T&>(o), text, coder);
            };
            return *this;
        }
        Builder& element(const std::string& name, std::function<void(T&, const LayoutNode&, Coder&)> decode) {
            info_.elements[name] = [decode](core::Object& o, const LayoutNode& node, Coder& coder) {
                decode(static_cast<T&>(o), node, coder);
            };
            return *this;
        }

    private:
        ClassInfo& info_;
    };

    // Registers T under `name`, a kind of Base (void: a root). `make` creates
    // a bare object; by default `new T`. A base may state what each class
    // registered below it must supply (a page's helper: the hooks it cannot
    // work without) as `template <class Self> static constexpr bool
    // kRegistrable`; a class for which it is false does not compile here.
    // A name is one class's: registering the same class again replaces its
    // entry (a module's registration may run more than once), another class
    // under a taken name throws core::Exception("ClassNameTaken"), since
    // files naming it would silently make the other.
    template <class T, class Base = void>
    Builder<T> add(const std::string& name, std::function<core::Ref<T>()> make = nullptr) {
        if constexpr (requires { T::template kRegistrable<T>; })
            static_assert(
                T::template kRegistrable<T>,
                "the class lacks what its base needs of a registered class (see the base's header)");
        refuseTakenName(name, typeid(T).name());
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        info->typeName = typeid(T).name();
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>);
            info->baseName = nameOf(typeid(Base).name());
        }
        if (!make) {
            if constexpr (std::is_default_constructible_v<T>) make = [] { return core::Ref<T>(new T); };
        }
        info->make = [make]() -> core::Ref<core::Object> {
            return make ? core::Ref<core::Object>(make()) : nullptr;
        };
        info->decode = [](core::Object& o, Coder& coder) { return static_cast<T&>(o).initWithCoder(coder); };
        info->awake = [](core::Object& o) { static_cast<T&>(o).awakeFromNib(); };
        info->afterDecode = [](core::Object& o) {
            if constexpr (requires(T & t) { t.awakeAfterUsingCoder(); })
                static_cast<T&>(o).awakeAfterUsingCoder();
        };
        info->isKind = [](const core::Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
        typeNames_[typeid(T).name()] = name;
        auto& slot = classes_[name];
        slot = std::move(info);
        return Builder<T>(*slot);
    }

    // The class registered under `name`, or null.
    const ClassInfo* find(std::string_view name) const;
    // True when `object` is of the class registered as `name` or a subclass.
    bool isKindOf(const core::Object& object, std::string_view name) const;

    // The most derived registered class `object` is a kind of, or null.
    const ClassInfo* mostDerivedClassOf(const core::Object& object) const;

    // Look-ups walking the bases of `info`; null when none has the name.
    const std::function<bool(core::Object&, core::Object*)>* outlet(const ClassInfo& info,
                                                                    std::string_view name) const;
    const Action* action(const ClassInfo& info, std::string_view name) const;
    const std::function<void(core::Object&, const std::string&, Coder&)>* property(
        const ClassInfo& info, std::string_view name) const;
    const std::function<void(core::Object&, const LayoutNode&, Coder&)>* element(const ClassInfo& info,
                                                                                 std::string_view name) const;

    // Sends the action registered as `name` (a member taking a sender or
    // none) to `target`; false when its class has no such action.
    bool perform(core::Object& target, std::string_view name, core::Object* sender) const;

    // The registry every layout load uses; registerUiClasses has filled it.
    static ClassRegistry& shared();

    // Value conversion for property setters.
    template <class V>
    static V convert(const std::string& text, Coder& coder);

private:
    std::string nameOf(const char* typeName) const;
    // Throws when `name` is registered to a type other than `typeName`.
    void refuseTakenName(const std::string& name, const char* typeName) const;

    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
    std::map<std::string, std::string, std::less<>> typeNames_;
};

// The value types property setters may take.
template <>
bool ClassRegistry::convert<bool>(const std::string&, Coder&);
template <>
int ClassRegistry::convert<int>(const std::string&, Coder&);
template <>
unsigned ClassRegistry::convert<unsigned>(const std::string&, Coder&);
template <>
float ClassRegistry::convert<float>(const std::string&, Coder&);
template <>
double ClassRegistry::convert<double>(const std::string&, Coder&);
template <>
std::string ClassRegistry::convert<std::string>(const std::string&, Coder&);
template <>
gfx::Rect ClassRegistry::convert<gfx::Rect>(const std::string&, Coder&);
template <>
Color ClassRegistry::convert<Color>(const std::string&, Coder&);
template <>
std::optional<Color> ClassRegistry::convert<std::optional<Color>>(const std::string&, Coder&);
template <>
std::optional<gfx::Color> ClassRegistry::convert<std::optional<gfx::Color>>(const std::string&, Coder&);

// Registers the toolkit's own classes (View, Control, Button, Label,
// ViewController) with their properties.
void registerUiClasses(ClassRegistry& registry);
// Registers the text and small controls (TextField, TextView, SearchBar,
// Switch, SegmentedControl with its `segment` element, ActivityIndicator).
void registerControlClasses(ClassRegistry& registry);

}  // namespace ui
