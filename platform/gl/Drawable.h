#pragma once
// A drawable: the surface a GL view draws on. It owns the colour storage of
// the view's framebuffer, a texture of its pixel size, and presents it.
//
// The renderer binds its framebuffer and asks its context for storage from
// the drawable (Context::renderbufferStorage): the drawable makes (or
// resizes) its texture in that context's share group and attaches it as the
// framebuffer's colour target. Presenting flushes the frame; in a window it
// then draws the texture over the whole window and swaps, headless it only
// counts the frame. Either way the last presented frame stays in the texture
// until the next frame is drawn, where readPixels and screenshots find it.
//
// Threads: the thread where the storage's context (or one sharing with it)
// is current; presenting to a window is main-thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gl/GL.h"

namespace gl {

class Context;

// Colour formats a drawable can be asked for. The implementation may store
// more bits than asked (RGB565 may be kept as 8 bits per channel).
enum class ColorFormat { RGB565, RGBA8 };

// RGBA8 pixels read back from GL. Rows are bottom-up as GL numbers them: row
// 0 is the bottom row, so at(x, y) takes GL window coordinates.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width × height × 4 bytes

    bool empty() const { return width <= 0 || height <= 0; }
    // 0xRRGGBBAA of the pixel at (x, y) from the bottom left; 0 outside.
    uint32_t at(int x, int y) const;
    // The rows top-down (for image files).
    std::vector<uint8_t> topDown() const;
};

class Drawable : public core::Object {
public:
    static core::Ref<Drawable> drawableWithSize(int pixelWidth, int pixelHeight,
                                                ColorFormat format = ColorFormat::RGBA8);
    bool initWithSize(int pixelWidth, int pixelHeight, ColorFormat format);

    // The size the next storage allocation takes, in pixels. Negative sizes count as 0.
    void setPixelSize(int width, int height);
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    ColorFormat colorFormat() const { return format_; }
    void setColorFormat(ColorFormat format) { format_ = format; }
    // Accepted and recorded; the storage never keeps its contents across
    // presents on purpose (nothing relies on it).
    bool retainedBacking() const { return retainedBacking_; }
    void setRetainedBacking(bool retained) { retainedBacking_ = retained; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    // The colour texture (0 before the first storage) and its size.
    GLuint texture() const { return texture_; }
    int storageWidth() const { return storageWidth_; }
    int storageHeight() const { return storageHeight_; }
    // The context whose share group holds the texture.
    Context* storageContext() const { return storageContext_.get(); }

    // Shows the last frame (see above). Returns false before any storage.
    // While a present hook is set, a drawable that is not a screen target
    // flushes, counts the frame and calls the hook instead of drawing into
    // the window: the UI's compositor then shows it with the views above it
    // (a present on another thread calls the hook from the main run loop).
    bool present();
    // The hook for every non-screen drawable's present (null: none). Main thread.
    static void setPresentHook(std::function<void(Drawable*)> hook);
    // A screen target presents to the window itself, hook or not (the UI's
    // composed frame).
    bool isScreenTarget() const { return screenTarget_; }
    void setScreenTarget(bool screenTarget) { screenTarget_ = screenTarget; }
    // Frames presented so far.
    uint64_t presentedFrames() const { return presentedFrames_; }

    // The colour storage's pixels, RGBA8 bottom-up; between frames this is
    // the last presented frame. Needs a current context in the storage's
    // share group (the storage context is made current meanwhile otherwise).
    // Empty before any storage.
    Pixels readPixels() const;
    // The same for the rectangle of `width` × `height` pixels whose bottom
    // left is (x, y) in GL window coordinates, clipped to the storage (a test
    // asking for a few pixels reads only those): Pixels::at then counts from
    // the clipped rectangle's bottom left. Empty when nothing of it is inside.
    Pixels readPixels(int x, int y, int width, int height) const;
    // Writes readPixels() as a PNG file. False, with the reason in `error`.
    bool writeScreenshot(const std::string& path, std::string* error = nullptr) const;

    std::string description() const override;

protected:
    Drawable() = default;
    ~Drawable() override;

private:
    friend class Context;
    // Called by Context::renderbufferStorage with `context` current.
    bool allocateStorage(Context* context);
    bool presentToWindow();

    int width_ = 0;
    int height_ = 0;
    ColorFormat format_ = ColorFormat::RGBA8;
    bool retainedBacking_ = false;
    bool opaque_ = true;
    bool screenTarget_ = false;

    GLuint texture_ = 0;
    int storageWidth_ = 0;
    int storageHeight_ = 0;
    ColorFormat storageFormat_ = ColorFormat::RGBA8;
    core::Ref<Context> storageContext_;
    core::Ref<Context> presenter_;  // draws the texture into the window
    uint64_t presentedFrames_ = 0;
};

}  // namespace gl
