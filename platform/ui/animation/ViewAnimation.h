#pragma once
// Block animations of views:
//
//   ViewAnimation::beginAnimations("slide", nullptr);
//   ViewAnimation::setAnimationDuration(0.3);
//   banner->setCenter({160, 20});          // the model changes at once
//   ViewAnimation::commitAnimations();     // the presentation follows
//
// Between begin and commit, each change of a view's centre, bounds, frame,
// transform, alpha or background colour, while the view is in a window
// (views made or changed off screen just change), becomes a layer animation under
// the property's key path, from the old model value (or, with
// beginsFromCurrentState, from what shows now) to the new model value. It
// begins at commit time + delay, lasts the duration (0.2 s by default) with
// the curve's pacing, and replaces an animation of the same property, which
// stops with finished = false. Blocks nest; the innermost one's settings
// apply to its changes.
//
// The delegate (held weakly) gets the will-start selector when the block's
// first animation starts and the did-stop selector once all have stopped,
// with finished = true only if none was replaced; a block with no changes
// stops at once (at the next completions). With animations disabled,
// changes only change the model.
//
// Threads: main thread only.
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Selector.h"
#include "platform/ui/animation/Animation.h"
#include "platform/ui/animation/Timing.h"

namespace ui {

class View;

class ViewAnimation {
public:
    static constexpr double kDefaultDuration = 0.2;
    using WillStartSelector = core::Selector<void(const std::string& name, void* context)>;
    using DidStopSelector = core::Selector<void(const std::string& name, bool finished, void* context)>;

    static void beginAnimations(const std::string& name, void* context);
    static void commitAnimations();
    // These set the open block; without one they do nothing.
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    static void setAnimationDelegate(core::Object* delegate);
    static void setAnimationWillStartSelector(WillStartSelector selector);
    static void setAnimationDidStopSelector(DidStopSelector selector);

    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // True between begin and commit (and animations enabled).
    static bool isRecording();

    // Called by View's animatable setters just before the model changes.
    static void willChange(View& view, KeyPath path);
};

}  // namespace ui
