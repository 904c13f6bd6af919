/*
 * Supplies the service path and query parameters for two web view pages, and registers both
 * classes with factories so they can be created by name. The description page keeps its game id
 * and optional placement as plain state, and getAction and getParameters read that state when
 * called, so both must be set before a request is built. The featured games page keeps no state
 * and asks the running client for its id on each call.
 */
#include "online/pages/web/OFApplicationDescriptionController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/net/OFPathSegment.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"

void OFApplicationDescriptionController::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFApplicationDescriptionController, ui::ViewController>(
            "OFApplicationDescriptionController",
            [] {
                // The constructor is protected, so the object is made here, inside a member
                // function's lambda, where it is accessible.
                return core::Ref<OFApplicationDescriptionController>(new OFApplicationDescriptionController);
            })
        .property("resourceId", &OFApplicationDescriptionController::setResourceId)
        .propertyWith("appBannerPlacement",
                      [](OFApplicationDescriptionController& page, const std::string& value, ui::Coder&) {
                          // The string becomes a filled optional, so even an empty value counts as
                          // a set placement and getParameters sends it.
                          page.setAppBannerPlacement(value);
                      });
}

core::Ref<OFApplicationDescriptionController> OFApplicationDescriptionController::applicationDescriptionForId(
    const std::string& resourceId, std::optional<std::string> appBannerPlacement) {
    core::Ref<OFApplicationDescriptionController> page = OFPages::load<OFApplicationDescriptionController>();
    if (!page) return nullptr;
    page->setResourceId(resourceId);
    page->setAppBannerPlacement(std::move(appBannerPlacement));
    return page;
}

std::string OFApplicationDescriptionController::getAction() {
    return "client_applications/" + OFPathSegment(m_resourceId) + "/application_descriptions.iphone";
}

OAuthParameters OFApplicationDescriptionController::getParameters() {
    if (!m_appBannerPlacement) return {};
    return {OAuthURLRequestParameter::text("app_banner_placement", *m_appBannerPlacement)};
}

void OFFeaturedGamesController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFFeaturedGamesController, ui::ViewController>("OFFeaturedGamesController", [] {
        return core::Ref<OFFeaturedGamesController>(new OFFeaturedGamesController);
    });
}

OAuthParameters OFFeaturedGamesController::getParameters() {
    return {
        OAuthURLRequestParameter::text("client_application_id", ZaruZudiv::context().clientApplicationId())};
}
