#include "online/kernel/storage/OFStoreDatabaseOpen.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

sqlite3* OFOpenStoreDatabase(const std::string& path, const char* who) {
    if (path.empty()) {  // SQLite would open a private temporary database
        core::log("%s: no path for the database", who);
        return nullptr;
    }
    // The store's folder (the documents folder) may not exist yet: the
    // client can start before anything else has written there.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code madeError;
    if (!folder.empty() && !std::filesystem::is_directory(folder, madeError)) {
        std::filesystem::create_directories(folder, madeError);
        if (madeError)
            core::log("%s: cannot make the folder %s: %s", who, folder.c_str(), madeError.message().c_str());
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        core::log("%s: cannot open %s: %s", who, path.c_str(), db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    // The journal mode answers a row; a file that is not a database fails here.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        core::log("%s: %s is not usable: %s", who, path.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}
