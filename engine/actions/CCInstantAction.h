#pragma once
// Instant actions: they do their whole work when they are started and are
// done at once. Run alone on a node they act inside runAction() itself (the
// manager starts an action as it adds it); at the next update they are
// stepped once, stopped and removed. In a sequence they act when the sequence
// reaches them, in a repeat at every repetition.
//
//   CCShow, CCHide, CCToggleVisibility   a node's visibility
//   CCFlipX, CCFlipY                     a sprite's flip (CCFlipProtocol)
//   CCPlace                              a node's position
//   CCCallFunc, CCCallFuncN, CCCallFuncND, CCCallBlock, CCCallBlockN
//                                        call back into the game
//
// Copies and reverses are new actions with tag -1. The call-back actions
// retain the object they call for their whole life; CCCallFuncND never owns
// its data pointer. Main thread only.
#include <functional>

#include "engine/actions/CCAction.h"
#include "platform/core/Selector.h"

class CCInstantAction : public CCFiniteTimeAction {
public:
    // Duration 0.
    bool init() override;
    bool isDone() const override { return true; }
    // update(1); the time is not used.
    void step(float dt) override;
    void update(float) override {}
    // A copy of the receiver.
    core::Ref<CCFiniteTimeAction> reverse() const override;
    // Same class, plain init; the tag is not carried over.
    core::Ref<CCAction> copy() const override;

protected:
    CCInstantAction() = default;
    CCAction* allocate() const override { return new CCInstantAction; }
};

class CCShow : public CCInstantAction {
public:
    static core::Ref<CCShow> action();
    void startWithTarget(core::Object* target) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // a CCHide

protected:
    CCShow() = default;
    CCAction* allocate() const override { return new CCShow; }
};

class CCHide : public CCInstantAction {
public:
    static core::Ref<CCHide> action();
    void startWithTarget(core::Object* target) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // a CCShow

protected:
    CCHide() = default;
    CCAction* allocate() const override { return new CCHide; }
};

class CCToggleVisibility : public CCInstantAction {
public:
    static core::Ref<CCToggleVisibility> action();
    void startWithTarget(core::Object* target) override;

protected:
    CCToggleVisibility() = default;
    CCAction* allocate() const override { return new CCToggleVisibility; }
};

class CCFlipX : public CCInstantAction {
public:
    static core::Ref<CCFlipX> actionWithFlipX(bool flipX);
    bool initWithFlipX(bool flipX);
    bool flipX() const { return flipX_; }
    // Asserts that the target speaks CCFlipProtocol.
    void startWithTarget(core::Object* target) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // the opposite flip
    core::Ref<CCAction> copy() const override;

protected:
    CCFlipX() = default;
    CCAction* allocate() const override { return new CCFlipX; }

private:
    bool flipX_ = false;
};

class CCFlipY : public CCInstantAction {
public:
    static core::Ref<CCFlipY> actionWithFlipY(bool flipY);
    bool initWithFlipY(bool flipY);
    bool flipY() const { return flipY_; }
    // Asserts that the target speaks CCFlipProtocol.
    void startWithTarget(core::Object* target) override;
    core::Ref<CCFiniteTimeAction> reverse() const override;  // the opposite flip
    core::Ref<CCAction> copy() const override;

protected:
    CCFlipY() = default;
    CCAction* allocate() const override { return new CCFlipY; }

private:
    bool flipY_ = false;
};

class CCPlace : public CCInstantAction {
public:
    static core::Ref<CCPlace> actionWithPosition(gfx::Point position);
    bool initWithPosition(gfx::Point position);
    gfx::Point position() const { return position_; }
    void startWithTarget(core::Object* target) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCPlace() = default;
    CCAction* allocate() const override { return new CCPlace; }

private:
    gfx::Point position_;
};

// Calls a selector without argument on an object.
class CCCallFunc : public CCInstantAction {
public:
    static core::Ref<CCCallFunc> actionWithTarget(core::Object* target, core::CallSelector selector);
    // Retains `target`. A null target makes a call-back that calls nothing.
    bool initWithTarget(core::Object* target, core::CallSelector selector);

    core::Object* targetCallback() const { return targetCallback_.get(); }

    // The base start, then execute().
    void startWithTarget(core::Object* target) override;
    virtual void execute();
    core::Ref<CCAction> copy() const override;

protected:
    CCCallFunc();
    ~CCCallFunc() override;
    CCAction* allocate() const override { return new CCCallFunc; }

    core::Ref<core::Object> targetCallback_;

private:
    core::CallSelector selector_;
};

// Calls a selector on an object with the node as its argument.
class CCCallFuncN : public CCCallFunc {
public:
    static core::Ref<CCCallFuncN> actionWithTarget(core::Object* target, core::SenderSelector selector);
    bool initWithTarget(core::Object* target, core::SenderSelector selector);

    void execute() override;
    core::Ref<CCAction> copy() const override;

protected:
    CCCallFuncN() = default;
    CCAction* allocate() const override { return new CCCallFuncN; }

private:
    core::SenderSelector selector_;
};

// Calls a selector on an object with the node and an untyped data pointer,
// which the action never owns.
class CCCallFuncND : public CCCallFunc {
public:
    static core::Ref<CCCallFuncND> actionWithTarget(core::Object* target, core::DataSelector selector,
                                                    void* data);
    bool initWithTarget(core::Object* target, core::DataSelector selector, void* data);

    void* data() const { return data_; }
    const core::DataSelector& callbackMethod() const { return selector_; }
    void setCallbackMethod(core::DataSelector selector) { selector_ = selector; }

    void execute() override;
    core::Ref<CCAction> copy() const override;

protected:
    CCCallFuncND() = default;
    CCAction* allocate() const override { return new CCCallFuncND; }

private:
    core::DataSelector selector_;
    void* data_ = nullptr;
};

// Calls a block without argument.
class CCCallBlock : public CCInstantAction {
public:
    static core::Ref<CCCallBlock> actionWithBlock(std::function<void()> block);
    bool initWithBlock(std::function<void()> block);

    void startWithTarget(core::Object* target) override;
    void execute();
    core::Ref<CCAction> copy() const override;

protected:
    CCCallBlock() = default;
    CCAction* allocate() const override { return new CCCallBlock; }

private:
    std::function<void()> block_;
};

// Calls a block with the node (null when the target is not a node).
class CCCallBlockN : public CCInstantAction {
public:
    static core::Ref<CCCallBlockN> actionWithBlock(std::function<void(CCNode*)> block);
    bool initWithBlock(std::function<void(CCNode*)> block);

    void startWithTarget(core::Object* target) override;
    void execute();
    core::Ref<CCAction> copy() const override;

protected:
    CCCallBlockN() = default;
    CCAction* allocate() const override { return new CCCallBlockN; }

private:
    std::function<void(CCNode*)> block_;
};
