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
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/net/TrustRegistry.h"

namespace app {

bool isLocalTestServer(std::string_view serverUrl, const std::vector<net::HostMapping>& hostMap);

// The index of the button that answers a sheet of `count` buttons whose
// cancel and destructive buttons are at those indices (-1: none); -1 when
// none may be tapped.
int32_t sheetAnswer(int32_t count, int32_t cancel, int32_t destructive);

}  // namespace app
