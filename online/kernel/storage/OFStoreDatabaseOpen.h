#pragma once
// Opens the offline store's SQLite file with the store's rules, for every
// opener of it (the offline store's database, the front's handle): the
// folder made when missing, a symbolic link in the file's place refused
// (never followed), a busy time-out of 5 s, write-ahead-log mode with
// synchronous=FULL (a commit that has returned survives the process being
// killed or the machine losing power). A file that cannot be opened or is
// not a database gives null, with a line "WHO: ..." saying why.
//
// The connection is the caller's (sqlite3_close_v2). Any thread.
#include <string>

struct sqlite3;

sqlite3* OFOpenStoreDatabase(const std::string& path, const char* who);
