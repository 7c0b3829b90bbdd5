/*
 * Keeps text pairs in the kv_store table of one SQLite file. Each operation takes the recursive
 * lock and wraps the shared handle m_Db in a short-lived Connection, which opens the file when
 * needed and finalizes its statement on leaving. Reads tell a failure apart from an absent row,
 * while a write whose step fails closes the shared handle and throws, so the next operation opens
 * the file again. The checks and the functions that take a path use connections of their own and
 * leave m_Db alone, except for useFileAt and useFreshFileAt, which move the database to another
 * file.
 */
#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValDatabase.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/UserFolders.h"

#include <sqlite3.h>

#include <cstdio>
#include <initializer_list>

namespace
{
const char kDatabaseTag[] = "KESTRO KeyValDatabase";
const char kDatabaseFileName[] = "store.kv.db";

void LogDatabaseError(const std::string& message)
{
    KestroUtils::LogErrorWithMessage(kDatabaseTag, message);
}

// Turns the query's "*" into the LIKE wildcard: "good.*.balance" becomes "good.%.balance". A "%"
// or "_" already in the query keeps its LIKE meaning, and LIKE ignores the case of ASCII letters
// by default.
std::string PatternFromQuery(const std::string& query)
{
    std::string pattern = query;
    for (char& c : pattern)
        if (c == '*')
            c = '%';
    return pattern;
}

// A connection of its own to an existing file, to read it. Opened for writing where the file
// allows it (read-only where it does not): a journal left by a process that ended in the middle
// of a write is rolled back only by a connection that may write, and read-only the file would read
// as damaged. Nothing else is written and no file is made.
bool OpenToRead(const std::string& path, sqlite3** db)
{
    // Even a failed open can leave a handle in *db, so callers close it on both outcomes; closing
    // a null handle does nothing.
    return sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
}

// The row's text val, or absent (logged) when the column holds another type.
std::optional<std::string> TextColumn(sqlite3_stmt* statement, int column)
{
    // A NULL val ends here too, since its column type is not text.
    if (sqlite3_column_type(statement, column) != SQLITE_TEXT)
    {
        LogDatabaseError("ERROR: UNKNOWN COLUMN DATATYPE");
        return std::nullopt;
    }
    const unsigned char* text = sqlite3_column_text(statement, column);
    // The text belongs to the statement and is gone after the next step, hence the copy. The byte
    // count sets its length, so a zero byte inside does not cut it short.
    return std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(statement, column)));
}
} // namespace

// One open of the file and at most one live statement, both closed when it goes.
class KeyValDatabase::Connection
{
public:
    // A connection of its own, closed with this object.
    explicit Connection(const std::string& path) { m_Db = Open(path); }
    // The database's one connection, opened when there is none and kept open afterwards.
    Connection(sqlite3*& shared, const std::string& path) : m_Shared(&shared)
    {
        // After a failed open the pointer stays null, so every later operation tries to open the
        // file again.
        if (shared == nullptr)
        {
            shared = Open(path);
            // an empty file, or a database without the table, is an empty store: the table is
            // made (a file that takes no writes keeps reading as failed)
            if (shared != nullptr)
                sqlite3_exec(shared, "CREATE TABLE IF NOT EXISTS kv_store (key TEXT PRIMARY KEY, val TEXT)", nullptr,
                             nullptr, nullptr);
        }
        m_Db = shared;
    }
    ~Connection()
    {
        // The statement has to go first: sqlite3_close refuses to close a connection that still
        // has one. On the shared connection, a statement left unfinished could also keep its lock
        // on the file.
        Finalize();
        if (m_Shared == nullptr)
            sqlite3_close(m_Db);
    }
    // A copy would finalize the same statement and close the same handle twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool IsOpen() const { return m_Db != nullptr; }
    // Describes the latest failed call on this connection, so read it before making another call
    // there.
    const char* Error() const { return sqlite3_errmsg(m_Db); }

    // Prepares sql with its text parameters bound (copied by the database).
    bool Prepare(const char* sql, std::initializer_list<const std::string*> parameters)
    {
        // Drops the previous statement, so one Connection can run several in turn, as setValForKey
        // does.
        Finalize();
        if (sqlite3_prepare_v2(m_Db, sql, -1, &m_Statement, nullptr) != SQLITE_OK)
        {
            Finalize();
            return false;
        }
        // SQLite numbers parameters from 1, in the order of the question marks.
        int index = 1;
        for (const std::string* parameter : parameters)
        {
            if (sqlite3_bind_text(m_Statement, index++, parameter->data(), int(parameter->size()), SQLITE_TRANSIENT) != SQLITE_OK)
            {
                Finalize();
                return false;
            }
        }
        return true;
    }
    int Step() { return sqlite3_step(m_Statement); }
    sqlite3_stmt* Statement() const { return m_Statement; }
    // Counts the rows touched by the latest INSERT, UPDATE or DELETE; setValForKey uses it to tell
    // whether the key existed.
    int Changes() const { return sqlite3_changes(m_Db); }
    void Finalize()
    {
        // Finalizing a null statement does nothing, so with the reset below this can be called any
        // number of times.
        sqlite3_finalize(m_Statement);
        m_Statement = nullptr;
    }
    // The raised failure of a write: the statement finalized and the file closed first.
    [[noreturn]] void Raise(const std::string& before)
    {
        // Copied before the close, because the error text belongs to the connection. `before` ends
        // with an opening quote, which is closed here.
        const std::string reason = before + Error() + "'";
        Finalize();
        sqlite3_close(m_Db);
        // The destructor still runs while the exception passes through; the nulls keep it from
        // closing the handle again. Clearing the owner's pointer as well makes the next operation
        // open a new connection instead of using the closed one.
        m_Db = nullptr;
        if (m_Shared != nullptr)
            *m_Shared = nullptr;
        throw Foundation::Exception(Foundation::kInternalInconsistencyException, reason);
    }
    sqlite3* Db() const { return m_Db; }

private:
    static sqlite3* Open(const std::string& path)
    {
        sqlite3* db = nullptr;
        // SQLite would take an empty path as a request for a temporary database and lose the data
        // on closing, so it counts as a failed open.
        if (path.empty() || sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        {
            // A failed open usually still hands out a handle, which has to be released.
            sqlite3_close(db);
            return nullptr;
        }
        return db;
    }

    // The address of the owner's handle, or null when this object owns its connection and closes
    // it.
    sqlite3** m_Shared = nullptr;
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Statement = nullptr;
};

// Settles the path and makes sure that a file is there; the shared connection is opened later, by
// the first operation. Without an application folder the path stays empty, and the operations then
// report a failed open.
KeyValDatabase::KeyValDatabase()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const std::optional<std::string> folder = KestroUtils::applicationDirectory();
    if (!folder)
        return;
    m_Path = *folder + "/" + kDatabaseFileName;
    if (const std::optional<std::string> documents = applicationDocumentsDirectory())
    {
        const std::string oldPath = *documents + "/" + kDatabaseFileName;
        if (Foundation::FileExistsAtPath(oldPath))
        {
            // The old file is removed only after a successful copy, so a failed one leaves it in
            // place.
            if (!Foundation::CopyItemAtPath(oldPath, m_Path))
                LogDatabaseError("There was a problem while trying to copy old database.");
            else
                Foundation::RemoveItemAtPath(oldPath);
        }
    }
    if (!Foundation::FileExistsAtPath(m_Path))
    {
        createDBWithPath(m_Path);
        // only a file made here is marked; one that came from the old place or was there stays as it is
        if (Foundation::FileExistsAtPath(m_Path))
            KestroUtils::addSkipBackupAttributeToItemAtURL(m_Path);
    }
}

KeyValDatabase::~KeyValDatabase()
{
    // Does nothing when no operation ever opened the shared connection.
    sqlite3_close(m_Db);
}

void KeyValDatabase::createDBWithPath(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // A connection of its own, closed on return, so m_Db is untouched. An existing table keeps its
    // rows.
    Connection connection(path);
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database (createDBWithPath)");
        return;
    }
    if (sqlite3_exec(connection.Db(), "CREATE TABLE IF NOT EXISTS kv_store (key TEXT PRIMARY KEY, val TEXT)", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        KestroUtils::LogDebugWithMessage(kDatabaseTag, "Failed to create key-value table");
}

// Tells a damaged store from an empty or missing one. No path or no file answers true, since there
// is nothing that could fail to read.
bool KeyValDatabase::isReadable()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Path.empty() || !Foundation::FileExistsAtPath(m_Path))
        return true;
    sqlite3* db = nullptr;
    bool readable = OpenToRead(m_Path, &db);
    sqlite3_stmt* statement = nullptr;
    if (readable)
    {
        const int prepared = sqlite3_prepare_v2(db, "SELECT key, val FROM kv_store", -1, &statement, nullptr);
        // a file without the table is an empty store (the next operation makes it)
        if (prepared != SQLITE_OK)
            readable = sqlite3_errcode(db) == SQLITE_ERROR && std::string(sqlite3_errmsg(db)).rfind("no such table", 0) == 0;
        else
        {
            int step;
            // Steps through all the rows, because damage shows only when the scan reaches it. Any
            // end other than SQLITE_DONE, a busy file included, counts as unreadable.
            while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            {
            }
            readable = step == SQLITE_DONE;
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return readable;
}

bool KeyValDatabase::isWritable()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Path.empty() || !Foundation::FileExistsAtPath(m_Path))
        return true;
    // a connection of its own: the write lock is taken and given back, nothing is written
    sqlite3* db = nullptr;
    // SQLite may open a write-protected file read-only even when asked for writing, so the open
    // alone proves nothing and sqlite3_db_readonly is asked too. BEGIN IMMEDIATE takes the write
    // lock at once, where a plain BEGIN would wait for the first write.
    bool writable = sqlite3_open_v2(m_Path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                    sqlite3_db_readonly(db, "main") == 0 &&
                    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (writable)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return writable;
}

void KeyValDatabase::useFileAt(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Closed and cleared first, otherwise later operations would go on using the old file. An
    // existing file at the new path keeps its rows, unlike with useFreshFileAt.
    sqlite3_close(m_Db);
    m_Db = nullptr;
    m_Path = path;
    if (!Foundation::FileExistsAtPath(m_Path))
        createDBWithPath(m_Path);
}

// Reads another file without touching m_Db or m_Lock. The answer is all or nothing: an error
// halfway gives nil, not the rows read so far, while a readable file with an empty table gives an
// empty map.
std::optional<std::map<std::string, std::string>> KeyValDatabase::rowsOfFile(const std::string& path)
{
    sqlite3* db = nullptr;
    std::map<std::string, std::string> rows;
    bool readable = OpenToRead(path, &db);
    sqlite3_stmt* statement = nullptr;
    if (readable)
    {
        readable = sqlite3_prepare_v2(db, "SELECT key, val FROM kv_store", -1, &statement, nullptr) == SQLITE_OK;
        int step = SQLITE_DONE;
        while (readable && (step = sqlite3_step(statement)) == SQLITE_ROW)
        {
            // Rows whose key or val is not text are left out without a log line and do not make
            // the read fail.
            if (sqlite3_column_type(statement, 0) != SQLITE_TEXT || sqlite3_column_type(statement, 1) != SQLITE_TEXT)
                continue;
            rows[std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                             size_t(sqlite3_column_bytes(statement, 0)))] =
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                            size_t(sqlite3_column_bytes(statement, 1)));
        }
        readable = readable && step == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (!readable)
        return std::nullopt;
    return rows;
}

namespace
{
// Every row put into the table of db (replacing a row of its key) inside the transaction the caller holds.
bool InsertRows(sqlite3* db, const std::map<std::string, std::string>& rows)
{
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv_store (key, val) VALUES (?, ?)", -1, &statement,
                                 nullptr) == SQLITE_OK;
    for (auto it = rows.begin(); ok && it != rows.end(); ++it)
    {
        ok = sqlite3_bind_text(statement, 1, it->first.data(), int(it->first.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_bind_text(statement, 2, it->second.data(), int(it->second.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_step(statement) == SQLITE_DONE;
        // A statement must be reset before new values can be bound for the next row. The result of
        // the step is already in `ok`.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return ok;
}
} // namespace

// Builds the complete file beside the target and then renames it, so `path` holds either its
// earlier content or all the new rows with their mark. No lock is taken and m_Db is not touched: a
// connection already open on `path` stays with the replaced file until it is reopened.
bool KeyValDatabase::writeFileWithRows(const std::string& path, const std::map<std::string, std::string>& rows,
                                       int32_t mark)
{
    const std::string made = path + ".new";
    // A leftover of an interrupted attempt has to go, since CREATE TABLE fails where the table
    // already exists.
    if (Foundation::FileExistsAtPath(made))
        Foundation::RemoveItemAtPath(made);
    sqlite3* db = nullptr;
    const std::string setMark = "PRAGMA user_version = " + std::to_string(mark);
    // The chain stops at the first failure. The mark is set inside the transaction, so it is
    // committed together with the rows.
    bool ok = sqlite3_open_v2(made.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "CREATE TABLE kv_store (key TEXT PRIMARY KEY, val TEXT)", nullptr, nullptr, nullptr) ==
                  SQLITE_OK &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK && InsertRows(db, rows) &&
              sqlite3_exec(db, setMark.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The close stands left of the && so that it runs after a failure too, and it must be done
    // before the file is renamed.
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    if (ok)
        ok = std::rename(made.c_str(), path.c_str()) == 0;
    // Clears away the partial file; the one at `path` has not been touched.
    if (!ok)
        std::remove(made.c_str());
    return ok;
}

// Reads the mark that writeFileWithRows stored. 0 is also SQLite's default and the answer for a
// file that can't be read, so it does not tell these cases apart.
int32_t KeyValDatabase::markOfFile(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    int32_t mark = 0;
    if (OpenToRead(path, &db) &&
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        mark = int32_t(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return mark;
}

// Puts all the rows in or none. Without replacingAll the other keys stay and equal keys are
// overwritten; with it the table ends up holding exactly `rows`, so an empty map empties the
// store. Failures answer false and do not throw.
bool KeyValDatabase::putRows(const std::map<std::string, std::string>& rows, bool replacingAll)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    Connection connection(m_Db, databasePath());
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database");
        return false;
    }
    sqlite3* db = connection.Db();
    // Takes the write lock at the start, so a busy file fails here before anything has changed.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    if ((!replacingAll || sqlite3_exec(db, "DELETE FROM kv_store", nullptr, nullptr, nullptr) == SQLITE_OK) &&
        InsertRows(db, rows) &&
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    // Undoes the partial work and ends the transaction; left open on the shared connection, it
    // would make the next BEGIN fail.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

void KeyValDatabase::useFreshFileAt(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    sqlite3_close(m_Db);
    m_Db = nullptr;
    // The handle is closed by now, so the file can be removed without a connection still using it.
    if (Foundation::FileExistsAtPath(path))
        Foundation::RemoveItemAtPath(path);
    m_Path = path;
    createDBWithPath(m_Path);
}

std::string KeyValDatabase::databasePath()
{
    // empty without an application folder: every operation then reports a failed open, and
    // nothing is written elsewhere (an empty file made later would never get its table)
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Path;
}

// Has three outcomes: a value, no value for an absent key, or m_Failed when the store could not be
// read. A val that is not text is logged and reads as absent, not as failed.
KeyValRead KeyValDatabase::getValForKey(const std::string& key)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    KeyValRead read;
    Connection connection(m_Db, databasePath());
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database");
        read.m_Failed = true;
        return read;
    }
    const auto failed = [&] {
        // Logs first, while the connection still holds the error of the failing call, then drops
        // any value already read.
        LogDatabaseError("Error while fetching key=" + key + " : " + connection.Error());
        read.m_Value.reset();
        read.m_Failed = true;
        return read;
    };
    if (!connection.Prepare("SELECT val FROM kv_store WHERE key = ?", {&key}))
        return failed();
    int step;
    // The key is the primary key, so one row at most; the loop steps once more to see whether the
    // read ended properly.
    while ((step = connection.Step()) == SQLITE_ROW)
        read.m_Value = TextColumn(connection.Statement(), 0);
    // a damaged page ends the rows with an error: that is no absent row
    if (step != SQLITE_DONE)
        return failed();
    return read;
}

// Updates the row and inserts one only when no row was changed; m_Lock keeps other threads using
// this object from adding the key in between. An open or prepare failure answers false, but a
// failed step throws, so callers must be ready for both.
bool KeyValDatabase::setValForKey(const std::string& val, const std::string& key)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    Connection connection(m_Db, databasePath());
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database");
        return false;
    }
    if (!connection.Prepare("UPDATE kv_store SET val = ? WHERE key = ?", {&val, &key}))
    {
        LogDatabaseError("Updating key:'" + key + "' with val:'" + val + "' failed: " + connection.Error() + ".");
        return false;
    }
    if (connection.Step() != SQLITE_DONE)
        connection.Raise("Error while updating. '");
    // SQLite counts the rows that matched, even if the value was the same, so writing an equal
    // value again ends here and does not try an insert.
    if (connection.Changes() > 0)
        return true;
    KestroUtils::LogDebugWithMessage(kDatabaseTag, "Finalizing previous statement before reusing it");
    KestroUtils::LogDebugWithMessage(kDatabaseTag, "Can't update item b/c it doesn't exist. Trying to add a new one.");
    connection.Finalize();
    // The parameters are in the opposite order to the UPDATE: key first, then val.
    if (!connection.Prepare("INSERT INTO kv_store (key, val) VALUES (?, ?)", {&key, &val}))
    {
        LogDatabaseError(std::string("Adding new item failed: ") + connection.Error() + ". \"Zorbik is getting upset!\"");
        return false;
    }
    if (connection.Step() != SQLITE_DONE)
        connection.Raise("Error while adding item. '");
    return true;
}

// Deleting an absent key also answers true. As in setValForKey, a failed step throws.
bool KeyValDatabase::deleteKeyValWithKey(const std::string& key)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    Connection connection(m_Db, databasePath());
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database");
        return false;
    }
    if (!connection.Prepare("DELETE FROM kv_store WHERE key = ?", {&key}))
    {
        LogDatabaseError("Deleting key:'" + key + "' failed: " + connection.Error() + ".");
        return false;
    }
    if (connection.Step() != SQLITE_DONE)
        connection.Raise("Error while deleting. '");
    return true;
}

// Removes the rows but keeps the file, the table and the open connection.
bool KeyValDatabase::purgeDatabase()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    Connection connection(m_Db, databasePath());
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database");
        return false;
    }
    if (!connection.Prepare("DELETE FROM kv_store", {}))
    {
        LogDatabaseError(std::string("Deleting databse failed: ") + connection.Error() + ".");
        return false;
    }
    if (connection.Step() != SQLITE_DONE)
        connection.Raise("Error while purging database. '");
    return true;
}

// Answers the keys in no promised order, since the query has no ORDER BY. An empty list can mean
// an empty store or a failure; only `failed` tells which, and it may be null when the caller
// doesn't care.
std::vector<std::string> KeyValDatabase::getAllKeys(bool* failed)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    std::vector<std::string> keys;
    if (failed != nullptr)
        *failed = false;
    Connection connection(m_Db, databasePath());
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database");
        if (failed != nullptr)
            *failed = true;
        return keys;
    }
    bool ok = connection.Prepare("SELECT key FROM kv_store", {});
    // Starts as done, so a failed prepare is recognised by `ok` alone in the check after the loop.
    int step = SQLITE_DONE;
    while (ok && (step = connection.Step()) == SQLITE_ROW)
    {
        if (std::optional<std::string> key = TextColumn(connection.Statement(), 0))
            keys.push_back(std::move(*key));
    }
    if (!ok || step != SQLITE_DONE)
    {
        LogDatabaseError(std::string("(getAllKeys) Error while fetching all keys : ") + connection.Error());
        // Keys read before the error are dropped, so a partial list can't pass for a complete one.
        keys.clear();
        if (failed != nullptr)
            *failed = true;
    }
    return keys;
}

// Collects the matching rows by key, so the result is sorted by key. Rows whose val is not text
// are logged and left out.
std::map<std::string, std::string> KeyValDatabase::getKeysValsForQuery(const std::string& query, bool* failed)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    std::map<std::string, std::string> rows;
    if (failed != nullptr)
        *failed = false;
    const std::string pattern = PatternFromQuery(query);
    Connection connection(m_Db, databasePath());
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database");
        if (failed != nullptr)
            *failed = true;
        return rows;
    }
    bool ok = connection.Prepare("SELECT val, key FROM kv_store WHERE key LIKE ?", {&pattern});
    int step = SQLITE_DONE;
    while (ok && (step = connection.Step()) == SQLITE_ROW)
    {
        std::optional<std::string> val = TextColumn(connection.Statement(), 0);
        if (!val)
            continue;
        // SQLite allows NULL in a TEXT primary key, and such a row goes under the empty key.
        const unsigned char* key = sqlite3_column_text(connection.Statement(), 1);
        rows[key != nullptr ? std::string(reinterpret_cast<const char*>(key), size_t(sqlite3_column_bytes(connection.Statement(), 1)))
                            : std::string()] = std::move(*val);
    }
    if (!ok || step != SQLITE_DONE)
    {
        LogDatabaseError("Error while fetching key LIKE '" + pattern + "' : " + connection.Error());
        rows.clear();
        if (failed != nullptr)
            *failed = true;
    }
    return rows;
}

// Like getKeysValsForQuery but without the keys, so equal values stay as separate entries, in no
// promised order.
std::vector<std::string> KeyValDatabase::getValsForQuery(const std::string& query, bool* failed)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    std::vector<std::string> vals;
    if (failed != nullptr)
        *failed = false;
    const std::string pattern = PatternFromQuery(query);
    Connection connection(m_Db, databasePath());
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database");
        if (failed != nullptr)
            *failed = true;
        return vals;
    }
    bool ok = connection.Prepare("SELECT val FROM kv_store WHERE key LIKE ?", {&pattern});
    int step = SQLITE_DONE;
    while (ok && (step = connection.Step()) == SQLITE_ROW)
    {
        if (std::optional<std::string> val = TextColumn(connection.Statement(), 0))
            vals.push_back(std::move(*val));
    }
    if (!ok || step != SQLITE_DONE)
    {
        LogDatabaseError("Error while fetching key LIKE '" + pattern + "' : " + connection.Error());
        // As in the other queries, an error discards what was read and is reported through
        // `failed`.
        vals.clear();
        if (failed != nullptr)
            *failed = true;
    }
    return vals;
}

// With several matches the query does not say which one LIMIT 1 picks. The outcomes are those of
// getValForKey: a value, none, or m_Failed.
KeyValRead KeyValDatabase::getOneForQuery(const std::string& query)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    KeyValRead read;
    const std::string pattern = PatternFromQuery(query);
    Connection connection(m_Db, databasePath());
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database");
        read.m_Failed = true;
        return read;
    }
    bool ok = connection.Prepare("SELECT val FROM kv_store WHERE key LIKE ? LIMIT 1", {&pattern});
    int step = SQLITE_DONE;
    while (ok && (step = connection.Step()) == SQLITE_ROW)
        read.m_Value = TextColumn(connection.Statement(), 0);
    if (!ok || step != SQLITE_DONE)
    {
        LogDatabaseError("(getOneForQuery) Error while fetching key LIKE '" + pattern + "' : " + connection.Error());
        read.m_Value.reset();
        read.m_Failed = true;
    }
    return read;
}

// COUNT(val) skips NULL values but counts those of other types, so it can exceed the size of
// getValsForQuery's answer, which holds text only. 0 stands for no match as well as for a failure,
// which only `failed` tells apart.
int32_t KeyValDatabase::getCountForQuery(const std::string& query, bool* failed)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (failed != nullptr)
        *failed = false;
    const std::string pattern = PatternFromQuery(query);
    Connection connection(m_Db, databasePath());
    if (!connection.IsOpen())
    {
        LogDatabaseError("Failed to open/create database");
        if (failed != nullptr)
            *failed = true;
        return 0;
    }
    int32_t count = 0;
    bool ok = connection.Prepare("SELECT COUNT(val) FROM kv_store WHERE key LIKE ?", {&pattern});
    int step = SQLITE_DONE;
    while (ok && (step = connection.Step()) == SQLITE_ROW)
        count = int32_t(sqlite3_column_int(connection.Statement(), 0));
    if (!ok || step != SQLITE_DONE)
    {
        LogDatabaseError("(getCountForQuery) Error while fetching key LIKE '" + pattern + "' : " + connection.Error());
        if (failed != nullptr)
            *failed = true;
        return 0;
    }
    return count;
}

// The constructor looks here for a database file to bring over to the application folder.
std::optional<std::string> KeyValDatabase::applicationDocumentsDirectory()
{
    const std::string path = Foundation::GetUserFolderPath(Foundation::UserFolder::kDocuments);
    if (path.empty())
        return std::nullopt;
    return path;
}

// The id "gold" gives "currency.gold.balance". Rows are found by this exact text, so changing its
// form would cut off balances already stored under it.
std::string KeyValDatabase::keyCurrencyBalance(const std::string& itemId)
{
    return "currency." + itemId + ".balance";
}

// The "good." prefix keeps a good's balance apart from that of a currency with the same id.
std::string KeyValDatabase::keyGoodBalance(const std::string& itemId)
{
    return "good." + itemId + ".balance";
}

std::string KeyValDatabase::keyGoodEquipped(const std::string& itemId)
{
    return "good." + itemId + ".equipped";
}

std::string KeyValDatabase::keyGoodUpgrade(const std::string& itemId)
{
    return "good." + itemId + ".currentUpgrade";
}

// One fixed key with no item id, so the store holds a single such row.
std::string KeyValDatabase::keyMetaStoreInfo()
{
    return "meta.storeinfo";
}
