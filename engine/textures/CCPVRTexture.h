#pragma once
// A PVR file (version 2 container, PVRTC 2 or 4 bits per pixel) split into
// its mipmap levels and uploaded as one GL texture: compressed where the GL
// has the PVRTC extension, else decoded to RGBA in software, level by level.
// CCTexture2D adopts the GL name (setRetainName) so the texture outlives
// this object.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"

class CCPVRTexture : public core::Object {
public:
    static core::Ref<CCPVRTexture> pvrTextureWithContentsOfFile(const std::string& path);
    // Only file URLs ("file://..."); null for any other.
    static core::Ref<CCPVRTexture> pvrTextureWithContentsOfURL(const std::string& url);

    bool initWithContentsOfFile(const std::string& path);
    bool initWithContentsOfURL(const std::string& url);

    // Splits the file's bytes into levels; false (and one log line) for a
    // malformed file.
    bool unpackPVRData(const std::vector<uint8_t>& data);
    // Uploads every level; false, with "Error uploading compressed texture
    // level: %d. glError: 0x%04X", when GL refuses one.
    bool createGLTexture();

    GLuint name() const { return name_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t internalFormat() const { return internalFormat_; }
    bool hasAlpha() const { return hasAlpha_; }
    bool retainName() const { return retainName_; }
    void setRetainName(bool retain) { retainName_ = retain; }
    // Levels read and not uploaded yet.
    size_t levelCount() const { return imageData_.size(); }

protected:
    CCPVRTexture() = default;
    ~CCPVRTexture() override;

private:
    std::vector<std::vector<uint8_t>> imageData_;
    GLuint name_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t internalFormat_ = 0x8C02;
    uint32_t bpp_ = 4;
    bool hasAlpha_ = false;
    bool retainName_ = false;
    core::Ref<gl::Context> context_;
};
