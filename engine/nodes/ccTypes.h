#pragma once
// The engine's plain value types shared by nodes, atlases and actions:
// colours, vertices, texture coordinates, the quad corners the texture atlas
// stores (tightly packed: the GL vertex format) and the blend function.
#include <cstdint>

#include "platform/gl/GL.h"

// An RGB colour of three unsigned bytes.
struct ccColor3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    friend bool operator==(const ccColor3B&, const ccColor3B&) = default;
};

inline constexpr ccColor3B ccc3(uint8_t r, uint8_t g, uint8_t b) {
    return ccColor3B{r, g, b};
}

struct ccVertex3F {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const ccVertex3F&, const ccVertex3F&) = default;
};

struct ccTex2F {
    float u = 0, v = 0;
    friend bool operator==(const ccTex2F&, const ccTex2F&) = default;
};

// An RGBA colour of four unsigned bytes.
struct ccColor4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const ccColor4B&, const ccColor4B&) = default;
};

// Each channel of `c` scaled by opacity / 255 (truncated): the colour sent
// to GL by nodes whose texture has premultiplied alpha.
inline ccColor3B ccColorTimesOpacity(ccColor3B c, uint8_t opacity) {
    return ccColor3B{uint8_t(c.r * opacity / 255), uint8_t(c.g * opacity / 255),
                     uint8_t(c.b * opacity / 255)};
}

// One corner of a quad: 24 bytes, vertex at 0, colour at 12, texture coordinate at 16.
struct ccV3F_C4B_T2F {
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
    friend bool operator==(const ccV3F_C4B_T2F&, const ccV3F_C4B_T2F&) = default;
};

// Four corners in the order top-left, bottom-left, top-right, bottom-right
// (vertices 0, 1, 2, 3 of the quad); 96 bytes.
struct ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl, bl, tr, br;
    friend bool operator==(const ccV3F_C4B_T2F_Quad&, const ccV3F_C4B_T2F_Quad&) = default;
};

static_assert(sizeof(ccV3F_C4B_T2F) == 24);
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96);

// Source and destination blend factors.
struct ccBlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    friend bool operator==(const ccBlendFunc&, const ccBlendFunc&) = default;
};

// The standing blend function of the engine's drawing state.
inline constexpr ccBlendFunc kCCBlendFuncDefault{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
// For textures without premultiplied alpha.
inline constexpr ccBlendFunc kCCBlendFuncStraightAlpha{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

// A number of grid cells across (x) and up (y), or a cell or vertex position.
struct ccGridSize {
    int32_t x = 0, y = 0;
    friend bool operator==(const ccGridSize&, const ccGridSize&) = default;
};

inline constexpr ccGridSize ccg(int32_t x, int32_t y) {
    return ccGridSize{x, y};
}

// The four corners of a grid tile, in this order.
struct ccQuad3 {
    ccVertex3F bl, br, tl, tr;
    friend bool operator==(const ccQuad3&, const ccQuad3&) = default;
};

// An RGBA colour of four floats, channels nominally 0..1.
struct ccColor4F {
    float r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const ccColor4F&, const ccColor4F&) = default;
};

inline constexpr ccColor4F ccc4f(float r, float g, float b, float a) {
    return ccColor4F{r, g, b, a};
}

struct ccVertex2F {
    float x = 0, y = 0;
    friend bool operator==(const ccVertex2F&, const ccVertex2F&) = default;
};

// One corner of a particle quad: 32 bytes, vertex at 0, colour at 8,
// texture coordinate at 24.
struct ccV2F_C4F_T2F {
    ccVertex2F vertices;
    ccColor4F colors;
    ccTex2F texCoords;
    friend bool operator==(const ccV2F_C4F_T2F&, const ccV2F_C4F_T2F&) = default;
};

// Four corners in the order bottom-left, bottom-right, top-left, top-right; 128 bytes.
struct ccV2F_C4F_T2F_Quad {
    ccV2F_C4F_T2F bl, br, tl, tr;
    friend bool operator==(const ccV2F_C4F_T2F_Quad&, const ccV2F_C4F_T2F_Quad&) = default;
};

// One point sprite: position at 0, colour at 8, size in points at 24; 28 bytes.
struct ccPointSprite {
    ccVertex2F pos;
    ccColor4F color;
    float size = 0;
};

static_assert(sizeof(ccV2F_C4F_T2F) == 32);
static_assert(sizeof(ccV2F_C4F_T2F_Quad) == 128);
static_assert(sizeof(ccPointSprite) == 28);
