#pragma once
// The dashboard's framed navigation stack, in its least form: an
// OFNavigationController that knows whose pages it shows (`currentUser`),
// the user they are compared with (`comparisonUser`) and the game they
// show (`currentGameContext`, the game's record); pages ask through
// OFPageContext. The player banner comes with the dashboard's shell.
// Ownership: the users and the game are kept. Main thread only.
#include "online/client/resource/OFUser.h"
#include "online/dashboard/frame/OFNavigationController.h"

class OFFramedNavigationController : public OFNavigationController {
public:
    static core::Ref<OFFramedNavigationController> controllerWithRootViewController(ui::ViewController* root);

    OFUser* currentUser() const { return m_currentUser.get(); }
    void setCurrentUser(OFUser* user) { m_currentUser = core::keepAlive(user); }
    OFUser* comparisonUser() const { return m_comparisonUser.get(); }
    void setComparisonUser(OFUser* user) { m_comparisonUser = core::keepAlive(user); }
    OFResource* currentGameContext() const { return m_currentGame.get(); }
    void setCurrentGameContext(OFResource* game) { m_currentGame = core::keepAlive(game); }

protected:
    OFFramedNavigationController() = default;

private:
    core::Ref<OFUser> m_currentUser;
    core::Ref<OFUser> m_comparisonUser;
    core::Ref<OFResource> m_currentGame;
};
