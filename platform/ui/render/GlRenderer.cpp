#include "platform/ui/render/GlRenderer.h"

#include <algorithm>
#include <cstddef>

#include "platform/core/Log.h"
#include "platform/gl/GL.h"

namespace ui {
namespace {

GLuint makeTexture(bool repeat) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return name;
}

// Straight RGBA → premultiplied, into `out`.
void premultiplyPixels(const uint8_t* rgba, size_t count, std::vector<uint8_t>* out) {
    out->resize(count * 4);
    uint8_t* d = out->data();
    for (size_t i = 0; i < count; ++i, rgba += 4, d += 4) {
        const unsigned a = rgba[3];
        for (int k = 0; k < 3; ++k) d[k] = uint8_t((rgba[k] * a + 127) / 255);
        d[3] = uint8_t(a);
    }
}

// The stencil test and update of a pass that draws into the stencil only
// (DrawList.h): `depth` is the run's clip depth.
void setStencilPass(DrawRun::Kind kind, int depth) {
    const GLuint bit = DrawList::kMaskBit;
    glEnable(GL_STENCIL_TEST);
    switch (kind) {
        case DrawRun::Kind::StencilPush:
        case DrawRun::Kind::StencilPop:
            glStencilMask(0xFF);
            glStencilFunc(GL_EQUAL, depth, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, kind == DrawRun::Kind::StencilPush ? GL_INCR : GL_DECR);
            break;
        case DrawRun::Kind::MaskToggle:
            glStencilMask(bit);
            glStencilFunc(GL_EQUAL, depth, ~bit & 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
            break;
        case DrawRun::Kind::MaskRaise:
        case DrawRun::Kind::MaskLower:
            glStencilMask(~bit & 0xFF);
            glStencilFunc(GL_EQUAL, GLint(GLuint(depth) | bit), 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, kind == DrawRun::Kind::MaskRaise ? GL_INCR : GL_DECR);
            break;
        case DrawRun::Kind::MaskClear:
            glStencilMask(bit);
            glStencilFunc(GL_ALWAYS, 0, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
            break;
        case DrawRun::Kind::Triangles:
            break;
    }
}

}  // namespace

GlRenderer::GlRenderer(gl::Context* context) : context_(context) {}

GlRenderer::~GlRenderer() {
    if ((images_.empty() && !vertexBuffer_) || !context_) return;
    gl::ShareGroupScope scope(context_.get());
    if (!scope.active()) return;
    for (auto& [key, entry] : images_) glDeleteTextures(1, &entry.texture);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
}

uint32_t GlRenderer::imageTexture(const gfx::Image* image, bool repeat) {
    if (!image || image->width() <= 0 || image->height() <= 0) return 0;
    const Key key{image, repeat};
    auto it = images_.find(key);
    if (it != images_.end()) {
        if (it->second.image.lock()) return it->second.texture;
        glDeleteTextures(1, &it->second.texture);  // a dead image's address, reused
        images_.erase(it);
    }
    const GLuint name = makeTexture(repeat);
    if (!name) return 0;
    premultiplyPixels(image->rgba(), size_t(image->width()) * image->height(), &scratch_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width(), image->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 scratch_.data());
    images_.emplace(key, ImageTexture{core::Weak<gfx::Image>(const_cast<gfx::Image*>(image)), name});
    markChanged(name);
    return name;
}

void GlRenderer::dropDeadImages() {
    for (auto it = images_.begin(); it != images_.end();) {
        if (!it->second.image.lock()) {
            glDeleteTextures(1, &it->second.texture);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::uploadStore(uint32_t* texture, int* textureWidth, int* textureHeight,
                             const gfx::BitmapContext& store, int top, int height) {
    height = std::max(height, store.height());
    if (!*texture) {
        *texture = makeTexture(false);
        *textureWidth = *textureHeight = 0;
        if (!*texture) return;
    }
    glBindTexture(GL_TEXTURE_2D, *texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const bool packed = store.bytesPerRow() == store.width() * 4;
    const uint8_t* pixels = store.data();
    if (!packed) {
        scratch_.resize(size_t(store.width()) * store.height() * 4);
        for (int y = 0; y < store.height(); ++y)
            std::copy_n(store.data() + size_t(y) * store.bytesPerRow(), size_t(store.width()) * 4,
                        scratch_.data() + size_t(y) * store.width() * 4);
        pixels = scratch_.data();
    }
    const bool whole = top == 0 && height == store.height();
    if (*textureWidth == store.width() && *textureHeight == height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, store.width(), store.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels);
    } else {
        // A band's texture is made empty first, then filled band by band.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, store.width(), height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     whole ? pixels : nullptr);
        if (!whole)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, store.width(), store.height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, pixels);
        *textureWidth = store.width();
        *textureHeight = height;
    }
    markChanged(*texture);
}

void GlRenderer::markChanged(uint32_t texture) {
    if (texture && std::find(changed_.begin(), changed_.end(), texture) == changed_.end())
        changed_.push_back(texture);
}

void GlRenderer::deleteTexture(uint32_t texture) {
    if (texture) glDeleteTextures(1, &texture);
}

void GlRenderer::render(const DrawList& list, int width, int height) {
    begin(list, width, height);
    drawRuns(list, height, nullptr);
    end();
}

void GlRenderer::renderWithin(const DrawList& list, int width, int height,
                              const std::vector<DrawClip>& boxes) {
    if (boxes.empty()) return;
    begin(list, width, height);
    for (const DrawClip& box : boxes) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x, height - box.y - box.height, box.width, box.height);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        drawRuns(list, height, &box);
    }
    end();
}

void GlRenderer::begin(const DrawList& list, int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, float(width), float(height), 0, -1, 1);  // y down: row 0 of the list is the top
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    const auto& vertices = list.vertices();
    if (vertices.empty()) return;
    // One copy of the frame's vertices for every draw and pass; the buffer
    // grows and is reused, so a frame allocates nothing.
    if (!vertexBuffer_) glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const size_t bytes = vertices.size() * sizeof(DrawVertex);
    if (bytes > vertexBufferBytes_) {
        vertexBufferBytes_ = std::max(bytes, vertexBufferBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBufferBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices.data());
    constexpr GLsizei stride = sizeof(DrawVertex);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexPointer(2, GL_FLOAT, stride, at(offsetof(DrawVertex, x)));
    glTexCoordPointer(2, GL_FLOAT, stride, at(offsetof(DrawVertex, u)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, at(offsetof(DrawVertex, r)));
}

void GlRenderer::drawRuns(const DrawList& list, int height, const DrawClip* box) {
    const std::vector<DrawVertex>& vertices = list.vertices();
    for (const DrawRun& run : list.runs()) {
        if (!box || run.count == 0) {
            drawRun(run, run.clip, height);
            continue;
        }
        const DrawVertex* v = vertices.data() + run.first;
        float x0 = v->x, y0 = v->y, x1 = v->x, y1 = v->y;
        for (uint32_t i = 1; i < run.count; ++i) {
            x0 = std::min(x0, v[i].x), y0 = std::min(y0, v[i].y);
            x1 = std::max(x1, v[i].x), y1 = std::max(y1, v[i].y);
        }
        const bool reaches = x1 >= float(box->x) && x0 <= float(box->x + box->width) && y1 >= float(box->y) &&
                             y0 <= float(box->y + box->height);
        if (reaches) drawRun(run, clipWithin(*box, run.clip), height);
    }
}

void GlRenderer::drawRun(const DrawRun& run, const DrawClip& clip, int height) {
    if (run.count == 0) return;
    if (clip.scissor) {
        if (clip.width <= 0 || clip.height <= 0) return;  // nothing of it lands
        glEnable(GL_SCISSOR_TEST);
        glScissor(clip.x, height - clip.y - clip.height, clip.width, clip.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    if (run.kind == DrawRun::Kind::Triangles) {
        if (run.clip.stencil > 0) {  // KEEP: the write mask does not matter
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, run.clip.stencil, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (run.blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        if (run.texture) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, run.texture);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
    } else {
        setStencilPass(run.kind, run.clip.stencil);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
    glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
}

void GlRenderer::end() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace ui
