#pragma once
// Two of the service's pages about games, in the web view page:
//
//  - a game's description, "Info": "client_applications/<id>/
//    application_descriptions.iphone" with "app_banner_placement" when a
//    placement is set (none otherwise); the loader's "ApplicationDescription",
//    its properties "resourceId" and "appBannerPlacement";
//  - the developer's featured games, "Featured Games":
//    "featured_apps_by_dev.iphone" with "client_application_id", always the
//    running game's id whatever game the dashboard shows; the loader's
//    "FeaturedGames".
//
// Both registered by OFWebPages. Main thread only.
#include <optional>
#include <string>

#include "online/pages/web/OFWebViewController.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFApplicationDescriptionController : public OFWebViewController {
public:
    static constexpr const char* kName = "ApplicationDescription";
    static constexpr const char* kTitle = "Info";
    static constexpr const char* kNotice = "Downloaded Application Description";

    // Registers "OFApplicationDescriptionController" with its two properties.
    static void registerClasses(ui::ClassRegistry& registry);
    // The page made by the loader for game `resourceId` (null when it is not
    // registered); the caller pushes it.
    static core::Ref<OFApplicationDescriptionController> applicationDescriptionForId(
        const std::string& resourceId, std::optional<std::string> appBannerPlacement);

    const std::string& resourceId() const { return m_resourceId; }
    void setResourceId(std::string id) { m_resourceId = std::move(id); }
    const std::optional<std::string>& appBannerPlacement() const { return m_appBannerPlacement; }
    void setAppBannerPlacement(std::optional<std::string> placement) {
        m_appBannerPlacement = std::move(placement);
    }

    std::string getAction() override;
    std::string getTitle() override { return kTitle; }
    OAuthParameters getParameters() override;
    std::string notificationString() override { return kNotice; }

protected:
    OFApplicationDescriptionController() = default;

private:
    std::string m_resourceId;
    std::optional<std::string> m_appBannerPlacement;
};

class OFFeaturedGamesController : public OFWebViewController {
public:
    static constexpr const char* kName = "FeaturedGames";
    static constexpr const char* kAction = "featured_apps_by_dev.iphone";
    static constexpr const char* kTitle = "Featured Games";

    // Registers "OFFeaturedGamesController".
    static void registerClasses(ui::ClassRegistry& registry);

    std::string getAction() override { return kAction; }
    std::string getTitle() override { return kTitle; }
    OAuthParameters getParameters() override;

protected:
    OFFeaturedGamesController() = default;
};
