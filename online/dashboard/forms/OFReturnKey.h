#pragma once
// Return on a page without a field: a key-only first responder (it takes
// no typed text, so no on-screen keyboard shows) that runs the page's
// default action, pressing its one button. It lies behind the page's views
// and covers the page, so what takes the keys is the page the player sees,
// never a hidden control; a click on the page's ground lands on it and goes
// on up the responder chain as before.
//
// The page holds it; it holds its action. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/View.h"

class OFReturnKey : public ui::View, public ui::TextInput {
public:
    static core::Ref<OFReturnKey> make(std::function<void()> pressed);
    // Puts the key behind `page`'s views, covering it, and makes it the
    // first responder.
    void showIn(ui::View& page);
    // Resigns and leaves the page.
    void leave();

    bool canBecomeFirstResponder() const override { return true; }
    void insertReturn() override;
    void insertText(const std::string&) override {}
    void setMarkedText(const std::string&, int, int) override {}
    void deleteBackward() override {}
    void deleteForward() override {}
    void moveCaret(gl::Key, uint16_t) override {}
    void paste(const std::string&) override {}
    gfx::Rect caretRect() const override { return {}; }
    bool takesTypedText() const override { return false; }

private:
    OFReturnKey() = default;
    std::function<void()> m_pressed;
};
