/*
 * Presents and dismisses modal sheets, which share one alert-level window and one stack kept in
 * sheetState(). presentSheet pushes a sheet and hides the older ones; dismissSheet fades it out if
 * asked, and both ways end in finishDismiss, which pops the sheet and brings the one below back.
 * The first sheet notes which window was key, and the last one to go gives the key status back.
 * Key events go to the newest sheet alone.
 */
#include "platform/ui/alerts/ModalSheet.h"

#include <algorithm>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"

namespace ui {
namespace {

struct SheetState {
    core::Ref<Window> window;
    core::Weak<Window> previousKey;
    std::vector<core::Ref<ModalSheet>> stack;  // oldest first
};

// Allocated once and not deleted, so the references it holds are not released during static
// destruction at exit.
SheetState& sheetState() {
    static auto* s = new SheetState;
    return *s;
}

// Only the newest sheet shows.
void showTopOnly() {
    auto& stack = sheetState().stack;
    for (size_t i = 0; i < stack.size(); ++i) stack[i]->setHidden(i + 1 != stack.size());
}

}  // namespace

Window* ModalSheet::sheetWindow() {
    return sheetState().window.get();
}

std::vector<ModalSheet*> ModalSheet::sheets() {
    std::vector<ModalSheet*> out;
    for (const auto& s : sheetState().stack) out.push_back(s.get());
    return out;
}

// Flags are cleared before each sheet leaves its superview, so a fade still running finds leaving_
// false in fadeDidStop and does nothing. Neither sheetDidDisappear nor the end notification is
// sent on this path.
void ModalSheet::removeAll() {
    SheetState& s = sheetState();
    std::vector<core::Ref<ModalSheet>> stack = std::move(s.stack);
    s.stack.clear();
    for (auto& sheet : stack) {
        sheet->up_ = sheet->leaving_ = false;
        sheet->removeFromSuperview();
    }
    if (s.window) s.window->setHidden(true);
    if (Application::sharedApplication().keyWindow() == s.window.get())
        Application::sharedApplication().setKeyWindow(s.previousKey.lock().get());
    s.window = nullptr;
    s.previousKey = core::Weak<Window>();
}

void ModalSheet::presentSheet() {
    if (up_) return;
    SheetState& s = sheetState();
    if (!s.window) {
        s.window = Window::windowWithFrame(Screen::mainScreen().bounds());
        s.window->setWindowLevel(kWindowLevelAlert);
        s.window->setBackgroundColor(Color::colorWithWhite(0, kDimAlpha));
        s.window->setOpaque(false);
    }
    if (s.stack.empty()) {
        Window* key = Application::sharedApplication().keyWindow();
        // Recorded for the first sheet only: for later ones the key window may be the sheet window
        // itself. Held weakly, so presenting a sheet doesn't keep that window alive.
        s.previousKey = core::Weak<Window>(key != s.window.get() ? key : nullptr);
        s.window->setFrame(Screen::mainScreen().bounds());
        s.window->makeKeyAndVisible();
    }
    up_ = true;
    leaving_ = false;
    setAlpha(1);
    s.stack.emplace_back(this);
    s.window->addSubview(this);
    placeInWindow(s.window.get());
    showTopOnly();
}

void ModalSheet::dismissSheet(bool animated) {
    if (!up_ || leaving_) return;
    // Blocks a second dismissal during the fade. The sheet stays on the stack until finishDismiss,
    // so older sheets remain hidden meanwhile.
    leaving_ = true;
    if (!animated || !ViewAnimation::areAnimationsEnabled()) {
        finishDismiss();
        return;
    }
    ViewAnimation::beginAnimations("ModalSheetFade", nullptr);
    ViewAnimation::setAnimationDuration(kFadeDuration);
    ViewAnimation::setAnimationDelegate(this);
    ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(ModalSheet, fadeDidStop));
    setAlpha(0);
    ViewAnimation::commitAnimations();
}

void ModalSheet::fadeDidStop(const std::string&, bool, void*) {
    if (leaving_) finishDismiss();
}

void ModalSheet::finishDismiss() {
    // Erasing the stack entry may drop the last reference to this sheet, while members are still
    // used below.
    const auto keep = core::keepAlive(this);
    SheetState& s = sheetState();
    up_ = false;
    leaving_ = false;
    s.stack.erase(
        std::remove_if(s.stack.begin(), s.stack.end(), [&](const auto& m) { return m.get() == this; }),
        s.stack.end());
    removeFromSuperview();
    setAlpha(1);
    showTopOnly();
    const bool last = s.stack.empty();
    if (last && s.window) {
        s.window->setHidden(true);
        Application::sharedApplication().setKeyWindow(s.previousKey.lock().get());
    }
    // Called once the stack and key window are settled, so an override may present another sheet.
    // The stack is then checked again, and the notification is held back if it is no longer empty.
    sheetDidDisappear();
    if (last && sheetState().stack.empty())
        core::NotificationCenter::defaultCenter().postNotificationName(kModalSheetsDidEndNotification);
}

// With two buttons and cancel 0 the result is 1; with three and cancel 0, both 1 and 2 qualify, so
// it is 0. It can be −1, which handleKey filters out.
int32_t ModalSheet::KeyButtons::returnButton() const {
    if (count == 1) return 0;
    int32_t only = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (i == cancel || i == destructive) continue;
        if (only >= 0) return cancel;  // more than one: no choice is the obvious one
        only = i;
    }
    return only >= 0 ? only : cancel;
}

int32_t ModalSheet::KeyButtons::escapeButton() const {
    if (cancel >= 0 && cancel < count) return cancel;
    return count == 1 ? 0 : -1;
}

bool ModalSheet::handleKey(const gl::KeyEvent& event) {
    if (!event.pressed || (event.key != gl::Key::Return && event.key != gl::Key::Escape)) return false;
    const std::vector<core::Ref<ModalSheet>>& stack = sheetState().stack;
    if (stack.empty()) return false;
    const core::Ref<ModalSheet> top = stack.back();
    // A held key or a hidden top sheet still consumes the event, without pressing anything.
    if (event.repeat || !top->isVisible()) return true;
    const KeyButtons buttons = top->keyButtons();
    const int32_t index = event.key == gl::Key::Return ? buttons.returnButton() : buttons.escapeButton();
    if (index >= 0 && index < buttons.count) top->pressButton(index);
    return true;
}

}  // namespace ui
