/*
 * Cuts text into views of the caller's buffer, which must outlive them; "a,,b" gives "a", "" and
 * "b", and an empty text gives one empty piece.
 */
#include "json/scoreserver/ScoreServerText.h"

namespace scoreserver {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        pieces.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

}  // namespace scoreserver
