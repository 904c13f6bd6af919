#pragma once
// Actions: timed behaviours that the action manager runs on a node.
//
//   CCAction            the protocol: startWithTarget, step (every frame),
//                       isDone (after every step), stop (once done)
//   CCFiniteTimeAction  an action with a duration and a reverse; the base of
//                       the interval and the instant actions
//   CCRepeatForever     restarts an interval action without end
//   CCSpeed             runs an interval action faster or slower
//   CCFollow            keeps a node placed so that another node stays in the
//                       middle of the screen, optionally inside a world rectangle
//
// Ownership: an action never retains its target (the action manager holds
// both while the action runs); the wrappers retain what they wrap. After
// stop() the target is null and originalTarget still names the node.
//
// copy() makes a new, unstarted action of the receiver's class with the same
// start parameters (never the target); reverse() makes a new action that
// plays the effect backwards. Each class that can be copied returns a fresh
// object of its own class from allocate(); a subclass that adds nothing but
// a different update() overrides allocate() alone.
//
// Storage: every action object, of whatever class, is made in the actions'
// shared engine::SizeClassArena (operator new below), so the actions made
// for a node one after another lie side by side, each rounded up to 8 bytes
// only, and the manager's frame reads them as a few runs of memory. Builds
// with AddressSanitizer use the plain heap instead, so leaks and uses after
// release of actions are found, unless VT_ACTION_ARENA=1 is set: then the
// arena, its free blocks poisoned, as every other build has it.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Exception.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"

class CCIntervalAction;
class CCNode;

// The invalid tag, and the tag of an action nobody labelled.
inline constexpr int32_t kCCActionTagInvalid = -1;

class CCAction : public core::Object {
public:
    static core::Ref<CCAction> action();

    // No target, tag -1.
    virtual bool init();

    // A new action of the receiver's class, made with plain init, with the
    // same tag.
    virtual core::Ref<CCAction> copy() const;

    // Sets target and originalTarget; subclasses call this first, then read
    // their start values from the target.
    virtual void startWithTarget(core::Object* target);
    // Every frame while the action runs. The base only logs.
    virtual void step(float dt);
    // Progress t from 0 to 1 (interval actions). The base only logs.
    virtual void update(float t);
    // Asked after every step. The base answers true.
    virtual bool isDone() const;
    // Sent once the action is done: the target becomes null.
    virtual void stop();

    // True for the classes whose isDone() is false for good (they declare it
    // final), so the manager need not ask after every step.
    bool neverDone() const { return neverDone_; }

    core::Object* target() const { return target_; }
    core::Object* originalTarget() const { return originalTarget_; }
    int32_t tag() const { return tag_; }
    void setTag(int32_t tag) { tag_ = tag; }

    // "<CCMoveBy = 0A1B2C3D | Tag = -1>"
    std::string description() const override;

    // Action objects live in the actions' arena (see Storage above); the
    // arena's lock makes them safe to make and release on any thread.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    // The arena's blocks are aligned to 8 bytes: an action class that needs
    // more does not compile.
    static void* operator new(std::size_t size, std::align_val_t alignment) = delete;

protected:
    CCAction() = default;
    // For the classes that are never done.
    explicit CCAction(bool neverDone) : neverDone_(neverDone) {}

    // A new, uninitialised object of the receiver's class (for copies and
    // for reverses "of the receiving class").
    virtual CCAction* allocate() const { return new CCAction; }

    // allocate(), checked to be a T.
    template <class T>
    core::Ref<T> sameClass() const {
        core::Ref<CCAction> fresh(allocate());
        T* typed = dynamic_cast<T*>(fresh.get());
        CORE_ASSERT(typed != nullptr, "copy: " + className() + " must override allocate()");
        return core::Ref<T>(typed);
    }

private:
    core::Object* originalTarget_ = nullptr;  // not retained
    core::Object* target_ = nullptr;          // not retained
    int32_t tag_ = 0;
    bool neverDone_ = false;

protected:
    // The clock flags of CCIntervalAction (only it uses them), declared here,
    // after neverDone_, so that they fill the base's padding: the interval
    // actions' own members then start 8 bytes sooner, and a node's actions,
    // which the manager's frame reads, take 8 % fewer bytes.
    bool firstTick_ = false;
    bool endsEarly_ = false;
};

// The copy of `action` with its static type (a copy is of the receiver's class).
template <class T>
core::Ref<T> copyOf(const T* action) {
    core::Ref<CCAction> copy = action->copy();
    T* typed = dynamic_cast<T*>(copy.get());
    CORE_ASSERT(typed != nullptr, "copy: " + action->className() + " must override allocate()");
    return core::Ref<T>(typed);
}

namespace action_detail {
// Per thread and per class I derived from core::Object: the class of the
// last target found to be an I. Updates ask for their target every frame and
// meet the same classes again and again; a hit costs a type-id compare
// instead of a search of the class hierarchy.
template <class I>
inline thread_local const std::type_info* lastClassSeenAs = nullptr;
}  // namespace action_detail

namespace action_detail {
// targetAs() past its cache: the search of the class hierarchy and the
// failure message, kept out of the updates that call targetAs every frame.
// Cold, so the updates' own path needs no saved registers for it (the call
// and its set-up go to the cold section).
template <class I>
[[gnu::noinline, gnu::cold]] I* findTargetAs(const CCAction* action, core::Object* target, const char* kind) {
    I* typed = dynamic_cast<I*>(target);
    CORE_ASSERT(typed != nullptr,
                action->className() + ": the target " + target->className() + " is not " + kind);
    if constexpr (std::is_base_of_v<core::Object, I>) lastClassSeenAs<I> = &typeid(*target);
    return typed;
}
}  // namespace action_detail

// The action's target seen through the interface `I` that the action sends
// its messages to (a node, an RGBA node, a sprite...). Null while the action
// has no target; asserts with a message naming both classes when the target
// does not speak `I`. `kind` names what was expected ("a node").
template <class I>
I* targetAs(const CCAction* action, const char* kind) {
    core::Object* target = action->target();
    if (!target) return nullptr;
    if constexpr (std::is_base_of_v<core::Object, I>) {
        if (&typeid(*target) == action_detail::lastClassSeenAs<I>) return static_cast<I*>(target);
    }
    return action_detail::findTargetAs<I>(action, target, kind);
}

class CCFiniteTimeAction : public CCAction {
public:
    float duration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

    // An action that does the opposite, or null when the class has none.
    virtual core::Ref<CCFiniteTimeAction> reverse() const;

protected:
    CCFiniteTimeAction() = default;
    CCAction* allocate() const override { return new CCFiniteTimeAction; }

private:
    float duration_ = 0;  // seconds
};

class CCRepeatForever : public CCAction {
public:
    static core::Ref<CCRepeatForever> actionWithAction(CCIntervalAction* action);
    // Retains the action; asserts it is non-null.
    bool initWithAction(CCIntervalAction* action);

    CCIntervalAction* innerAction() const;

    void startWithTarget(core::Object* target) override;
    // Steps the inner action; when it is done, starts it again and hands it
    // the time left over, so it shows its beginning in the frame it ended.
    // The inner action is never stopped between cycles.
    void step(float dt) override;
    // Never done: runs until it is removed.
    bool isDone() const final { return false; }

    core::Ref<CCRepeatForever> reverse() const;
    // Copies the inner action; the tag is not carried over.
    core::Ref<CCAction> copy() const override;

protected:
    CCRepeatForever();
    ~CCRepeatForever() override;
    CCAction* allocate() const override { return new CCRepeatForever; }

private:
    // step() past the inner action's time: the update, then the restart
    // when it is done. Out of line, so the common step keeps no frame.
    [[gnu::noinline]] void updateAndRestartIfDone(float dt, float t);

    core::Ref<CCIntervalAction> other_;
};

class CCSpeed : public CCAction {
public:
    static core::Ref<CCSpeed> actionWithAction(CCIntervalAction* action, float speed);
    // Retains the action; asserts it is non-null.
    bool initWithAction(CCIntervalAction* action, float speed);

    CCIntervalAction* innerAction() const;
    float speed() const { return speed_; }
    // Applies from the next step.
    void setSpeed(float speed) { speed_ = speed; }

    void startWithTarget(core::Object* target) override;
    // Steps the inner action with dt × speed.
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;

    core::Ref<CCSpeed> reverse() const;
    // Copies the inner action, same speed; the tag is not carried over.
    core::Ref<CCAction> copy() const override;

protected:
    CCSpeed();
    ~CCSpeed() override;
    CCAction* allocate() const override { return new CCSpeed; }

private:
    core::Ref<CCIntervalAction> other_;
    float speed_ = 0;
};

// Run on the node that moves (typically the layer holding the world); the
// node given at creation is the one kept in the middle of the screen.
class CCFollow : public CCAction {
public:
    static core::Ref<CCFollow> actionWithTarget(CCNode* followedNode);
    // `worldBoundary` in world points: the moved node is kept where the world
    // still covers the screen.
    static core::Ref<CCFollow> actionWithTarget(CCNode* followedNode, gfx::Rect worldBoundary);
    // Both retain the followed node (asserted non-null) and read the screen
    // size from the director.
    bool initWithTarget(CCNode* followedNode);
    bool initWithTarget(CCNode* followedNode, gfx::Rect worldBoundary);

    CCNode* followedNode() const;
    bool boundarySet() const { return boundarySet_; }
    void setBoundarySet(bool set) { boundarySet_ = set; }
    // The world fits on the screen in both directions: the target never moves.
    bool boundaryFullyCovered() const { return boundaryFullyCovered_; }
    float leftBoundary() const { return leftBoundary_; }
    float rightBoundary() const { return rightBoundary_; }
    float topBoundary() const { return topBoundary_; }
    float bottomBoundary() const { return bottomBoundary_; }

    void step(float dt) override;
    // Done as soon as the followed node is no longer running.
    bool isDone() const override;

    // Same followed node, boundaries and tag.
    core::Ref<CCAction> copy() const override;

protected:
    CCFollow();
    ~CCFollow() override;
    CCAction* allocate() const override { return new CCFollow; }

private:
    void initScreen(CCNode* followedNode);

    core::Ref<CCNode> followedNode_;
    bool boundarySet_ = false;
    bool boundaryFullyCovered_ = false;
    gfx::Point halfScreenSize_;
    gfx::Point fullScreenSize_;
    float leftBoundary_ = 0;
    float rightBoundary_ = 0;
    float topBoundary_ = 0;
    float bottomBoundary_ = 0;
};
