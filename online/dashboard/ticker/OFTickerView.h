#pragma once
// The ticker strip across the top of the tabbed dashboard: a bar picture, a
// clipping area in which one short message scrolls from right to left at
// 75 points a second, and a close button at the right end.
//
//   core::Ref<OFTickerView> ticker = OFTickerView::tickerWithDelegate(dashboard, {0, 0, 320, 24});
//   ticker->setText("Road works on the coast");   // ignored while a message scrolls
//
// A message starts just past the strip's right edge and moves left by the
// strip's width plus its own, so it has left the strip when the scroll
// ends: (text width + strip width) / 75 seconds on the animation clock.
// A message given while the strip is in no window waits and starts when the
// strip moves into one; messages given meanwhile are dropped.
// Then the label goes and the delegate hears textFinishedScrolling; the
// close button sends it onXPressed. Pictures "OFTickerBar%@.png" (its
// left 40 points kept, the rest stretched) and "OFTickerClose%@.png", "%@"
// being "IPad" on a large screen.
//
// Ownership: the view owns its parts; the delegate is held weakly. The
// class is registered as "OFTickerView" (the loader's view name "Ticker").
// Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {
class ClassRegistry;
}

// What the strip tells its owner; both are optional.
class OFTickerViewDelegate {
public:
    virtual void textFinishedScrolling() {}
    virtual void onXPressed() {}

protected:
    ~OFTickerViewDelegate() = default;
};

class OFTickerView : public ui::View {
public:
    static constexpr float kPointsPerSecond = 75;

    // A strip with its parts laid out in `frame`, telling `delegate`.
    template <class D>
    static core::Ref<OFTickerView> tickerWithDelegate(D* delegate, const gfx::Rect& frame) {
        core::Ref<OFTickerView> view = core::makeInitialised(
            new OFTickerView, [&](OFTickerView& made) { return made.initWithFrame(frame); });
        if (view) view->setDelegate(delegate);
        return view;
    }
    bool initWithFrame(const gfx::Rect& frame) override;

    // Scrolls `text` once, unless a message is scrolling (then it is
    // dropped); outside a window it waits for one (and later ones are
    // dropped).
    void setText(const std::string& text);
    void didMoveToWindow() override;
    // The scrolling message; "" when none.
    std::string text() const;
    bool scrollInProgress() const { return m_scrollInProgress; }
    // When the shown message began to scroll (core::clockNow()) and for how
    // long it scrolls: (its width + this view's) / 75 s; 0 before the first.
    double scrollStartedAt() const { return m_scrollStartedAt; }
    double scrollSeconds() const { return m_scrollSeconds; }
    // Called as each message begins to scroll (a screen log; null: none).
    void setScrollObserver(std::function<void(const OFTickerView&)> observer) {
        m_scrollObserver = std::move(observer);
    }

    // Null clears it. D is a core::Object and an OFTickerViewDelegate.
    template <class D>
    void setDelegate(D* delegate) {
        if (delegate)
            m_delegate.set(delegate);
        else
            m_delegate.reset();
    }

    // The label a message scrolls in: the italic 10-point system font (the
    // plain one without it), white on clear with a grey shadow one point
    // up, as wide as the text and `height` high, at the origin.
    static core::Ref<ui::Label> messageLabel(const std::string& text, float height);

    // The parts, for the dashboard's layout and for tests.
    ui::View* cropView() const { return m_cropView.get(); }
    ui::Label* label() const { return m_label.get(); }
    ui::Button* closeButton() const { return m_closeButton.get(); }

    static void registerClasses(ui::ClassRegistry& registry);

    // The interface file's form (the delegate set afterwards).
    OFTickerView() = default;
    bool initWithCoder(ui::Coder& coder) override;

private:
    void build();
    void scrollDidStop(const std::string& name, bool finished, void* context);
    void closePressed();

    core::Ref<ui::View> m_cropView;
    core::Ref<ui::Label> m_label;
    core::Ref<ui::Button> m_closeButton;
    ui::WeakDelegate<OFTickerViewDelegate> m_delegate;
    bool m_scrollInProgress = false;
    double m_scrollStartedAt = 0;
    double m_scrollSeconds = 0;
    std::function<void(const OFTickerView&)> m_scrollObserver;
    std::optional<std::string> m_waitingText;
};
