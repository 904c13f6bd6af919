/*
 * Keeps a table of ten names and kilometre texts in a property list in the documents folder, and
 * hands it out as rows. Every read goes through one routine that returns the stored rows if they
 * are complete and otherwise replaces them with default rows, so callers get ten rows either way.
 * Preparation clears leftovers and puts a bundled copy in place before that first read. A write
 * starts from the dictionary already on disk, so that keys other than the two used here are kept.
 * The file is the only state that changes; nothing is cached between calls.
 */
#include "game/ScoreFile.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/core/Bundle.h"
#include "platform/core/Documents.h"
#include "platform/core/Format.h"
#include "platform/core/LeadingNumber.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Value.h"

namespace game {

namespace {

constexpr const char* kNamesKey = "bestName";
constexpr const char* kKmsKey = "bestKms";

// Ten strings, or nothing.
std::optional<std::vector<std::string>> tenStrings(const core::Value::Dictionary& d, const char* key) {
    const core::Value* value = d.find(key);
    const core::Value::Array* array = value ? value->getArray() : nullptr;
    // A wrong count is refused as a whole, like an entry that is not a string below, so the caller
    // can index both lists up to kScoreRows without further checks.
    if (!array || array->size() != kScoreRows) return std::nullopt;
    std::vector<std::string> out;
    for (const core::Value& v : *array) {
        const core::CompactString* s = v.getString();
        if (!s) return std::nullopt;
        out.push_back(s->str());
    }
    return out;
}

// Takes one column out of the rows, chosen by the member pointer. Names and kilometres are stored
// as two parallel arrays, and row i is entry i in both.
core::Value::Array arrayOf(const ScoreRows& rows, std::string ScoreRow::*field) {
    core::Value::Array out;
    for (const ScoreRow& row : rows) out.emplace_back(row.*field);
    return out;
}

// The folder the score file goes in (launch makes it; a write makes it again
// if it has gone since, so the scores are not lost).
void makeDocumentsFolder() {
    std::error_code ec;
    std::filesystem::create_directories(core::documentsDirectory(), ec);
    if (ec)
        core::log("Varnotrek: cannot make the documents folder %s: %s", core::documentsDirectory().c_str(),
                  ec.message().c_str());
}

bool writeDictionary(core::Value::Dictionary dictionary, const ScoreRows& rows) {
    makeDocumentsFolder();
    // Only these two keys are replaced; whatever else the caller's dictionary holds is written
    // back with them.
    dictionary.set(kNamesKey, core::Value(arrayOf(rows, &ScoreRow::name)));
    dictionary.set(kKmsKey, core::Value(arrayOf(rows, &ScoreRow::kms)));
    core::Error error;
    if (core::writePropertyListFile(core::Value(std::move(dictionary)), scoreFilePath(),
                                    core::PropertyListFormat::XML, &error))
        return true;
    core::log("Varnotrek: the score file cannot be written: %s", error.message.c_str());
    return false;
}

// Reads the file; a bad one is replaced by the default rows (see the header).
ScoreRows readOrRecover() {
    const std::string path = scoreFilePath();
    core::Error error;
    std::error_code ec;
    // Asked before reading, so that the log can tell a missing file from a damaged one. With the
    // error code, a failing check does not throw.
    const bool exists = std::filesystem::exists(path, ec);
    std::optional<core::Value> value = core::readPropertyListFile(path, &error);
    core::Value::Dictionary kept;  // the keys the game does not own survive a repair
    std::string reason;
    if (!value) {
        if (!exists) {
            reason = "it is missing";
        } else {
            reason = error.message;
            std::error_code copyError;  // keep the first bad file for a look; never overwrite that copy
            std::filesystem::copy_file(path,
                                       std::filesystem::path(path).parent_path() / kCorruptScoreFileName,
                                       std::filesystem::copy_options::skip_existing, copyError);
        }
    } else if (core::Value::Dictionary* d = value->getDictionary()) {
        auto names = tenStrings(*d, kNamesKey);
        auto kms = tenStrings(*d, kKmsKey);
        // One bad list spoils both, since a name without its kilometres makes no row.
        if (names && kms) {
            ScoreRows rows;
            for (size_t i = 0; i < kScoreRows; ++i) rows.push_back({(*names)[i], (*kms)[i]});
            return rows;
        }
        reason = core::format("\"%s\" and \"%s\" must each hold %zu strings", kNamesKey, kKmsKey, kScoreRows);
        // Moved only now, after both lists have been copied out of the dictionary.
        kept = std::move(*d);
    } else {
        reason = core::format("it holds a %s, not a dictionary", value->typeName());
    }
    core::log("Varnotrek: score file %s: %s; the default rows replace it", path.c_str(), reason.c_str());
    // The result is not needed: if the write fails it has been logged, and the default rows are
    // returned all the same. After an unreadable file, kept is empty and the new file holds just
    // the two lists.
    writeDictionary(std::move(kept), defaultScoreRows());
    return defaultScoreRows();
}

}  // namespace

const ScoreRows& defaultScoreRows() {
    // Built at the first call and shared from then on. The first row is Player1 with 20 Kms, the
    // last Player10 with 1 Kms, best first.
    static const ScoreRows rows = [] {
        const int32_t kms[kScoreRows] = {20, 15, 13, 12, 10, 9, 7, 6, 4, 1};
        ScoreRows out;
        for (size_t i = 0; i < kScoreRows; ++i)
            out.push_back({core::format("Player%zu", i + 1), kmsText(kms[i])});
        return out;
    }();
    return rows;
}

std::string kmsText(int32_t kilometres) {
    return core::format("%d Kms", kilometres);
}

// Turns the text of kmsText back into its number: "20 Kms" gives 20, because the number stands at
// the front.
int32_t kilometresOf(const std::string& kms) {
    return core::intValue(kms);
}

std::string scoreFilePath() {
    std::string path;
    core::documentPath(kScoreFileName, &path);
    return path;
}

ScoreRows prepareScoreFile() {
    const std::string path = scoreFilePath();
    makeDocumentsFolder();
    std::error_code ec;
    // A write killed mid-way leaves its temporary beside the file.
    core::removeLeftoverTemporaries(path);
    // The bundled copy goes in only where no file exists, so saved scores are not overwritten at
    // launch.
    if (!std::filesystem::exists(path, ec)) {
        // A bundle without a copy, or a failed copy, is left to the reading below.
        if (std::optional<std::string> bundled =
                core::Bundle::mainBundle()->pathForResource("newScore", "plist")) {
            std::error_code copyError;
            std::filesystem::copy_file(*bundled, path, copyError);
        }
    }
    return readOrRecover();
}

// Not a pure read: a missing or damaged file is repaired on disk by this call too.
ScoreRows readScores() {
    return readOrRecover();
}

bool writeScores(const ScoreRows& rows) {
    // Any other count would be refused by tenStrings at the next read, and the default rows would
    // then replace the whole table. Refusing it here leaves the old file as it is.
    if (rows.size() != kScoreRows) {
        core::log("Varnotrek: the score list must hold %zu rows, not %zu; not written", kScoreRows,
                  rows.size());
        return false;
    }
    // Read afresh, so that the other keys in the file survive this write.
    core::Value::Dictionary dictionary = core::dictionaryWithContentsOfFile(scoreFilePath());
    return writeDictionary(std::move(dictionary), rows);
}

}  // namespace game
