/*
 * Enters the account area's classes into one class registry, which later creates them by name. It
 * holds no state and decides nothing: the registry passed in goes to each listed class in turn,
 * and that class enters its own name, base class, factory and named actions. Adding a class to the
 * area therefore takes two edits, its own static registerClasses and a call here.
 */
#include "online/pages/account/OFAccountPages.h"

#include "online/pages/account/OFAccountChangeControllers.h"
#include "online/pages/account/OFAccountRemovalControllers.h"
#include "online/pages/account/OFAccountSharingControllers.h"
#include "online/pages/account/OFDoBootstrapController.h"
#include "online/pages/account/OFEnableZaruZudivInDashboardController.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFExtendedCredentialControllers.h"
#include "online/pages/account/OFFanbaseAccountLoginController.h"
#include "online/pages/account/OFGameCenterIntegrationController.h"
#include "online/pages/account/OFHttpCredentialsCreateController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFSelectAccountTypeController.h"
#include "online/pages/account/OFTwitterAccountLoginController.h"
#include "online/pages/account/OFUseNewOrOldAccountController.h"
#include "online/pages/account/OFUserRuzezApprovalController.h"
#include "online/pages/account/OFUserSettingController.h"
#include "online/pages/account/OFUsersCredentialCell.h"
#include "online/pages/account/OFWebApprovalController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"

// The work stays in the classes because a constructor may be protected, as those of the two
// removal pages are, so that a static member can build the object where this function could not.
void OFAccountPages::registerClasses(ui::ClassRegistry& registry) {
    OFUserRuzezApprovalController::registerClasses(registry);
    OFDoBootstrapController::registerClasses(registry);
    OFNewAccountController::registerClasses(registry);
    OFExistingAccountController::registerClasses(registry);
    OFUseNewOrOldAccountController::registerClasses(registry);
    OFZaruZudivAccountLoginController::registerClasses(registry);
    OFHttpCredentialsCreateController::registerClasses(registry);
    OFLinkSocialNetworksController::registerClasses(registry);
    OFGameCenterIntegrationController::registerClasses(registry);
    OFUsersCredentialCell::registerClasses(registry);
    OFSelectAccountTypeController::registerClasses(registry);
    OFTwitterAccountLoginController::registerClasses(registry);
    OFFanbaseAccountLoginController::registerClasses(registry);
    OFTwitterExtendedCredentialController::registerClasses(registry);
    OFFanbaseExtendedCredentialController::registerClasses(registry);
    OFWebApprovalController::registerClasses(registry);
    OFEnableZaruZudivInDashboardController::registerClasses(registry);
    OFUserSettingController::registerClasses(registry);
    // Both removal pages are declared in OFAccountRemovalControllers.h, so one include serves two
    // lines. This call makes the set-up methods known to the class registry; the settings rows
    // find them through registerSettingActions, which is a separate call and is not made here.
    OFRemoveCredentialController::registerClasses(registry);
    OFRemoveDeviceFromAccountController::registerClasses(registry);
    OFNewsLetterController::registerClasses(registry);
    OFShareLocationController::registerClasses(registry);
    OFChangeEmailController::registerClasses(registry);
    OFChangeNameController::registerClasses(registry);
    OFChangePasswordController::registerClasses(registry);
    OFResetPasswordController::registerClasses(registry);
}
