#pragma once
// The crawler's own rules of safety (Crawler.h): where it may run and what
// it answers a sheet with. Pure functions; any thread.
//
// Where: only against the local test server, a server on this machine that
// no player uses. Its address's host is a loopback host, or a name under
// the ".test" domain (reserved for testing, never a public server's) that
// the host map sends to a loopback address. Any other server (none named,
// the service's own, a machine elsewhere) is refused before anything is
// tapped: a crawl taps every row and button it finds.
//
// A sheet: its cancel button; else its first button that is not the
// destructive one. A destructive button (removing an account, unlinking a
// network, logging out) is never tapped: a sheet offering nothing else is
// left unanswered (the crawler reports it).
//
// A request that removes: whatever control sends it (a sheet's button, a
// form's, a row's), the crawl's requests pass its gate
// (net::UrlConnection::setRequestGate), which refuses each one removalIn
// names before it is sent, and the run fails on it: a DELETE (or a POST
// standing in for one, "_method=delete"), or a path with a part that
// removes, unlinks, deletes, destroys, leaves, unsubscribes or ignores
// ("users_credentials/remove.xml", "users/remove_from_device.xml",
// "discussions/7/delete.xml", "invites/3/ignore").
//
// A row whose tap changes nothing a player sees is a finding, but for the
// rows that rightly do nothing, each allowed by a named rule (quietRowRules):
//   "switch row"     the row holds a switch: its answer is the switch, tapped
//                    on its own (a setting's row);
//   "list end"       "No More To Load": the list's last page is in;
//   "achievement"    a row of the achievements list: an achievement shows
//                    where it stands in its row, nothing opens;
//   "section header" a section's leading row (a player's games headed by
//                    whose they are): it heads the rows below it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/TrustRegistry.h"

namespace app {

bool isLocalTestServer(std::string_view serverUrl, const std::vector<net::HostMapping>& hostMap);

// The index of the button that answers a sheet of `count` buttons whose
// cancel and destructive buttons are at those indices (-1: none); -1 when
// none may be tapped.
int32_t sheetAnswer(int32_t count, int32_t cancel, int32_t destructive);

// What makes a request one that removes (see above), said for the crawl's
// finding; none when it removes nothing.
std::optional<std::string> removalIn(std::string_view method, std::string_view url, std::string_view body);

// A row a tap changed nothing on, as the crawler saw it.
struct QuietRow {
    std::string_view text;       // its first text
    std::string_view cellKind;   // its cell's kind: its reuse identifier (a list's cell controller's name)
    std::string_view pageClass;  // the page it shows on
    bool holdsSwitch = false;    // an enabled switch inside it
};
struct QuietRowRule {
    const char* name;
    bool (*allows)(const QuietRow&);
};
// Every rule, in the order tried.
const std::vector<QuietRowRule>& quietRowRules();
// The first rule that allows the row to do nothing; null when none does.
const QuietRowRule* quietRowRule(const QuietRow& row);

}  // namespace app
