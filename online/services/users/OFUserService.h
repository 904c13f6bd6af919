#pragma once
// Players: one by id, the e-mail credential, players by name and the players
// of this device from the server, the player's shared location, and the
// users table of the offline store (id, name and picture URL of players met
// while online, so a player can still be shown offline).
//
// Every remote call answers the request's handle (null when none was sent);
// ids are escaped as one path segment. Statements are prepared after the
// schema is set up and finalised with the service.
//
// Main thread; not re-entrant. The database, the client state, the provider
// and the front outlive the service.
#include <string>

#include "online/client/net/OFService.h"
#include "online/client/resource/OFUser.h"
#include "online/kernel/storage/OFSqlQuery.h"

class OFClientContext;
class OFOfflineDatabase;

class OFUserService : public OFService {
public:
    // Registered by the offline store while it is open (the store makes it
    // with its database).
    static constexpr std::string_view kServiceName = "OFUserService";
    static core::Ref<OFUserService> make(OFOfflineDatabase& db, OFClientContext& state);
    void attach(OFProvider& provider, OFClientFront& front);
    void prepareStatements();

    // The local player (empty id or the player's own) at once without a
    // request; online GET "users/<id>/"; offline the users table (failure
    // with null for an unknown id).
    core::Ref<OFRequestHandle> getUser(const std::string& userId, const OFDelegate& success,
                                       const OFDelegate& failure);
    // GET "http_basic_credentials/<id>.xml" ("@me" for an empty id).
    core::Ref<OFRequestHandle> getEmailForUser(const std::string& userId, const OFDelegate& success,
                                               const OFDelegate& failure);
    // POST "users/<id>/set_location.xml": "lat", "lng", and "allowed" = 1
    // only when allowed.
    core::Ref<OFRequestHandle> setUserLocation(const std::string& userId, double latitude, double longitude,
                                               bool allowed, const OFDelegate& success,
                                               const OFDelegate& failure);
    // GET "users.xml" ("name", "page").
    core::Ref<OFRequestHandle> findUsersByName(const std::string& name, int pageIndex,
                                               const OFDelegate& success, const OFDelegate& failure);
    // GET "users/for_device.xml" ("udid"), without a session.
    core::Ref<OFRequestHandle> findUsersForLocalDevice(const std::string& udid, const OFDelegate& success,
                                                       const OFDelegate& failure);

    // GET "users/remove_from_device.xml" ("user_id", "udid"), silent and
    // without a session: the account is no longer offered on this device.
    core::Ref<OFRequestHandle> removeUserFromDevice(const std::string& userId, const std::string& udid,
                                                    const OFDelegate& success, const OFDelegate& failure);

    // REPLACE on the id; true when the statement completed.
    bool createLocalUser(const std::string& userId, const std::string& name,
                         const std::string& profilePictureUrl);
    // Null for an unknown id.
    core::Ref<OFUser> getLocalUser(const std::string& userId);

protected:
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    OFUserService(OFOfflineDatabase& db, OFClientContext& state) : m_db(db), m_state(state) {}
    std::string pathId(const std::string& userId) const;

    OFOfflineDatabase& m_db;
    OFClientContext& m_state;
    bool m_canSend = false;
    OFSqlQuery m_createUserQuery;
    OFSqlQuery m_getUserQuery;
};
