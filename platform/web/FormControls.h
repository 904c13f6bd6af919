#pragma once
// Internal to platform/web (WebView.cpp): the page's form controls as ui
// controls, placed over the page view where the layout engine laid out
// their boxes (scaled with the page): text fields (secure for passwords,
// the e-mail keyboard for e-mail), framed text views for textarea, buttons for
// submit controls and `button`, check boxes, and for a select a button
// showing its chosen option that opens the option list (SelectList.h).
// Each control is named after its `name` (or `id`), so the bridge's
// "email.blur()" finds it.
//
// What a person typed, ticked or chose survives a new layout of the same
// page (a late image, a new width; an open option list closes); a new page
// starts from its own values. Pressing
// a submit control hands its form's submission (WebForms.h) to the owner; a
// tap on a label is a tap on its control (FormControl::labelled). Return
// in a one-line field submits its form as browsers do: as its first submit
// control pressed (nothing when that one is disabled), or, in a form
// without one, as it stands when the field is the form's only one-line
// field.
//
// Only the controls in or near the part of the page shown have ui controls
// (kShownMargin around it): a page may hold thousands, and each ui control
// is a view the compositor rasters into a store of its own. The rest keep
// their values here (what was typed into one that went away included), and
// get their control when they come near as the page scrolls (the scroll
// view's delegate is this object: scrollViewDidScroll). Where they are does
// not bound how many are near (thousands placed absolutely over the part
// shown), so at most kMaxLiveControls ui controls live at once, in page
// order. A control near past them has none until a tap on its box makes it
// and gives it the tap (its value kept here meanwhile, and sent); until
// then it is drawn as it would look, from its value here, in one view for
// all of them under the live controls (StandIns.h: only those in the part
// shown and a margin around it, never a view each).
//
// Ownership: the owner (the web view) keeps this object; the controls live
// in the host view it is given and are removed on clear(). Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/popover/Popover.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/views/View.h"
#include "platform/web/StandIns.h"
#include "platform/web/WebDocument.h"

namespace web {

class FormControls : public core::Object, public ui::ScrollViewDelegate {
public:
    // Points around the part shown within which controls have ui controls.
    static constexpr float kShownMargin = 480;
    // The most ui controls made at once (each a view with a store of its own).
    static constexpr size_t kMaxLiveControls = 200;

    using Submit = std::function<void(net::UrlRequest request)>;
    static core::Ref<FormControls> make(Submit submit);

    // The page's controls over `host` (the page view, the content of a
    // scroll view) at `zoom`; ui controls for those near the part shown.
    void place(const WebDocument* document, float zoom, ui::View* host);
    // The part of the host shown changed: controls come near or go away.
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    // The ui controls made (for tests counting them).
    size_t controlsMade() const;
    // The controls drawn as stand-ins: given to the stand-ins' view (those
    // near past the cap) and drawn by its last drawing (for tests and
    // benchmarks counting them).
    size_t standInsGiven() const;
    size_t standInsDrawn() const;
    void clear();
    // A tap on the page (page pixels) that a label takes, or a control
    // past kMaxLiveControls whose box it falls in; false otherwise.
    bool tapAt(gfx::Point pagePoint);
    // The control made for the page's control named `name` (null when none).
    ui::View* controlNamed(const std::string& name) const;
    // The current fields of form `form`, the pressed submit control's pair
    // included when `pressed` names one (an index into the controls).
    FormFields fields(int form, int pressed = -1) const;

    void controlTapped(core::Object* sender);
    // Return in a one-line field (its EditingDidEndOnExit).
    void fieldReturned(core::Object* sender);
    // The option list open for a select (null when none is).
    ui::Popover* openList() const { return openList_.get(); }

protected:
    FormControls() = default;
    ~FormControls() override;

private:
    struct Placed {
        FormControl control;
        core::Ref<ui::View> view;  // null for hidden and label controls
        bool checked = false;
        int selected = -1;  // a select's chosen option
        // A select's options as its face and list show them (cut short), made once.
        std::vector<std::string> shownLabels;
        // What a text control's ui control showed when made: its value as the
        // control holds it (cut at its cap, control characters dropped).
        // While it still shows that, the value stands whole.
        std::string shownText;
    };
    std::string currentValue(const Placed& p) const;
    // Makes the ui controls of the controls near `shown` (host points) and
    // lets go of those far from it, keeping their values.
    void showNear(const gfx::Rect& shown);
    // The part of the host its scroll view shows (all of it without one).
    gfx::Rect shownPart() const;
    // The ui control showing `p` as the model has it (its value `value`),
    // at its box, in no view and with no target.
    core::Ref<ui::View> controlFor(const Placed& p, const std::string& value) const;
    void makeView(Placed& p);
    // Gives the stand-ins' view the controls near that have no ui control;
    // its part of the host moves only when the part shown leaves it.
    void updateStandIns();
    // The stand-in of control `index`: its ui control with the start of its value.
    core::Ref<ui::View> standInLook(size_t index) const;
    void dropView(Placed& p);
    // A checkbox ticked or unticked; a radio button checked (check()).
    void toggle(Placed& p);
    // Checks a radio button and unchecks the others of its group.
    void check(Placed& radio);
    // What a tap on `p`'s ui control does: focus, toggle, open its options or press it.
    void takeTap(Placed& p);
    void openOptions(size_t index);
    void choose(size_t index, int option);
    void closeList();
    // Hands form `form`'s submission, with the control `pressed` (-1: none), to the owner.
    void submitForm(int form, int pressed);

    Submit submit_;
    const WebDocument* document_ = nullptr;
    ui::View* host_ = nullptr;  // the web view's page view, which outlives this object's use of it
    float zoom_ = 1;
    std::string documentSource_;
    std::vector<WebForm> forms_;
    std::vector<Placed> placed_;
    size_t live_ = 0;               // the placed controls with a ui control
    core::Ref<StandIns> standIns_;  // in the host under the live controls while a page is placed
    core::Ref<ui::Popover> openList_;
};

}  // namespace web
