/*
 * Looks up how a linked credential type is presented, by a linear search through one constant
 * table that the three getters share.
 */
#include "online/pages/social/OFKnownCredentials.h"

#include <array>

namespace {

const std::array<OFKnownCredential, 3> knownCredentials = {{
    {"twitter", "ZaruZudivAccountSetupTwitterConnectButton.png", "TwitterAccountLogin", std::nullopt},
    {"fbauth", "ZaruZudivAccountSetupFBAuthButton.png", "FanbaseAccountLogin", std::nullopt},
    {"http_basic", std::nullopt, std::nullopt, "Create New Password"},
}};

}  // namespace

// The match is exact, so "Twitter" does not find "twitter". The pointer leads into the static
// table: it stays valid and must not be freed.
const OFKnownCredential* OFKnownCredentials::find(const std::string& credentialType) {
    for (const OFKnownCredential& known : knownCredentials)
        if (known.credentialType == credentialType) return &known;
    return nullptr;
}

// Null means either an unknown type or a row without an image, such as "http_basic"; a caller that
// must tell them apart uses find.
std::optional<std::string> OFKnownCredentials::image(const std::string& credentialType) {
    const OFKnownCredential* known = find(credentialType);
    return known ? known->imageName : std::nullopt;
}

std::optional<std::string> OFKnownCredentials::formName(const std::string& credentialType) {
    const OFKnownCredential* known = find(credentialType);
    return known ? known->controllerName : std::nullopt;
}

std::optional<std::string> OFKnownCredentials::cellText(const std::string& credentialType) {
    const OFKnownCredential* known = find(credentialType);
    return known ? known->cellText : std::nullopt;
}
