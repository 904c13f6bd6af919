#include "platform/ui/images/Image.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "platform/core/ApplicationNotifications.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/JpegWriter.h"
#include "platform/gfx/PngWriter.h"

namespace ui {
namespace {

struct CacheEntry {
    core::Ref<Image> strong;  // dropped by a memory warning
    core::Weak<Image> weak;
};

struct NamedCache {
    std::map<std::string, CacheEntry> entries;
    std::set<std::string> reportedMissing;
    core::Ref<core::Object> observer;
};

NamedCache& cache() {
    static NamedCache* c = [] {
        auto* made = new NamedCache;
        made->observer = core::NotificationCenter::defaultCenter().addObserverForName(
            core::kApplicationDidReceiveMemoryWarningNotification, nullptr,
            [](core::Notification*) { Image::purgeNamedCache(); });
        return made;
    }();
    return *c;
}

bool hasExtension(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The bundle path of `file` (a relative path), else of the first file of that
// base name in a subfolder, in name order.
std::optional<std::string> findInBundle(const std::string& file) {
    core::Bundle* bundle = core::Bundle::mainBundle();
    if (auto path = bundle->pathForResource(file)) return path;
    if (file.find('/') != std::string::npos) return std::nullopt;
    std::error_code ec;
    std::vector<std::string> found;
    for (std::filesystem::recursive_directory_iterator it(bundle->bundlePath(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it.depth() > 8) it.disable_recursion_pending();
        if (it->is_regular_file(ec) && it->path().filename() == file) found.push_back(it->path().string());
    }
    if (found.empty()) return std::nullopt;
    return *std::min_element(found.begin(), found.end());
}

float scaleOfName(const std::string& file) {
    const size_t dot = file.rfind('.');
    const std::string stem = file.substr(0, dot);
    return stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0 ? 2.0f : 1.0f;
}

// One axis of a stretchable image has up to three cells: the cap, the
// stretched texel after it and the rest; without a cap, the whole axis is
// cell 0. The texels of cell `cell`, [first, second).
std::pair<int, int> cellTexels(int extent, int cap, int cell) {
    if (cap <= 0 || extent <= 1) return cell == 0 ? std::pair(0, extent) : std::pair(0, 0);
    const int c = std::min(cap, extent - 1);
    const std::pair<int, int> cells[] = {{0, c}, {c, c + 1}, {c + 1, extent}};
    return cells[cell];
}

bool isStretchedCell(int extent, int cap, int cell) {
    return cap > 0 && extent > 1 && cell == 1;
}

// The texels of a cell [first, last) that drawing it shows when the texels
// it samples are clear outside [minUsed, maxUsed]: a pixel sampling at x
// mixes texels floor(x - 0.5) and the next, so beyond one texel from the
// non-clear ones it mixes clear ones only. Never one texel out of more: the
// compositor samples a one-texel slice at its centre, as a stretched one.
std::pair<int, int> keptTexels(int first, int last, int minUsed, int maxUsed) {
    int from = std::max(first, minUsed - 1), to = std::min(last, maxUsed + 2);
    if (to - from == 1 && last - first > 1) {
        if (to < last)
            ++to;
        else
            --from;
    }
    return {from, to};
}

// Pieces of one axis: a cell's source (start, length in texels) drawn at a
// destination (start, length in points).
struct Piece {
    int cell;
    float src, srcLen, dst, dstLen;
};
std::vector<Piece> axisPieces(int extent, int cap, float scale, float dest) {
    const float e = float(extent);
    if (cap <= 0 || extent <= 1) return {{0, 0, e, 0, dest}};
    const int c = std::min(cap, extent - 1);
    const float left = float(c) / scale, right = float(extent - c - 1) / scale;
    const float fixed = left + right;
    if (dest <= fixed) {  // the caps shrink in proportion; the stretched cell vanishes
        const float f = fixed > 0 ? dest / fixed : 0;
        return {{0, 0, float(c), 0, left * f}, {2, float(c + 1), e - float(c + 1), left * f, right * f}};
    }
    return {{0, 0, float(c), 0, left},
            {1, float(c), 1, left, dest - fixed},
            {2, float(c + 1), e - float(c + 1), dest - right, right}};
}

// The part [first, last) of `piece` (its source texels), at the same scale.
Piece trimmed(const Piece& piece, int first, int last) {
    if (float(first) == piece.src && float(last - first) == piece.srcLen) return piece;
    const float pointsPerTexel = piece.dstLen / piece.srcLen;
    return {piece.cell, float(first), float(last - first),
            piece.dst + (float(first) - piece.src) * pointsPerTexel, float(last - first) * pointsPerTexel};
}

}  // namespace

core::Ref<Image> Image::withImage(gfx::Image* pixels, float scale) {
    if (!pixels) return nullptr;
    core::Ref<Image> image(new Image);
    image->pixels_ = core::Ref<gfx::Image>(pixels);
    image->scale_ = scale > 0 ? scale : 1;
    return image;
}

core::Ref<Image> Image::fromData(const void* data, size_t length, float scale) {
    core::Ref<gfx::Image> pixels = gfx::Image::imageWithData(data, length);
    return withImage(pixels.get(), scale);
}

core::Ref<Image> Image::named(const std::string& name) {
    if (name.empty()) return nullptr;
    NamedCache& c = cache();
    auto it = c.entries.find(name);
    if (it != c.entries.end()) {
        if (it->second.strong) return it->second.strong;
        if (core::Ref<Image> alive = it->second.weak.lock()) {
            it->second.strong = alive;
            return alive;
        }
    }
    const std::string file = hasExtension(name) ? name : name + ".png";
    core::Ref<Image> image;
    if (auto path = findInBundle(file)) {
        core::Ref<gfx::Image> pixels = gfx::Image::imageWithContentsOfFile(*path);
        image = withImage(pixels.get(), scaleOfName(file));
    }
    if (!image) {
        if (c.reportedMissing.insert(name).second)
            core::log("ui::Image: no image named \"%s\"", name.c_str());
        return nullptr;
    }
    c.entries[name] = CacheEntry{image, core::Weak<Image>(image)};
    return image;
}

core::Ref<Image> Image::namedIfBundled(const std::string& name) {
    if (name.empty() || !findInBundle(hasExtension(name) ? name : name + ".png")) return nullptr;
    return named(name);
}

void Image::purgeNamedCache() {
    NamedCache& c = cache();
    c.reportedMissing.clear();
    for (auto it = c.entries.begin(); it != c.entries.end();) {
        it->second.strong = nullptr;
        if (!it->second.weak.lock())
            it = c.entries.erase(it);
        else
            ++it;
    }
}

size_t Image::strongCacheCount() {
    size_t n = 0;
    for (const auto& [name, entry] : cache().entries) n += entry.strong ? 1 : 0;
    return n;
}

gfx::Size Image::size() const {
    return {float(pixels_->width()) / scale_, float(pixels_->height()) / scale_};
}

// The texels of one of the nine cells (columns: left cap, stretched column,
// the rest; rows alike) that drawing the cell can show: from x0 to x1 and y0
// to y1 (exclusive); x0 == x1 when none. The scans stop at the first
// non-clear texel from each side, so a frame picture costs a few texels.
Image::DrawnPart Image::drawnPart(const gfx::Image& p, int leftCap, int topCap, int col, int row) {
    const int w = p.width(), h = p.height();
    const auto clear = [&p](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (p.pixel(x, y)[3] != 0) return false;
        return true;
    };
    const auto [x0, x1] = cellTexels(w, leftCap, col);
    const auto [y0, y1] = cellTexels(h, topCap, row);
    if (x0 >= x1 || y0 >= y1) return {};
    // The texels drawing the cell samples: a stretched texel is sampled at
    // its centre only; elsewhere bilinear filtering reaches one texel past
    // each side.
    const bool stretchedX = isStretchedCell(w, leftCap, col);
    const bool stretchedY = isStretchedCell(h, topCap, row);
    const int sx0 = stretchedX ? x0 : std::max(0, x0 - 1), sx1 = stretchedX ? x1 : std::min(w, x1 + 1);
    const int sy0 = stretchedY ? y0 : std::max(0, y0 - 1), sy1 = stretchedY ? y1 : std::min(h, y1 + 1);
    int minX = sx0, maxX = sx1 - 1, minY = sy0, maxY = sy1 - 1;
    while (minX <= maxX && clear(minX, minX + 1, sy0, sy1)) ++minX;
    if (minX > maxX) return {};  // all clear: drawing it changes nothing
    while (clear(maxX, maxX + 1, sy0, sy1)) --maxX;
    while (clear(sx0, sx1, minY, minY + 1)) ++minY;
    while (clear(sx0, sx1, maxY, maxY + 1)) --maxY;
    DrawnPart part;
    std::tie(part.x0, part.x1) = stretchedX ? std::pair(x0, x1) : keptTexels(x0, x1, minX, maxX);
    std::tie(part.y0, part.y1) = stretchedY ? std::pair(y0, y1) : keptTexels(y0, y1, minY, maxY);
    return part;
}

core::Ref<Image> Image::stretchable(int leftCapWidth, int topCapHeight) const {
    core::Ref<Image> image = withImage(pixels_.get(), scale_);
    image->leftCap_ = std::max(0, leftCapWidth);
    image->topCap_ = std::max(0, topCapHeight);
    image->stretchable_ = true;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            image->drawnParts_[size_t(row * 3 + col)] =
                drawnPart(*image->pixels_, image->leftCap_, image->topCap_, col, row);
    return image;
}

std::vector<Image::Slice> Image::slices(gfx::Size size) const {
    const int w = pixels_->width(), h = pixels_->height();
    if (!stretchable_)
        return {{gfx::makeRect(0, 0, float(w), float(h)), gfx::makeRect(0, 0, size.width, size.height)}};
    std::vector<Slice> out;
    for (const Piece& row : axisPieces(h, topCap_, scale_, size.height))
        for (const Piece& col : axisPieces(w, leftCap_, scale_, size.width)) {
            if (row.srcLen <= 0 || col.srcLen <= 0 || row.dstLen <= 0 || col.dstLen <= 0) continue;
            // A frame picture's centre and the inner part of its edges are
            // fully clear: blending them over the inside would change
            // nothing, so each slice keeps the texels it can show (the
            // non-clear ones and the one filtering reaches past them).
            const DrawnPart& part = drawnParts_[size_t(row.cell * 3 + col.cell)];
            if (part.x0 >= part.x1) continue;
            const Piece c = trimmed(col, part.x0, part.x1), r = trimmed(row, part.y0, part.y1);
            out.push_back({gfx::makeRect(c.src, r.src, c.srcLen, r.srcLen),
                           gfx::makeRect(c.dst, r.dst, c.dstLen, r.dstLen)});
        }
    return out;
}

std::vector<uint8_t> Image::pngData() const {
    std::vector<uint8_t> out;
    if (!gfx::encodePng(pixels_->rgba(), pixels_->width(), pixels_->height(), 4, size_t(pixels_->width()) * 4,
                        &out))
        out.clear();
    return out;
}

std::vector<uint8_t> Image::jpegData(float quality) const {
    std::vector<uint8_t> out;
    if (!gfx::encodeJpeg(pixels_->rgba(), pixels_->width(), pixels_->height(), 4,
                         size_t(pixels_->width()) * 4, std::clamp(quality, 0.0f, 1.0f), &out))
        out.clear();
    return out;
}

std::string Image::description() const {
    const gfx::Size s = size();
    return core::describe(this, "size = %gx%g | scale = %g%s", s.width, s.height, scale_,
                          stretchable_ ? core::format(" | caps = %i,%i", leftCap_, topCap_).c_str() : "");
}

}  // namespace ui
