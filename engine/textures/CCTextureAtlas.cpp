/*
 * Keeps textured quads in a CPU-side array and draws the leading ones with a single indexed call.
 * The editing methods change only that array and the count; GL sees the changes at the next draw,
 * which uploads the quads again. Setting up and resizing share one path: allocate() sizes the
 * arrays and picks the index width, the caller then stores the capacity, and initIndices() fills
 * the indices and loads the buffers. That order matters, because initIndices() relies on both the
 * capacity and the index type.
 */
#include "engine/textures/CCTextureAtlas.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "engine/director/CCConfiguration.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace {
bool supports32BitIndices() {
    return CCConfiguration::sharedConfiguration()->checkForGLExtension("GL_OES_element_index_uint");
}
}  // namespace

core::Ref<CCTextureAtlas> CCTextureAtlas::textureAtlasWithTexture(CCTexture2D* texture, uint32_t capacity) {
    return core::makeInitialised(
        new CCTextureAtlas, [&](CCTextureAtlas& atlas) { return atlas.initWithTexture(texture, capacity); });
}

core::Ref<CCTextureAtlas> CCTextureAtlas::textureAtlasWithFile(const std::string& file, uint32_t capacity) {
    return core::makeInitialised(new CCTextureAtlas,
                                 [&](CCTextureAtlas& atlas) { return atlas.initWithFile(file, capacity); });
}

bool CCTextureAtlas::initWithFile(const std::string& file, uint32_t capacity) {
    // This reference holds the texture until initWithTexture() has stored the atlas's own.
    core::Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture.get(), capacity);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, uint32_t capacity) {
    totalQuads_ = 0;
    setTexture(texture);
    // Memory comes before any GL work, so a refused capacity returns with no buffer names
    // generated.
    if (!allocate(capacity)) return false;
    capacity_ = capacity;
    // Remembered so that the destructor can delete the buffers even when another context, or none,
    // is current by then.
    context_ = core::Ref<gl::Context>(gl::Context::currentContext());
    glGenBuffers(2, buffersVBO_);
    initIndices();
    return true;
}

CCTextureAtlas::~CCTextureAtlas() {
    releaseBuffers();
}

// Buffer names mean something only within their share group, so deletion needs a context of that
// group active. Without one the GL call is skipped and the names are just forgotten. Zeroing them
// makes a second call do nothing.
void CCTextureAtlas::releaseBuffers() {
    if ((buffersVBO_[0] || buffersVBO_[1]) && context_) {
        gl::ContextScope scope(context_.get(), gl::ContextScope::Needs::ShareGroup);
        if (scope.active()) glDeleteBuffers(2, buffersVBO_);
    }
    buffersVBO_[0] = buffersVBO_[1] = 0;
}

bool CCTextureAtlas::allocate(uint32_t capacity) {
    if (capacity > capacityLimit()) {
        core::log("CCTextureAtlas: %u quads are more than the limit of %u", capacity, capacityLimit());
        return false;
    }
    // 16384 quads still fit 16 bits, as their last vertex is 16383 * 4 + 3 = 65535; one quad more
    // needs 65536. The extension is queried only for such wide atlases.
    const bool wide = capacity > kCCTextureAtlasMax16BitQuads;
    CORE_ASSERT(!wide || supports32BitIndices(),
                core::format("CCTextureAtlas: %u quads need 32-bit indices (GL_OES_element_index_uint), "
                             "which this GL lacks; at most %u quads",
                             capacity, kCCTextureAtlasMax16BitQuads));
    // Built aside and swapped in: a failure leaves the atlas as it was.
    std::vector<ccV3F_C4B_T2F_Quad> quads;
    std::vector<GLushort> indices16;
    std::vector<GLuint> indices32;
    try {
        quads.resize(capacity);  // value-initialised: zero
        // Growing from 5 to 8 copies 5 quads and leaves 3 zeroed; shrinking from 8 to 5 copies the
        // first 5.
        std::copy_n(quads_.begin(), std::min<size_t>(quads_.size(), capacity), quads.begin());
        if (wide)
            indices32.resize(size_t(capacity) * 6);
        else
            indices16.resize(size_t(capacity) * 6);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    quads_.swap(quads);
    // The index array not chosen is swapped with an empty one, so changing width also frees the
    // old indices on return. The new indices are all zero until initIndices() runs.
    indices16_.swap(indices16);
    indices32_.swap(indices32);
    indexType_ = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    return true;
}

uint32_t CCTextureAtlas::capacityLimit() {
    return capacityLimit_ ? capacityLimit_ : kCCTextureAtlasMaxQuads;
}

void CCTextureAtlas::setCapacityLimit(uint32_t quads) {
    // Zero passes through the minimum and reads back as the default. Only allocate() consults the
    // limit, so atlases already larger keep their size.
    capacityLimit_ = std::min(quads, kCCTextureAtlasMaxQuads);
}

void CCTextureAtlas::initIndices() {
    for (uint32_t i = 0; i < capacity_; ++i) {
        // Two triangles share the edge between the quad's second and third vertices: quad 2 gives
        // 8, 9, 10 and 11, 10, 9.
        const uint32_t v[6] = {i * 4, i * 4 + 1, i * 4 + 2, i * 4 + 3, i * 4 + 2, i * 4 + 1};
        for (int k = 0; k < 6; ++k) {
            if (indexType_ == GL_UNSIGNED_INT)
                indices32_[size_t(i) * 6 + k] = v[k];
            else
                indices16_[size_t(i) * 6 + k] = GLushort(v[k]);
        }
    }
    // Only the vertex buffer's size matters here: every draw replaces the
    // quads it draws, so none are copied now.
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(ccV3F_C4B_T2F_Quad) * capacity_), nullptr,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    if (indexType_ == GL_UNSIGNED_INT)
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(GLuint) * indices32_.size()),
                     indices32_.data(), GL_STATIC_DRAW);
    else
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(GLushort) * indices16_.size()),
                     indices16_.data(), GL_STATIC_DRAW);
    // Left bound, a buffer would make later client-side array pointers be taken as offsets into
    // it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

uint32_t CCTextureAtlas::indexAt(uint32_t i) const {
    CORE_ASSERT(i < capacity_ * 6, "CCTextureAtlas: index element out of range");
    return indexType_ == GL_UNSIGNED_INT ? indices32_[i] : indices16_[i];
}

void CCTextureAtlas::updateQuad(const ccV3F_C4B_T2F_Quad* quad, uint32_t index) {
    CORE_ASSERT(index < capacity_, "updateQuadWithTexture: Invalid index");
    // Must run before the count changes, since the old count marks where the gap starts. With 1
    // quad and index 4, slots 1 to 3 are zeroed and the count becomes 5.
    if (index > totalQuads_) {
        // Slots skipped over may hold quads removed earlier: never draw those.
        std::memset(static_cast<void*>(&quads_[totalQuads_]), 0,
                    sizeof(ccV3F_C4B_T2F_Quad) * (index - totalQuads_));
    }
    if (index + 1 > totalQuads_) totalQuads_ = index + 1;
    quads_[index] = *quad;
}

void CCTextureAtlas::insertQuad(const ccV3F_C4B_T2F_Quad* quad, uint32_t index) {
    CORE_ASSERT(index < capacity_, "insertQuadWithTexture: Invalid index");
    CORE_ASSERT(totalQuads_ + 1 <= capacity_, "invalid totalQuads");
    // An index past the count would leave a gap of old slots in the drawn range.
    CORE_ASSERT(index <= totalQuads_, "insertQuadWithTexture: Invalid index");
    ++totalQuads_;
    // The count is already raised here, hence the minus 1. Inserting at 1 among 3 quads moves
    // slots 1 and 2 to 2 and 3; inserting at the count moves nothing and appends.
    const uint32_t remaining = totalQuads_ - 1 - index;
    if (remaining > 0)
        std::memmove(static_cast<void*>(&quads_[index + 1]), &quads_[index],
                     sizeof(ccV3F_C4B_T2F_Quad) * remaining);
    // Read after the shift, so a pointer to a later slot of this same array would yield its
    // shifted neighbour.
    quads_[index] = *quad;
}

void CCTextureAtlas::insertQuadFromIndex(uint32_t oldIndex, uint32_t newIndex) {
    CORE_ASSERT(newIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
    CORE_ASSERT(oldIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
    if (oldIndex == newIndex) return;
    // Copied out first because the shift overwrites this slot. For A B C D, moving 1 to 3 gives A
    // C D B, and moving 3 to 1 gives A D B C.
    const ccV3F_C4B_T2F_Quad saved = quads_[oldIndex];
    if (newIndex > oldIndex)
        std::memmove(static_cast<void*>(&quads_[oldIndex]), &quads_[oldIndex + 1],
                     sizeof(ccV3F_C4B_T2F_Quad) * (newIndex - oldIndex));
    else
        std::memmove(static_cast<void*>(&quads_[newIndex + 1]), &quads_[newIndex],
                     sizeof(ccV3F_C4B_T2F_Quad) * (oldIndex - newIndex));
    quads_[newIndex] = saved;
}

void CCTextureAtlas::removeQuadAtIndex(uint32_t index) {
    CORE_ASSERT(index < totalQuads_, "removeQuadAtIndex: Invalid index");
    // Removing 1 of 4 quads moves slots 2 and 3 down by one. Slot 3 keeps its old contents beyond
    // the count, which is why updateQuad() clears skipped slots.
    const uint32_t remaining = totalQuads_ - 1 - index;
    if (remaining > 0)
        std::memmove(static_cast<void*>(&quads_[index]), &quads_[index + 1],
                     sizeof(ccV3F_C4B_T2F_Quad) * remaining);
    --totalQuads_;
}

void CCTextureAtlas::removeAllQuads() {
    totalQuads_ = 0;
}

bool CCTextureAtlas::resizeCapacity(uint32_t newCapacity) {
    if (newCapacity == capacity_) return true;
    if (!allocate(newCapacity)) return false;
    // Done only after allocate() succeeds, so a failed resize loses no quads.
    if (totalQuads_ > newCapacity) totalQuads_ = newCapacity;
    capacity_ = newCapacity;
    if (!buffersVBO_[0]) glGenBuffers(2, buffersVBO_);
    initIndices();
    return true;
}

void CCTextureAtlas::drawQuads() {
    drawNumberOfQuads(totalQuads_);
}

void CCTextureAtlas::drawNumberOfQuads(uint32_t n) {
    CORE_ASSERT(n <= capacity_, "CCTextureAtlas: drawNumberOfQuads beyond the capacity");
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    // An n of 0 skips the upload, yet the draw call below is still issued and counted.
    if (n > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof(ccV3F_C4B_T2F_Quad) * n), quads_.data());
    constexpr GLsizei stride = sizeof(ccV3F_C4B_T2F);
    // With a vertex buffer bound, these pointers are byte offsets into it, and each call captures
    // the current binding; the buffer must therefore be bound first.
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(ccV3F_C4B_T2F, vertices)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride,
                   reinterpret_cast<const void*>(offsetof(ccV3F_C4B_T2F, colors)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(ccV3F_C4B_T2F, texCoords)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    glDrawElements(GL_TRIANGLES, GLsizei(n * 6), indexType_, nullptr);
    ++drawCalls_;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

std::string CCTextureAtlas::description() const {
    return core::describe(this, "totalQuads =  %i", int(totalQuads_));
}
