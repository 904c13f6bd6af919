#pragma once
// What both extended-credential screens hold and do: the post the refused
// request was making (its image and text shown in the screen's outlets),
// the refused request, and the screen to show next; and the continuation
// once the credential is in place:
//   1. the screen closes (the dashboard's non-full-screen modal, or the
//      dashboard itself when the screen is its content);
//   2. with a request and no next screen, the request is sent once more;
//   3. with a next screen, that screen is shown the way this one was: over
//      the dashboard while it shows, else as a modal overlay (the request,
//      if any, stays with whoever holds it);
//   4. with neither, nothing more.
// The chain runs once: a second continuation does nothing.
//
// Ownership: retains the request, the next screen and the outlets; the
// screen owns its chain. Main thread only.
#include "online/client/net/OFActionRequest.h"
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "platform/ui/navigation/ViewController.h"

class OFExtendedCredentialChain {
public:
    OFExtendedCredentialChain() = default;
    OFExtendedCredentialChain(const OFExtendedCredentialChain&) = delete;
    OFExtendedCredentialChain& operator=(const OFExtendedCredentialChain&) = delete;
    // A request still held is dropped as abandon() drops it (a screen let go
    // unshown: the one after a screen the player gave up on).
    ~OFExtendedCredentialChain();
    void setSocialNotification(core::Object* notification);
    void setRequest(OFActionRequest* request) { m_request = core::keepAlive(request); }
    void setNextController(ui::ViewController* next) { m_next = core::keepAlive(next); }
    OFActionRequest* request() const { return m_request.get(); }
    ui::ViewController* nextController() const { return m_next.get(); }

    // The post's outlets (a screen built in code hands them over).
    void setNotificationViews(OFImageView* image, ui::Label* text);
    const std::string& notificationText() const { return m_text.text(); }

    // Closes `screen` the way it was presented.
    static void dismiss(ui::ViewController* screen);
    // Steps 1 to 4 above.
    void continueAfter(ui::ViewController* screen);
    // The player gave up: the screen closes and the request is dropped, and
    // so is the next screen with the request it holds.
    void abandon(ui::ViewController* screen);

private:
    void showPost();

    core::Ref<OFActionRequest> m_request;
    core::Ref<ui::ViewController> m_next;
    core::Ref<OFImageView> m_image;
    OFLabelledText m_text;
    core::Ref<core::Object> m_post;
    bool m_done = false;
};
