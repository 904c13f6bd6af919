#pragma once
// Keyed binary streams for the readers' tests and the fuzz seeds: a sample
// record written by the real writers (both key variants), and hostile
// streams that every reader must refuse with a clear error (truncated values
// and keys, sizes past the end, nesting past the limit, wrong roots, unknown
// markers and trailing bytes), well-formed streams whose series counts run
// past what they hold, and well-formed streams whose look-ups would be slow
// (slowKeyedBinarySeries). Header-only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "online/kernel/serializer/OFBinaryKeyedFormat.h"
#include "online/kernel/serializer/OFBinaryKeyedWriter.h"
#include "online/kernel/serializer/OFISerializer.h"

namespace kernel::testing {

// A small record with every value type, a nested scope and a series.
struct SampleScore {
    std::string leaderboard = "623114";
    int score = -42;
    unsigned int kms = 3000000000u;
    long long points = -9000000000LL;
    float ratio = 0.25f;
    double seconds = 1.5e300;
    bool hasBlob = true;
    OFText player = std::string("Zo\xC3\xAB");  // Zoë
    std::vector<OFText> tags = {std::string("fast"), std::string(), std::string("caf\xC3\xA9")};

    void serialize(OFISerializer* s) {
        s->io("leaderboard_id", leaderboard);
        s->io("score", score);
        s->io("kms", kms);
        s->io("points", points);
        s->io("ratio", ratio);
        s->io("seconds", seconds);
        s->io("has_blob", hasBlob);
        OFISerializer::Scope who(s, "who");
        s->io("player", player);
        s->serialize("tags", "tag", tags);
    }
};

// The sample written by the byte-name writer (sdbm false) or the hash-key one.
inline std::string sampleKeyedBinaryStream(bool sdbm) {
    OFPointer<OFBinaryMemorySink> sink(new OFBinaryMemorySink);
    {
        OFPointer<OFISerializer> writer =
            sdbm ? OFPointer<OFISerializer>(new OFBinarySdbmKeyedWriter(sink.get()))
                 : OFPointer<OFISerializer>(new OFBinaryKeyedWriter(sink.get()));
        SampleScore sample;
        writer->serialize("entry", sample);
    }
    return std::string(reinterpret_cast<const char*>(sink->getDataBuffer()), sink->getDataSize());
}

// Byte-name key bytes.
inline std::string nameKey(const std::string& name) {
    return std::string(1, static_cast<char>(name.size())) + name;
}

inline std::string u32(uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
}

inline std::string rootStart() {
    return "$" + nameKey("root");
}

// A byte-name stream of `depth` nested scopes (the root included), closed.
inline std::string nestedScopes(size_t depth) {
    std::string text = rootStart();
    for (size_t i = 1; i < depth; ++i) text += "$" + nameKey("s");
    return text + std::string(depth, '*');
}

// Hostile byte-name streams, as (name, bytes); every one must be refused.
inline std::vector<std::pair<std::string, std::string>> hostileKeyedBinaryStreams() {
    const std::string intValue = "&" + nameKey("a") + u32(4) + u32(1);
    return {
        {"empty", ""},
        {"only-scope-end", "*"},
        {"no-root-scope", intValue + "*"},
        {"root-not-closed", rootStart() + intValue},
        {"root-wrong-name", "$" + nameKey("toor") + "*"},
        {"unknown-marker", rootStart() + "#*"},
        {"trailing-bytes", rootStart() + "*" + "x"},
        {"second-root", rootStart() + "*" + rootStart() + "*"},
        {"key-length-past-end", rootStart() + "&" + std::string(1, '\xC8') + "ab"},
        {"value-size-past-end", rootStart() + "&" + nameKey("a") + u32(6) + u32(1) + "*"},
        {"value-size-4-gib", rootStart() + "&" + nameKey("a") + u32(0xFFFFFFFFu) + "*"},
        {"value-size-truncated", rootStart() + "&" + nameKey("a") + "\x04\x00"},
        {"scope-key-truncated", rootStart() + "$" + std::string(1, '\x10') + "abc"},
        {"nesting-past-limit", nestedScopes(ofbinary::kMaxNestingDepth + 1)},
        {"nesting-200000", nestedScopes(200000)},
        {"unclosed-100000-scopes", rootStart() +
                                       [] {
                                           std::string s;
                                           for (int i = 0; i < 100000; ++i) s += "$" + nameKey("s");
                                           return s;
                                       }()},
    };
}

// Well-formed byte-name streams whose series "tags" (at the root) claims far
// more entries than it holds: a reader must refuse the count, not allocate
// it. As (name, bytes).
inline std::vector<std::pair<std::string, std::string>> hostileKeyedBinaryCounts() {
    auto series = [](const std::string& count, const std::string& entries) {
        return rootStart() + "$" + nameKey("tags") + "&" + nameKey("num_elements") + count + entries + "**";
    };
    const std::string oneTag = "&" + nameKey("tag") + u32(1) + "x";
    return {
        {"count-4294967295-one-entry", series(u32(4) + u32(0xFFFFFFFFu), oneTag)},
        {"count-2000000000-no-entry", series(u32(4) + u32(2000000000u), "")},
        {"count-2-one-entry", series(u32(4) + u32(2), oneTag)},
    };
}

// Well-formed byte-name streams that cost time if a reader looks a key up
// by walking the unread siblings before it: the root's series "tags" claims
// `count` entries and holds that many, but under another key ("x"), so no
// entry is found and each look-up would walk them all. As (name, bytes).
inline std::vector<std::pair<std::string, std::string>> slowKeyedBinarySeries() {
    constexpr uint32_t kCount = 262144;  // 2 MiB of entries
    std::string entries;
    entries.reserve(size_t{kCount} * 8);
    for (uint32_t i = 0; i < kCount; ++i) entries += "&" + nameKey("x") + u32(1) + "y";
    return {{"series-262144-entries-of-another-key", rootStart() + "$" + nameKey("tags") + "&" +
                                                         nameKey("num_elements") + u32(4) + u32(kCount) +
                                                         entries + "**"}};
}

}  // namespace kernel::testing
