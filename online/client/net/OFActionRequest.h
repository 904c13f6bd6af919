#pragma once
// One prepared request on its way out, and what the user sees when it fails.
//
// dispatch() decides how it is sent: login flow first (reachable, needs a
// session, none held), loaded directly (full-screen dashboard, types 0 and
// 3), through the status banner (types 1 and 2), or not at all (other
// types). A failure (status outside 200-299 or a connection error) runs the
// status table below, then always the caller's failure call-back:
//
//   426  upgrade screen with the reply body    handled when error screens are allowed
//   430  extended-credential flow; the loader is kept for the retry     handled
//   450  maintenance notice with the reply body handled when error screens are allowed
//   401  "An unknown error has occurred. Please try again." when the request needs a session
//   403, 406, below 400   nothing
//   422  nothing: the reply says what to correct in what was sent (a form's
//        field errors, which the form lists in its alert); a retry page
//        over the form would tell the player to send it unchanged again
//   404, 410  kNotThereMessage: what was asked for is not on the server, which
//             trying again will not change (no connection error)
//   other >= 400  kTryAgainMessage (no connection error)
//   unhandled with a connection error: "<message> (<domain>[<code>])", with the
//   offline button when the hub is open and the code is -1009 or -1004.
// Type 3 skips all of it and shows nothing.
//
// Ownership: the loader's failure call-back holds the action request; the
// request holds its loader until dispatch (again after a 430 until the flow
// dispatches or abandons it) and the provider that made it, which tracks
// each send as pending, the retry's too, so the client's shutdown cancels a
// retry in flight (and a flow dispatching after the shutdown sends nothing).
// Main thread only.
#include "online/client/net/OFClientFront.h"
#include "online/client/net/OFNotificationData.h"
#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/oauth/OAuthAPI.h"

inline constexpr int ZaruZudivHttpStatusCodeForbidden = 403;
inline constexpr int kHttpStatusNotFound = 404;
inline constexpr int kHttpStatusGone = 410;
inline constexpr int kHttpStatusUnprocessable = 422;

class OFProvider;

class OFActionRequest : public core::Object, public OFCallbackable {
public:
    // A failure the server may not give again (it was busy, or down).
    static constexpr const char* kTryAgainMessage = "Please try your request again in a few moments.";
    // A request for something the server does not have: a removed record,
    // or a page of a feature this server does not offer.
    static constexpr const char* kNotThereMessage =
        "What you asked for is not on the server. It may have been removed.";

    static core::Ref<OFActionRequest> actionRequestWithLoader(OAuthAPIRequestLoader* loader, int requestType,
                                                              OFNotificationData* notice,
                                                              bool requiresAuthentication,
                                                              OFClientFront& front, OAuthAPI& oauth,
                                                              OFProvider& provider);
    ~OFActionRequest() override;
    void dispatch();

    bool requiresAuthentication() const { return m_requiresAuthentication; }
    void setRequestDoesNotExpectAuthentication() { m_requiresAuthentication = false; }
    bool failedNotAuthorized() const { return m_previousHttpStatusCode == 401; }
    int previousHttpStatusCode() const { return m_previousHttpStatusCode; }
    OFNotificationData* notice() const { return m_notice.get(); }
    OAuthAPIRequestLoader* loader() const { return m_loader.get(); }
    // Ends the request for good (a login flow that failed, a credential
    // flow given up): the kept loader is cancelled through the provider, so
    // it leaves the pending list with its delegates and what they hold, and
    // neither call-back runs; no retry.
    void abandonInLightOfASeriousError();

    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFActionRequest() = default;

private:
    void onFailure(core::Object* loader, core::Object* nextCall);
    bool checkAndHandleHttpErrors(OAuthAPIRequestLoader& loader);

    core::Ref<OAuthAPIRequestLoader> m_loader;
    int m_requestType = 0;
    core::Ref<OFNotificationData> m_notice;
    int m_previousHttpStatusCode = 0;
    bool m_requiresAuthentication = true;
    core::Ref<OAuthAPI> m_oauth;  // asked whether a session is held
    OFClientFront* m_front = nullptr;
    core::Ref<OFProvider> m_provider;  // tracks each send
};
