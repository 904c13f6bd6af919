#pragma once
// The root of a view tree, covering the screen. The app makes one window,
// makes it key and lays it out once per run-loop pass.
// Threads: main thread only.
#include "platform/ui/View.h"

namespace ui {

class Window : public View {
public:
    static core::Ref<Window> windowWithFrame(const gfx::Rect& frame);

    // Makes this the key window (retained until another becomes key).
    void makeKeyAndVisible();
    bool isKeyWindow() const { return keyWindow() == this; }
    static Window* keyWindow();

protected:
    Window() = default;
    ~Window() override;
};

}  // namespace ui
