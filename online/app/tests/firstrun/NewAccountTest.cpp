// Account creation in the first run: the bootstrap of a device the server has
// not seen makes an account, the new-account screen offers its name (a taken
// one refused with the server's reason), and securing the new account with
// an e-mail sign-in bootstraps again.
#include <gtest/gtest.h>

#include "online/app/tests/firstrun/FirstRunFixture.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/pages/account/OFHttpCredentialsCreateController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"

namespace {

using firstrun::FirstRun;
using testserver::post;

// A device the server has not seen: the bootstrap makes an account, the
// new-account screen offers its name; a name another player has is refused
// with the server's reason and stays in the field; a free one, sent by
// Return in the field, is POSTed with id = me, becomes the local user's
// name, and the flow closes.
TEST_F(FirstRun, ANewDeviceMakesAnAccountAndThePlayerNamesIt) {
    srv().model().addUser("Ann");
    approve();
    auto* account = waitFor<OFNewAccountController>();
    ASSERT_NE(account, nullptr);
    const auto boot = srv().log().only(post("bootstrap.xml"));
    EXPECT_EQ(boot.request.paramValue("create_new_account"), "1");
    const std::string made = ZaruZudiv::lastLoggedInUserName();
    EXPECT_EQ(account->nameEntryField()->text(), made);
    EXPECT_EQ(account->useDefaultNameButton()->titleForState(ui::ControlStateBit::Normal),
              std::optional<std::string>("Use " + made));

    struct Case {
        const char* name;
        bool accepted;
        bool byReturn;  // Return in the field, as the accept button
    };
    for (const Case& c : {Case{"Ann", false, false}, Case{"Bob", true, true}}) {
        SCOPED_TRACE(c.name);
        account->nameEntryField()->setText(c.name);
        if (c.byReturn) {
            ASSERT_TRUE(account->nameEntryField()->becomeFirstResponder());
            m_ui.key(gl::Key::Return);
        } else {
            account->submitName();
        }
        ASSERT_TRUE(until([&] { return alert() != nullptr || ZaruZudiv::lastLoggedInUserName() == c.name; }));
        const auto sent = srv().log().all(post("users/update_name.xml")).back();
        EXPECT_EQ(sent.request.paramValue("user[name]"), c.name);
        EXPECT_EQ(sent.request.paramValue("id"), "me");
        if (!c.accepted) {
            ASSERT_NE(alert(), nullptr);
            EXPECT_NE(alert()->message().find("name: is already taken"), std::string::npos)
                << alert()->message();
            EXPECT_EQ(account->nameEntryField()->text(), "Ann");
            EXPECT_TRUE(account->acceptNameButton()->isEnabled());
            alert()->dismissWithClickedButtonIndex(0, false);
        }
    }
    EXPECT_EQ(srv().model().userName(std::stoi(ZaruZudiv::lastLoggedInUserId())), "Bob");
    auto* link = waitFor<OFLinkSocialNetworksController>();
    EXPECT_NE(link, nullptr) << "the linking screen follows the named account";
}

// The new account's name accepted as it came, typed again or left empty
// (the field's placeholder is that name) sends nothing and goes on to the
// linking screen.
TEST_F(FirstRun, TheNewAccountsOwnNameOrAnEmptyFieldSendsNothing) {
    approve();
    auto* account = waitFor<OFNewAccountController>();
    ASSERT_NE(account, nullptr);
    const std::string made = ZaruZudiv::lastLoggedInUserName();
    EXPECT_EQ(account->nameEntryField()->placeholder(), made);
    for (const std::string& typed : {made, std::string()}) {
        SCOPED_TRACE("typed \"" + typed + "\"");
        account->nameEntryField()->setText(typed);
        account->submitName();
        auto* link = waitFor<OFLinkSocialNetworksController>();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(account->nameEntryField()->text(), made);
        link->navigationController()->popToViewController(account, false);
        m_ui.advance(0.5);
    }
    ASSERT_TRUE(laterRequestArrived());
    EXPECT_EQ(srv().log().count(post("users/update_name.xml")), 0u);
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserName(), made);
}

// The account a new device made is secured by the form opened to sign in
// (not adding a credential): the signed POST links the e-mail sign-in, the
// device bootstraps again, and the secured confirmation follows; the
// account now signs in by that address, and the new bootstrap's answer
// keeps the client knowing it has an e-mail sign-in.
TEST_F(FirstRun, SecuringTheNewAccountBootstrapsAgainThenConfirms) {
    approve();
    ASSERT_NE(waitFor<OFNewAccountController>(), nullptr);
    const int account = std::stoi(ZaruZudiv::lastLoggedInUserId());
    const size_t bootstraps = srv().log().count(post("bootstrap.xml"));
    core::Ref<OFHttpCredentialsCreateController> form =
        pushOnFrame<OFHttpCredentialsCreateController>(OFHttpCredentialsCreateController::kName);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->addingAdditionalCredential());
    form->emailField()->setText("new.driver@example.org");
    form->passwordField()->setText("Tr0ub4dor&3");
    form->passwordConfirmationField()->setText("Tr0ub4dor&3");
    form->submit();
    auto* done = waitFor<OFShowMessageAndReturnController>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->message(), OFHttpCredentialsCreateController::kSecuredMessage);
    EXPECT_EQ(done->title(), OFHttpCredentialsCreateController::kSecuredTitle);
    EXPECT_EQ(srv().log().count(post("bootstrap.xml")), bootstraps + 1) << "bootstrapped again";
    EXPECT_TRUE(srv().log().only(post("users_credentials.xml")).oauth.ok) << "signed";
    EXPECT_EQ(srv().model().account().userForEmailLogin("new.driver@example.org", "Tr0ub4dor&3"), account);
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), std::to_string(account)) << "still the same account";
    EXPECT_TRUE(ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential))
        << "the new bootstrap reports the e-mail sign-in";
}

}  // namespace
