// Sections: making and placing · near the part shown · controls and stand-ins · taps on
//     controls · submitting · option lists and taps on the page
#include "platform/web/FormControls.h"

#include <algorithm>
#include <optional>

#include "platform/core/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/text/Utf8Text.h"
#include "platform/web/SelectList.h"

namespace web {

namespace {

constexpr const char* kCheckMark = "\xE2\x9C\x93";  // ✓
// Buttons and check boxes: a light face with dark text, as pages expect
// of unstyled controls.
constexpr gfx::Color kControlFace{0.88f, 0.89f, 0.92f, 1};
constexpr gfx::Color kControlText{0.13f, 0.2f, 0.35f, 1};
// A radio button's ring, lighter than its dot.
constexpr gfx::Color kRadioRing{0.5f, 0.55f, 0.64f, 1};
// A text area's edge, as grey as a field's.
constexpr gfx::Color kTextAreaEdge{0.6f, 0.6f, 0.6f, 1};

// A radio button: a round face, ringed, with a dot while it is checked. It
// draws itself, so a stand-in's picture (StandIns.h) is the control's own.
class RadioButton : public ui::Control {
public:
    static core::Ref<RadioButton> make(const gfx::Rect& frame, bool checked) {
        core::Ref<RadioButton> radio(new RadioButton);
        radio->initWithFrame(frame);
        radio->setOpaque(false);
        radio->setDrawsContent(true);
        radio->checked_ = checked;
        return radio;
    }
    void setChecked(bool checked) {
        if (checked == checked_) return;
        checked_ = checked;
        setNeedsDisplay();
    }
    void drawRect(const gfx::Rect&) override {
        gfx::BitmapContext* c = gfx::currentContext();
        if (!c) return;
        const gfx::Rect b = bounds();
        const float side = std::min(b.width(), b.height()) - 1;
        if (side <= 0) return;
        const gfx::Rect face = gfx::makeRect(b.midX() - side / 2, b.midY() - side / 2, side, side);
        c->setAlpha(isEnabled() ? 1 : 0.5f);
        c->setFillColor(kControlFace);
        c->addEllipseInRect(face);
        c->fillPath();
        c->setStrokeColor(kRadioRing);
        c->setLineWidth(1);
        c->addEllipseInRect(face);
        c->strokePath();
        if (!checked_) return;
        const float dot = side / 2;
        c->setFillColor(kControlText);
        c->addEllipseInRect(gfx::makeRect(b.midX() - dot / 2, b.midY() - dot / 2, dot, dot));
        c->fillPath();
    }

protected:
    RadioButton() = default;

private:
    bool checked_ = false;
};

// A text area: a text view framed by a thin grey line, as pages expect of
// an unstyled textarea (the text view alone is a white box, lost on a white
// page). The line is the view's own drawing, at its edges, which stays put
// as its text scrolls.
class TextArea : public ui::TextView {
public:
    static core::Ref<TextArea> make(const gfx::Rect& frame) {
        return core::makeInitialised(new TextArea, [&](TextArea& v) { return v.initWithFrame(frame); });
    }
    bool initWithFrame(const gfx::Rect& frame) override {
        if (!TextView::initWithFrame(frame)) return false;
        setDrawsContent(true);
        return true;
    }
    void drawRect(const gfx::Rect&) override {
        clearNeedsDisplay();
        gfx::BitmapContext* c = gfx::currentContext();
        if (!c) return;
        c->setStrokeColor(kTextAreaEdge);
        c->setLineWidth(1);
        c->beginPath();
        c->addRect(bounds().insetBy(0.5f, 0.5f));
        c->strokePath();
    }

protected:
    TextArea() = default;
};

gfx::Rect scaled(const gfx::Rect& r, float zoom) {
    return gfx::Rect{{r.origin.x * zoom, r.origin.y * zoom}, {r.size.width * zoom, r.size.height * zoom}};
}

// An option as the select's face and its list show it: its first
// kMaxShownOptionCharacters characters (WebForms.h), an ellipsis for the
// rest (what is sent is the whole value). A page may give an option
// megabytes of text in one word, and a label measures and draws its whole
// text on every draw.

std::string shownOptionLabel(const std::string& label) {
    size_t end = 0;
    for (size_t n = 0; n < kMaxShownOptionCharacters && end < label.size(); ++n)
        end = ui::utf8::nextBoundary(label, end);
    if (end >= label.size()) return label;
    return label.substr(0, end) + "\xE2\x80\xA6";  // …
}

// A select's face: its chosen option as shown and a down arrow.
std::string selectTitle(const std::vector<std::string>& shownLabels, int selected) {
    const std::string label =
        selected >= 0 && size_t(selected) < shownLabels.size() ? shownLabels[size_t(selected)] : "";
    return label + "  \xE2\x96\xBE";  // ▾
}

// The text of a text field or text view; none for another control.
std::optional<std::string> typedText(const ui::View* view) {
    if (auto* field = dynamic_cast<const ui::TextField*>(view)) return field->text();
    if (auto* area = dynamic_cast<const ui::TextView*>(view)) return area->text();
    return std::nullopt;
}

bool isTextKind(FormControl::Kind kind) {
    return kind == FormControl::Kind::Text || kind == FormControl::Kind::Password ||
           kind == FormControl::Kind::Email;
}

// Whether a control is shown on the page (a ui control, or a stand-in):
// laid out, and neither hidden nor a label.
bool isShownControl(const FormControl& c) {
    return c.frame && c.kind != FormControl::Kind::Hidden && c.kind != FormControl::Kind::Label;
}

// A stand-in draws at most this many characters a line of its value, and a
// text area at most a line for each kStandInLinePoints of its height: what
// its box can show, whatever the value's length (a one-line field's value
// has one line).
constexpr size_t kStandInLineCharacters = 300;
constexpr float kStandInLinePoints = 12;

std::string standInText(const std::string& text, size_t lines) {
    size_t end = 0, shown = 0, breaks = 0;
    while (end < text.size() && shown < lines * kStandInLineCharacters) {
        if (text[end] == '\n' && ++breaks == lines) break;
        end = ui::utf8::nextBoundary(text, end);
        ++shown;
    }
    return text.substr(0, end);
}

// How far inside a stand-in's edges it is drawn opaque (StandIns::Item): a
// rounded field's box inside its corners, none of a radio button's round
// face (its corners show the page), the others' whole face (their
// background colour) but the edge's blended pixels.
float opaqueInset(FormControl::Kind kind) {
    if (kind == FormControl::Kind::Radio) return -1;
    return isTextKind(kind) ? 6 : 1;
}

}  // namespace

// --- making and placing --------------------------------------------------------------------------

core::Ref<FormControls> FormControls::make(Submit submit) {
    core::Ref<FormControls> controls(new FormControls);
    controls->submit_ = std::move(submit);
    return controls;
}

FormControls::~FormControls() {
    clear();
}

void FormControls::clear() {
    closeList();
    for (Placed& p : placed_)
        if (p.view) p.view->removeFromSuperview();
    placed_.clear();
    live_ = 0;
    if (standIns_) {
        standIns_->show(gfx::Rect{}, {});
        standIns_->removeFromSuperview();
    }
    forms_.clear();
    document_ = nullptr;
    host_ = nullptr;
    documentSource_.clear();
}

std::string FormControls::currentValue(const Placed& p) const {
    if (const std::optional<std::string> typed = typedText(p.view.get()))
        return *typed == p.shownText ? p.control.value : *typed;  // untouched: the value whole
    if (p.control.kind == FormControl::Kind::Select)
        return p.selected >= 0 && size_t(p.selected) < p.control.options.size()
                   ? p.control.options[size_t(p.selected)].value
                   : std::string();
    return p.control.value;
}

void FormControls::place(const WebDocument* document, float zoom, ui::View* host) {
    // The same page laid out again keeps what was typed and ticked.
    std::vector<std::pair<std::string, bool>> kept;
    const bool samePage = document && document_ && document->source() == documentSource_;
    if (samePage)
        for (const Placed& p : placed_) kept.emplace_back(currentValue(p), p.checked);
    closeList();
    for (Placed& p : placed_)
        if (p.view) p.view->removeFromSuperview();
    placed_.clear();
    live_ = 0;
    if (standIns_) {
        standIns_->show(gfx::Rect{}, {});
        standIns_->removeFromSuperview();
    }
    document_ = document;
    host_ = host;
    zoom_ = zoom;
    documentSource_ = document ? document->source() : std::string();
    forms_ = document ? document->forms() : std::vector<WebForm>{};
    if (!document) return;
    if (!standIns_) {
        core::Weak<FormControls> weakSelf(this);
        standIns_ = StandIns::make([weakSelf](size_t index) {
            const core::Ref<FormControls> self = weakSelf.lock();
            return self ? self->standInLook(index) : core::Ref<ui::View>();
        });
    }
    if (host_) host_->insertSubviewAtIndex(standIns_.get(), 0);  // over the page, under the live controls
    const std::vector<FormControl> controls = document->formControls();
    placed_.reserve(controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        Placed p;
        p.control = controls[i];
        p.checked = p.control.checked;
        p.selected = p.control.selected;
        std::string value = p.control.kind == FormControl::Kind::TextArea ? p.control.text : p.control.value;
        if (samePage && kept.size() == controls.size()) {
            p.checked = kept[i].second;
            if (p.control.kind == FormControl::Kind::Select) {
                const auto& options = p.control.options;
                const auto chosen = std::find_if(options.begin(), options.end(), [&](const SelectOption& o) {
                    return o.value == kept[i].first;
                });
                if (chosen != options.end()) p.selected = int(chosen - options.begin());
            } else {
                value = kept[i].first;
            }
        }
        p.control.value = value;
        for (const SelectOption& o : p.control.options) p.shownLabels.push_back(shownOptionLabel(o.label));
        placed_.push_back(std::move(p));
    }
    showNear(shownPart());
}

gfx::Rect FormControls::shownPart() const {
    if (!host_) return {};
    const ui::View* scroller = host_->superview();
    if (!scroller) return host_->bounds();
    return scroller->convertRectToView(scroller->bounds(), host_);
}

// --- near the part shown -------------------------------------------------------------------------

void FormControls::scrollViewDidScroll(ui::ScrollView*) {
    if (document_) showNear(shownPart());
}

void FormControls::showNear(const gfx::Rect& shown) {
    const gfx::Rect near{{shown.origin.x - kShownMargin, shown.origin.y - kShownMargin},
                         {shown.size.width + 2 * kShownMargin, shown.size.height + 2 * kShownMargin}};
    const auto isNear = [&](const Placed& p) {
        return isShownControl(p.control) && scaled(*p.control.frame, zoom_).intersects(near);
    };
    // Those gone far first, so the near ones have their places.
    for (Placed& p : placed_)
        if (p.view && !isNear(p) && !p.view->isFirstResponder() && !openList_) dropView(p);
    for (Placed& p : placed_) {
        if (live_ >= kMaxLiveControls) break;
        if (!p.view && isNear(p)) makeView(p);
    }
    updateStandIns();
}

void FormControls::updateStandIns() {
    if (!host_ || !standIns_) return;
    const gfx::Rect hostBounds = host_->bounds();
    const gfx::Rect shown = shownPart().intersection(hostBounds);
    gfx::Rect area = standIns_->frame();
    // Kept while the part shown stays inside it, so scrolling draws nothing new.
    if (shown.isEmpty() || area.isEmpty() || shown.intersection(area) != shown) {
        const gfx::Rect part = shownPart();
        area = gfx::Rect{{part.origin.x - kShownMargin, part.origin.y - kShownMargin},
                         {part.size.width + 2 * kShownMargin, part.size.height + 2 * kShownMargin}}
                   .intersection(hostBounds);
        if (area.isNull()) area = gfx::Rect{};
    }
    std::vector<StandIns::Item> items;
    if (live_ >= kMaxLiveControls)  // below the cap every control near is live
        for (size_t i = 0; i < placed_.size(); ++i) {
            const Placed& p = placed_[i];
            if (p.view || !isShownControl(p.control)) continue;
            const gfx::Rect frame = scaled(*p.control.frame, zoom_);
            if (frame.intersects(area)) items.push_back({i, frame, opaqueInset(p.control.kind)});
        }
    standIns_->show(area, std::move(items));
}

core::Ref<ui::View> FormControls::standInLook(size_t index) const {
    if (index >= placed_.size()) return nullptr;
    const Placed& p = placed_[index];
    const size_t lines = p.control.kind == FormControl::Kind::TextArea
                             ? size_t(scaled(*p.control.frame, zoom_).height() / kStandInLinePoints) + 1
                             : 1;
    return controlFor(p, standInText(p.control.value, lines));
}

void FormControls::dropView(Placed& p) {
    p.control.value = currentValue(p);
    p.view->removeFromSuperview();
    p.view = nullptr;
    --live_;
}

// --- controls and stand-ins ----------------------------------------------------------------------

size_t FormControls::controlsMade() const {
    return live_;
}

size_t FormControls::standInsGiven() const {
    return standIns_ ? standIns_->given() : 0;
}

size_t FormControls::standInsDrawn() const {
    return standIns_ ? standIns_->drawnLastTime() : 0;
}

core::Ref<ui::View> FormControls::controlFor(const Placed& p, const std::string& value) const {
    const FormControl& c = p.control;
    const gfx::Rect frame = scaled(*c.frame, zoom_);
    core::Ref<ui::View> view;
    if (isTextKind(c.kind)) {
        core::Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(frame);
        field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        field->setText(value);
        field->setSecureTextEntry(c.kind == FormControl::Kind::Password);
        if (c.kind == FormControl::Kind::Email) field->setKeyboardType(ui::KeyboardType::EmailAddress);
        view = field;
    } else if (c.kind == FormControl::Kind::TextArea) {
        core::Ref<TextArea> area = TextArea::make(frame);
        area->setText(value);
        view = area;
    } else if (c.kind == FormControl::Kind::Radio) {
        view = RadioButton::make(frame, p.checked);
    } else {
        core::Ref<ui::Button> button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(frame);
        button->setBackgroundColor(ui::Color(kControlFace));
        button->setTitleColor(kControlText, ui::ControlStateBit::Normal);
        button->setTitleColor(gfx::Color::white(), ui::ControlStateBit::Highlighted);
        if (c.kind == FormControl::Kind::Checkbox) {
            button->setTitle(p.checked ? std::optional<std::string>(kCheckMark) : std::nullopt,
                             ui::ControlStateBit::Normal);
        } else if (c.kind == FormControl::Kind::Select) {
            button->setTitle(selectTitle(p.shownLabels, p.selected), ui::ControlStateBit::Normal);
            button->titleLabel()->setFont(gfx::SystemFont::systemFontOfSize(14).get());
        } else {
            button->setTitle(c.text, ui::ControlStateBit::Normal);
            button->titleLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(14).get());
        }
        view = button;
    }
    // A disabled control takes no taps and no typing (and is not sent: formFields).
    if (auto* control = dynamic_cast<ui::Control*>(view.get())) control->setEnabled(!c.disabled);
    if (auto* area = dynamic_cast<ui::TextView*>(view.get())) area->setEditable(!c.disabled);
    return view;
}

void FormControls::makeView(Placed& p) {
    const FormControl& c = p.control;
    p.view = controlFor(p, c.value);
    p.shownText = typedText(p.view.get()).value_or(std::string());
    if (auto* field = dynamic_cast<ui::TextField*>(p.view.get()))
        field->addTarget(this, CORE_SELECTOR(FormControls, fieldReturned),
                         ui::ControlEvent::EditingDidEndOnExit);
    else if (auto* control = dynamic_cast<ui::Control*>(p.view.get()))  // a button or a radio button
        control->addTarget(this, CORE_SELECTOR(FormControls, controlTapped), ui::ControlEvent::TouchUpInside);
    p.view->setDebugName(!c.name.empty() ? c.name : c.id);
    host_->addSubview(p.view.get());
    ++live_;
}

// --- taps on controls ----------------------------------------------------------------------------

void FormControls::toggle(Placed& p) {
    if (p.control.kind == FormControl::Kind::Radio) {
        check(p);
        return;
    }
    p.checked = !p.checked;
    if (auto* button = dynamic_cast<ui::Button*>(p.view.get()))
        button->setTitle(p.checked ? std::optional<std::string>(kCheckMark) : std::nullopt,
                         ui::ControlStateBit::Normal);
}

void FormControls::check(Placed& radio) {
    const auto setChecked = [this](Placed& p, bool checked) {
        p.checked = checked;
        if (auto* view = dynamic_cast<RadioButton*>(p.view.get()))
            view->setChecked(checked);
        else if (!p.view && standIns_)
            standIns_->setNeedsDisplay();  // its stand-in shows the change
    };
    if (!radio.control.name.empty())
        for (Placed& p : placed_)
            if (&p != &radio && p.checked && p.control.kind == FormControl::Kind::Radio &&
                p.control.form == radio.control.form && p.control.name == radio.control.name)
                setChecked(p, false);
    setChecked(radio, true);
}

void FormControls::controlTapped(core::Object* sender) {
    const auto self = core::keepAlive(this);
    for (size_t i = 0; i < placed_.size(); ++i) {
        Placed& p = placed_[i];
        if (p.view.get() != sender) continue;
        if (p.control.disabled) return;
        if (p.control.kind == FormControl::Kind::Checkbox || p.control.kind == FormControl::Kind::Radio) {
            toggle(p);
            return;
        }
        if (p.control.kind == FormControl::Kind::Select) {
            openOptions(i);
            return;
        }
        if (p.control.isSubmit) submitForm(p.control.form, int(i));
        return;
    }
}

void FormControls::fieldReturned(core::Object* sender) {
    const auto self = core::keepAlive(this);
    const auto field =
        std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.view.get() == sender; });
    if (field == placed_.end() || field->control.form < 0) return;
    const int form = field->control.form;
    const auto inForm = [&](const Placed& p) { return p.control.form == form; };
    const auto submitter = std::find_if(placed_.begin(), placed_.end(),
                                        [&](const Placed& p) { return inForm(p) && p.control.isSubmit; });
    if (submitter != placed_.end()) {
        if (!submitter->control.disabled) submitForm(form, int(submitter - placed_.begin()));
        return;
    }
    const auto oneLine = std::count_if(placed_.begin(), placed_.end(), [&](const Placed& p) {
        return inForm(p) && isTextKind(p.control.kind);
    });
    if (oneLine == 1) submitForm(form, -1);
}

// --- submitting ----------------------------------------------------------------------------------

void FormControls::submitForm(int form, int pressed) {
    if (form < 0 || size_t(form) >= forms_.size()) return;
    std::string refusal;
    std::optional<net::UrlRequest> request =
        formSubmission(forms_[size_t(form)], fields(form, pressed), &refusal);
    if (!request)
        core::log("WebView: a form is not sent: %s", refusal.c_str());
    else if (submit_)
        submit_(std::move(*request));
}

FormFields FormControls::fields(int form, int pressed) const {
    std::vector<FormControl> now;
    now.reserve(placed_.size());
    for (const Placed& p : placed_) {
        FormControl c = p.control;
        c.value = currentValue(p);
        c.checked = p.checked;
        c.selected = p.selected;
        now.push_back(std::move(c));
    }
    const bool known = form >= 0 && size_t(form) < forms_.size();
    return formFields(now, form, pressed, known ? forms_[size_t(form)].encoding : "utf-8");
}

// --- option lists and taps on the page -----------------------------------------------------------

void FormControls::openOptions(size_t index) {
    closeList();
    const Placed& p = placed_[index];
    if (!p.view || p.control.options.empty()) return;
    std::vector<bool> disabled;
    for (const SelectOption& o : p.control.options) disabled.push_back(o.disabled);
    core::Weak<FormControls> weakSelf(this);
    openList_ = SelectList::present(
        p.shownLabels, std::move(disabled), p.selected,
        [weakSelf, index](int option) {
            if (core::Ref<FormControls> self = weakSelf.lock()) self->choose(index, option);
        },
        p.view->bounds(), p.view.get());
}

void FormControls::choose(size_t index, int option) {
    openList_.reset();
    if (index >= placed_.size() || placed_[index].control.kind != FormControl::Kind::Select) return;
    Placed& p = placed_[index];
    p.selected = option;
    if (auto* button = dynamic_cast<ui::Button*>(p.view.get()))
        button->setTitle(selectTitle(p.shownLabels, option), ui::ControlStateBit::Normal);
}

void FormControls::closeList() {
    if (core::Ref<ui::Popover> list = std::move(openList_)) list->dismissPopoverAnimated(false);
}

void FormControls::takeTap(Placed& p) {
    if (p.control.disabled) return;
    if (isTextKind(p.control.kind) || p.control.kind == FormControl::Kind::TextArea)
        p.view->becomeFirstResponder();
    else
        controlTapped(p.view.get());
}

bool FormControls::tapAt(gfx::Point pagePoint) {
    // A control past the cap, the last in page order drawn on top.
    for (size_t i = placed_.size(); i > 0; --i) {
        Placed& p = placed_[i - 1];
        const FormControl& c = p.control;
        if (p.view || !isShownControl(c) || !c.frame->containsPoint(pagePoint)) continue;
        makeView(p);
        updateStandIns();
        takeTap(p);
        return true;
    }

    // A label: its control, made when it has none yet (far from its label,
    // or past the cap), takes the tap as a tap on it would (a text control
    // focused, a box ticked, a radio button checked, a list opened, a
    // submit button pressed), as browsers do.
    for (const Placed& label : placed_) {
        const FormControl& l = label.control;
        if (l.kind != FormControl::Kind::Label || !l.frame || !l.frame->containsPoint(pagePoint)) continue;
        if (l.labelled < 0 || size_t(l.labelled) >= placed_.size()) return false;
        Placed& target = placed_[size_t(l.labelled)];
        if (!target.view && isShownControl(target.control)) {
            makeView(target);
            updateStandIns();
        }
        if (target.view) takeTap(target);  // a disabled one does nothing: the label takes the tap
        return true;
    }
    return false;
}

ui::View* FormControls::controlNamed(const std::string& name) const {
    for (const Placed& p : placed_)
        if (p.view && (p.control.name == name || p.control.id == name)) return p.view.get();
    return nullptr;
}

}  // namespace web
