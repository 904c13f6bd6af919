/*
 * Turns JSON bytes into values by making a new scanner for each read and lending it the scratch
 * memory held by the deserializer. Empty input is turned down before a scanner exists. Both member
 * reads share that scratch, and the free function builds on the general read, then narrows its
 * result to a dictionary.
 */
#include "json/CJSONDeserializer.h"

#include "json/CJSONScanner.h"
#include "json/JSONErrors.h"

core::Ref<CJSONDeserializer> CJSONDeserializer::deserializer() {
    return core::Ref<CJSONDeserializer>(new CJSONDeserializer);
}

namespace {
core::Ref<CJSONScanner> scannerFor(std::string_view data, core::Error* error) {
    if (data.empty()) {
        core::setError(error, json::kDeserializerErrorDomain, json::kDeserializerNoData, "");
        return nullptr;
    }
    return CJSONScanner::scannerWithData(data);
}

// Lends the deserializer's remembered container sizes to a scanner for one read.
class ScratchLoan {
public:
    ScratchLoan(CJSONScanner& scanner, CJSONScanner::Scratch& scratch)
        : scanner_(scanner), scratch_(scratch) {
        scanner_.swapScratch(scratch_);
    }
    // The swap also runs when a read fails or throws. It empties both sides and resets the
    // open-array flag, so the next read gets the room but no leftover elements.
    ~ScratchLoan() { scanner_.swapScratch(scratch_); }
    ScratchLoan(const ScratchLoan&) = delete;
    ScratchLoan& operator=(const ScratchLoan&) = delete;

private:
    CJSONScanner& scanner_;
    CJSONScanner::Scratch& scratch_;
};
}  // namespace

std::optional<core::Value> CJSONDeserializer::deserialize(std::string_view data, core::Error* error) {
    core::Ref<CJSONScanner> scanner = scannerFor(data, error);
    if (!scanner) return std::nullopt;
    // Declared after the scanner, so it is destroyed first, while the scanner it swaps with is
    // still alive.
    ScratchLoan loan(*scanner, scratch_);
    core::Value value;
    if (!scanner->scanJSONObject(&value, error)) return std::nullopt;
    return value;
}

std::optional<core::Value::Dictionary> CJSONDeserializer::deserializeAsDictionary(std::string_view data,
                                                                                  core::Error* error) {
    core::Ref<CJSONScanner> scanner = scannerFor(data, error);
    if (!scanner) return std::nullopt;
    ScratchLoan loan(*scanner, scratch_);
    core::Value::Dictionary dictionary;
    if (!scanner->scanJSONDictionary(&dictionary, error)) return std::nullopt;
    return dictionary;
}

std::optional<core::Value::Dictionary> dictionaryWithJSONData(std::string_view data, core::Error* error) {
    std::optional<core::Value> value = CJSONDeserializer::deserializer()->deserialize(data, error);
    if (!value) return std::nullopt;
    if (core::Value::Dictionary* d = value->getDictionary()) return std::move(*d);
    // Reached when parsing succeeded, so the scanner has set no error: "[1]" reads as an array and
    // is refused here.
    core::setError(error, json::kScannerErrorDomain, json::kDictionaryNotStarted,
                   json::scannerErrorDescription(json::kDictionaryNotStarted));
    return std::nullopt;
}
