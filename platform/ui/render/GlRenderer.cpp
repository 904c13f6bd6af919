/*
 * Draws lists through one fixed sequence and manages the textures they sample. render() and
 * renderWithin() both call begin(), which sets the fixed state, builds the batches and fills the
 * vertex buffer, then drawRuns(), then end(). In between, the setters compare with applied_ and
 * skip calls that would change nothing; begin() and end() reset it, as GL state may change outside
 * a render. Uploads bind textures without telling applied_, so they belong between renders, not
 * inside one. imageTexture() and uploadStore() report what they wrote through markChanged().
 */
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
    // GL's default minifying filter expects mipmaps, and a texture without them would be
    // incomplete and not sampled. The new texture stays bound on return, which imageTexture()
    // relies on for its upload.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return name;
}

// Straight RGBA → premultiplied, into `out`.
void premultiplyPixels(const uint8_t* rgba, size_t count, std::vector<uint8_t>* out) {
    // The output is only resized, so a buffer used again for a picture no larger allocates
    // nothing.
    out->resize(count * 4);
    uint8_t* d = out->data();
    for (size_t i = 0; i < count; ++i, rgba += 4, d += 4) {
        const unsigned a = rgba[3];
        // Adding 127 rounds to the nearest value: 150 at alpha 3 is 450 / 255 = 1.76 and gives 577
        // / 255 = 2. A full channel comes out as exactly alpha, so no colour exceeds it.
        for (int k = 0; k < 3; ++k) d[k] = uint8_t((rgba[k] * a + 127) / 255);
        d[3] = uint8_t(a);
    }
}

}  // namespace

GlRenderer::GlRenderer(gl::Context* context) : context_(context) {}

GlRenderer::~GlRenderer() {
    // With nothing to free, the context is not made current at all.
    if ((images_.empty() && !vertexBuffer_) || !context_) return;
    gl::ShareGroupScope scope(context_.get());
    // Names mean something only within their share group; deleting them with another context
    // current could hit that context's objects.
    if (!scope.active()) return;
    for (auto& [key, entry] : images_) glDeleteTextures(1, &entry.texture);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
}

uint32_t GlRenderer::imageTexture(const gfx::Image* image, bool repeat) {
    if (!image || image->width() <= 0 || image->height() <= 0) return 0;
    // The wrap mode is part of the texture, so an image used both as a pattern and plainly has two
    // entries and two textures.
    const Key key{image, repeat};
    auto it = images_.find(key);
    if (it != images_.end()) {
        if (it->second.image.lock()) return it->second.texture;
        glDeleteTextures(1, &it->second.texture);  // a dead image's address, reused
        images_.erase(it);
    }
    const GLuint name = makeTexture(repeat);
    if (!name) return 0;
    // Pixels are premultiplied before the upload because begin() blends with GL_ONE for the
    // source. GL copies them during the call, so scratch_ is free again straight after.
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
            // The name has to be freed first, since erasing the entry loses it. erase() returns
            // the next entry, so only the other branch steps on.
            glDeleteTextures(1, &it->second.texture);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

GlRenderer::UploadCost GlRenderer::uploadStore(uint32_t* texture, int* textureWidth, int* textureHeight,
                                               const gfx::BitmapContext& store, int top, int height,
                                               bool kept) {
    UploadCost cost;
    // The default of 0 becomes the store's own height, which makes a plain upload a single band
    // that fills the texture.
    height = std::max(height, store.height());
    if (!*texture) {
        *texture = makeTexture(false);
        *textureWidth = *textureHeight = 0;
        if (!*texture) return cost;
    }
    glBindTexture(GL_TEXTURE_2D, *texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // OpenGL ES 1.1 cannot be told a row length, so rows with padding are first copied close
    // together. repeatEdges() relies on that too: it steps through `pixels` by width * 4.
    const bool packed = store.bytesPerRow() == store.width() * 4;
    const uint8_t* pixels = store.data();
    const size_t rowBytes = size_t(store.width()) * 4;
    if (!packed) {
        scratch_.resize(rowBytes * store.height());
        for (int y = 0; y < store.height(); ++y)
            std::copy_n(store.data() + size_t(y) * store.bytesPerRow(), rowBytes,
                        scratch_.data() + y * rowBytes);
        pixels = scratch_.data();
    }
    const bool whole = top == 0 && height == store.height();
    // A kept 256 × 128 texture takes a 200 × 100 store in place and keeps its recorded size;
    // without `kept` the same store re-specifies it at 200 × 100.
    const bool fits = kept ? store.width() <= *textureWidth && height <= *textureHeight
                           : store.width() == *textureWidth && height == *textureHeight;
    if (fits) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, store.width(), store.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels);
    } else {
        // A band's texture is made empty first, then filled band by band.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, store.width(), height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     whole ? pixels : nullptr);
        // Re-specifying drops whatever the texture held, other bands included, so those have to be
        // sent again. They then find the size recorded here and go in place. The first 100-row
        // band of a 100 × 300 picture counts 120000 bytes made and 40000 sent.
        if (!whole)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, store.width(), store.height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, pixels);
        *textureWidth = store.width();
        *textureHeight = height;
        cost.bytesMade = rowBytes * size_t(height);
    }
    cost.bytesSent = rowBytes * size_t(store.height());
    // Needs the texture still bound and its size up to date. Right after a re-specification the
    // texture ends where the picture does, so nothing more is sent.
    if (kept)
        cost.bytesSent +=
            repeatEdges(store.width(), *textureWidth, *textureHeight, pixels, top, store.height(), height);
    markChanged(*texture);
    return cost;
}

size_t GlRenderer::repeatEdges(int width, int textureWidth, int textureHeight, const uint8_t* pixels, int top,
                               int rows, int height) {
    // Linear filtering reads one texel past the picture's edge; clamped at
    // the texture's own edge that texel is the edge's. Repeating the last
    // column and row there gives the same samples.
    size_t sent = 0;
    const size_t rowBytes = size_t(width) * 4;
    const bool right = width < textureWidth;
    if (right) {
        // The column's pixels lie a whole row apart in memory, so they are gathered into one strip
        // for the upload.
        edge_.resize(size_t(rows) * 4);
        for (int y = 0; y < rows; ++y)
            std::copy_n(pixels + size_t(y) * rowBytes + rowBytes - 4, 4, edge_.data() + size_t(y) * 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, width, top, 1, rows, GL_RGBA, GL_UNSIGNED_BYTE, edge_.data());
        sent += edge_.size();
    }
    if (top + rows == height && height < textureHeight) {  // the last band: the row below the picture
        const uint8_t* last = pixels + size_t(rows - 1) * rowBytes;
        edge_.assign(last, last + rowBytes);
        // A sample at the very corner mixes four texels, one of them diagonally outside. For a 200
        // × 100 store in a 256 × 128 texture the column is 400 bytes and the row with its corner
        // 804.
        if (right) edge_.insert(edge_.end(), last + rowBytes - 4, last + rowBytes);  // the corner
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, height, right ? width + 1 : width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        edge_.data());
        sent += edge_.size();
    }
    return sent;
}

void GlRenderer::markChanged(uint32_t texture) {
    // Each name is listed once, however many bands of its texture are uploaded between two calls
    // of forgetChangedTextures().
    if (texture && std::find(changed_.begin(), changed_.end(), texture) == changed_.end())
        changed_.push_back(texture);
}

void GlRenderer::deleteTexture(uint32_t texture) {
    // A store's texture is named only in the variable the caller gave uploadStore(), so the
    // destructor does not free it; this call does.
    if (texture) glDeleteTextures(1, &texture);
}

void GlRenderer::render(const DrawList& list, int width, int height) {
    // Unlike renderWithin(), this clears nothing: the list is drawn over the colour and stencil
    // the framebuffer holds.
    DrawClip whole;
    whole.scissor = true, whole.width = width, whole.height = height;
    wholeTarget_.assign(1, whole);
    begin(list, width, height, wholeTarget_);
    drawRuns(list, height, wholeTarget_);
    end();
}

void GlRenderer::renderWithin(const DrawList& list, int width, int height,
                              const std::vector<DrawClip>& boxes) {
    if (boxes.empty()) return;
    begin(list, width, height, boxes);
    // glClear obeys the colour mask, the stencil mask and the scissor, so both masks are opened
    // first and each box is its own clear. An empty list still clears its boxes.
    setColorWrites(true);
    setStencilMask(0xFF);
    for (const DrawClip& box : boxes) {
        setScissor(box, height);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    drawRuns(list, height, boxes);
    end();
}

void GlRenderer::begin(const DrawList& list, int width, int height, const std::vector<DrawClip>& boxes) {
    // Forgetting the cached state makes the first use of each setter really reach GL.
    applied_ = Applied{};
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
    // Set once for the whole render; runs only switch blending on and off.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    batches_.build(list, width, height, boxes);
    // The vertices in draw order: a batch's runs lie one after another.
    const std::vector<DrawVertex>& vertices = list.vertices();
    const std::vector<DrawRun>& runs = list.runs();
    ordered_.clear();
    // Entries are not reset, so a run that batches_.order() leaves out keeps an old value.
    // drawRuns() looks up only runs from that order.
    placed_.resize(runs.size());
    for (const uint32_t i : batches_.order()) {
        // With runs 0, 1, 2 of 6, 12 and 6 vertices and the order 2, 0, 1, placed_ becomes 6, 12,
        // 0.
        placed_[i] = uint32_t(ordered_.size());
        const auto from = vertices.begin() + runs[i].first;
        ordered_.insert(ordered_.end(), from, from + runs[i].count);
    }
    // No buffer or pointers are set up in this case, and none are needed: drawRuns() skips a draw
    // without vertices.
    if (ordered_.empty()) return;
    // One copy of the frame's vertices for every draw and box; the buffer
    // grows and is reused, so a frame allocates nothing.
    if (!vertexBuffer_) glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const size_t bytes = ordered_.size() * sizeof(DrawVertex);
    if (bytes > vertexBufferBytes_) {
        // At least doubling makes growth rare: a buffer of 1000 bytes asked for 1200 becomes 2000,
        // asked for 5000 becomes 5000.
        vertexBufferBytes_ = std::max(bytes, vertexBufferBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBufferBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), ordered_.data());
    constexpr GLsizei stride = sizeof(DrawVertex);
    // While a buffer is bound, GL takes these pointers as byte offsets into it, so the binding
    // above has to come before them.
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexPointer(2, GL_FLOAT, stride, at(offsetof(DrawVertex, x)));
    glTexCoordPointer(2, GL_FLOAT, stride, at(offsetof(DrawVertex, u)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, at(offsetof(DrawVertex, r)));
}

void GlRenderer::drawRuns(const DrawList& list, int height, const std::vector<DrawClip>& boxes) {
    const std::vector<DrawRun>& runs = list.runs();
    const std::vector<uint32_t>& order = batches_.order();
    const std::vector<PixelBounds>& bounds = batches_.bounds();
    for (const RunBatches::Batch& batch : batches_.batches()) {
        // Boxes are looped inside the batch, so its state is set once for all of them, and not at
        // all if no run reaches a box. Since boxes do not overlap, each pixel still sees the
        // batches in order.
        bool stateSet = false;
        for (const DrawClip& box : boxes) {
            const PixelBounds area{box.x, box.y, box.x + box.width, box.y + box.height};
            // Runs next to each other in the vertex buffer with one scissor: one draw.
            uint32_t first = 0, count = 0;
            DrawClip clip;
            const auto draw = [&] {
                if (count == 0) return;
                if (!stateSet) {
                    // The first run stands for the batch: all its runs share this state and differ
                    // at most in scissor.
                    setRunState(runs[order[batch.first]]);
                    stateSet = true;
                }
                setScissor(clip, height);
                glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(count));
            };
            for (uint32_t k = batch.first; k < batch.first + batch.count; ++k) {
                const uint32_t i = order[k];
                if (!bounds[i].overlaps(area)) continue;
                const DrawClip cut = clipWithin(box, runs[i].clip);
                if (cut.width <= 0 || cut.height <= 0) continue;  // nothing of it lands
                // A skipped run leaves a gap in the vertices and so ends the draw. Three runs of 6
                // are one draw of 18 vertices; if the middle one misses the box, they are two
                // draws of 6.
                if (count && cut == clip && placed_[i] == first + count) {
                    count += runs[i].count;
                    continue;
                }
                draw();
                first = placed_[i], count = runs[i].count, clip = cut;
            }
            // The last group has no following run to flush it.
            draw();
        }
    }
}

void GlRenderer::setRunState(const DrawRun& run) {
    const GLuint bit = DrawList::kMaskBit;
    const bool triangles = run.kind == DrawRun::Kind::Triangles;
    const int depth = run.clip.stencil;
    // Triangles at depth 0 are under no stencil clip and need no test; the other kinds need it on,
    // as stencil is written only while the test is enabled.
    enable(GL_STENCIL_TEST, &applied_.stencilTest, !triangles || depth > 0);
    switch (run.kind) {
        case DrawRun::Kind::Triangles:  // KEEP: the write mask does not matter
            if (depth > 0) setStencilTest(GL_EQUAL, depth, 0xFF, GL_KEEP);
            break;
        case DrawRun::Kind::StencilPush:
        case DrawRun::Kind::StencilPop:
            // Only pixels at exactly this depth change, so nested clips intersect: a push at depth
            // 1 makes 2, and a pop at depth 2 makes it 1 again.
            setStencilMask(0xFF);
            setStencilTest(GL_EQUAL, depth, 0xFF, run.kind == DrawRun::Kind::StencilPush ? GL_INCR : GL_DECR);
            break;
        case DrawRun::Kind::MaskToggle:
            // Each triangle flips the mask bit, so a pixel covered an odd number of times ends
            // with it set. The comparison leaves that bit out, or a pixel already flipped would
            // fail the next triangle.
            setStencilMask(bit);
            setStencilTest(GL_EQUAL, depth, ~bit & 0xFF, GL_INVERT);
            break;
        case DrawRun::Kind::MaskRaise:
        case DrawRun::Kind::MaskLower:
            // The test wants both the depth and the mask bit, while the write mask protects the
            // bit: the depth moves only inside the mask, and the mask survives for MaskClear.
            setStencilMask(~bit & 0xFF);
            setStencilTest(GL_EQUAL, int(GLuint(depth) | bit), 0xFF,
                           run.kind == DrawRun::Kind::MaskRaise ? GL_INCR : GL_DECR);
            break;
        case DrawRun::Kind::MaskClear:
            // Every pixel drawn passes, but only the mask bit is zeroed; the depth count stays.
            setStencilMask(bit);
            setStencilTest(GL_ALWAYS, 0, 0xFF, GL_ZERO);
            break;
    }
    setColorWrites(triangles);
    enable(GL_BLEND, &applied_.blend, triangles && run.blend);
    enable(GL_TEXTURE_2D, &applied_.texturing, triangles && run.texture);
    if (triangles && run.texture) setTexture(run.texture);
}

void GlRenderer::enable(uint32_t capability, int* applied, bool on) {
    // The cached value starts at -1, equal to neither 0 nor 1, so the first call goes through
    // either way.
    if (*applied == int(on)) return;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
    *applied = on;
}

void GlRenderer::setColorWrites(bool on) {
    if (applied_.colorWrites == int(on)) return;
    const GLboolean v = on ? GL_TRUE : GL_FALSE;
    glColorMask(v, v, v, v);
    applied_.colorWrites = on;
}

void GlRenderer::setStencilMask(uint32_t mask) {
    if (applied_.stencilMask == mask) return;
    glStencilMask(mask);
    applied_.stencilMask = mask;
}

void GlRenderer::setStencilTest(uint32_t func, int ref, uint32_t funcMask, uint32_t op) {
    Applied& a = applied_;
    // glStencilFunc takes all three values together, so a change in one sends them all.
    if (a.stencilFunc != func || a.stencilRef != ref || a.stencilFuncMask != funcMask) {
        glStencilFunc(func, ref, funcMask);
        a.stencilFunc = func, a.stencilRef = ref, a.stencilFuncMask = funcMask;
    }
    if (a.stencilOp != op) {
        // Only the last operation counts for pixels that pass: with the depth test disabled,
        // passing the stencil test is enough.
        glStencilOp(GL_KEEP, GL_KEEP, op);
        a.stencilOp = op;
    }
}

void GlRenderer::setTexture(uint32_t texture) {
    if (applied_.texture == texture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    applied_.texture = texture;
}

void GlRenderer::setScissor(const DrawClip& clip, int height) {
    enable(GL_SCISSOR_TEST, &applied_.scissorTest, clip.scissor);
    // GL keeps its scissor box while the test is off, so the remembered one stays valid and need
    // not be sent again.
    if (!clip.scissor) return;
    const DrawClip& was = applied_.scissor;
    if (was.scissor && was.x == clip.x && was.y == clip.y && was.width == clip.width &&
        was.height == clip.height)
        return;
    // GL counts rows from the bottom, the list from the top: a clip at y 10, 20 tall, on a target
    // of 100 starts at row 70.
    glScissor(clip.x, height - clip.y - clip.height, clip.width, clip.height);
    applied_.scissor = clip;
}

void GlRenderer::end() {
    // Masks are left open because a later glClear by other code would obey them as well.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // With the buffer still bound, code that passes client arrays would have its addresses read as
    // offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    applied_ = Applied{};
}

}  // namespace ui
