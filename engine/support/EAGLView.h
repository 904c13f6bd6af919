#pragma once
// The view the engine draws on. Its layer is a GL drawable (platform/gl);
// its ES1Renderer owns the context, the framebuffer and the depth buffer.
// It presents each frame (swapBuffers, at the end of the director's frame),
// resizes the renderer when laid out, and hands the touches it receives to
// its touch delegate (the touch dispatcher).
//
// Touches: the window's mouse and finger events (gl::PointerEvent) reach the
// view through handlePointerEvent, which makes touches of this view from
// them (ui::TouchInput: one touch per pointer, multi-touch only while the
// view allows it) and calls the view's touch methods, which forward them.
// setPointerReceiver(view) routes the display's pointer events to a view.
//
//   core::Ref<EAGLView> view = EAGLView::viewWithFrame(gfx::makeRect(0, 0, 320, 480),
//                                                      gl::ColorFormat::RGB565, 0, false);
//   window->addSubview(view);   // the next layout sizes the surface and draws
//
// Threads: main thread only.
#include "engine/support/ES1Renderer.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/gl/Context.h"
#include "platform/gl/Display.h"
#include "platform/gl/Drawable.h"
#include "platform/gl/GL.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/View.h"

// The receiver of the view's touches.
class EAGLTouchDelegate {
public:
    virtual void touchesBegan(const ui::TouchSet& touches, ui::Event* event) = 0;
    virtual void touchesMoved(const ui::TouchSet& touches, ui::Event* event) = 0;
    virtual void touchesEnded(const ui::TouchSet& touches, ui::Event* event) = 0;
    virtual void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) = 0;

protected:
    ~EAGLTouchDelegate() = default;
};

// What a layout asks of the director: recompute the projection and the view
// size from the view, then draw a frame at the new size. The director
// registers itself with EAGLView::setDirector while it exists.
class EAGLViewDirector {
public:
    virtual void recalculateProjectionAndEAGLViewSize() = 0;
    virtual void drawScene() = 0;

protected:
    ~EAGLViewDirector() = default;
};

class EAGLView : public ui::View {
public:
    // RGB565, no depth buffer.
    static core::Ref<EAGLView> viewWithFrame(const gfx::Rect& frame);
    // No depth buffer.
    static core::Ref<EAGLView> viewWithFrame(const gfx::Rect& frame, gl::ColorFormat format);
    static core::Ref<EAGLView> viewWithFrame(const gfx::Rect& frame, gl::ColorFormat format,
                                             GLenum depthFormat, bool retained);

    // Each returns false when the surface cannot be set up (no GL context).
    bool initWithFrame(const gfx::Rect& frame) override;
    bool initWithFrame(const gfx::Rect& frame, gl::ColorFormat format);
    // `depthFormat`: 0, GL_DEPTH_COMPONENT16_OES or GL_DEPTH_COMPONENT24_OES.
    // `retained` is accepted and not used: the backing is never retained.
    bool initWithFrame(const gfx::Rect& frame, gl::ColorFormat format, GLenum depthFormat, bool retained);

    // Presents the frame (first discarding the depth buffer's contents where
    // the implementation allows it). Failure to present is not reported.
    void swapBuffers();
    // Resizes the renderer to the view's bounds (in pixels: times the
    // content scale), takes the new backing size, then has the director
    // recompute its projection and draw a frame.
    void layoutSubviews() override;

    // The surface's size in pixels: the frame's size at creation, then the
    // renderer's backing size after each layout.
    gfx::Size surfaceSize() const { return size_; }
    gl::Context* context() const { return context_; }
    gl::ColorFormat pixelFormat() const { return pixelformat_; }
    GLenum depthFormat() const { return depthFormat_; }
    // Not retained: the delegate must outlive its registration.
    EAGLTouchDelegate* touchDelegate() const { return touchDelegate_; }
    void setTouchDelegate(EAGLTouchDelegate* delegate) { touchDelegate_ = delegate; }

    // From view points to surface pixels (the y axis is not flipped).
    gfx::Point convertPointFromViewToSurface(gfx::Point point) const;
    gfx::Rect convertRectFromViewToSurface(const gfx::Rect& rect) const;

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

    // One mouse or finger event of the window (window points), as the
    // display delivers it: turned into a touch of this view and handed on.
    void handlePointerEvent(const gl::PointerEvent& event);
    // The touches of this view that have begun and not ended.
    size_t liveTouchCount() const { return touchInput_.liveTouchCount(); }
    // Routes the display's pointer events (gl::Display::setPointerHandler)
    // to `view`, held weakly; null stops the routing.
    static void setPointerReceiver(EAGLView* view);

    // The drawable behind the view (its layer) and the renderer. This
    // layer() hides ui::View::layer() (the animation facade): the engine's
    // code asks its GL view for the drawable.
    gl::Drawable* layer() const { return layer_.get(); }
    // The engine's last frame as the view's content: the drawable's texture,
    // its pixel size, opaque. The UI's compositor draws it (blending off) and
    // the views above it; none before the first storage.
    std::optional<ui::ExternalContent> externalContent() const override;
    ES1Renderer* renderer() const { return renderer_.get(); }

    // The director that layouts report to (null: none).
    static void setDirector(EAGLViewDirector* director);
    static EAGLViewDirector* director();

protected:
    EAGLView() = default;
    ~EAGLView() override;

private:
    bool setupSurface();
    // The layer's size in pixels for the current bounds and scale.
    void sizeLayerToBounds();

    core::Ref<ES1Renderer> renderer_;
    gl::Context* context_ = nullptr;  // the renderer's
    gl::ColorFormat pixelformat_ = gl::ColorFormat::RGB565;
    GLenum depthFormat_ = 0;
    gfx::Size size_;
    bool discardFramebufferSupported_ = false;
    EAGLTouchDelegate* touchDelegate_ = nullptr;
    ui::TouchInput touchInput_{this};
    core::Ref<gl::Drawable> layer_;
};
