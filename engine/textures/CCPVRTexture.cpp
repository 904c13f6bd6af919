/*
 * Turns a PVR file on disk into one GL texture with its mipmap chain. Loading runs in a fixed
 * order: the fields are reset, the bytes are read, unpackPVRData splits them into imageData_ and
 * fills in size and format, and createGLTexture sends those levels to GL and then drops them. The
 * upload needs a current GL context, which the object keeps so that the destructor can delete the
 * texture, unless a new owner has claimed the name through setRetainName.
 */
#include "engine/textures/CCPVRTexture.h"

#include "engine/director/CCConfiguration.h"
#include "engine/support/PVRTC.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"

core::Ref<CCPVRTexture> CCPVRTexture::pvrTextureWithContentsOfFile(const std::string& path) {
    return core::makeInitialised(new CCPVRTexture,
                                 [&](CCPVRTexture& t) { return t.initWithContentsOfFile(path); });
}

core::Ref<CCPVRTexture> CCPVRTexture::pvrTextureWithContentsOfURL(const std::string& url) {
    return core::makeInitialised(new CCPVRTexture,
                                 [&](CCPVRTexture& t) { return t.initWithContentsOfURL(url); });
}

bool CCPVRTexture::initWithContentsOfURL(const std::string& url) {
    static const std::string kScheme = "file://";
    if (url.compare(0, kScheme.size(), kScheme) != 0) return false;
    return initWithContentsOfFile(url.substr(kScheme.size()));
}

bool CCPVRTexture::initWithContentsOfFile(const std::string& path) {
    imageData_.clear();
    name_ = 0;
    width_ = height_ = 0;
    hasAlpha_ = retainName_ = false;
    internalFormat_ = 0x8C02;
    std::optional<std::string> bytes = core::readFile(path, kMaxPVRFileBytes);
    if (!bytes) return false;
    return unpackPVRData(std::vector<uint8_t>(bytes->begin(), bytes->end())) && createGLTexture();
}

bool CCPVRTexture::unpackPVRData(const std::vector<uint8_t>& data) {
    PVRContents contents;
    std::string error;
    if (!pvrUnpack(data.data(), data.size(), &contents, &error)) {
        core::log("CCPVRTexture: not a usable PVR file: %s", error.c_str());
        return false;
    }
    // Fields are assigned only after a successful unpack, so a malformed file leaves them as they
    // were.
    imageData_ = std::move(contents.levels);
    internalFormat_ = contents.internalFormat;
    width_ = contents.width;
    height_ = contents.height;
    bpp_ = contents.bpp;
    hasAlpha_ = contents.hasAlpha;
    return true;
}

bool CCPVRTexture::createGLTexture() {
    // A successful upload empties imageData_, so a second call stops here and leaves the existing
    // texture alone.
    if (imageData_.empty()) return false;
    const bool compressed = CCConfiguration::sharedConfiguration()->supportsPVRTC();
    if (name_ != 0) glDeleteTextures(1, &name_);
    context_ = core::Ref<gl::Context>(gl::Context::currentContext());
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uint32_t w = width_, h = height_;
    std::vector<uint8_t> rgba;
    for (size_t level = 0; level < imageData_.size(); ++level) {
        const std::vector<uint8_t>& bytes = imageData_[level];
        GLenum err = GL_NO_ERROR;
        if (compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), internalFormat_, GLsizei(w), GLsizei(h), 0,
                                   GLsizei(bytes.size()), bytes.data());
            err = glGetError();
        } else {
            // No PVRTC in this GL: the level goes up decoded.
            rgba.resize(size_t(w) * h * 4);
            if (!pvrtcDecode(bytes.data(), bytes.size(), w, h, bpp_, rgba.data())) {
                // A failed decode borrows a GL error code to share the log and exit of a refused
                // upload.
                err = GL_INVALID_VALUE;
            } else {
                glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA, GLsizei(w), GLsizei(h), 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, rgba.data());
                err = glGetError();
            }
        }
        if (err != GL_NO_ERROR) {
            core::log("Error uploading compressed texture level: %d. glError: 0x%04X", int(level),
                      unsigned(err));
            // name_ stays set, so the destructor still deletes the partly filled texture.
            return false;
        }
        // GL expects each level at half the previous size but at least 1: 8x2 is followed by 4x1,
        // 2x1 and 1x1.
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    imageData_.clear();
    return true;
}

CCPVRTexture::~CCPVRTexture() {
    if (name_ != 0 && !retainName_ && context_) {
        // A GL name means something only within its share group, so the delete waits for a context
        // of that group to be active.
        gl::ContextScope scope(context_.get(), gl::ContextScope::Needs::ShareGroup);
        if (scope.active()) glDeleteTextures(1, &name_);
    }
}
