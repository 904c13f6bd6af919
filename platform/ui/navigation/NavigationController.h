#pragma once
// A stack of pages under a navigation bar: the top page's view fills the
// area below the bar; pushing slides the new page in from the right over
// kSlideDuration on the animation clock, popping slides it back out.
//
// Order of one change (push, pop, pop-to, setViewControllers): any running
// slide is finished first (its did-calls come now); the bar takes the new
// items; then, while the stack is on screen, the page leaving gets
// viewWillDisappear, the page coming viewWillAppear, and the delegate
// willShow; when the slide stops (at once when not animated, or not in a
// window) the leaving page's view goes, it gets viewDidDisappear, the new
// top viewDidAppear, and the delegate didShow. Pages change without
// appearance calls while the stack is off screen; the top page gets its
// calls when the stack's view enters a window, and when the stack itself
// is told it appears (a modal presented over it and dismissed).
//
// Refusals (logged, nothing changes): pushing null or a page already on the
// stack; a stack given null or the same page twice; popping the root.
//
// Ownership: the stack owns its pages (each page's parent link is weak);
// the delegate is weak. Subclasses may override push and pop. Main thread.
#include <vector>

#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController*, ViewController*,
                                                            bool /*animated*/) {}
    virtual void navigationControllerDidShowViewController(NavigationController*, ViewController*,
                                                           bool /*animated*/) {}
};

class NavigationController : public ViewController, public NavigationBarDelegate {
public:
    static constexpr double kSlideDuration = 0.35;

    // An empty stack when `root` is null.
    static core::Ref<NavigationController> navigationControllerWithRootViewController(ViewController* root);
    virtual bool initWithRootViewController(ViewController* root);

    const std::vector<core::Ref<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<core::Ref<ViewController>> controllers) {
        setViewControllers(std::move(controllers), false);
    }
    virtual void setViewControllers(std::vector<core::Ref<ViewController>> controllers, bool animated);
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The top page's modal when it shows one, else the top page.
    ViewController* visibleViewController() const;

    virtual void pushViewController(ViewController* controller, bool animated);
    // The page taken off, or null at the root.
    virtual core::Ref<ViewController> popViewControllerAnimated(bool animated);
    // The pages taken off above `controller` (none when it is not on the stack).
    virtual std::vector<core::Ref<ViewController>> popToViewController(ViewController* controller,
                                                                       bool animated);
    virtual std::vector<core::Ref<ViewController>> popToRootViewControllerAnimated(bool animated);

    // The bar (loads the view).
    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    // Slides the bar up out of sight (or back) over kSlideDuration when
    // animated; the page area grows or shrinks with it. A running page slide
    // is finished first (its did-calls come now), then the bar is set.
    virtual void setNavigationBarHidden(bool hidden, bool animated);

    template <class T>
    void setDelegate(T* delegate) {
        delegate_.set(delegate);
    }
    NavigationControllerDelegate* delegate() const { return delegate_.get(); }

    // True while a page slides.
    bool isTransitioning() const { return transition_.active; }
    // The rectangle the top page's view takes in the stack's view.
    gfx::Rect pageFrame() const;

    // Forwarded to the top page (once per real change).
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void navigationBarBackButtonTapped(NavigationBar* bar) override;

protected:
    NavigationController();
    ~NavigationController() override;
    void loadView() override;

private:
    class ContainerView;
    enum class Appearance { Hidden, Appearing, Shown, Disappearing };
    enum class Direction { Push, Pop };
    struct Transition {
        bool active = false;
        bool animated = false;
        bool sendsAppearance = false;
        unsigned serial = 0;
        core::Ref<ViewController> from, to;
    };

    bool acceptable(const std::vector<core::Ref<ViewController>>& controllers) const;
    void adopt(ViewController* controller);
    void disown(ViewController* controller);
    void syncBarItems();
    // Shows the top page in place of `from` (the page shown until now).
    void showTop(core::Ref<ViewController> from, bool animated, Direction direction);
    void finishTransition();
    void slideDidStop(const std::string& name, bool finished, void* context);
    void barSlideDidStop(const std::string& name, bool finished, void* context);
    void windowChanged(bool inWindow);
    void layoutPages();

    std::vector<core::Ref<ViewController>> stack_;
    core::Ref<NavigationBar> bar_;
    core::Ref<ViewController> shown_;  // the page whose view is in place
    Transition transition_;
    WeakDelegate<NavigationControllerDelegate> delegate_;
    Appearance appearance_ = Appearance::Hidden;
    bool barHidden_ = false;
};

}  // namespace ui
