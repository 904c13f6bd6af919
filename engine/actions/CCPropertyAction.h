#pragma once
// Property tweens: CCPropertyAction animates a float property of its target,
// named by a key, from one value to another. The properties come from
// CCPropertyRegistry, a table of named float setters per class:
//
//   CCNode           "rotation", "scale", "scaleX", "scaleY", "vertexZ"
//   CCRGBAProtocol   "opacity" (clamped to 0..255, then truncated)
//
// Other classes add theirs with registerFloatProperty. The key is looked up
// when the action starts; a target without it raises core::kUndefinedKey.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/CCIntervalAction.h"

class CCPropertyRegistry {
public:
    // A setter bound to one target.
    using BoundSetter = std::function<void(float)>;

    // Objects of class T (or derived from it) answer `key` with `setter`.
    // Registrations made later win over earlier ones for the same key.
    template <class T>
    static void registerFloatProperty(const std::string& key, void (T::*setter)(float)) {
        add(key, binder<T>([setter](T* typed, float value) { (typed->*setter)(value); }));
    }
    // The same with a function, for setters that convert the value (T may be
    // an interface such as CCRGBAProtocol).
    template <class T>
    static void registerFloatProperty(const std::string& key, void (*setter)(T*, float)) {
        add(key, binder<T>(setter));
    }

    // The setter of `key` bound to `target`. Throws core::Exception named
    // core::kUndefinedKey when the target's class has no such property.
    static BoundSetter bind(core::Object* target, const std::string& key);

private:
    // Binds the setter to an object that is a T; null for any other object.
    using Binder = std::function<BoundSetter(core::Object*)>;
    struct Entry {
        std::string key;
        Binder binder;
    };

    template <class T, class Set>
    static Binder binder(Set set) {
        return [set](core::Object* object) -> BoundSetter {
            T* typed = dynamic_cast<T*>(object);
            if (!typed) return nullptr;
            return [typed, set](float value) { set(typed, value); };
        };
    }
    static void add(const std::string& key, Binder binder);
    // The table, made on first use with the engine's own properties.
    static std::vector<Entry>& entries();
};

class CCPropertyAction : public CCIntervalAction {
public:
    static core::Ref<CCPropertyAction> actionWithDuration(float duration, const std::string& key, float from,
                                                          float to);
    using CCIntervalAction::initWithDuration;
    bool initWithDuration(float duration, const std::string& key, float from, float to);

    const std::string& key() const { return key_; }

    // Looks the key up on the target (throws core::kUndefinedKey); reads
    // nothing from it: the first update writes `from`.
    void startWithTarget(core::Object* target) override;
    // property = to − (to − from) × (1 − t)
    void update(float t) override;
    // From `to` back to `from`.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    core::Ref<CCAction> copy() const override;

protected:
    CCPropertyAction();
    ~CCPropertyAction() override;
    CCAction* allocate() const override { return new CCPropertyAction; }

private:
    std::string key_;
    float from_ = 0;
    float to_ = 0;
    float delta_ = 0;
    CCPropertyRegistry::BoundSetter setter_;  // bound at start
};
