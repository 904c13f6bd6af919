/*
 * Renders into a texture through a framebuffer object and shows the result with a child sprite.
 * begin() redirects drawing to that framebuffer and end() returns to the one bound before; they
 * share oldFBO_ and a matrix push, so they must be called in pairs. Clearing and reading back open
 * such a pair themselves, and saving goes through the read-back.
 */
#include "engine/effects/CCRenderTexture.h"

#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/effects/CCGrid.h"
#include "platform/core/Documents.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/gfx/JpegWriter.h"
#include "platform/gfx/PngWriter.h"

core::Ref<CCRenderTexture> CCRenderTexture::renderTextureWithWidth(int32_t width, int32_t height) {
    return core::makeInitialised(new CCRenderTexture,
                                 [&](CCRenderTexture& r) { return r.initWithWidth(width, height); });
}

bool CCRenderTexture::initWithWidth(int32_t width, int32_t height) {
    CORE_ASSERT(width > 0 && height > 0, "Render Texture: width and height must be positive");
    if (!init()) return false;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFBO_);
    core::Ref<CCTexture2D> texture =
        ccClearSquareTexture(gfx::Size{float(width), float(height)}, CCTexture2DPixelFormat::RGBA8888);
    if (!texture) return false;
    texture_ = texture.get();
    glGenFramebuffersOES(1, &fbo_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture_->name(),
                              0);
    const GLenum status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    // The former framebuffer is bound again before the status is judged, so the exception below
    // does not leave drawing redirected.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(oldFBO_));
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
        throw core::Exception("Render Texture", "Could not attach texture to framebuffer");
    core::Ref<CCSprite> sprite = CCSprite::spriteWithTexture(texture_);
    sprite_ = sprite.get();
    // GL's first texture row is the bottom of what was drawn, while a sprite shows that row at the
    // top; the negative scale turns the picture upright.
    sprite_->setScaleY(-1);
    addChild(sprite_);
    return true;
}

CCRenderTexture::~CCRenderTexture() {
    if (fbo_) glDeleteFramebuffersOES(1, &fbo_);
}

void CCRenderTexture::begin() {
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPushMatrix();
    const gfx::Size content = texture_->contentSize();
    const gfx::Size display = CCDirector::sharedDirector()->displaySize();
    // The smaller viewport would shrink the picture, and the projection scales it back. With a
    // display 480 wide and a texture 120 wide, rx is 4, the range -0.25 to 0.25 magnifies x by 4,
    // and 480 units squeezed into 120 pixels come out one to one again.
    const float rx = display.width / content.width, ry = display.height / content.height;
    glOrthof(-1.0f / rx, 1.0f / rx, -1.0f / ry, 1.0f / ry, -1, 1);
    glViewport(0, 0, GLsizei(content.width), GLsizei(content.height));
    // Read afresh on each begin(). A second begin() before end() would store fbo_ itself here, so
    // clear() and getUIImageFromBuffer() belong outside an open pair.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFBO_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

void CCRenderTexture::end() {
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(oldFBO_));
    glPopMatrix();
    const gfx::Size display = CCDirector::sharedDirector()->displaySize();
    glViewport(0, 0, GLsizei(display.width), GLsizei(display.height));
    // Drawing done since begin() may have masked channels, so all four are opened again.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void CCRenderTexture::clear(float r, float g, float b, float a) {
    begin();
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    end();
}

core::Ref<gfx::Image> CCRenderTexture::getUIImageFromBuffer() {
    const int tx = int(texture_->contentSize().width), ty = int(texture_->contentSize().height);
    const size_t row = size_t(tx) * 4;
    std::vector<uint8_t> read, flipped;
    // Both buffers are allocated before begin(), so running out of memory returns null without
    // touching GL state.
    try {
        read.resize(row * size_t(ty));
        flipped.resize(row * size_t(ty));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    begin();
    // RGBA rows are a multiple of 4 bytes long, so this alignment adds no padding and the rows GL
    // writes match `row`.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, tx, ty, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    end();
    // GL rows run bottom-up; the image's top row first.
    for (int y = 0; y < ty; ++y)
        std::copy_n(read.data() + size_t(ty - 1 - y) * row, row, flipped.data() + size_t(y) * row);
    return gfx::Image::imageWithRGBA(flipped.data(), tx, ty, gfx::ColorSpace::RGB,
                                     gfx::AlphaInfo::PremultipliedLast);
}

bool CCRenderTexture::saveBuffer(const std::string& name) {
    return saveBuffer(name, kCCImageFormatJPG);
}

bool CCRenderTexture::saveBuffer(const std::string& name, int32_t format) {
    std::string path, error;
    if (!core::documentPath(name, &path, &error)) {
        core::log("CCRenderTexture: %s", error.c_str());
        return false;
    }
    core::Ref<gfx::Image> image = getUIImageFromBuffer();
    if (!image) return false;
    const int w = image->width(), h = image->height();
    const uint8_t* pixels = image->pixel(0, 0);
    std::vector<uint8_t> data;
    // A format other than PNG is written as JPEG. The file is written just after a successful
    // encoding, so `error` holds the message of the step that failed.
    const bool encoded = format == kCCImageFormatPNG
                             ? gfx::encodePng(pixels, w, h, 4, size_t(w) * 4, &data, &error)
                             : gfx::encodeJpeg(pixels, w, h, 4, size_t(w) * 4, 1.0f, &data, &error);
    if (!encoded ||
        !core::writeFileAtomically(path, data, &error, {.createParents = true, .mode = std::nullopt})) {
        core::log("CCRenderTexture: %s", error.c_str());
        return false;
    }
    return true;
}
