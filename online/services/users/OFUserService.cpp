/*
 * Answers questions about players from three sources: the client state's local player, the server
 * and the users table. Remote calls work only after attach; before it they return null and run no
 * delegate, except getUser, which can still answer from the other two sources. The prepared
 * statements are shared by successive calls, so prepareStatements must come before
 * createLocalUser, getLocalUser and any getUser that may fall back to the table.
 */
#include "online/services/users/OFUserService.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFUser.h"
#include "online/services/store/OFOfflineDatabase.h"
#include "online/services/users/OFCredentials.h"
#include "online/services/users/OFUsersCredentialService.h"

core::Ref<OFUserService> OFUserService::make(OFOfflineDatabase& db, OFClientContext& state) {
    return core::Ref<OFUserService>(new OFUserService(db, state));
}

void OFUserService::attach(OFProvider& provider, OFClientFront& front) {
    // The provider and front are set before the flag, so no request method can pass its m_canSend
    // check while they are still missing.
    init(provider, front);
    m_canSend = true;
}

// Links element names in replies to the record classes built from them. The keys must equal the
// server's element names; getEmailForUser relies on the second entry to receive its record.
void OFUserService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("user", &OFUser::kClass);
    map.addResource("http_basic_credential", &OFHttpBasicCredential::kClass);
}

void OFUserService::prepareStatements() {
    // The parameter names in the SQL must match those bound in createLocalUser and getLocalUser.
    // REPLACE overwrites an earlier row only where the id is a unique key of the table.
    m_createUserQuery.reset(m_db.handle(),
                            "REPLACE INTO users (id, name, profile_picture_url) VALUES (:id, :name, "
                            ":profile_picture_url)");
    m_getUserQuery.reset(m_db.handle(), "SELECT * FROM users WHERE id = :id");
}

// The "@me" alias is returned without escaping. getUser answers an empty id before it would get
// here, so in practice the alias serves the e-mail and location calls.
std::string OFUserService::pathId(const std::string& userId) const {
    return userId.empty() ? "@me" : OFPathSegment(userId);
}

core::Ref<OFRequestHandle> OFUserService::getUser(const std::string& userId, const OFDelegate& success,
                                                  const OFDelegate& failure) {
    core::Ref<OFUser> local = m_state.localUser();
    // The delegate runs before this method returns, so a null handle does not mean failure: the
    // answer may already have been delivered. The check on local matters because there may be no
    // local player.
    if (userId.empty() || (local && local->userId() == userId)) {
        success.invoke(OFPaginatedSeries::paginatedSeriesWithObject(local.get()).get());
        return nullptr;
    }
    // Both conditions are needed: a client that is online but whose service is not attached falls
    // through to the table instead of sending.
    if (m_state.isOnline() && m_canSend)
        return getAction("users/" + pathId(userId) + "/", nullptr, success, failure, 0, nullptr);
    // For id "42" with a stored row, success gets a series holding that one player; without a row,
    // failure gets null. Either way it happens within this call.
    if (core::Ref<OFUser> known = getLocalUser(userId))
        success.invoke(OFPaginatedSeries::paginatedSeriesWithObject(known.get()).get());
    else
        failure.invoke(nullptr);
    return nullptr;
}

core::Ref<OFRequestHandle> OFUserService::getEmailForUser(const std::string& userId,
                                                          const OFDelegate& success,
                                                          const OFDelegate& failure) {
    if (!m_canSend) return nullptr;
    return getAction("http_basic_credentials/" + pathId(userId) + ".xml", nullptr, success, failure, 0,
                     nullptr);
}

core::Ref<OFRequestHandle> OFUserService::setUserLocation(const std::string& userId, double latitude,
                                                          double longitude, bool allowed,
                                                          const OFDelegate& success,
                                                          const OFDelegate& failure) {
    if (!m_canSend) return nullptr;
    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    w->io("lat", latitude);
    w->io("lng", longitude);
    // A refusal is expressed by leaving the parameter out, not by sending a false value; the
    // coordinates are sent in both cases.
    if (allowed) w->io("allowed", allowed);
    return postAction("users/" + pathId(userId) + "/set_location.xml", w.get(), success, failure, 0, nullptr);
}

core::Ref<OFRequestHandle> OFUserService::findUsersByName(const std::string& name, int pageIndex,
                                                          const OFDelegate& success,
                                                          const OFDelegate& failure) {
    if (!m_canSend) return nullptr;
    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    OFText text = name;
    w->io("name", text);
    w->io("page", pageIndex);
    return getAction("users.xml", w.get(), success, failure, 0, nullptr);
}

core::Ref<OFRequestHandle> OFUserService::findUsersForLocalDevice(const std::string& udid,
                                                                  const OFDelegate& success,
                                                                  const OFDelegate& failure) {
    if (!m_canSend) return nullptr;
    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    OFText text = udid;
    w->io("udid", text);
    // The closing false sends the request without a session, so the list can be fetched before any
    // player is logged in.
    return performAction("users/for_device.xml", w.get(), "GET", success, failure, 0, nullptr, false);
}

core::Ref<OFRequestHandle> OFUserService::removeUserFromDevice(const std::string& userId,
                                                               const std::string& udid,
                                                               const OFDelegate& success,
                                                               const OFDelegate& failure) {
    // Unlike the calls that use pathId, an empty id does not stand for the local player here. It
    // stops the removal, and neither delegate runs.
    if (!m_canSend || userId.empty()) return nullptr;
    OFPointer<OFHttpNestedQueryStringWriter> w(new OFHttpNestedQueryStringWriter);
    OFText user = userId;
    OFText device = udid;
    w->io("user_id", user);
    w->io("udid", device);
    return performAction("users/remove_from_device.xml", w.get(), "GET", success, failure, 0, nullptr, false);
}

bool OFUserService::createLocalUser(const std::string& userId, const std::string& name,
                                    const std::string& profilePictureUrl) {
    // All three parameters are bound on each call because the statement is reused; a skipped one
    // could carry over the previous player's value.
    m_createUserQuery.bind("id", userId);
    m_createUserQuery.bind("name", name);
    m_createUserQuery.bind("profile_picture_url", profilePictureUrl);
    return OFSqlRunToCompletion(m_createUserQuery);
}

core::Ref<OFUser> OFUserService::getLocalUser(const std::string& userId) {
    m_getUserQuery.bind("id", userId);
    core::Ref<OFUser> user;
    if (m_getUserQuery.execute()) {
        // A row holds id, name and picture URL only.
        user = OFUser::user();
        // The columns are read before the reset below, while the statement still stands on its
        // row. The other fields of the user are left as the factory made them.
        user->setResourceId(OFSqlText(m_getUserQuery, "id"));
        user->setName(OFSqlText(m_getUserQuery, "name"));
        user->setText("profile_picture_url", OFSqlText(m_getUserQuery, "profile_picture_url"));
    }
    // Runs whether or not a row was found, so the statement is ready to be bound and executed
    // again by the next lookup.
    m_getUserQuery.resetQuery();
    return user;
}
