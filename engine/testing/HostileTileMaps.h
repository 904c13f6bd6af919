#pragma once
// Reproducers for the tile-map readers: TGA images (the TGA tile map and the
// image reader under it) and TMX map files, each a name, the file's bytes and
// the outcome a sound reader gives. Large inputs are built here by code. The
// hostile-input tables of the tile-map and support suites run every case in
// a child process; the fuzz seed corpora take the same bytes.
//
// limitDataGrowth is for those children: it caps the private memory the
// process may still map, so a reader that reserves memory for a size a file
// merely claims fails even when it never touches that memory.
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/support/TGAlib.h"
#include "engine/tilemaps/CCTMXXMLParser.h"
#include "engine/tilemaps/CCTileMapAtlas.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace enginetest {

struct HostileTga {
    std::string name;
    std::string bytes;
    int status;  // the TGA_ status tgaLoad must give
};

struct HostileTmx {
    std::string name;
    std::string bytes;
    std::string refusal;  // the assertion message; empty when the map must load
};

// A TGA of width × height pixels of one colour as full run-length packets
// (128 pixels each), cut after `packets` packets when that is smaller.
inline std::string runLengthTga(int width, int height, int depth, uint64_t packets = UINT64_MAX) {
    const assets::Bytes header = assets::tgaHeader(width, height, {10, depth, false, ""});
    std::string out(header.begin(), header.end());
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    const uint64_t count = std::min<uint64_t>(packets, (pixels + 127) / 128);
    std::string packet(size_t(1 + depth / 8), '\x01');
    packet[0] = char(0xFF);  // 128 repeats of the pixel (1, 1, 1)
    out.reserve(out.size() + size_t(count) * packet.size());
    for (uint64_t i = 0; i < count; ++i) out += packet;
    return out;
}

// An uncompressed TGA header with no pixels after it.
inline std::string bareTgaHeader(int width, int height, int depth) {
    const assets::Bytes header = assets::tgaHeader(width, height, {2, depth, false, ""});
    return std::string(header.begin(), header.end());
}

inline std::vector<HostileTga> hostileTgaFiles() {
    return {
        {"run-length 32767 x 32767 (a 33 MB file of 4 GB of pixels)", runLengthTga(32767, 32767, 24),
         TGA_ERROR_UNSUPPORTED},
        {"header of 32767 x 32767 x 32 bits, no pixels", bareTgaHeader(32767, 32767, 32),
         TGA_ERROR_UNSUPPORTED},
        {"header one column over the pixel cap", bareTgaHeader(4097, 4096, 24), TGA_ERROR_UNSUPPORTED},
        {"header of 4096 x 4096 x 32 bits, no pixels", bareTgaHeader(4096, 4096, 32), TGA_ERROR_READING_FILE},
        {"run-length 4096 x 4096 cut after 3 packets", runLengthTga(4096, 4096, 32, 3),
         TGA_ERROR_READING_FILE},
        {"run-length 4096 x 4096 x 32 bits, complete", runLengthTga(4096, 4096, 32), TGA_OK},
    };
}

// TGA tile maps the tile-map atlas must refuse with this reason.
inline std::vector<HostileTmx> hostileTileMapAtlases() {
    return {
        {"run-length 32767 x 32767 map", runLengthTga(32767, 32767, 24), "TileMapAtas cannot load TGA file"},
        {"run-length 2048 x 2048 map, every cell a tile", runLengthTga(2048, 2048, 24),
         "TileMapAtlas: the map 2048x2048 has more than 1048576 cells"},
    };
}

// A map of 32 × 32 tiles with an inline tileset ("tiles.png", 64 × 64) and `body`.
inline std::string hostileMapXml(const std::string& body, const std::string& mapAttributes = "",
                                 const std::string& tilesetAttributes = "") {
    return "<?xml version=\"1.0\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"4\" "
           "height=\"4\" "
           "tilewidth=\"32\" tileheight=\"32\" " +
           mapAttributes + ">\n<tileset name=\"t\" firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\" " +
           tilesetAttributes + "><image source=\"tiles.png\"/></tileset>\n" + body + "</map>\n";
}

// `count` layers of width × height empty tiles, each with its data gzip-compressed.
inline std::string gzipLayers(int count, int width, int height) {
    const assets::Bytes zeros(size_t(width) * size_t(height) * 4, 0);
    const std::string data = "<data encoding=\"base64\" compression=\"gzip\">" +
                             assets::base64Encode(assets::deflateBytes(zeros, true)) + "</data>";
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "<layer name=\"l" + std::to_string(i) + "\" width=\"" + std::to_string(width) +
               "\" height=\"" + std::to_string(height) + "\">" + data + "</layer>\n";
    return out;
}

inline std::vector<HostileTmx> hostileTmxMaps() {
    const std::string budget = "TMX: the map's layers hold more than 4194304 cells in all";
    const std::string oneTile =
        "<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"base64\">AQAAAA==</data></layer>";
    return {
        {"40 layers of 4096 x 4096 in 3.5 MB", hostileMapXml(gzipLayers(40, 4096, 4096)), budget},
        {"two layers of 2048 x 2048 (over the budget summed)",
         hostileMapXml("<layer name=\"a\" width=\"2048\" height=\"2048\"/><layer name=\"b\" width=\"2048\" "
                       "height=\"2048\"/>"),
         budget},
        {"two layers of 2048 x 1024 (the budget exactly)",
         hostileMapXml("<layer name=\"a\" width=\"2048\" height=\"1024\"/><layer name=\"b\" width=\"2048\" "
                       "height=\"1024\"/>"),
         ""},
        {"map tile width 0",
         "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"0\" tileheight=\"32\"/>",
         "TMX: the map's tile size must be positive"},
        {"map tile height negative",
         "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"32\" tileheight=\"-32\"/>",
         "TMX: the map's tile size must be positive"},
        {"tileset tile width 0",
         "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">"
         "<tileset name=\"z\" firstgid=\"1\" tilewidth=\"0\" tileheight=\"32\"/></map>",
         "TMX: tileset 'z' has a non-positive tile size"},
        {"tileset negative spacing", hostileMapXml("", "", "spacing=\"-1\""),
         "TMX: tileset 't' has a negative spacing or margin"},
        {"tileset negative margin", hostileMapXml("", "", "margin=\"-2147483648\""),
         "TMX: tileset 't' has a negative spacing or margin"},
        {"infinite map", hostileMapXml(oneTile, "infinite=\"1\""),
         "TMX: infinite maps (layer data in chunks) are not supported"},
        {"layer data in chunks",
         hostileMapXml("<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"base64\"><chunk x=\"0\" "
                       "y=\"0\" width=\"1\" height=\"1\">AQAAAA==</chunk></data></layer>"),
         "TMX: infinite maps (layer data in chunks) are not supported"},
        {"hexagonal staggered along y",
         "<map orientation=\"hexagonal\" width=\"1\" height=\"1\" tilewidth=\"32\" tileheight=\"32\" "
         "staggeraxis=\"y\" staggerindex=\"odd\"/>",
         "TMX: maps staggered along y (staggeraxis=\"y\") are not supported"},
        {"staggered along y",
         "<map orientation=\"staggered\" width=\"1\" height=\"1\" tilewidth=\"32\" tileheight=\"32\" "
         "staggeraxis=\"y\"/>",
         "TMX: staggered maps are not supported"},
        {"hexagonal with even columns staggered",
         "<map orientation=\"hexagonal\" width=\"1\" height=\"1\" tilewidth=\"32\" tileheight=\"32\" "
         "staggeraxis=\"x\" staggerindex=\"even\"/>",
         "TMX: maps with even columns staggered (staggerindex=\"even\") are not supported"},
        {"image-collection tileset",
         "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">"
         "<tileset name=\"c\" firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\"><tile id=\"0\"><image "
         "source=\"a.png\" width=\"32\" height=\"32\"/></tile></tileset></map>",
         "TMX: image-collection tilesets (an image per tile) are not supported"},
        {"csv layer data",
         hostileMapXml("<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"csv\">1</data></layer>"),
         "TMX: csv layer data is not supported"},
        {"plain XML layer data",
         hostileMapXml("<layer name=\"l\" width=\"1\" height=\"1\"><data><tile gid=\"1\"/></data></layer>"),
         "TMX: plain XML layer data (<tile> elements) is not supported"},
        {"object positions far outside the int range",
         "<map orientation=\"orthogonal\" width=\"1\" height=\"2147483647\" tilewidth=\"32\" "
         "tileheight=\"2147483647\"><objectgroup name=\"g\" x=\"-2147483648\" y=\"-2147483648\"><object "
         "x=\"-2147483648\" y=\"-2147483648\" height=\"-2147483648\"/></objectgroup></map>",
         ""},
    };
}

// Caps the private memory this process may still map at `bytes` more than it
// has now (RLIMIT_DATA over the current VmData). For a child process only.
inline bool limitDataGrowth(uint64_t bytes) {
    std::ifstream status("/proc/self/status");
    std::string line;
    uint64_t dataKiB = 0;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0) dataKiB = std::stoull(line.substr(7));
    if (dataKiB == 0) return false;
    const rlimit limit{rlim_t(dataKiB * 1024 + bytes), rlim_t(dataKiB * 1024 + bytes)};
    return setrlimit(RLIMIT_DATA, &limit) == 0;
}

}  // namespace enginetest
