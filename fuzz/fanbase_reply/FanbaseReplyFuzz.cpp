// Arbitrary bytes as a reply of the social network (a REST call or the
// token-to-session exchange): parsed into values; a refusal is a fine
// answer, but it keeps no value. A reply that parses nests its values no
// deeper than the handler's limit, copies equal to itself, and is read as
// a session reply. A crash, a leak, a sanitizer report or a value deeper
// than the limit is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "online/fanbase/FBGetSession.h"
#include "online/fanbase/FBRequest.h"
#include "online/fanbase/FBXMLHandler.h"
#include "platform/core/Value.h"

namespace {

// The containers' nesting (0 for a string or null), without recursion.
size_t containerDepth(const core::Value& root) {
    size_t deepest = 0;
    std::vector<std::pair<const core::Value*, size_t>> pending{{&root, 1}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (const core::Value::Array* array = value->getArray()) {
            deepest = std::max(deepest, depth);
            for (const core::Value& item : *array) pending.emplace_back(&item, depth + 1);
        } else if (const core::Value::Dictionary* dictionary = value->getDictionary()) {
            deepest = std::max(deepest, depth);
            for (const auto& [name, item] : *dictionary) pending.emplace_back(&item, depth + 1);
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FBRequest::Parsed parsed =
        FBRequest::parseXMLResponse(std::string(reinterpret_cast<const char*>(data), size), "sn-api.zz.test");
    if (parsed.error && parsed.error->domain == kFBXmlErrorDomain) {
        if (!parsed.result.isNull()) __builtin_trap();  // a refused reply keeps nothing
        return 0;
    }
    if (containerDepth(parsed.result) > FBXMLHandler::kMaxDepth) __builtin_trap();
    if (containerDepth(parsed.requestArgs) > FBXMLHandler::kMaxDepth) __builtin_trap();
    const core::Value copy = parsed.result;
    if (!(copy == parsed.result)) __builtin_trap();
    FBSessionReply::fromValue(parsed.result);
    return 0;
}
