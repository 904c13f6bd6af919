#pragma once
// CCTextureAtlas: a fixed-capacity array of textured quads of one texture,
// drawn with one indexed draw call from two GL buffer objects (the quads,
// uploaded on every draw, and a static index buffer). Sprite sheets, atlas
// nodes, labels and tile layers build on it.
//
// Also here: the texture and blend protocols. The vertex and colour types
// the atlas stores are in engine/nodes/ccTypes.h.
//
// Indices: 16-bit while the capacity is at most kCCTextureAtlasMax16BitQuads;
// a larger atlas uses 32-bit indices, which needs GL_OES_element_index_uint
// (growing past the limit without it is refused with an assertion). No atlas
// holds more than kCCTextureAtlasMaxQuads quads. New slots
// are zeroed, and so are slots skipped by updateQuad beyond the count, so no
// stale or uninitialised quad is ever drawn. Every index is checked in every
// build.
//
// Ownership: the atlas retains its texture and owns its buffers. Main thread
// only (the thread whose GL context is current).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/nodes/CCRGBAProtocol.h"
#include "engine/nodes/ccTypes.h"
#include "engine/textures/CCTexture2D.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gl/GL.h"

// Nodes drawn with a texture. Mixed into core::Object subclasses.
class CCTextureProtocol {
public:
    virtual CCTexture2D* texture() const = 0;
    virtual void setTexture(CCTexture2D* texture) = 0;

protected:
    ~CCTextureProtocol() = default;
};

// Nodes drawn with a blend function. Mixed into core::Object subclasses.
class CCBlendProtocol {
public:
    virtual ccBlendFunc blendFunc() const = 0;
    virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;

protected:
    ~CCBlendProtocol() = default;
};

// The largest capacity drawn with 16-bit indices (4 × 16384 = 65536 vertices).
inline constexpr uint32_t kCCTextureAtlasMax16BitQuads = 16384;
// The largest capacity an atlas takes (a whole 4096 × 4096 tile layer, about
// 1.5 GiB of quads); larger ones are refused before memory is reserved.
inline constexpr uint32_t kCCTextureAtlasMaxQuads = uint32_t(1) << 24;

class CCTextureAtlas : public core::Object {
public:
    static core::Ref<CCTextureAtlas> textureAtlasWithTexture(CCTexture2D* texture, uint32_t capacity);
    // Null when the image cannot be loaded.
    static core::Ref<CCTextureAtlas> textureAtlasWithFile(const std::string& file, uint32_t capacity);

    // False when the quads cannot be allocated (or a capacity above the
    // 16-bit limit without 32-bit index support, which asserts).
    bool initWithTexture(CCTexture2D* texture, uint32_t capacity);
    // Loads the texture through the shared texture cache; false without one.
    bool initWithFile(const std::string& file, uint32_t capacity);

    // Copies the quad into slot `index` (< capacity); the count grows to
    // index + 1 when needed, and slots skipped on the way are zeroed.
    void updateQuad(const ccV3F_C4B_T2F_Quad* quad, uint32_t index);
    // Shifts the quads from `index` up by one and stores the quad there.
    void insertQuad(const ccV3F_C4B_T2F_Quad* quad, uint32_t index);
    // Moves one quad to a new position, shifting those between.
    void insertQuadFromIndex(uint32_t oldIndex, uint32_t newIndex);
    void removeQuadAtIndex(uint32_t index);
    // Sets the count to 0.
    void removeAllQuads();
    // New slots are zeroed; the count is cut to a smaller capacity. False,
    // with the atlas as it was, when the capacity is above the limit
    // (capacityLimit()) or the memory cannot be had.
    bool resizeCapacity(uint32_t newCapacity);

    // The capacity limit of every atlas: kCCTextureAtlasMaxQuads unless a
    // test set a smaller one (to mimic a device with less memory); 0
    // restores the default. Main thread.
    static uint32_t capacityLimit();
    static void setCapacityLimit(uint32_t quads);

    // Fills the index array and (re)loads both buffer objects.
    void initIndices();

    // Draws the first totalQuads() quads; the caller has enabled the vertex,
    // colour and texture-coordinate arrays and texturing.
    void drawQuads();
    // Draws the first n quads (n <= capacity, checked).
    void drawNumberOfQuads(uint32_t n);

    ccV3F_C4B_T2F_Quad* quads() { return quads_.data(); }
    const ccV3F_C4B_T2F_Quad* quads() const { return quads_.data(); }
    // The index of element i of the index array (6 per quad).
    uint32_t indexAt(uint32_t i) const;
    // Whether the indices are 32-bit.
    bool uses32BitIndices() const { return indexType_ == GL_UNSIGNED_INT; }
    CCTexture2D* texture() const { return texture_.get(); }
    void setTexture(CCTexture2D* texture) { texture_.reset(texture); }
    uint32_t capacity() const { return capacity_; }
    uint32_t totalQuads() const { return totalQuads_; }

    // Indexed draw calls made by all atlases of the process (main thread);
    // tests read it to count the draws of a frame.
    static uint64_t drawCallCount() { return drawCalls_; }

    // "<CCTextureAtlas = 0A1B2C3D | totalQuads =  3>"
    std::string description() const override;

protected:
    CCTextureAtlas() = default;
    ~CCTextureAtlas() override;

private:
    // Sizes the arrays for `capacity` (keeping the quads that fit, zeroing
    // new slots); false, with the arrays unchanged, above the capacity limit
    // or without memory.
    bool allocate(uint32_t capacity);
    void releaseBuffers();

    uint32_t totalQuads_ = 0;
    uint32_t capacity_ = 0;
    std::vector<ccV3F_C4B_T2F_Quad> quads_;
    std::vector<GLushort> indices16_;  // one of the two is used
    std::vector<GLuint> indices32_;
    GLenum indexType_ = GL_UNSIGNED_SHORT;
    core::Ref<CCTexture2D> texture_;
    GLuint buffersVBO_[2] = {0, 0};
    core::Ref<gl::Context> context_;  // where the buffers were made

    static inline uint64_t drawCalls_ = 0;
    static inline uint32_t capacityLimit_ = 0;  // 0: kCCTextureAtlasMaxQuads
};
