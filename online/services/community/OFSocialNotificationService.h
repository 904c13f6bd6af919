#pragma once
// Publishing a player's game event to his social networks (the
// social-notification service): an OFSocialNotification (text, an optional
// image named or by id, an optional link, the networks in order) is posted
// with a status banner; the social-notification screen is told whether it
// went through. Named images' URLs are looked up as OFImageUrl records.
//
// Main thread; see OFContextService for ownership.
#include <optional>
#include <string>
#include <vector>

#include "online/services/social/OFContextService.h"

class OFSocialNotification : public core::Object {
public:
    enum Network { Fanbase = 0, Twitter = 1 };
    static constexpr const char* kNamedImages = "notification_images";

    // An empty link is no link.
    static core::Ref<OFSocialNotification> withText(std::string text,
                                                    std::optional<std::string> imageType = {},
                                                    std::optional<std::string> imageIdentifier = {},
                                                    std::optional<std::string> linkedUrl = {});
    static core::Ref<OFSocialNotification> withImageNamed(std::string text, std::string imageName,
                                                          std::optional<std::string> linkedUrl = {});
    // Appends a network unless it is listed already.
    void addSendToNetwork(int network);
    void clearSendToNetworks() { sendToNetworks.clear(); }

    std::string text;
    std::optional<std::string> imageType, imageIdentifier, imageUrl, url;
    std::vector<int> sendToNetworks;

protected:
    OFSocialNotification() = default;
};

// What game code hears of its social notifications (every message
// optional; see OFClassDelegate).
class OFSocialNotificationApiDelegate {
public:
    virtual void didSendSocialNotification() {}
    virtual void didFailSendSocialNotification() {}

protected:
    virtual ~OFSocialNotificationApiDelegate();  // stops being the facade's delegate
};

// Game code's entry to social notifications, through the running
// social-notification service (OFClientServices; without one nothing
// happens). The delegate is not owned; clearing it cancels the facade's
// requests. sendSuccess/sendFailure are called when the screen's post has
// answered.
class OFSocialNotificationApi {
public:
    static void setDelegate(OFSocialNotificationApiDelegate* delegate);
    // The link later posts carry.
    static void setCustomUrl(std::string url);
    // Opens the dashboard's social-notification screen with a prepared text.
    static void sendWithPrepopulatedText(const std::string& text, const std::string& originalMessage,
                                         const std::string& imageName);
    static void sendSuccess();
    static void sendFailure();
};

class OFImageUrl : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "image_url"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string url;

protected:
    OFImageUrl() = default;
};

class OFSocialNotificationService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFSocialNotificationService";
    static core::Ref<OFSocialNotificationService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFSocialNotificationService>(new OFSocialNotificationService), parts);
    }
    core::Ref<OFRequestHandle> getImageUrlForNotificationImageNamed(const std::string& imageName,
                                                                    const OFDelegate& success,
                                                                    const OFDelegate& failure);
    // Posts with the banner "Published Game Event: <text>"; the screen and
    // then the caller hear the outcome.
    core::Ref<OFRequestHandle> sendSocialNotification(OFSocialNotification& notification,
                                                      const OFDelegate& success, const OFDelegate& failure);

    // Game code's entry: the link later posts carry, and the dashboard's
    // social-notification screen opened with a prepared text.
    void setCustomUrl(std::string url) { m_customUrl = std::move(url); }
    void sendWithPrepopulatedText(const std::string& text, const std::string& originalMessage,
                                  const std::string& imageName);

    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFSocialNotificationService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    void onSent(core::Object* result, core::Object* nextCall);
    void onFailed(core::Object* result, core::Object* nextCall);

    std::string m_customUrl;
};
