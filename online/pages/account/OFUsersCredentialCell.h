#pragma once
// The credentials an account can carry besides the device, as the server
// names them ("twitter", "fbauth", "http_basic"), with the image of each
// one's connect button, the load name of the form that links or signs in
// with it, and its cell text; and the credential cell that shows one.
//
//   type         button image                                      form                   cell text
//   twitter      ZaruZudivAccountSetupTwitterConnectButton.png     TwitterAccountLogin    -
//   fbauth       ZaruZudivAccountSetupFBAuthButton.png             FanbaseAccountLogin    -
//   http_basic   -                                                 -                      Create New Password
//
// A type not in the table answers null from every getter.
//
// The cell: the view tagged 1 (an image view) shows the type's button
// image, or none; the view tagged 2 (a label) shows the cell text, hidden
// when there is none.
//
// The table is constant. Main thread for the cell.
#include <optional>
#include <string>

#include "online/dashboard/tables/OFTableCellHelper.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"

struct OFKnownCredential {
    std::string credentialType;
    std::optional<std::string> imageName;
    std::optional<std::string> controllerName;
    std::optional<std::string> cellText;
};

class OFUsersCredentialCell : public OFTableCellHelper {
public:
    static constexpr int32_t kImageTag = 1;
    static constexpr int32_t kTextTag = 2;
    static void registerClasses(ui::ClassRegistry& registry);

    // The row of `credentialType`, compared by string equality in table order.
    static const OFKnownCredential* getKnownCredential(const std::string& credentialType);
    static std::optional<std::string> getCredentialImage(const std::string& credentialType);
    static std::optional<std::string> getCredentialControllerName(const std::string& credentialType);
    static std::optional<std::string> getCredentialCellText(const std::string& credentialType);

    // The page showing the cell (not owned).
    ui::ViewController* owner() const { return m_owner; }
    void setOwner(ui::ViewController* owner) { m_owner = owner; }

    // `record` is an OFUsersCredential; any other record changes nothing.
    void onResourceChanged(core::Object* record) override;

protected:
    OFUsersCredentialCell() = default;

private:
    ui::ViewController* m_owner = nullptr;
};
