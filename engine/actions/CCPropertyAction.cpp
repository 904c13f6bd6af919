/*
 * Finds a float setter by key for a target and feeds it interpolated values while an action runs.
 * The table is shared by the whole process, and each entry tries to cast the target to its own
 * class; the first entry that succeeds yields a setter bound to that object. The action binds once
 * in startWithTarget and update then calls the stored setter without another lookup. A
 * registration made after the start therefore does not affect a running action.
 */
#include "engine/actions/CCPropertyAction.h"

#include <utility>
#include <vector>

#include "engine/actions/CCIntervalActionVisual.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCRGBAProtocol.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

// ---------------------------------------------------------------------------
// CCPropertyRegistry

namespace {
// These wrappers share the shape binder<T> calls, a typed pointer and a float.
void setNodeRotation(CCNode* node, float value) {
    node->setRotation(value);
}
void setNodeScale(CCNode* node, float value) {
    node->setScale(value);
}
void setNodeScaleX(CCNode* node, float value) {
    node->setScaleX(value);
}
void setNodeScaleY(CCNode* node, float value) {
    node->setScaleY(value);
}
void setNodeVertexZ(CCNode* node, float value) {
    node->setVertexZ(value);
}
// Opacity is a byte, so the float is converted here: 300 is written as 255 and -5 as 0.
void setOpacity(CCRGBAProtocol* rgba, float value) {
    rgba->setOpacity(ccClampToByte(value));
}
}  // namespace

// A static local is built on the first call, so registering from another file's static initialiser
// works whatever the initialisation order.
std::vector<CCPropertyRegistry::Entry>& CCPropertyRegistry::entries() {
    static std::vector<Entry> table{
        {"rotation", binder<CCNode>(&setNodeRotation)}, {"scale", binder<CCNode>(&setNodeScale)},
        {"scaleX", binder<CCNode>(&setNodeScaleX)},     {"scaleY", binder<CCNode>(&setNodeScaleY)},
        {"vertexZ", binder<CCNode>(&setNodeVertexZ)},   {"opacity", binder<CCRGBAProtocol>(&setOpacity)},
    };
    return table;
}

// A repeated key is appended and replaces nothing, so the older entry stays available to targets
// the newer one rejects.
void CCPropertyRegistry::add(const std::string& key, Binder binder) {
    entries().push_back(Entry{key, std::move(binder)});
}

CCPropertyRegistry::BoundSetter CCPropertyRegistry::bind(core::Object* target, const std::string& key) {
    const std::vector<Entry>& table = entries();
    // Walking backwards makes later registrations win. An entry whose class does not fit returns
    // an empty setter and the search goes on: if "scale" was added later for an unrelated class, a
    // CCNode still reaches the built-in entry.
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (it->key != key) continue;
        if (BoundSetter setter = it->binder(target)) return setter;
    }
    throw core::Exception(core::kUndefinedKey,
                          core::format("%s has no float property for the key \"%s\"",
                                       target ? target->description().c_str() : "(null)", key.c_str()));
}

// ---------------------------------------------------------------------------
// CCPropertyAction

CCPropertyAction::CCPropertyAction() = default;
CCPropertyAction::~CCPropertyAction() = default;

core::Ref<CCPropertyAction> CCPropertyAction::actionWithDuration(float duration, const std::string& key,
                                                                 float from, float to) {
    return core::makeInitialised(new CCPropertyAction, [&](CCPropertyAction& action) {
        return action.initWithDuration(duration, key, from, to);
    });
}

// The key is not checked here, as there is no target yet to look it up on.
bool CCPropertyAction::initWithDuration(float duration, const std::string& key, float from, float to) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    key_ = key;
    from_ = from;
    to_ = to;
    return true;
}

void CCPropertyAction::startWithTarget(core::Object* target) {
    // Bound first: an unknown key fails before anything is started.
    setter_ = target ? CCPropertyRegistry::bind(target, key_) : nullptr;
    CCIntervalAction::startWithTarget(target);
    delta_ = to_ - from_;
}

void CCPropertyAction::update(float t) {
    // Counting back from to_ makes t = 1 give exactly to_. From 10 to 30 at t = 0.25 it sets 30 -
    // 20 × 0.75 = 15. The bound setter holds a plain pointer to the target, so it is called only
    // while the action still has one.
    if (setter_ && this->target()) setter_(to_ - delta_ * (1 - t));
}

core::Ref<CCFiniteTimeAction> CCPropertyAction::reverse() const {
    // The new action gets no setter from this one; it binds to its own target when started.
    core::Ref<CCPropertyAction> r = sameClass<CCPropertyAction>();
    r->initWithDuration(duration(), key_, to_, from_);
    return r;
}

core::Ref<CCAction> CCPropertyAction::copy() const {
    core::Ref<CCPropertyAction> copy = sameClass<CCPropertyAction>();
    copy->initWithDuration(duration(), key_, from_, to_);
    return copy;
}
