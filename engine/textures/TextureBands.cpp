/*
 * Keeps a cursor to the next row: start() makes the storage and resets it, and both upload calls
 * send rows from there and advance it.
 */
#include "engine/textures/TextureBands.h"

#include <algorithm>
#include <utility>

bool TextureBands::start(core::Ref<gfx::Image> image) {
    core::Ref<CCTexture2D> texture = CCTexture2D::alloc();
    // The members change only after this succeeds, so a failed start keeps the earlier state.
    if (!texture->initStorageWithImage(image.get())) return false;
    image_ = std::move(image);
    texture_ = std::move(texture);
    nextRow_ = 0;
    return true;
}

size_t TextureBands::uploadRows(size_t budget, bool atLeastOneRow) {
    if (!texture_ || complete()) return 0;
    const size_t rowBytes = texture_->bytesPerRow();
    // With 8192-byte rows, a budget of 20000 gives 2 rows.
    size_t rows = rowBytes ? budget / rowBytes : 0;
    if (rows == 0 && atLeastOneRow) rows = 1;
    // Clamping before the narrowing to uint32_t keeps the cursor within the texture's height.
    rows = std::min<size_t>(rows, texture_->pixelsHigh() - nextRow_);
    const size_t uploaded = texture_->uploadImageRows(*image_, nextRow_, uint32_t(rows));
    nextRow_ += uint32_t(rows);
    return uploaded;
}

size_t TextureBands::uploadRest() {
    if (!texture_) return 0;
    const size_t uploaded = texture_->uploadImageRows(*image_, nextRow_, texture_->pixelsHigh() - nextRow_);
    nextRow_ = texture_->pixelsHigh();
    return uploaded;
}
