#pragma once
// Scripts of serialiser calls, for the round-trip tests and the fuzz target
// of the query-string writer and the keyed binary format. A script is a byte
// string: each step is an operation byte (taken modulo the number of
// operations) followed by its operands; a step cut short by the end of the
// input is dropped, so every byte string is a script.
//
//   push NAME | push-series NAME | pop | text NAME VALUE | bytes NAME VALUE
//   | int NAME I32 | unsigned NAME U32
//   NAME and VALUE: u16 length (little-endian) + bytes.
//
// roundTripFailure() writes a script through the query-string writer and
// both keyed binary writers and reads the binary streams back; it answers
// what went wrong, or "" when everything held. Header-only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "online/kernel/serializer/OFBinaryKeyedFormat.h"
#include "online/kernel/serializer/OFBinaryKeyedReader.h"
#include "online/kernel/serializer/OFBinaryKeyedWriter.h"
#include "online/kernel/serializer/OFHttpNestedQueryStringWriter.h"
#include "online/kernel/serializer/OFNextStepEncoding.h"
#include "online/kernel/serializer/OFStringUtility.h"
#include "online/kernel/serializer/OFUtf8.h"

namespace kernel::testing {

enum class ScriptOp : uint8_t { Push, PushSeries, Pop, Text, Bytes, Int, Unsigned, Count };

struct ScriptStep {
    ScriptOp op = ScriptOp::Pop;
    std::string name;
    std::string value;    // text and bytes
    uint32_t number = 0;  // int (as its bits) and unsigned
};

inline std::vector<ScriptStep> decodeScript(const uint8_t* data, size_t size) {
    std::vector<ScriptStep> steps;
    size_t i = 0;
    auto take = [&](size_t n, std::string& out) {
        if (size - i < n) return false;
        out.assign(reinterpret_cast<const char*>(data + i), n);
        i += n;
        return true;
    };
    auto takeSized = [&](std::string& out) {
        if (size - i < 2) return false;
        const size_t length = data[i] | (size_t(data[i + 1]) << 8);
        i += 2;
        return take(length, out);
    };
    while (i < size) {
        ScriptStep step;
        step.op = static_cast<ScriptOp>(data[i++] % static_cast<uint8_t>(ScriptOp::Count));
        if (step.op != ScriptOp::Pop && !takeSized(step.name)) break;
        if ((step.op == ScriptOp::Text || step.op == ScriptOp::Bytes) && !takeSized(step.value)) break;
        if (step.op == ScriptOp::Int || step.op == ScriptOp::Unsigned) {
            if (size - i < 4) break;
            for (int k = 0; k < 4; ++k) step.number |= uint32_t(data[i + k]) << (8 * k);
            i += 4;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

inline std::string encodeScript(const std::vector<ScriptStep>& steps) {
    std::string out;
    for (const ScriptStep& step : steps) {
        out += static_cast<char>(step.op);
        auto sized = [&](const std::string& text) {
            out += std::string{static_cast<char>(text.size()), static_cast<char>(text.size() >> 8)} + text;
        };
        if (step.op != ScriptOp::Pop) sized(step.name);
        if (step.op == ScriptOp::Text || step.op == ScriptOp::Bytes) sized(step.value);
        if (step.op == ScriptOp::Int || step.op == ScriptOp::Unsigned)
            for (int k = 0; k < 4; ++k) out += static_cast<char>(step.number >> (8 * k));
    }
    return out;
}

// Plays the script on a serialiser; a reader's values land in the steps.
inline void playScript(OFISerializer& s, std::vector<ScriptStep>& steps) {
    for (ScriptStep& step : steps) {
        const char* name = step.name.c_str();
        switch (step.op) {
            case ScriptOp::Push:
                s.pushScope(name, false);
                break;
            case ScriptOp::PushSeries:
                s.pushScope(name, true);
                break;
            case ScriptOp::Pop:
                s.popScope();
                break;
            case ScriptOp::Text: {
                OFText text = step.value;
                s.io(name, text);
                step.value = text.value_or("");
                break;
            }
            case ScriptOp::Bytes:
                s.io(name, step.value);
                break;
            case ScriptOp::Int: {
                auto value = static_cast<int>(step.number);
                s.io(name, value);
                step.number = static_cast<uint32_t>(value);
                break;
            }
            case ScriptOp::Unsigned:
                s.io(name, step.number);
                break;
            case ScriptOp::Count:
                break;
        }
    }
}

inline bool isValue(const ScriptStep& step) {
    return step.op >= ScriptOp::Text && step.op < ScriptOp::Count;
}

// Names are C texts: what follows a NUL byte is not part of them.
inline std::string nameAsKey(const std::string& name) {
    return name.substr(0, name.find('\0'));
}

inline std::string roundTripFailure(const std::vector<ScriptStep>& script) {
    // The query string: one parameter per value, each escaping back to itself.
    OFPointer<OFHttpNestedQueryStringWriter> query(new OFHttpNestedQueryStringWriter);
    std::vector<ScriptStep> steps = script;
    playScript(*query, steps);
    size_t values = 0;
    for (const ScriptStep& step : script) values += isValue(step) ? 1 : 0;
    if (query->getQueryParameters().size() != values) return "not one parameter per value";
    for (const auto& parameter : query->getQueryParameters()) {
        for (const std::string& text : {parameter->getName(), parameter->getValueAsString()}) {
            const std::string escaped = OFStringUtility::convertToValidParameter(text);
            if (escaped.find_first_of("&= []") != std::string::npos) return "unescaped text in " + escaped;
            if (OFIsValidUtf8(text) && OFStringUtility::convertFromValidParameter(escaped) != text)
                return "escaping does not come back for " + escaped;
        }
    }
    // The keyed binary streams read back what was written; what the writer
    // refuses (names past 255 bytes in the byte-name variant, scopes nested
    // past the readers' limit, and everything inside a refused scope) reads
    // back as nothing.
    for (bool sdbm : {false, true}) {
        OFPointer<OFBinaryMemorySink> sink(new OFBinaryMemorySink);
        {
            OFPointer<OFBinaryKeyedWriter> writer =
                sdbm ? new OFBinarySdbmKeyedWriter(sink.get()) : new OFBinaryKeyedWriter(sink.get());
            std::vector<ScriptStep> written = script;
            playScript(*writer, written);
        }
        const std::string bytes(reinterpret_cast<const char*>(sink->getDataBuffer()), sink->getDataSize());
        OFBinarySource* source = new OFBinaryMemorySource(bytes);
        OFPointer<OFBinaryKeyedReader> reader =
            sdbm ? new OFBinarySdbmKeyedReader(source) : new OFBinaryKeyedReader(source);
        if (!reader->isValid()) return "the written stream is refused: " + reader->errorMessage();
        std::vector<ScriptStep> read = script;
        for (ScriptStep& step : read) step.value.clear(), step.number = 0;
        playScript(*reader, read);
        std::vector<bool> refusedScopes;  // open scopes, innermost last
        for (size_t i = 0; i < script.size(); ++i) {
            const ScriptStep& step = script[i];
            const bool nameFits = sdbm || nameAsKey(step.name).size() <= ofbinary::kMaxKeyNameBytes;
            const bool inRefused = !refusedScopes.empty() && refusedScopes.back();
            if (step.op == ScriptOp::Push || step.op == ScriptOp::PushSeries) {
                const bool tooDeep = refusedScopes.size() + 2 > ofbinary::kMaxNestingDepth;
                refusedScopes.push_back(inRefused || !nameFits || tooDeep);
                continue;
            }
            if (step.op == ScriptOp::Pop) {
                if (!refusedScopes.empty()) refusedScopes.pop_back();
                continue;
            }
            const bool stored = nameFits && !inRefused;
            std::string expected = stored ? step.value : std::string();
            if (step.op == ScriptOp::Text && !OFEncodeNextStep(expected)) expected.clear();  // stored empty
            if (read[i].value != expected || read[i].number != (stored ? step.number : 0))
                return std::string(sdbm ? "hashed" : "byte-name") + " step " + std::to_string(i) + " '" +
                       nameAsKey(step.name) + "' read back differently";
        }
    }
    return {};
}

// Scripts that once broke, or could break, the writers: names with brackets
// and escapes, names past 255 bytes, NUL bytes, non-UTF-8 values, deep
// scopes, pops without pushes. As (name, encoded script).
inline std::vector<std::pair<std::string, std::string>> hostileSerializerScripts() {
    auto step = [](ScriptOp op, std::string name, std::string value = {}, uint32_t number = 0) {
        return ScriptStep{op, std::move(name), std::move(value), number};
    };
    std::vector<ScriptStep> deep;
    for (int i = 0; i < 100; ++i) deep.push_back(step(ScriptOp::Push, "s"));
    deep.push_back(step(ScriptOp::Int, "v", {}, 7));
    std::vector<ScriptStep> deepSeries;
    for (int i = 0; i < 50; ++i)
        deepSeries.push_back(step(i % 2 ? ScriptOp::Push : ScriptOp::PushSeries, "l"));
    deepSeries.push_back(step(ScriptOp::Text, "t", "x"));
    return {
        {"brackets-and-escapes",
         encodeScript({step(ScriptOp::Push, "a[b]"), step(ScriptOp::Text, "c]=&d", "%41 &x=y"),
                       step(ScriptOp::PushSeries, "%5B"), step(ScriptOp::Int, "n", {}, 0x80000000u)})},
        {"names-255-and-256-bytes",
         encodeScript({step(ScriptOp::Push, std::string(255, 'p')),
                       step(ScriptOp::Int, std::string(255, 'k'), {}, 1),
                       step(ScriptOp::Push, std::string(256, 'q')), step(ScriptOp::Int, "inside", {}, 2),
                       step(ScriptOp::Pop, ""), step(ScriptOp::Int, std::string(256, 'k'), {}, 3),
                       step(ScriptOp::Pop, ""), step(ScriptOp::Unsigned, "u", {}, 0xFFFFFFFFu)})},
        {"nul-in-names", encodeScript({step(ScriptOp::Push, std::string("a\0b", 3)),
                                       step(ScriptOp::Bytes, std::string("\0", 1), std::string("\0\0", 2))})},
        {"not-utf8",
         encodeScript({step(ScriptOp::Bytes, "b", "\xFF\xC0\x80"), step(ScriptOp::Text, "t", "\xED\xA0\x80"),
                       step(ScriptOp::Text, "e", "\xE2\x82\xAC")})},
        {"pops-without-pushes",
         encodeScript({step(ScriptOp::Pop, ""), step(ScriptOp::Pop, ""), step(ScriptOp::Int, "v", {}, 3)})},
        {"scopes-100-deep-unclosed", encodeScript(deep)},
        {"series-in-scopes", encodeScript(deepSeries)},
    };
}

}  // namespace kernel::testing
