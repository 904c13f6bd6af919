#include "platform/ui/images/Image.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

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

// One axis of a stretchable image: pieces (source start, length in texels;
// destination start, length in points).
struct Piece {
    float src, srcLen, dst, dstLen;
};
std::vector<Piece> axisPieces(int extent, int cap, float scale, float dest) {
    const float e = float(extent);
    if (cap <= 0 || extent <= 1) return {{0, e, 0, dest}};
    const int c = std::min(cap, extent - 1);
    const float left = float(c) / scale, right = float(extent - c - 1) / scale;
    const float fixed = left + right;
    if (dest <= fixed) {  // the caps shrink in proportion; the stretched cell vanishes
        const float f = fixed > 0 ? dest / fixed : 0;
        return {{0, float(c), 0, left * f}, {float(c + 1), e - float(c + 1), left * f, right * f}};
    }
    return {{0, float(c), 0, left},
            {float(c), 1, left, dest - fixed},
            {float(c + 1), e - float(c + 1), dest - right, right}};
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

void Image::purgeNamedCache() {
    NamedCache& c = cache();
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

core::Ref<Image> Image::stretchable(int leftCapWidth, int topCapHeight) const {
    core::Ref<Image> image = withImage(pixels_.get(), scale_);
    image->leftCap_ = std::max(0, leftCapWidth);
    image->topCap_ = std::max(0, topCapHeight);
    image->stretchable_ = true;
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
            // The stretched centre of a frame picture is often fully clear:
            // drawing it over the whole inside would blend every pixel there
            // for nothing, so it is left out.
            if (col.srcLen == 1 && row.srcLen == 1 && pixels_->pixel(int(col.src), int(row.src))[3] == 0)
                continue;
            out.push_back({gfx::makeRect(col.src, row.src, col.srcLen, row.srcLen),
                           gfx::makeRect(col.dst, row.dst, col.dstLen, row.dstLen)});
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
