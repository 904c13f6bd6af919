#pragma once
// The credentials an account can carry besides the device, as the server
// names them ("twitter", "fbauth", "http_basic"), with the image of each
// one's connect button, the load name of the form that links or signs in
// with it, and its cell text:
//
//   type         button image                                      form                   cell text
//   twitter      ZaruZudivAccountSetupTwitterConnectButton.png     TwitterAccountLogin    -
//   fbauth       ZaruZudivAccountSetupFBAuthButton.png             FanbaseAccountLogin    -
//   http_basic   -                                                 -                      Create New Password
//
// A type not in the table answers null from every getter. The forms are
// named, not typed: they belong to the account pages, an area above the
// social pages that read this table (the profile picture page, the
// account's credential cell).
//
// The table is constant; any thread.
#include <optional>
#include <string>

struct OFKnownCredential {
    std::string credentialType;
    std::optional<std::string> imageName;
    std::optional<std::string> controllerName;
    std::optional<std::string> cellText;
};

namespace OFKnownCredentials {

// The row of `credentialType`, compared by string equality in table order.
const OFKnownCredential* find(const std::string& credentialType);
std::optional<std::string> image(const std::string& credentialType);
std::optional<std::string> formName(const std::string& credentialType);
std::optional<std::string> cellText(const std::string& credentialType);

}  // namespace OFKnownCredentials
