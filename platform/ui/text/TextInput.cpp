#include "platform/ui/text/TextInput.h"

#include "platform/core/Ref.h"
#include "platform/gl/Display.h"
#include "platform/ui/text/FieldOrder.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace ui {
namespace {

Responder* activeResponder() {
    Window* key = Application::sharedApplication().keyWindow();
    if (!key) return nullptr;
    core::Ref<Responder> first = key->firstResponder();
    return dynamic_cast<TextInput*>(first.get()) ? first.get() : nullptr;
}

// Calls `f(input)` with the active input, holding its responder.
template <class F>
bool withActive(F&& f) {
    const core::Ref<Responder> keep(activeResponder());
    if (!keep) return false;
    f(*dynamic_cast<TextInput*>(keep.get()));
    return true;
}

}  // namespace

TextInput* TextInput::active() {
    return dynamic_cast<TextInput*>(activeResponder());
}

void TextInput::update() {
    Keyboard::setNeedsUpdate();
    Responder* responder = activeResponder();
    if (!responder) {
        if (gl::Display::isTextInputActive()) gl::Display::stopTextInput();
        return;
    }
    gfx::Rect caret = dynamic_cast<TextInput*>(responder)->caretRect();
    if (auto* view = dynamic_cast<View*>(responder)) caret = view->convertRectToView(caret, nullptr);
    gl::Display::startTextInput(caret);
}

bool TextInput::handleKey(const gl::KeyEvent& event) {
    if (!event.pressed || !active()) return false;
    switch (event.key) {
        case gl::Key::Backspace:
            return withActive([](TextInput& in) { in.deleteBackward(); });
        case gl::Key::Delete:
            return withActive([](TextInput& in) { in.deleteForward(); });
        case gl::Key::Left:
        case gl::Key::Right:
        case gl::Key::Up:
        case gl::Key::Down:
        case gl::Key::Home:
        case gl::Key::End:
            return withActive([&](TextInput& in) { in.moveCaret(event.key); });
        case gl::Key::Return:
            return withActive([](TextInput& in) { in.insertReturn(); });
        case gl::Key::Tab: {
            Window* window = Application::sharedApplication().keyWindow();
            return window && focusNextField(*window, (event.mods & gl::KeyMod::Shift) != 0);
        }
        case gl::Key::Character:
            if (event.character == 'v' && (event.mods & gl::KeyMod::Ctrl))
                return withActive([](TextInput& in) { in.paste(gl::Display::clipboardText()); });
            return false;
        default:
            return false;
    }
}

bool TextInput::handleText(const gl::TextEvent& event) {
    return withActive([&](TextInput& in) { in.insertText(event.text); });
}

bool TextInput::handleEditing(const gl::EditingEvent& event) {
    return withActive([&](TextInput& in) { in.setMarkedText(event.text, event.start, event.length); });
}

}  // namespace ui
