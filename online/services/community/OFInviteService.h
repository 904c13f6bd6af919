#pragma once
// Invitations to the game (the invite service): the developer's invite
// definitions (OFInviteDefinition, "invite_definition"; the primary one is
// the default), the player's received invites (OFInvite, "invite"),
// ignoring one, sending one to players, phone numbers and e-mail
// addresses, and the dashboard's invite-type screen opened as a modal.
//
// Sending: a user record goes to "invite[receivers][]"; a device contact
// to "invite[sms_receivers][]" when it has a number, else to
// "invite[email_receivers][]" when it has an address, else nowhere; any
// other object is skipped. Recipients keep their order.
//
// Main thread; see OFContextService for ownership.
#include <functional>
#include <string>
#include <vector>

#include "online/client/net/OFImageDownload.h"
#include "online/client/resource/OFUser.h"
#include "online/services/social/OFContextService.h"
#include "platform/ui/images/Image.h"

class OFInviteDefinition;
class OFInvite;

// The class-wide delegate of OFInviteDefinition's class operations and icon
// downloads (every message optional).
class OFInviteDefinitionDelegate {
public:
    virtual void didGetPrimaryInviteDefinition(OFInviteDefinition&) {}
    virtual void didFailGetPrimaryInviteDefinition() {}
    virtual void didGetInviteDefinition(OFInviteDefinition&) {}
    virtual void didFailGetInviteDefinition() {}
    virtual void didGetInviteIcon(ui::Image&, OFInviteDefinition&) {}
    virtual void didFailGetInviteIcon(OFInviteDefinition&) {}

protected:
    virtual ~OFInviteDefinitionDelegate();
};

// The class-wide delegate of OFInvite's operations and icon downloads
// (every message optional).
class OFInviteDelegate {
public:
    virtual void didSendInvite(OFInvite&) {}
    virtual void didFailSendInvite(OFInvite&) {}
    virtual void didGetInviteIcon(ui::Image&, OFInvite&) {}
    virtual void didFailGetInviteIcon(OFInvite&) {}

protected:
    virtual ~OFInviteDelegate();
};

// Class operations: the running invite service (OFClientServices) sends;
// without one the failure is reported at once and no handle answered. Each
// request is filed under its class (OFClassDelegate); the delegate is not
// owned and clearing it (setDelegate(nullptr)) cancels the class's
// requests, so nothing more is delivered for them; a delegate clears itself
// when it goes.
class OFInviteDefinition : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "invite_definition"; }
    const OFResourceDataMap& getDataMap() const override;

    static void setDelegate(OFInviteDefinitionDelegate* delegate);
    static core::Ref<OFRequestHandle> getPrimaryInviteDefinition();
    static core::Ref<OFRequestHandle> getInviteDefinition(const std::string& inviteIdentifier);
    // The icon at inviteIconURL: from the shared image cache at once
    // (reported before this returns; null handle), else downloaded once
    // (OFRecordPicture). Bytes that are no picture, a failed download or no
    // URL report didFailGetInviteIcon. The record must be held until the
    // answer: releasing it cancels its download.
    core::Ref<OFRequestHandle> getInviteIcon();
    bool isDownloadingIcon() const { return !m_iconDownload.isEmpty(); }

    std::string clientApplicationName, clientApplicationID, inviteIdentifier, senderParameter,
        receiverParameter, inviteIconURL, developerMessage, receiverNotification, senderNotification,
        senderIncentiveText, suggestedSenderMessage;

protected:
    OFInviteDefinition() = default;

private:
    OFImageDownloadHolder m_iconDownload;
};

class OFInvite : public OFResource {
public:
    static const OFResourceClass kClass;
    // An invite to send: keeps the definition, starts with its suggested message.
    static core::Ref<OFInvite> withDefinition(core::Ref<OFInviteDefinition> definition);
    const char* getResourceName() const override { return "invite"; }
    const OFResourceDataMap& getDataMap() const override;

    core::Ref<OFUser> senderUser, receiverUser;
    std::string clientApplicationName, clientApplicationID, inviteIdentifier, senderParameter,
        receiverParameter, inviteIconURL, developerMessage, receiverNotification, senderNotification,
        userMessage, state;
    core::Ref<OFInviteDefinition> inviteDefinition;  // not in XML

    static void setDelegate(OFInviteDelegate* delegate);
    // Sends this invite with its definition and message; null (nothing
    // sent, nothing reported) without a definition.
    core::Ref<OFRequestHandle> sendInviteToUsers(const std::vector<core::Ref<core::Object>>& recipients);
    // Opens the invite-type screen of the definition (nothing without one).
    void displayAndSendInviteScreen();
    // The icon at inviteIconURL: from the shared image cache at once
    // (reported before this returns; null handle), else downloaded once
    // (OFRecordPicture). Bytes that are no picture, a failed download or no
    // URL report didFailGetInviteIcon. The record must be held until the
    // answer: releasing it cancels its download.
    core::Ref<OFRequestHandle> getInviteIcon();
    bool isDownloadingIcon() const { return !m_iconDownload.isEmpty(); }

protected:
    OFInvite() = default;

private:
    OFImageDownloadHolder m_iconDownload;
};

class OFInviteService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFInviteService";
    static core::Ref<OFInviteService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFInviteService>(new OFInviteService), parts);
    }

    core::Ref<OFRequestHandle> getDefaultInviteDefinitionForApplication(const OFDelegate& success,
                                                                        const OFDelegate& failure);
    core::Ref<OFRequestHandle> getInviteDefinition(const std::string& inviteIdentifier,
                                                   const OFDelegate& success, const OFDelegate& failure);
    // The local player's invites, marked viewed.
    core::Ref<OFRequestHandle> getInvites(int page, const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> ignoreInvite(const std::string& inviteId, const OFDelegate& success,
                                            const OFDelegate& failure);
    core::Ref<OFRequestHandle> sendInvite(const OFInviteDefinition& definition, const std::string& message,
                                          const std::vector<core::Ref<core::Object>>& recipients,
                                          const OFDelegate& success, const OFDelegate& failure);
    // From an invite: null (nothing sent) without a definition.
    core::Ref<OFRequestHandle> sendInvite(const OFInvite& invite,
                                          const std::vector<core::Ref<core::Object>>& recipients,
                                          const OFDelegate& success, const OFDelegate& failure);
    void displaySendInviteModal(const std::string& inviteIdentifier);
    // The first definition of the reply (the primary one / by identifier);
    // an empty reply is a failure.
    core::Ref<OFRequestHandle> getPrimaryInviteDefinition(std::function<void(OFInviteDefinition&)> got,
                                                          std::function<void()> failed);
    core::Ref<OFRequestHandle> getInviteDefinition(const std::string& inviteIdentifier,
                                                   std::function<void(OFInviteDefinition&)> got,
                                                   std::function<void()> failed);

protected:
    OFInviteService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};
