/*
 * Records property changes made inside a block and turns them into layer animations at commit.
 * beginAnimations() pushes a Block on a stack, the setters and willChange() work on the top one,
 * and commitAnimations() pops it and adds one animation per recorded change. A BlockRun is the
 * delegate of all these animations and merges their calls into one will-start and one did-stop
 * call. The stack, the running blocks and the enabled flag live in one shared state.
 */
#include "platform/ui/animation/ViewAnimation.h"

#include <algorithm>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Ref.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/View.h"

namespace ui {
namespace {

struct Change {
    // Weak, so an open block keeps no view alive; commit skips the views that have gone.
    core::Weak<View> view;
    KeyPath path;
    AnimationValue from;
};

struct Block {
    std::string name;
    void* context = nullptr;
    double duration = ViewAnimation::kDefaultDuration;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool fromCurrentState = false;
    core::Weak<core::Object> delegate;
    ViewAnimation::WillStartSelector willStart;
    ViewAnimation::DidStopSelector didStop;
    std::vector<Change> changes;
};

// The committed block while its animations run: the delegate of each, so
// it can tell the block's delegate when the first starts and the last stops.
class BlockRun : public core::Object, public AnimationDelegate {
public:
    static core::Ref<BlockRun> make(Block block, size_t pending) {
        core::Ref<BlockRun> run(new BlockRun);
        run->block_ = std::move(block);
        // The number of stop calls to wait for. It must equal the number of animations given this
        // run as delegate, or the did-stop call comes early or never.
        run->pending_ = pending;
        return run;
    }

    void animationDidStart(BasicAnimation*) override {
        if (started_) return;
        // Set even when there is no delegate or selector, so only the block's first start counts.
        started_ = true;
        core::Ref<core::Object> delegate = block_.delegate.lock();
        if (delegate && block_.willStart) block_.willStart(delegate.get(), block_.name, block_.context);
    }
    void animationDidStop(BasicAnimation*, bool finished) override {
        // One unfinished animation makes the result false for good: stops of true, false, true
        // report false.
        allFinished_ = allFinished_ && finished;
        if (pending_ > 0 && --pending_ == 0) finish();
    }
    // Tells the delegate the block stopped and lets the run go.
    void finish();

private:
    BlockRun() = default;
    Block block_;
    size_t pending_ = 0;
    bool started_ = false;
    bool allFinished_ = true;
};

struct AnimationState {
    std::vector<Block> open;
    std::vector<core::Ref<BlockRun>> running;  // kept alive: animations hold their delegates weakly
    bool enabled = true;
};

AnimationState& animationState() {
    static AnimationState s;
    return s;
}

void BlockRun::finish() {
    // The running list may hold the last reference; without this one the erase below could destroy
    // the object while it still needs block_.
    const core::Ref<BlockRun> self = core::keepAlive(this);
    auto& running = animationState().running;
    // Done before the delegate is told, so a selector that commits a new block changes the list
    // only after this run has left it. A run with no animations was never listed, and nothing is
    // erased.
    running.erase(std::remove(running.begin(), running.end(), self), running.end());
    core::Ref<core::Object> delegate = block_.delegate.lock();
    if (delegate && block_.didStop) block_.didStop(delegate.get(), block_.name, allFinished_, block_.context);
}

Block* openBlock() {
    // The pointer goes into the vector, so it holds only until the next begin or commit; the
    // setters use it at once.
    return animationState().open.empty() ? nullptr : &animationState().open.back();
}

// The view's model values as a presentation, animations left out.
Presentation modelOf(const View& v) {
    return {v.center(), v.bounds(), v.transform(), v.alpha(), v.backgroundColor()};
}

}  // namespace

void ViewAnimation::beginAnimations(const std::string& name, void* context) {
    assertMainThread("An animation block");
    // A nested block starts from the defaults and takes no settings from the one around it.
    Block block;
    block.name = name;
    block.context = context;
    animationState().open.push_back(std::move(block));
}

void ViewAnimation::commitAnimations() {
    AnimationState& s = animationState();
    if (s.open.empty()) return;
    Block block = std::move(s.open.back());
    // Popped before any delegate can be called, so a selector may open and commit blocks of its
    // own.
    s.open.pop_back();
    // The changes and the settings below are read out here because the block itself is moved into
    // the run further down.
    std::vector<Change> changes = std::move(block.changes);
    // Read once, so all animations of the block share one begin time and stay in step.
    const double begin = core::clockNow() + block.delay;
    const double duration = block.duration;
    const Timing timing = timingForCurve(block.curve);
    const bool delayed = block.delay > 0;

    std::vector<std::pair<core::Ref<View>, core::Ref<BasicAnimation>>> starts;
    for (const Change& change : changes) {
        core::Ref<View> view = change.view.lock();
        if (!view) continue;
        core::Ref<BasicAnimation> animation = BasicAnimation::animationWithKeyPath(keyPathName(change.path));
        animation->setFromValue(change.from);
        animation->setDuration(duration);
        animation->setBeginTime(begin);
        animation->setTimingFunction(timing);
        // The model already holds the new value. During a delay the animation must show the old
        // one, or the view would jump to its end and back; with no delay there is nothing to
        // cover.
        animation->setFillMode(delayed ? FillMode::Backwards : FillMode::Removed);
        starts.emplace_back(view, animation);
    }
    // Counts the animations made, not the changes recorded: with three changes and one view gone,
    // the run waits for two stops.
    core::Ref<BlockRun> run = BlockRun::make(std::move(block), starts.size());
    if (starts.empty()) {
        // With nothing to wait for, did-stop is called before commit returns, with finished =
        // true, and will-start is not called at all.
        run->finish();
        return;
    }
    // The animations hold their delegate weakly and `run` ends with this function, so this entry
    // keeps the run alive until finish().
    s.running.push_back(run);
    for (auto& [view, animation] : starts) {
        animation->setDelegate(run.get());
        // The key is the property's name, so this replaces an earlier animation of the same
        // property. No to value was set: the layer passes the current model value in on each
        // evaluation.
        view->layer()->addAnimation(animation.get(), keyPathName(animation->keyPath()));
    }
}

void ViewAnimation::setAnimationDuration(double seconds) {
    if (Block* b = openBlock()) b->duration = seconds;
}
void ViewAnimation::setAnimationDelay(double seconds) {
    // A negative delay counts as none, so an animation never begins before its commit.
    if (Block* b = openBlock()) b->delay = std::max(0.0, seconds);
}
void ViewAnimation::setAnimationCurve(AnimationCurve curve) {
    if (Block* b = openBlock()) b->curve = curve;
}
void ViewAnimation::setAnimationBeginsFromCurrentState(bool fromCurrentState) {
    if (Block* b = openBlock()) b->fromCurrentState = fromCurrentState;
}
void ViewAnimation::setAnimationDelegate(core::Object* delegate) {
    if (Block* b = openBlock()) b->delegate = core::Weak<core::Object>(delegate);
}
void ViewAnimation::setAnimationWillStartSelector(WillStartSelector selector) {
    if (Block* b = openBlock()) b->willStart = selector;
}
void ViewAnimation::setAnimationDidStopSelector(DidStopSelector selector) {
    if (Block* b = openBlock()) b->didStop = selector;
}

void ViewAnimation::setAnimationsEnabled(bool enabled) {
    // Applies to all blocks. Changes already recorded in an open block are still animated at its
    // commit.
    animationState().enabled = enabled;
}
bool ViewAnimation::areAnimationsEnabled() {
    return animationState().enabled;
}
bool ViewAnimation::isRecording() {
    return animationState().enabled && !animationState().open.empty();
}

void ViewAnimation::willChange(View& view, KeyPath path) {
    // A view outside a window shows nothing to animate (and one being made
    // inside a block must not grow from nothing).
    if (!isRecording() || !view.window()) return;
    Block& block = animationState().open.back();
    const bool seen = std::any_of(block.changes.begin(), block.changes.end(), [&](const Change& c) {
        return c.view.address() == &view && c.path == path;
    });
    if (seen) return;  // the first old value is where the animation starts
    // Works only because the setter calls this before it stores the new value. If alpha goes 1,
    // 0.5, 0 in one block, 1 is recorded, the second change is skipped, and the animation runs
    // from 1 to 0.
    const Presentation from = block.fromCurrentState ? view.presentation() : modelOf(view);
    block.changes.push_back({core::Weak<View>(&view), path, valueOf(from, path)});
}

}  // namespace ui
