/*
 * Describes how a bootstrap answer becomes a record: kClass makes an empty OFBootstrap, and the
 * data map names the fields it can take and the classes of its two nested records. Readers look
 * the values up by the same strings, so a field's spelling must agree between the map and each
 * place that reads it.
 */
#include "online/client/session/OFBootstrap.h"

const OFResourceClass OFBootstrap::kClass{"OFBootstrap",
                                          [] { return core::Ref<core::Object>(OFBootstrap::bootstrap()); }};

core::Ref<OFBootstrap> OFBootstrap::bootstrap() {
    return core::Ref<OFBootstrap>(new OFBootstrap);
}

// One true flag is enough: a user with only the fbauth credential gives true. The front object
// stores this result beside the three separate flags.
bool OFBootstrap::loggedInUserHasNonDeviceCredential() const {
    return flag("logged_in_user_has_http_basic_credential") || flag("logged_in_user_has_fbauth_credential") ||
           flag("logged_in_user_has_twitter_credential");
}

const OFResourceDataMap& OFBootstrap::getDataMap() const {
    // Built on the first call and then shared by every bootstrap record. The static pointer holds
    // the map, so the returned reference stays valid after a record is gone.
    static const OFPointer<OFResourceDataMap> map =
        fieldMap({"minimum_zaruzudiv_version_supported",
                  "polling_frequency_in_chat",
                  "polling_frequency_default",
                  "logged_in_user_has_set_name",
                  "logged_in_user_has_friends",
                  "logged_in_user_is_new_user",
                  "logged_in_user_has_chat_enabled",
                  "access_token",
                  "access_token_secret",
                  "logged_in_user_has_http_basic_credential",
                  "logged_in_user_has_fbauth_credential",
                  "logged_in_user_has_twitter_credential",
                  "client_application_id",
                  "client_application_icon_url",
                  "unviewed_challenges_count",
                  "pending_friends_count",
                  "ims_unread_count",
                  "subscribed_threads_unread_count",
                  "invites_unread_count",
                  "unfulfilled_invites_count",
                  "topic_app_suggestions_id",
                  "initial_dashboard_screen",
                  "initial_dashboard_modal_content_url",
                  "initialize_presence_service",
                  "pipe_http_over_presence_service",
                  "presence_queue",
                  "logged_in_user_has_share_location_enabled"},
                 {{"game_profile_page_info", &OFGameProfilePageInfo::kClass}, {"user", &OFUser::kClass}},
                 /*withGetters=*/false);
    return *map;
}
