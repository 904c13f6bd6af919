#pragma once
// Malformed and hostile property lists, by name, for the hostile-input table
// of platform_core_tests and for fuzz seed corpora. Each input is built by
// code (large ones included); none is a valid property list.
//
// Also the byte builders for binary property lists that tests use to craft
// their own objects, and the property lists the user-defaults store must
// refuse although they read (hostileUserDefaults).
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace core::testing {

// Big-endian `v` in `bytes` bytes.
inline std::string bigEndian(uint64_t v, int bytes) {
    std::string out(size_t(bytes), '\0');
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) out[size_t(i)] = char(v & 0xFF);
    return out;
}

// The 32-byte trailer of a binary property list.
inline std::string binaryPropertyListTrailer(int offsetSize, int refSize, uint64_t objects, uint64_t top,
                                             uint64_t offsetTable) {
    std::string trailer(6, '\0');
    trailer += char(offsetSize);
    trailer += char(refSize);
    return trailer + bigEndian(objects, 8) + bigEndian(top, 8) + bigEndian(offsetTable, 8);
}

// A binary property list made of raw objects (2-byte references and offsets).
inline std::string binaryPropertyList(const std::vector<std::string>& objects, uint16_t top = 0) {
    std::string out = "bplist00";
    std::vector<uint16_t> offsets;
    for (const std::string& o : objects) {
        offsets.push_back(uint16_t(out.size()));
        out += o;
    }
    const uint64_t table = out.size();
    for (uint16_t off : offsets) out += bigEndian(off, 2);
    return out + binaryPropertyListTrailer(2, 2, objects.size(), top, table);
}

// A 2-byte object reference.
inline std::string binaryReference(uint16_t r) {
    return bigEndian(r, 2);
}

// An array object holding the given references (fewer than 15).
inline std::string binaryArrayObject(const std::vector<uint16_t>& refs) {
    std::string o(1, char(0xA0 | refs.size()));
    for (uint16_t r : refs) o += binaryReference(r);
    return o;
}

// `levels` arrays, each holding the next, around an empty one, as XML.
inline std::string nestedXmlArrays(size_t levels) {
    std::string xml = "<plist version=\"1.0\">";
    for (size_t i = 0; i < levels; ++i) xml += "<array>";
    for (size_t i = 0; i < levels; ++i) xml += "</array>";
    return xml + "</plist>";
}

inline std::vector<std::pair<std::string, std::string>> hostilePropertyLists() {
    std::vector<std::pair<std::string, std::string>> inputs;
    // An offset table that starts inside the trailer (found by fuzz_plist).
    std::string tableInTrailer = binaryPropertyList({binaryArrayObject({})});
    tableInTrailer.back() = char(tableInTrailer.size() - 16);
    inputs.emplace_back("BinaryOffsetTableInTrailer", std::move(tableInTrailer));
    // The same in a 40-byte file: its size used to wrap below zero, and the
    // table was read past the end of the file.
    inputs.emplace_back("BinaryOffsetTableInTrailerOf40Bytes",
                        "bplist00" + binaryPropertyListTrailer(8, 1, 1, 0, 39));
    // The same with a huge object count: the reader used to reserve per-object
    // state for it and end on a length error.
    inputs.emplace_back("BinaryOffsetTableInTrailerHugeCount",
                        "bplist00" + binaryPropertyListTrailer(1, 1, uint64_t(1) << 62, 0, 20));
    // An offset table before the header.
    inputs.emplace_back("BinaryOffsetTableInHeader",
                        "bplist00" + std::string(1, char(0x08)) + binaryPropertyListTrailer(1, 1, 1, 0, 2));
    // Dictionaries { key: "x" } whose key the library would assert on (found by fuzz_plist).
    auto dictWithKey = [](std::string key) {
        return binaryPropertyList(
            {std::string(1, char(0xD1)) + binaryReference(1) + binaryReference(2), std::move(key), "\x51x"});
    };
    inputs.emplace_back("BinaryKeyWithNul", dictWithKey(std::string("\x62\0a\0\0", 5)));  // UTF-16 "a\0"
    inputs.emplace_back("BinaryKeyWithZeroByte", dictWithKey(std::string("\x52"
                                                                         "a\0",
                                                                         3)));  // ASCII "a\0"
    inputs.emplace_back("BinaryKeyNotAString", dictWithKey("\x10\x05"));        // the integer 5
    // A UTF-16 key cut by the offset table.
    inputs.emplace_back(
        "BinaryKeyBeyondItsObject",
        binaryPropertyList({std::string{char(0xD1)} + binaryReference(1) + binaryReference(2),
                            std::string{char(0x6F), char(0x10), char(0x7F)}, std::string(1, char(0x09))}));
    // 175,000 nested arrays overflowed the stack inside the XML reader.
    inputs.emplace_back("XmlNestedFarTooDeep", nestedXmlArrays(175000));
    // Dictionaries opened and never closed, each behind a key.
    std::string opened = "<plist>";
    for (int i = 0; i < 175000; ++i) opened += "<dict><key>k</key>";
    inputs.emplace_back("XmlOpenedFarTooDeep", std::move(opened));
    return inputs;
}

// A binary property list { "k": <the object> }.
inline std::string binaryDictionaryWithValue(std::string object) {
    return binaryPropertyList(
        {std::string(1, char(0xD1)) + binaryReference(1) + binaryReference(2), "\x51k", std::move(object)});
}

// A binary date object (seconds since 2001 as a big-endian double).
inline std::string binaryDateObject(double seconds) {
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof seconds);
    std::memcpy(&bits, &seconds, sizeof bits);
    return "\x33" + bigEndian(bits, 8);
}

// An XML dictionary of `count` keys "k0" … each holding <true/>.
inline std::string xmlDictionaryWithKeys(size_t count) {
    std::string xml = "<plist version=\"1.0\"><dict>";
    for (size_t i = 0; i < count; ++i) xml += "<key>k" + std::to_string(i) + "</key><true/>";
    return xml + "</dict></plist>";
}

// Property lists that read as dictionaries but that the user-defaults store
// must refuse (and keep aside): values its writer cannot write back, and
// files past its 1 MiB cap. Valid property lists otherwise.
inline std::vector<std::pair<std::string, std::string>> hostileUserDefaults() {
    std::vector<std::pair<std::string, std::string>> inputs;
    // UTF-16 "a\0b": the library keeps its zero character.
    inputs.emplace_back("BinaryStringWithNul", binaryDictionaryWithValue(std::string("\x63\0a\0\0\0b", 7)));
    // Half a second before the earliest whole second the writer can hold.
    inputs.emplace_back("BinaryDateBeforeTheWritersRange",
                        binaryDictionaryWithValue(binaryDateObject(-2147483648.5)));
    // 300,000 keys: minutes inside the property-list library, were it parsed.
    inputs.emplace_back("XmlKeysPastTheCap", xmlDictionaryWithKeys(300000));
    // A small valid store padded past the cap.
    inputs.emplace_back("XmlPaddedPastTheCap",
                        "<plist version=\"1.0\"><dict/></plist>" + std::string(size_t{1} << 20, ' '));
    return inputs;
}

}  // namespace core::testing
