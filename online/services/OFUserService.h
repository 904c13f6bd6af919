#pragma once
// The users table of the offline store: id, name and picture URL of players
// met while online, so a player can still be shown offline. Statements are
// prepared after the schema is set up and finalised with the service.
//
// Main thread; not re-entrant.
#include <string>

#include "online/client/OFUser.h"
#include "online/kernel/OFSqlQuery.h"

class OFOfflineDatabase;

class OFUserService {
public:
    explicit OFUserService(OFOfflineDatabase& db) : m_db(db) {}
    void prepareStatements();

    // REPLACE on the id; true when the statement completed.
    bool createLocalUser(const std::string& userId, const std::string& name,
                         const std::string& profilePictureUrl);
    // Null for an unknown id.
    core::Ref<OFUser> getLocalUser(const std::string& userId);

private:
    OFOfflineDatabase& m_db;
    OFSqlQuery m_createUserQuery;
    OFSqlQuery m_getUserQuery;
};
