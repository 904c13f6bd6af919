// Arbitrary bytes as a service's reply: decoded within the default limits
// (a failure is a fine answer); a reply that decodes is written back as XML
// (OFXmlResourceWriter), and that text must decode, to records that write
// the same text again: decode → write → decode agrees. A disagreement, a
// crash or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "online/client/resource/OFResponseDecoder.h"
#include "online/client/resource/OFXmlResourceWriter.h"
#include "online/client/testing/TestRecords.h"

namespace {

// The decoded records of a series (its sections' pages are records too).
OFResourceRecords recordsOf(const OFPaginatedSeries& series) {
    OFResourceRecords records;
    for (const core::Ref<core::Object>& object : series)
        if (dynamic_cast<OFResource*>(object.get())) records.push_back(object);
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const OFPointer<OFResourceNameMap> map = [] {
        clienttesting::User::install();
        OFPointer<OFResourceNameMap> m = clienttesting::scoreMap();
        m->addResource("user", &clienttesting::User::kClass);
        return m;
    }();
    const OFDecodedResponse first =
        decodeResponse(std::string_view(reinterpret_cast<const char*>(data), size), *map, nullptr);
    if (!first.series) return 0;
    const std::string written = OFXmlResourceWriter::xmlStringFromResources(recordsOf(*first.series));
    const OFDecodedResponse second = decodeResponse(written, *map, nullptr);
    if (!second.series) __builtin_trap();  // what the writer wrote must decode
    if (OFXmlResourceWriter::xmlStringFromResources(recordsOf(*second.series)) != written) __builtin_trap();
    return 0;
}
