#pragma once
// The dashboard's framed navigation stack, in its least form: an
// OFNavigationController that knows whose pages it shows (`currentUser`),
// which pages ask through OFViewController::getPageContextUser. The player
// banner and the comparison user come with the dashboard's shell.
// Ownership: the user is kept. Main thread only.
#include "online/client/OFUser.h"
#include "online/dashboard/OFNavigationController.h"

class OFFramedNavigationController : public OFNavigationController {
public:
    static core::Ref<OFFramedNavigationController> controllerWithRootViewController(ui::ViewController* root);

    OFUser* currentUser() const { return m_currentUser.get(); }
    void setCurrentUser(OFUser* user) { m_currentUser = core::keepAlive(user); }

protected:
    OFFramedNavigationController() = default;

private:
    core::Ref<OFUser> m_currentUser;
};
