#pragma once
// Opens the extended-credential screens for a request the server refused
// with 430. The reply names what is missing: "errors.TwitterCredential"
// loads "TwitterExtendedCredential", "errors.FbauthCredential"
// "FanbaseExtendedCredential". Each gets the post the request was making
// (the notice's user data). With both, the Twitter screen comes first with
// the Fanbase screen as its next controller, and only the Fanbase screen
// holds the request; with one, that screen holds it. The first screen is
// presented over the dashboard as a non-full-screen modal when the
// dashboard shows, else as a modal overlay.
//
// launch answers false (nothing shown) when the reply names no known
// credential or no screen answers its name; the caller then drops the
// request. Main thread only.
#include <string>

#include "platform/core/Object.h"

class OFActionRequest;

namespace OFExtendedCredentialFlow {

bool launch(OFActionRequest& request, const std::string& replyBody, core::Object* noticeUserData);

}  // namespace OFExtendedCredentialFlow
