/*
 * Refills the cell from the credential's type each time its record changes, looking up the picture
 * and the text separately, so a type may have one without the other.
 */
#include "online/pages/account/OFUsersCredentialCell.h"

#include "online/pages/social/OFKnownCredentials.h"
#include "online/services/users/OFCredentials.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"

// The factory lambda sits inside a member because the constructor is protected.
void OFUsersCredentialCell::registerClasses(ui::ClassRegistry& r) {
    r.add<OFUsersCredentialCell, ui::TableViewCell>(
        "OFUsersCredentialCell", [] { return core::Ref<OFUsersCredentialCell>(new OFUsersCredentialCell); });
}

void OFUsersCredentialCell::onResourceChanged(core::Object* record) {
    auto* credential = dynamic_cast<OFUsersCredential*>(record);
    if (!credential) return;
    const std::string type = credential->credentialType();
    if (auto* image = dynamic_cast<ui::ImageView*>(viewWithTag(kImageTag))) {
        const std::optional<std::string> name = OFKnownCredentials::image(type);
        // A type with no image passes null, so the previous record's picture does not stay.
        image->setImage(name ? ui::Image::named(*name).get() : nullptr);
    }
    if (auto* label = dynamic_cast<ui::Label*>(viewWithTag(kTextTag))) {
        const std::optional<std::string> text = OFKnownCredentials::cellText(type);
        label->setText(text.value_or(""));
        // Set on both paths, so a label hidden for one record shows again for the next.
        label->setHidden(!text);
    }
}
