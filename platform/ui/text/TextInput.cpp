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

// Ctrl and a letter: select all, copy, cut, paste.
bool shortcut(char32_t letter) {
    switch (letter) {
        case 'a':
            return withActive([](TextInput& in) { in.selectAll(); });
        case 'c':
        case 'x':
            return withActive([&](TextInput& in) {
                const std::string selected = in.selectedText();
                if (selected.empty()) return;
                gl::Display::setClipboardText(selected);
                if (letter == 'x') in.deleteBackward();
            });
        case 'v':
            return withActive([](TextInput& in) { in.paste(gl::Display::clipboardText()); });
        default:
            return false;
    }
}

// With no field being edited, the key window's first field (reading
// order) takes what is typed, so a key typed before a click is not lost.
bool enterFirstField() {
    Window* window = Application::sharedApplication().keyWindow();
    return window && focusNextField(*window, false) && TextInput::active();
}

// The text a letter or digit key types when no text event follows it
// (headless, or a screen keyboard's display with text input off); empty
// when its key alone does not say.
std::string keyText(const gl::KeyEvent& event) {
    const bool shift = (event.mods & gl::KeyMod::Shift) != 0;
    if (event.character >= U'a' && event.character <= U'z')
        return std::string(1, static_cast<char>(shift ? event.character - U'a' + U'A' : event.character));
    if (event.character >= U'0' && event.character <= U'9' && !shift)
        return std::string(1, static_cast<char>(event.character));
    return {};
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
    if (!event.pressed) return false;
    // Tab moves between the key window's fields, and from none enters the first (or, with Shift, the last).
    if (event.key == gl::Key::Tab && !(event.mods & (gl::KeyMod::Ctrl | gl::KeyMod::Alt))) {
        Window* window = Application::sharedApplication().keyWindow();
        return window && focusNextField(*window, (event.mods & gl::KeyMod::Shift) != 0);
    }
    if (!active()) {
        // A plain key typed while no field is edited and text input is off:
        // it enters the first field. In a window its own text event follows
        // and, text input now on, types it (typing it here too would type
        // it twice); elsewhere no text follows, so a letter or digit is typed here.
        const bool plain = !(event.mods & (gl::KeyMod::Ctrl | gl::KeyMod::Alt | gl::KeyMod::Gui));
        if (event.key != gl::Key::Character || !plain || gl::Display::isTextInputActive() ||
            !enterFirstField())
            return false;
        if (gl::Display::keysComeAsText()) return true;
        if (const std::string text = keyText(event); !text.empty())
            withActive([&](TextInput& in) { in.insertText(text); });
        return true;
    }
    const bool byWord = (event.mods & gl::KeyMod::Ctrl) != 0;
    switch (event.key) {
        case gl::Key::Backspace:
            return withActive([&](TextInput& in) { byWord ? in.deleteWordBackward() : in.deleteBackward(); });
        case gl::Key::Delete:
            return withActive([&](TextInput& in) { byWord ? in.deleteWordForward() : in.deleteForward(); });
        case gl::Key::Left:
        case gl::Key::Right:
        case gl::Key::Up:
        case gl::Key::Down:
        case gl::Key::Home:
        case gl::Key::End:
            return withActive([&](TextInput& in) { in.moveCaret(event.key, event.mods); });
        case gl::Key::Return:
            return withActive([](TextInput& in) { in.insertReturn(); });
        case gl::Key::Character:
            if (!byWord) return false;  // a plain letter comes as text
            return shortcut(event.character);
        default:
            return false;
    }
}

bool TextInput::handleText(const gl::TextEvent& event) {
    if (!active() && !enterFirstField()) return false;
    return withActive([&](TextInput& in) { in.insertText(event.text); });
}

bool TextInput::handleEditing(const gl::EditingEvent& event) {
    return withActive([&](TextInput& in) { in.setMarkedText(event.text, event.start, event.length); });
}

}  // namespace ui
