#pragma once
// Converting a record field's text into a number in a record's setter. Text
// that is not a whole number in range (after optional white space and sign)
// leaves the field as it was (its default) and is logged once per record
// class and field until the reports are forgotten (forgetReportedFields: the
// running client at its stop, so each run of the client says each field
// once), so a server that sends bad values does not flood the log.
//
// Any thread (the once-only set is locked).
#include <cstdint>
#include <string_view>

// True when the text converted and `field` was set.
bool setIntegerField(std::string_view text, int64_t& field, const char* recordName, const char* fieldName);

// Forgets which fields were reported: the next text that does not convert in
// each is logged again. The running client calls it when it stops; a test
// that checks the report starts with it, whatever ran before it.
void forgetReportedFields();
