#pragma once
// Settings shared by the score-server client classes.
//
// The server's base address ("https://scores.example.org", no trailing
// slash) comes from setScoreServerAddress() or, until that is called, from
// the environment variable VARNOTREK_SCORE_SERVER; with neither, requests are not
// started. The device identifier sent with posts (and with score requests
// that ask for it) is never a hardware identifier: the application sets its
// per-install identifier; until then a random one is made for the process.
//
// The posting "hash" is MD5 over the score's values and a game key held by
// the client: it keeps honest clients consistent and authenticates nothing.
// Prefer an HTTPS address.
#include <string>

namespace scoreserver {

void setScoreServerAddress(std::string baseAddress);
// The configured address, or "" when none is.
std::string scoreServerAddress();

void setDeviceIdentifier(std::string identifier);
std::string deviceIdentifier();

}  // namespace scoreserver
