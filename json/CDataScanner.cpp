/*
 * Moves a cursor, current_, through a run of bytes that ends at end_. The scan methods test the
 * bytes at the cursor; on success they advance it and fill out if it is given, and when they
 * return false both stay as they were. The two comment scanners are built from the string and
 * character-set scans, and the C style one throws on malformed input instead of returning false.
 */
#include "json/CDataScanner.h"

#include <algorithm>
#include <cstring>

#include "json/JSONErrors.h"
#include "json/NumberText.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

core::Ref<CDataScanner> CDataScanner::scannerWithData(std::string_view data) {
    core::Ref<CDataScanner> scanner =
        core::makeInitialised(new CDataScanner, [](CDataScanner& s) { return s.init(); });
    if (scanner) scanner->setData(data);
    return scanner;
}

bool CDataScanner::init() {
    setDoubleCharacters(json::standardNumberCharacters());
    return true;
}

// The bytes are not copied, so the caller must keep them alive while scanning. Passing the same
// address and length again keeps the cursor where it is; other data rewinds it to 0.
void CDataScanner::setData(std::string_view data) {
    if (reinterpret_cast<const uint8_t*>(data.data()) == start_ && data.size() == length_ && start_) return;
    owned_.clear();
    assignBytes(data.data(), data.size());
}

void CDataScanner::setOwnedData(std::string&& bytes) {
    // The move comes first because a short string's characters can live inside the string object,
    // so a pointer taken from bytes could miss owned_.
    owned_ = std::move(bytes);
    assignBytes(owned_.data(), owned_.size());
}

void CDataScanner::assignBytes(const char* p, size_t n) {
    start_ = reinterpret_cast<const uint8_t*>(p);
    length_ = n;
    end_ = start_ + n;
    current_ = start_;
}

void CDataScanner::setScanLocation(size_t location) {
    // The end itself is a valid location: with 5 bytes, 5 is accepted and 6 throws.
    if (location > length_)
        throw core::Exception(
            core::kRange,
            core::format("Scan location %zu beyond the end of the data (%zu bytes)", location, length_));
    current_ = start_ + location;
}

void CDataScanner::setDoubleCharacters(json::CharacterSet set) {
    doubleCharacters_ = std::move(set);
    // Compared once here, so scanNumber can pass the answer along on each call.
    standardNumberCharacters_ = doubleCharacters_ == json::standardNumberCharacters();
}

bool CDataScanner::scanUTF8String(const char* text, std::string* out) {
    return scanString(std::string_view(text), out);
}

bool CDataScanner::scanString(std::string_view text, std::string* out) {
    // Checking the length first keeps memcmp within the data.
    if (static_cast<size_t>(end_ - current_) < text.size()) return false;
    if (!text.empty() && std::memcmp(current_, text.data(), text.size()) != 0) return false;
    current_ += text.size();
    if (out) out->assign(text);
    return true;
}

bool CDataScanner::scanCharactersFromSet(const json::CharacterSet& set, std::string* out) {
    const uint8_t* p = current_;
    while (p < end_ && set.containsByte(*p)) ++p;
    if (p == current_) return false;
    if (out) out->assign(reinterpret_cast<const char*>(current_), static_cast<size_t>(p - current_));
    current_ = p;
    return true;
}

bool CDataScanner::scanUpToCharactersFromSet(const json::CharacterSet& set, std::string* out) {
    const uint8_t* p = current_;
    while (p < end_ && !set.containsByte(*p)) ++p;
    // False when the cursor is already on a byte of the set or at the end; a run that reaches the
    // end without meeting one succeeds.
    if (p == current_) return false;
    if (out) out->assign(reinterpret_cast<const char*>(current_), static_cast<size_t>(p - current_));
    current_ = p;
    return true;
}

bool CDataScanner::scanUpToString(std::string_view text, std::string* out) {
    const uint8_t* match = std::search(current_, end_, text.begin(), text.end(),
                                       [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
    // Absent text fails, but an empty gap succeeds. Empty text matches at the cursor, even at the
    // end.
    if (match == end_ && !text.empty()) return false;
    if (out) out->assign(reinterpret_cast<const char*>(current_), static_cast<size_t>(match - current_));
    current_ = match;
    return true;
}

bool CDataScanner::scanNumber(double* out) {
    double value = 0;
    const uint8_t* p =
        json::scanNumberRun(current_, end_, doubleCharacters_, standardNumberCharacters_, &value);
    if (!p) return false;
    current_ = p;
    if (out) *out = value;
    return true;
}

std::string CDataScanner::remainingString() const {
    return std::string(reinterpret_cast<const char*>(current_), static_cast<size_t>(end_ - current_));
}

bool CDataScanner::scanCStyleComment(std::string* out) {
    if (!scanString("/*", nullptr)) return false;
    std::string text;
    if (!scanUpToString("*/", &text))
        throw core::Exception(json::kGenericException,
                              "Started to scan a C style comment but it wasn't terminated.");
    if (text.find("/*") != std::string::npos)
        throw core::Exception(json::kGenericException, "C style comments should not be nested.");
    if (!scanString("*/", nullptr))
        throw core::Exception(json::kGenericException, "C style comment did not end correctly.");
    if (out) *out = std::move(text);
    return true;
}

bool CDataScanner::scanCPlusPlusStyleComment(std::string* out) {
    if (!scanString("//", nullptr)) return false;
    static const json::CharacterSet linebreaks = json::CharacterSet::linebreaksCharacterSet();
    std::string text;
    // The result is ignored because an empty comment returns false here and rightly leaves text
    // empty.
    scanUpToCharactersFromSet(linebreaks, &text);
    // Takes the whole run of line breaks, so blank lines after the comment go too.
    scanCharactersFromSet(linebreaks, nullptr);
    if (out) *out = std::move(text);
    return true;
}

std::string CDataScanner::description() const {
    return core::describe(this, "Location = %zu, Length = %zu", scanLocation(), length_);
}
