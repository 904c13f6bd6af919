// Fuzzes the JSON reader with any bytes: every input must give a value or a
// coded error; a value must be written back and read again as an equal
// value; the comment scanners may only raise their named exceptions.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/CDataScanner.h"
#include "json/CJSONDeserializer.h"
#include "json/CJSONSerializer.h"
#include "json/JSONErrors.h"
#include "platform/core/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto deserializer = CJSONDeserializer::deserializer();
    core::Error error;
    auto value = deserializer->deserialize(text, &error);
    if (!value) {
        bool known = (error.domain == json::kScannerErrorDomain && error.code <= -1 && error.code >= -18) ||
                     (error.domain == json::kDeserializerErrorDomain && error.code == -1);
        if (!known) std::abort();
    } else {
        std::string written = CJSONSerializer::serializer()->serializeObject(*value);
        auto again = deserializer->deserialize(written, &error);
        if (!again || !(*again == *value)) std::abort();
    }
    deserializer->deserializeAsDictionary(text, nullptr);

    auto scanner = CDataScanner::scannerWithData(text);
    while (!scanner->isAtEnd()) {
        size_t before = scanner->scanLocation();
        try {
            scanner->scanCStyleComment(nullptr);
        } catch (const core::Exception& e) {
            if (e.name() != json::kGenericException) std::abort();
            break;
        }
        scanner->scanCPlusPlusStyleComment(nullptr);
        double d;
        scanner->scanNumber(&d);
        scanner->skipWhitespace();
        if (scanner->scanLocation() == before) scanner->scanCharacter();
    }
    return 0;
}
