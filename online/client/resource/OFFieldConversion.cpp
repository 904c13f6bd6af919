/*
 * Parses a field's text strictly as a 64-bit integer and limits the log to one line per field.
 * setIntegerField trims, parses and, on a failure, asks firstReport whether the field is new to
 * the shared, locked set of names. forgetReportedFields empties that set.
 */
#include "online/client/resource/OFFieldConversion.h"

#include <charconv>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/Log.h"

namespace {

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    // For " 42\n" the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The fields reported since the process started or the reports were last forgotten.
struct ReportedFields {
    std::mutex mutex;
    std::set<std::string> names;
};

ReportedFields& reportedFields() {
    static ReportedFields reported;
    return reported;
}

bool firstReport(const char* recordName, const char* fieldName) {
    ReportedFields& reported = reportedFields();
    std::lock_guard lock(reported.mutex);
    // insert() tells in one step whether the name was new, so two threads with the same bad field
    // cannot both get true.
    return reported.names.insert(std::string(recordName) + "." + fieldName).second;
}

}  // namespace

bool setIntegerField(std::string_view text, int64_t& field, const char* recordName, const char* fieldName) {
    std::string_view number = trimmed(text);
    // from_chars accepts a leading minus but not a plus, so the plus is removed by hand.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The end check refuses "12abc", where parsing stops after 12; a number too large for 64 bits
    // is refused through the error code. Only a full match reaches the field.
    if (!number.empty() && error == std::errc() && end == number.data() + number.size()) {
        field = value;
        return true;
    }
    if (firstReport(recordName, fieldName)) {
        core::log("%s: field %s is not a whole number; the default is kept", recordName, fieldName);
    }
    return false;
}

void forgetReportedFields() {
    ReportedFields& reported = reportedFields();
    std::lock_guard lock(reported.mutex);
    reported.names.clear();
}
