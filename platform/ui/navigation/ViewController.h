#pragma once
// A screen's controller: owns its root view, made lazily (loadView, then
// viewDidLoad once per load), and hears the appearance calls from the
// containers and modal presentation that show it (a plain addSubview sends
// none). Made in code (init) or from an interface file (initWithCoder, then
// awakeFromNib). A memory warning drops a view that is in no window, then
// sends viewDidUnload. Main thread.
#include <optional>
#include <string>

#include "platform/gfx/Geometry.h"

#include "platform/core/Ref.h"
#include "platform/ui/views/Responder.h"

namespace ui {

class Coder;
class NavigationController;
class NavigationItem;
class ViewController;
class View;

using ViewAnimationDone = void (ViewController::*)(const std::string&, bool, void*);

enum class InterfaceOrientation : int {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 4,
    LandscapeRight = 3
};

class ViewController : public Responder {
public:
    static constexpr double kModalSlideDuration = 0.3;

    static core::Ref<ViewController> viewController();
    ViewController();

    virtual bool init() { return true; }
    virtual bool initWithCoder(Coder& coder);
    virtual void awakeFromNib() {}
    bool decodedFromLayout() const { return decodedFromLayout_; }

    // The root view, loaded on first use.
    View* view();
    void setView(View* view);
    bool isViewLoaded() const { return view_ != nullptr; }

    const std::string& title() const { return title_; }
    // Also the navigation item's title.
    void setTitle(std::string title);
    // What a navigation bar shows for this page (made on first use, with
    // the title).
    NavigationItem* navigationItem();
    // The nearest navigation controller among the parents, or null.
    NavigationController* navigationController() const;

    ViewController* parentViewController() const { return parent_; }
    void setParentViewController(ViewController* parent) { parent_ = parent; }
    ViewController* modalViewController() const { return modal_.get(); }
    // The controller that presented this one as its modal, or null.
    ViewController* presentingViewController() const { return presenter_; }

    // Shows `controller` over this one: its view takes this one's place (same
    // superview and frame); appearance calls go to both. Animated, in a
    // window, it slides up from below over kModalSlideDuration on the
    // animation clock and the did-calls come when it stops. A present during
    // a slide is ignored; a dismiss asked while the modal slides in is done
    // once it is in (one asked while it slides out is already under way).
    // Subclasses may override.
    virtual void presentModalViewController(ViewController* controller, bool animated);
    // Removes the modal shown by this controller (or, sent to the modal
    // itself, by its presenter).
    virtual void dismissModalViewControllerAnimated(bool animated);
    // Whether a modal this controller presents or dismisses is still sliding.
    bool isSlidingModal() const { return sliding_; }

    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
        return orientation == InterfaceOrientation::Portrait;
    }

    // Drops a view no window shows, then viewDidUnload.
    virtual void didReceiveMemoryWarning();

    // Appearance calls; containers and modal presentation send them.
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

    // The presenter of a modal, else the view's superview, else the parent
    // (a view's next responder is its controller: View::nextResponder).
    Responder* nextResponder() const override;

protected:
    ~ViewController() override;
    // Makes the root view; the base makes a plain 320 × 460 view.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}

private:
    void finishPresent(const std::string& name, bool finished, void* context);
    void finishDismiss(const std::string& name, bool finished, void* context);
    // Runs `change` in a slide block whose stop calls `done`, or at once
    // (then `done`) when not animated or not in a window.
    void slide(View* moving, bool animated, const gfx::Rect& to, ViewAnimationDone done);

    core::Ref<View> view_;
    core::Ref<ViewController> modal_;
    core::Ref<NavigationItem> navigationItem_;
    ViewController* parent_ = nullptr;     // not owned: the parent owns this controller
    ViewController* presenter_ = nullptr;  // not owned: the presenter owns its modal
    std::string title_;
    bool decodedFromLayout_ = false;
    bool sliding_ = false;               // a modal slide is running
    bool slideAnimated_ = false;         // the animated flag of the running slide
    std::optional<bool> dismissWhenIn_;  // a dismiss asked during the slide in: its animated flag
};

}  // namespace ui
