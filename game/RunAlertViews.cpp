#include "game/RunAlertViews.h"

#include <utility>
#include <vector>

#include "game/PlayerName.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Color.h"

namespace game {

namespace {

// The alert's delegate, living in the alert as a hidden, empty subview.
class AlertAnswer : public ui::View, public ui::AlertViewDelegate {
public:
    static core::Ref<AlertAnswer> make(RunAlerts::Answer answer, ui::TextField* field) {
        core::Ref<AlertAnswer> a(new AlertAnswer);
        a->initWithFrame(gfx::Rect{});
        a->setHidden(true);
        a->answer_ = std::move(answer);
        a->field_ = core::Weak<ui::TextField>(field);
        return a;
    }

    void alertViewClickedButtonAtIndex(ui::AlertView*, int32_t index) override {
        RunAlerts::Answer answer = std::move(answer_);
        answer_ = nullptr;
        if (!answer) return;
        std::optional<std::string> text;
        if (core::Ref<ui::TextField> field = field_.lock()) text = field->text();
        answer(index, std::move(text));
    }

private:
    AlertAnswer() = default;
    RunAlerts::Answer answer_;
    core::Weak<ui::TextField> field_;
};

// Shows an alert whose answer goes to `answer`; `field`, when given, is
// added to the alert and takes the keyboard.
void show(const std::string& title, const std::string& message, std::string cancel,
          std::vector<std::string> others, RunAlerts::Answer answer, core::Ref<ui::TextField> field = {}) {
    const core::Ref<AlertAnswer> delegate = AlertAnswer::make(std::move(answer), field.get());
    const core::Ref<ui::AlertView> alert =
        ui::AlertView::alertWithTitle(title, message, delegate.get(), std::move(cancel), std::move(others));
    alert->addSubview(delegate.get());
    if (field) alert->addSubview(field.get());
    alert->show();
    if (field) field->becomeFirstResponder();
}

}  // namespace

gfx::Rect RunAlertViews::nameFieldFrame() {
    return gfx::makeRect(40, 115, 200, 20);
}

void RunAlertViews::showPause(Answer answer) {
    show(kPauseTitle, "", "Resume", {"Restart", "Main Menu"}, std::move(answer));
}

void RunAlertViews::showNameEntry(const std::string& title, const std::string& message, Answer answer) {
    core::Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(nameFieldFrame());
    field->setBackgroundColor(ui::Color::whiteColor());
    field->setMaxLength(kNameUnits);  // the list keeps no more: refused as typed, never cut later
    show(title, message, "OK", {}, std::move(answer), std::move(field));
}

void RunAlertViews::showMessage(const std::string& title, const std::string& message, Answer answer) {
    show(title, message, "OK", {}, std::move(answer));
}

}  // namespace game
