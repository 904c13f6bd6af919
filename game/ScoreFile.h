#pragma once
// The score file: the ten best runs, kept between launches in the property
// list "newScore.plist" in the documents folder (core::documentsDirectory()),
// a dictionary whose "bestName" and "bestKms" arrays hold ten strings each,
// best run first; a distance is written "%d Kms" and read as its leading
// integer. Other keys of the file are kept by every write.
//
// Recovery: a file that is missing, unreadable, corrupt, truncated or of the
// wrong shape (either array missing, not ten strings) is replaced by the
// default rows, and the reason is logged in one line; readers never see
// fewer than ten rows. A file that does not parse at all is first kept as
// "newScore.plist.corrupt" (once: an older copy there is not replaced), so
// it can be looked at. Writes go through core::writeFileAtomically: a
// reader sees the old or the new file whole, also after a kill.
//
// Main thread (the game's screens); the functions keep no state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

inline constexpr const char* kScoreFileName = "newScore.plist";
inline constexpr const char* kCorruptScoreFileName = "newScore.plist.corrupt";
inline constexpr size_t kScoreRows = 10;

struct ScoreRow {
    std::string name;
    std::string kms;  // "%d Kms"
    friend bool operator==(const ScoreRow&, const ScoreRow&) = default;
};
using ScoreRows = std::vector<ScoreRow>;

// "Player1" "20 Kms" … "Player10" "1 Kms".
const ScoreRows& defaultScoreRows();
// "%d Kms".
std::string kmsText(int32_t kilometres);
// The leading integer of a "%d Kms" text, clamped to 32 bits.
int32_t kilometresOf(const std::string& kms);

// The file's path in the documents folder.
std::string scoreFilePath();

// Start-up: makes the documents folder, copies the bundle's "newScore.plist"
// when the file is missing, reads it (recovering as above: the one line
// saying why is all it logs) and answers the rows.
ScoreRows prepareScoreFile();
// The ten rows of the file, recovering it as above when it is bad.
ScoreRows readScores();
// Writes the rows (ten) over the file's two arrays, keeping its other keys.
// False, with the reason logged, when it cannot be written.
bool writeScores(const ScoreRows& rows);

}  // namespace game
