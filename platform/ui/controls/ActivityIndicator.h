#pragma once
// A spinner of kSpokes spokes: while animating, the bright spoke steps
// clockwise once per 1/kSpokes s on core::clockNow() (a run-loop timer
// redraws it), so tests step it with a manual clock. White large is 37
// points square, white and grey 20: an empty frame takes that size, a given
// frame is kept and the spokes are centred in it. With hidesWhenStopped
// (the default) it is hidden while stopped. Threads: main thread only.
#include "platform/core/Ref.h"
#include "platform/ui/views/View.h"

namespace core {
class Timer;
}

namespace ui {

enum class ActivityIndicatorStyle : int { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicator : public View {
public:
    static constexpr int kSpokes = 12;
    static constexpr float kLargeSize = 37;
    static constexpr float kSmallSize = 20;
    static constexpr double kTurnSeconds = 1.0;

    static core::Ref<ActivityIndicator> indicatorWithStyle(ActivityIndicatorStyle style);
    // Stopped; an empty frame becomes the style's size at its origin.
    bool initWithFrame(const gfx::Rect& frame) override;
    ~ActivityIndicator() override;

    ActivityIndicatorStyle style() const { return style_; }
    // Resizes to the style's size around the same centre.
    void setStyle(ActivityIndicatorStyle style);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    // The bright spoke now (0 at twelve o'clock, clockwise); 0 while stopped.
    int leadingSpoke() const;

    void drawRect(const gfx::Rect& rect) override;
    void describeForDump(DumpInfo& info) const override;
    // The timer's tick.
    void tick(core::Object* timer);

protected:
    ActivityIndicator() = default;

private:
    static float sizeOf(ActivityIndicatorStyle style);
    core::Ref<core::Timer> timer_;
    double startedAt_ = 0;
    int drawnSpoke_ = -1;
    ActivityIndicatorStyle style_ = ActivityIndicatorStyle::White;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace ui
