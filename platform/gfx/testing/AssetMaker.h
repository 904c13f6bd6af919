#pragma once
// Makers of sample files for the tests, the fuzz corpora and the asset tool:
// PNG (every colour type and depth), JPEG, GIF, TGA (plain and run-length),
// PVR version 2 with PVRTC blocks of known colours, gzip/zlib and Base64.
// Header-only: the tests include it and link the libraries platform_gfx
// already brings (libpng, libjpeg, giflib, zlib).
//
// Images are described by 8-bit RGBA pixels, rows top first; the makers
// convert to the file's layout.
//
// Sections: pixels and files · PNG · JPEG · GIF · TGA · PVR · Compression and
//   Base64
// jpeglib.h uses size_t and FILE without declaring them.
#include <cstddef>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ReadFile.h"

namespace assets {

// --- pixels and files -------------------------------------------------------------

using Bytes = std::vector<uint8_t>;

struct Rgba {
    uint8_t r, g, b, a;
};

// width × height pixels of one colour.
inline Bytes solid(int width, int height, Rgba c) {
    Bytes out(size_t(width) * height * 4);
    for (size_t i = 0; i < out.size(); i += 4)
        out[i] = c.r, out[i + 1] = c.g, out[i + 2] = c.b, out[i + 3] = c.a;
    return out;
}

// Each pixel a function of its position.
template <class F>
Bytes pattern(int width, int height, F f) {
    Bytes out(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba c = f(x, y);
            uint8_t* p = &out[(size_t(y) * width + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return out;
}

inline void writeFile(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// The file's bytes, empty when it cannot be read.
inline Bytes readFile(const std::string& path) {
    const std::optional<std::string> bytes = core::readFile(path);
    return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes();
}

// --- PNG -------------------------------------------------------------------------

struct PngOptions {
    int colorType = PNG_COLOR_TYPE_RGBA;  // GRAY, GRAY_ALPHA, PALETTE, RGB, RGBA
    int bitDepth = 8;                     // 1, 2, 4, 8 or 16 as the type allows
    bool transparentBlack = false;        // a tRNS entry: black (or palette index 0) is transparent
    bool interlaced = false;
};

// Encodes RGBA pixels: grey types take the red channel (scaled to the
// depth), palettes are built from the distinct colours (at most 256).
inline Bytes encodePng(const Bytes& rgba, int width, int height, PngOptions o = {}) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), o.bitDepth, o.colorType,
                 o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
    auto paletteIndex = [&](const uint8_t* p) {
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i].red == p[0] && palette[i].green == p[1] && palette[i].blue == p[2] &&
                paletteAlpha[i] == p[3])
                return int(i);
        palette.push_back(png_color{p[0], p[1], p[2]});
        paletteAlpha.push_back(p[3]);
        return int(palette.size() - 1);
    };
    const int channels = o.colorType == PNG_COLOR_TYPE_GRAY || o.colorType == PNG_COLOR_TYPE_PALETTE ? 1
                         : o.colorType == PNG_COLOR_TYPE_GRAY_ALPHA                                  ? 2
                         : o.colorType == PNG_COLOR_TYPE_RGB                                         ? 3
                                                                                                     : 4;
    const int maxValue = (1 << o.bitDepth) - 1;
    std::vector<std::vector<int>> samples(size_t(height), std::vector<int>(size_t(width) * channels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            int* s = &samples[size_t(y)][size_t(x) * channels];
            auto scale = [&](uint8_t v) { return (v * maxValue + 127) / 255; };
            switch (o.colorType) {
                case PNG_COLOR_TYPE_PALETTE:
                    s[0] = paletteIndex(p);
                    break;
                case PNG_COLOR_TYPE_GRAY:
                    s[0] = scale(p[0]);
                    break;
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    s[0] = scale(p[0]), s[1] = scale(p[3]);
                    break;
                default:
                    for (int c = 0; c < channels; ++c) s[c] = scale(p[c]);
            }
        }
    if (o.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        bool anyAlpha = false;
        for (uint8_t a : paletteAlpha) anyAlpha |= a != 255;
        if (anyAlpha) png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
    } else if (o.transparentBlack) {
        png_color_16 black{};
        png_set_tRNS(png, info, nullptr, 0, &black);
    }
    png_write_info(png, info);
    // Pack the samples into rows of the chosen depth.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<Bytes> rows(size_t(height), Bytes(rowBytes, 0));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < height; ++y) {
        Bytes& row = rows[size_t(y)];
        const std::vector<int>& s = samples[size_t(y)];
        for (size_t i = 0; i < s.size(); ++i) {
            if (o.bitDepth == 16) {
                row[i * 2] = uint8_t(s[i] >> 8), row[i * 2 + 1] = uint8_t(s[i]);
            } else if (o.bitDepth == 8) {
                row[i] = uint8_t(s[i]);
            } else {
                const size_t bit = i * size_t(o.bitDepth);
                row[bit / 8] |= uint8_t(s[i] << (8 - o.bitDepth - bit % 8));
            }
        }
        rowPointers.push_back(row.data());
    }
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// --- JPEG ------------------------------------------------------------------------

// A baseline JPEG of the RGBA pixels (grey from the red channel when `gray`),
// or a progressive one when asked.
inline Bytes encodeJpeg(const Bytes& rgba, int width, int height, bool gray = false, int quality = 95,
                        bool progressive = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(size_t(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = &rgba[size_t(cinfo.next_scanline) * width * 4];
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < cinfo.input_components; ++c)
                row[size_t(x) * cinfo.input_components + c] = src[x * 4 + c];
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(mem, mem + memSize);
    std::free(mem);
    return out;
}

// --- GIF -------------------------------------------------------------------------

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    Bytes indices;         // width × height colour indices, rows top first
    int transparent = -1;  // the index drawn transparent, or -1
    bool interlaced = false;
};

// A colour index below `colours` that looks random at each x, y (the same on
// every call): frames of it compress badly, so their data spans many blocks.
inline uint8_t noiseIndex(int x, int y, int colours) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return uint8_t(h % uint32_t(colours));
}

// A GIF89a with a `width` × `height` screen, `palette` as its global colour
// table (padded to a power of two) and the frames in order.
inline Bytes encodeGif(int width, int height, const std::vector<Rgba>& palette,
                       const std::vector<GifFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int length) {
            auto* bytes = static_cast<Bytes*>(g->UserData);
            bytes->insert(bytes->end(), data, data + length);
            return length;
        },
        &error);
    if (!gif) throw std::runtime_error("EGifOpen failed");
    int colours = 2;
    while (colours < int(palette.size())) colours *= 2;
    std::vector<GifColorType> table(size_t(colours), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        table[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
    ColorMapObject* map = GifMakeMapObject(colours, table.data());
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    for (const GifFrame& f : frames) {
        if (f.transparent >= 0) {
            const GifByteType control[4] = {1, 0, 0, GifByteType(f.transparent)};
            ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
        }
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr) == GIF_OK;
        std::vector<int> rows;
        for (auto [start, step] : f.interlaced
                                      ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                                      : std::vector<std::pair<int, int>>{{0, 1}})
            for (int y = start; y < f.height; y += step) rows.push_back(y);
        for (int y : rows) {
            Bytes line(f.indices.begin() + ptrdiff_t(y) * f.width,
                       f.indices.begin() + ptrdiff_t(y + 1) * f.width);
            ok = ok && EGifPutLine(gif, line.data(), f.width) == GIF_OK;
        }
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("encoding a GIF failed");
    return out;
}

// A GIF89a of one frame covering its screen, with `palette` (at most 256
// colours, padded to a power of two) and the frame's data written as one
// literal code a pixel at `minimumCodeSize` bits (up to 11), with no clear
// code after the first: the code table fills and the codes stay at the
// format's 12-bit limit. The writer a test needs for code sizes larger than
// the colour table's, which the library's encoder never writes.
inline Bytes encodeGifOfLiteralCodes(int width, int height, const std::vector<Rgba>& palette,
                                     const Bytes& indices, int minimumCodeSize) {
    int bits = 1;
    while ((1 << bits) < int(palette.size())) ++bits;
    Bytes out = {'G',
                 'I',
                 'F',
                 '8',
                 '9',
                 'a',
                 uint8_t(width),
                 uint8_t(width >> 8),
                 uint8_t(height),
                 uint8_t(height >> 8),
                 uint8_t(0x80 | (bits - 1)),
                 0,
                 0};
    for (int i = 0; i < (1 << bits); ++i) {
        const Rgba c = i < int(palette.size()) ? palette[size_t(i)] : Rgba{0, 0, 0, 255};
        out.insert(out.end(), {c.r, c.g, c.b});
    }
    out.insert(out.end(), {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                           uint8_t(height >> 8), 0, uint8_t(minimumCodeSize)});
    Bytes codes;
    uint32_t buffer = 0;
    int buffered = 0, width_ = minimumCodeSize + 1, next = (1 << minimumCodeSize) + 2;
    auto put = [&](int code) {
        buffer |= uint32_t(code) << buffered;
        for (buffered += width_; buffered >= 8; buffered -= 8, buffer >>= 8) codes.push_back(uint8_t(buffer));
    };
    put(1 << minimumCodeSize);  // clear
    for (size_t i = 0; i < indices.size(); ++i) {
        put(indices[i]);
        // The reader makes a string of each code after the first, widening
        // its codes as its table grows, up to 12 bits.
        if (i > 0 && next < 4096 && ++next == 1 << width_ && width_ < 12) ++width_;
    }
    put((1 << minimumCodeSize) + 1);  // end
    if (buffered > 0) codes.push_back(uint8_t(buffer));
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), codes.begin() + std::ptrdiff_t(at), codes.begin() + std::ptrdiff_t(at + n));
    }
    out.insert(out.end(), {0, ';'});
    return out;
}

// --- TGA -------------------------------------------------------------------------

struct TgaOptions {
    int type = 2;           // 2 true colour, 3 grey, 10 run-length true colour
    int depth = 32;         // bits per pixel: 8 (grey), 24, 32
    bool topFirst = false;  // descriptor bit 0x20
    std::string id;         // the image ID field
};

inline Bytes tgaHeader(int width, int height, const TgaOptions& o) {
    Bytes h(18, 0);
    h.reserve(18 + o.id.size());
    h[0] = uint8_t(o.id.size());
    h[2] = uint8_t(o.type);
    h[12] = uint8_t(width), h[13] = uint8_t(width >> 8);
    h[14] = uint8_t(height), h[15] = uint8_t(height >> 8);
    h[16] = uint8_t(o.depth);
    h[17] = uint8_t((o.topFirst ? 0x20 : 0) | (o.depth == 32 ? 8 : 0));
    h.insert(h.end(), o.id.begin(), o.id.end());
    return h;
}

// The file's pixel bytes (B, G, R(, A), or grey) in file row order.
inline Bytes tgaPixels(const Bytes& rgba, int width, int height, const TgaOptions& o) {
    Bytes px;
    const int bytes = o.depth / 8;
    for (int row = 0; row < height; ++row) {
        const int y = o.topFirst ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            if (bytes == 1) {
                px.push_back(p[0]);
            } else {
                px.push_back(p[2]), px.push_back(p[1]), px.push_back(p[0]);
                if (bytes == 4) px.push_back(p[3]);
            }
        }
    }
    return px;
}

inline Bytes encodeTga(const Bytes& rgba, int width, int height, TgaOptions o = {}) {
    Bytes out = tgaHeader(width, height, o);
    const Bytes px = tgaPixels(rgba, width, height, o);
    const size_t step = size_t(o.depth / 8);
    if (o.type != 10) {
        out.insert(out.end(), px.begin(), px.end());
        return out;
    }
    // Run-length packets: runs of equal pixels, raw packets otherwise (at most 128 each).
    const size_t n = px.size() / step;
    auto same = [&](size_t a, size_t b) { return std::memcmp(&px[a * step], &px[b * step], step) == 0; };
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        while (i + run < n && run < 128 && same(i, i + run)) ++run;
        if (run > 1) {
            out.push_back(uint8_t(0x80 | (run - 1)));
            out.insert(out.end(), px.begin() + long(i * step), px.begin() + long((i + 1) * step));
            i += run;
            continue;
        }
        size_t raw = 1;
        while (i + raw < n && raw < 128 && !(i + raw + 1 < n && same(i + raw, i + raw + 1))) ++raw;
        out.push_back(uint8_t(raw - 1));
        out.insert(out.end(), px.begin() + long(i * step), px.begin() + long((i + raw) * step));
        i += raw;
    }
    return out;
}

// --- PVR ---------------------------------------------------------------------------

// A PVRTC colour word with opaque colours A and B (5 bits per channel;
// A's blue keeps its top 4 bits) and the modulation-mode flag.
inline uint32_t pvrtcColorWord(Rgba a, Rgba b, bool modeFlag = false) {
    const uint32_t ca =
        0x8000u | uint32_t(a.r >> 3) << 10 | uint32_t(a.g >> 3) << 5 | uint32_t(a.b >> 4) << 1;
    const uint32_t cb = 0x8000u | uint32_t(b.r >> 3) << 10 | uint32_t(b.g >> 3) << 5 | uint32_t(b.b >> 3);
    return (ca | (modeFlag ? 1u : 0u)) | cb << 16;
}

// One level whose every block has the same colours and modulation word.
inline Bytes pvrtcLevel(uint32_t width, uint32_t height, uint32_t bpp, uint32_t modulation,
                        uint32_t colorWord) {
    const uint32_t across = std::max(width / (bpp == 4 ? 4u : 8u), 2u), down = std::max(height / 4, 2u);
    Bytes out;
    for (uint32_t i = 0; i < across * down; ++i)
        for (uint32_t word : {modulation, colorWord})
            for (int k = 0; k < 4; ++k) out.push_back(uint8_t(word >> (8 * k)));
    return out;
}

struct PvrOptions {
    uint32_t pixelType = 25;  // 24 PVRTC 2 bpp, 25 PVRTC 4 bpp
    uint32_t alphaMask = 0;
    const char* tag = "PVR!";
    int64_t dataLength = -1;  // the header's word; -1: the levels' total
};

inline Bytes encodePvr(uint32_t width, uint32_t height, const std::vector<Bytes>& levels, PvrOptions o = {}) {
    Bytes data;
    for (const Bytes& l : levels) data.insert(data.end(), l.begin(), l.end());
    const uint32_t words[13] = {52,
                                height,
                                width,
                                uint32_t(levels.size() ? levels.size() - 1 : 0),
                                o.pixelType,
                                uint32_t(o.dataLength < 0 ? data.size() : uint64_t(o.dataLength)),
                                o.pixelType == 25 ? 4u : 2u,
                                0,
                                0,
                                0,
                                o.alphaMask,
                                0,
                                1};
    Bytes out;
    for (int i = 0; i < 13; ++i)
        for (int k = 0; k < 4; ++k) out.push_back(uint8_t(words[i] >> (8 * k)));
    std::memcpy(&out[44], o.tag, 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// --- Compression and Base64 ---------------------------------------------------------

// zlib (windowBits 15) or gzip (31) data.
inline Bytes deflateBytes(const Bytes& in, bool gzip) {
    z_stream s{};
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, uLong(in.size())) + 32);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline std::string base64Encode(const Bytes& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        const uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                           (i + 2 < in.size() ? in[i + 2] : 0);
        out += k[v >> 18 & 63];
        out += k[v >> 12 & 63];
        out += i + 1 < in.size() ? k[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? k[v & 63] : '=';
    }
    return out;
}

}  // namespace assets
