/*
 * Stores and looks up players in the users table through two prepared statements that are reused
 * between calls. prepareStatements() has to run before either of the other methods.
 */
#include "online/services/OFUserService.h"

#include "online/services/OFOfflineDatabase.h"

void OFUserService::prepareStatements() {
    m_createUserQuery.reset(m_db.handle(),
                            "REPLACE INTO users (id, name, profile_picture_url) VALUES (:id, :name, "
                            ":profile_picture_url)");
    m_getUserQuery.reset(m_db.handle(), "SELECT * FROM users WHERE id = :id");
}

// Replaces the whole row, so an empty name or URL overwrites what was stored before.
bool OFUserService::createLocalUser(const std::string& userId, const std::string& name,
                                    const std::string& profilePictureUrl) {
    m_createUserQuery.bind("id", userId);
    m_createUserQuery.bind("name", name);
    m_createUserQuery.bind("profile_picture_url", profilePictureUrl);
    return OFSqlRunToCompletion(m_createUserQuery);
}

core::Ref<OFUser> OFUserService::getLocalUser(const std::string& userId) {
    m_getUserQuery.bind("id", userId);
    core::Ref<OFUser> user;
    // No row leaves user null, which is how an unknown id is answered.
    if (m_getUserQuery.execute()) {
        // A row holds id, name and picture URL only.
        user = OFUser::user();
        user->setResourceId(OFSqlText(m_getUserQuery, "id"));
        user->setName(OFSqlText(m_getUserQuery, "name"));
        user->setText("profile_picture_url", OFSqlText(m_getUserQuery, "profile_picture_url"));
    }
    // The reset comes after the columns are read, and also when no row was found, so the statement
    // is ready for the next lookup.
    m_getUserQuery.resetQuery();
    return user;
}
