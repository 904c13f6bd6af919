#pragma once
// The on-screen keyboard's switch (VARNOTREK_KEYBOARD, ui::Keyboard) set for
// a test's lifetime: "screen" shows the panel as a touch screen does,
// "none" never shows it, nullptr leaves the display to decide (headless: no
// panel, as on a desktop). The variable as it was comes back at the end.
//
// Main thread only; one at a time.
#include <cstdlib>
#include <optional>
#include <string>

namespace ui::testing {

class KeyboardMode {
public:
    explicit KeyboardMode(const char* mode) {
        if (const char* old = std::getenv(kVariable)) before_ = old;
        if (mode)
            ::setenv(kVariable, mode, 1);
        else
            ::unsetenv(kVariable);
    }
    ~KeyboardMode() {
        if (before_)
            ::setenv(kVariable, before_->c_str(), 1);
        else
            ::unsetenv(kVariable);
    }
    KeyboardMode(const KeyboardMode&) = delete;
    KeyboardMode& operator=(const KeyboardMode&) = delete;

private:
    static constexpr const char* kVariable = "VARNOTREK_KEYBOARD";
    std::optional<std::string> before_;
};

}  // namespace ui::testing
