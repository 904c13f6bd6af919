#pragma once
// Typed text to the first responder: a responder that takes text
// implements TextInput. The key window's first responder gets the text
// (insertText, replacing the selection), the IME's composition
// (setMarkedText, shown underlined), Backspace and Delete (the selection,
// else one code point; with Ctrl, to the word boundary),
// Left/Right/Up/Down/Home/End with their modifiers (the caret: Shift
// extends the selection, Ctrl moves by word; a single line has no use for
// Up and Down, a list its rows), Return, and Ctrl+A (select all), Ctrl+C
// and Ctrl+X (copy and cut the selection to the clipboard) and Ctrl+V
// (paste of the clipboard's text over the selection). Tab and Shift-Tab
// move the focus to the window's next or previous field (FieldOrder.h),
// and with no field focused to the window's first or last one. Text typed
// while no field is edited goes to the key window's first field, so no key
// typed before a click is lost: typed once, by the key's own text event in
// a window (gl::Display::keysComeAsText), else by a letter or digit key
// itself. Other keys are not taken.
//
// The display's text input follows the first responder: update() starts it
// (with the caret's rectangle, so the IME can place its window) while the
// key window's first responder takes text, and stops it when none does.
// Responder and Application call it whenever the first responder or the
// key window changes.
//
// Threads: main thread only.
#include <cstdint>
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
    // The selection when there is one, else one code point before / after
    // the caret.
    virtual void deleteBackward() = 0;
    virtual void deleteForward() = 0;
    // The selection when there is one, else back to the start of the word
    // before the caret / on to the end of the word after it.
    virtual void deleteWordBackward() { deleteBackward(); }
    virtual void deleteWordForward() { deleteForward(); }
    // Left, Right, Up, Down, Home or End with the key's modifiers
    // (gl::KeyMod): Shift extends the selection, Ctrl moves by word.
    virtual void moveCaret(gl::Key key, uint16_t mods) = 0;
    // Selects the whole text.
    virtual void selectAll() {}
    // What copy and cut take: the selected text, empty when nothing is
    // selected and always for secure entry (a password is never copied).
    virtual std::string selectedText() const { return {}; }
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
    // True while a drag that starts on the input is its own (a text field
    // selecting): a scroll view around it forwards the drag instead of
    // scrolling.
    virtual bool keepsDrags() const { return false; }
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
