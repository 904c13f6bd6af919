#pragma once
// A notification the server attaches to a reply ("server_notification"):
// one or two lines of text, a number, and three pictures (background, icon,
// status), each a bundle default and an optional URL to download. Every
// field is text; "showDefaultNotification", "inputTab" and
// "inputControllerName" are kept and not read. The reply decoder makes one
// per element and hands it to the front (OFServerNotificationSink); the
// dashboard's banner shows it.
//
// Main thread.
#include <string>

#include "online/client/resource/OFResource.h"

class OFServerNotification : public OFResource {
public:
    static core::Ref<core::Object> create();
    static const OFResourceClass kClass;
    // A record decoded from a reply's element.
    static core::Ref<OFServerNotification> fromElement(OFXmlElement& element);

    const char* getResourceName() const override { return kServerNotificationElement; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_server_notification_received";
    }
    const OFResourceDataMap& getDataMap() const override;

    std::string showDefaultNotification, text, detail, backgroundDefaultImage, backgroundImage,
        iconDefaultImage, iconImage, statusDefaultImage, statusImage, score, inputTab, inputControllerName;

protected:
    OFServerNotification() = default;
};
