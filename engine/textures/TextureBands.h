#pragma once
// An image's texture made a band of rows at a time, so that a large picture
// goes up over several turns of the main loop instead of holding one frame:
// the texture's storage is made first, then each call uploads as many whole
// rows (the power-of-two padding included) as a byte budget allows. The
// texture is handed out only once every row is in (texture()); until then
// nothing may draw it.
//
// Ownership: keeps the image and the texture until it is destroyed.
// Threads: main thread, with the texture's context or one of its share group
// current for start() and uploadRows().
#include <cstddef>
#include <cstdint>

#include "engine/textures/CCTexture2D.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Image.h"

class TextureBands {
public:
    // Makes the texture's storage for `image` (CCTexture2D::initStorageWithImage);
    // false when there is no image or it is too large for a texture.
    bool start(core::Ref<gfx::Image> image);
    bool started() const { return bool(texture_); }
    // Uploads the next whole rows whose bytes fit in `budget`, at least one
    // row when `atLeastOneRow`; returns the bytes uploaded (0 when not
    // started, complete, or no row fits).
    size_t uploadRows(size_t budget, bool atLeastOneRow);
    // Uploads every row left; returns the bytes uploaded.
    size_t uploadRest();
    bool complete() const { return texture_ && nextRow_ == texture_->pixelsHigh(); }
    // The texture once complete, else null.
    core::Ref<CCTexture2D> texture() const { return complete() ? texture_ : nullptr; }
    const gfx::Image* image() const { return image_.get(); }

private:
    core::Ref<gfx::Image> image_;
    core::Ref<CCTexture2D> texture_;
    uint32_t nextRow_ = 0;  // the first row not yet uploaded
};
