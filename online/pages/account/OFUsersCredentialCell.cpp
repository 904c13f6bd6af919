#include "online/pages/account/OFUsersCredentialCell.h"

#include <array>

#include "online/services/users/OFCredentials.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"

namespace {

const std::array<OFKnownCredential, 3> knownCredentials = {{
    {"twitter", "ZaruZudivAccountSetupTwitterConnectButton.png", "TwitterAccountLogin", std::nullopt},
    {"fbauth", "ZaruZudivAccountSetupFBAuthButton.png", "FanbaseAccountLogin", std::nullopt},
    {"http_basic", std::nullopt, std::nullopt, "Create New Password"},
}};

}  // namespace

void OFUsersCredentialCell::registerClasses(ui::ClassRegistry& r) {
    r.add<OFUsersCredentialCell, ui::TableViewCell>(
        "OFUsersCredentialCell", [] { return core::Ref<OFUsersCredentialCell>(new OFUsersCredentialCell); });
}

const OFKnownCredential* OFUsersCredentialCell::getKnownCredential(const std::string& credentialType) {
    for (const OFKnownCredential& known : knownCredentials)
        if (known.credentialType == credentialType) return &known;
    return nullptr;
}

std::optional<std::string> OFUsersCredentialCell::getCredentialImage(const std::string& credentialType) {
    const OFKnownCredential* known = getKnownCredential(credentialType);
    return known ? known->imageName : std::nullopt;
}

std::optional<std::string> OFUsersCredentialCell::getCredentialControllerName(
    const std::string& credentialType) {
    const OFKnownCredential* known = getKnownCredential(credentialType);
    return known ? known->controllerName : std::nullopt;
}

std::optional<std::string> OFUsersCredentialCell::getCredentialCellText(const std::string& credentialType) {
    const OFKnownCredential* known = getKnownCredential(credentialType);
    return known ? known->cellText : std::nullopt;
}

void OFUsersCredentialCell::onResourceChanged(core::Object* record) {
    auto* credential = dynamic_cast<OFUsersCredential*>(record);
    if (!credential) return;
    const std::string type = credential->credentialType();
    if (auto* image = dynamic_cast<ui::ImageView*>(viewWithTag(kImageTag))) {
        const std::optional<std::string> name = getCredentialImage(type);
        image->setImage(name ? ui::Image::named(*name).get() : nullptr);
    }
    if (auto* label = dynamic_cast<ui::Label*>(viewWithTag(kTextTag))) {
        const std::optional<std::string> text = getCredentialCellText(type);
        label->setText(text.value_or(""));
        label->setHidden(!text);
    }
}
