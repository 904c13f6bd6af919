#pragma once
// Typed text to the first responder: a responder that takes text
// implements TextInput. The key window's first responder gets the text
// (insertText), the IME's composition (setMarkedText, shown underlined),
// Backspace and Delete (one code point), Left/Right/Up/Down/Home/End (the
// caret; a single line has no use for Up and Down, a list its rows),
// Return and Ctrl+V (paste of the clipboard's text). Tab and Shift-Tab move
// the focus to the window's next or previous field (FieldOrder.h). Other
// keys are not taken.
//
// The display's text input follows the first responder: update() starts it
// (with the caret's rectangle, so the IME can place its window) while the
// key window's first responder takes text, and stops it when none does.
// Responder and Application call it whenever the first responder or the
// key window changes.
//
// Threads: main thread only.
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/gl/InputEvent.h"

namespace ui {

class Responder;

// Traits of a text input the keyboard reads.
enum class ReturnKeyType : int {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
    EmergencyCall = 10,
};
enum class TextAutocorrectionType : int { Default = 0, No = 1, Yes = 2 };
enum class TextAutocapitalizationType : int { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class KeyboardType : int {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

class TextInput {
public:
    // Committed text (UTF-8), replacing any marked text.
    virtual void insertText(const std::string& text) = 0;
    // The composition in progress (empty ends it); `start`/`length` select
    // within it, in code points.
    virtual void setMarkedText(const std::string& text, int start, int length) = 0;
    // One code point before / after the caret.
    virtual void deleteBackward() = 0;
    virtual void deleteForward() = 0;
    // Left, Right, Up, Down, Home or End.
    virtual void moveCaret(gl::Key key) = 0;
    // The Return key.
    virtual void insertReturn() = 0;
    // Text from the clipboard.
    virtual void paste(const std::string& text) = 0;
    // The caret in the responder's own coordinates (a view's bounds).
    virtual gfx::Rect caretRect() const = 0;
    // What the on-screen keyboard's return key says.
    virtual ReturnKeyType returnKeyType() const { return ReturnKeyType::Default; }
    // Secure entry: the text never appears in a dump or a log.
    virtual bool isSecureTextEntry() const { return false; }
    // False for an input that only takes keys (a list moved by the arrows):
    // the on-screen keyboard does not show for it.
    virtual bool takesTypedText() const { return true; }

    // The key window's first responder when it takes text, else null.
    static TextInput* active();
    // Starts or stops the display's text input to match active().
    static void update();
    // Hand the event to active(); false when nothing took it.
    static bool handleKey(const gl::KeyEvent& event);
    static bool handleText(const gl::TextEvent& event);
    static bool handleEditing(const gl::EditingEvent& event);

protected:
    ~TextInput() = default;
};

}  // namespace ui
