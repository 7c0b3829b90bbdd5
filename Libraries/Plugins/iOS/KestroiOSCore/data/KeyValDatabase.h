#pragma once
// The store's one SQLite file, "store.kv.db" in the application-support folder: table "kv_store"
// of text columns "key" (primary key) and "val". One connection stays open for the object's
// life (a store start reads the file a few hundred times): every operation runs its one statement
// with bound text parameters and finalizes it, all under the object's recursive lock; no
// transaction stays open between operations. Failures are logged under the tag
// "KESTRO KeyValDatabase". A statement of a write that does not complete raises
// Foundation::Exception (kInternalInconsistencyException) after the connection is closed.
//
// A pattern is the caller's text with every "*" made "%", matched against "key" with LIKE.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One read: the stored text, absent (no row, or a value that is not text), or failed (the file
// could not be opened or read).
struct KeyValRead
{
    std::optional<std::string> m_Value;
    bool m_Failed = false;
};

struct sqlite3;

class KeyValDatabase
{
public:
    // Prepares the file: moves an old one from the documents folder, creates a missing one (its
    // table made, marked excluded from backup).
    KeyValDatabase();
    // Closes the connection.
    ~KeyValDatabase();
    KeyValDatabase(const KeyValDatabase&) = delete;
    KeyValDatabase& operator=(const KeyValDatabase&) = delete;

    // Opens or creates the file at path and creates the table when absent.
    void createDBWithPath(const std::string& path);

    KeyValRead getValForKey(const std::string& key);
    // Replaces the row's val or inserts the row; false when the database did not take it (the
    // file could not be opened or the statement prepared).
    bool setValForKey(const std::string& val, const std::string& key);
    // False when the file could not be opened or the statement prepared; an absent row is no failure.
    bool deleteKeyValWithKey(const std::string& key);
    bool purgeDatabase();

    // Lists and maps: empty on failure, with *failed set when given.
    std::vector<std::string> getAllKeys(bool* failed = nullptr);
    std::map<std::string, std::string> getKeysValsForQuery(const std::string& query, bool* failed = nullptr);
    std::vector<std::string> getValsForQuery(const std::string& query, bool* failed = nullptr);
    KeyValRead getOneForQuery(const std::string& query);
    // Matching rows whose val is not null; 0 on failure.
    int32_t getCountForQuery(const std::string& query, bool* failed = nullptr);

    // Whether every row of the file in use can be read: false for a file that is not a database,
    // is cut short or has a damaged page; true for an absent file or one without the table. A write
    // a process left unfinished is rolled back first, as any later use of the file would.
    bool isReadable();
    // Whether the file in use takes writes: false for a file opened read-only (write-protected,
    // immutable, on a read-only mount) or one whose write lock cannot be taken; true for an absent file.
    bool isWritable();
    // For the rest of the object's life, a fresh file at path (one there before is removed, the
    // table made) instead of the file in use, which stays as it is on disk.
    void useFreshFileAt(const std::string& path);
    // For the rest of the object's life, the file at path as it is (made with its table when
    // absent) instead of the file in use, which stays as it is on disk.
    void useFileAt(const std::string& path);
    // Every row (key to val, text values only) of the file at path, read on a connection of its
    // own that changes nothing but rolling back a write a process left unfinished; absent when the
    // file cannot be read whole.
    static std::optional<std::map<std::string, std::string>> rowsOfFile(const std::string& path);
    // A file at path holding exactly rows, with the file's mark (its user version) set to mark:
    // made whole beside it and renamed over it, so a file there before stays until it is replaced.
    // False (nothing at path changed) when it cannot be made.
    static bool writeFileWithRows(const std::string& path, const std::map<std::string, std::string>& rows,
                                  int32_t mark);
    // The mark writeFileWithRows gave the file at path; 0 for any other file or one that cannot be read.
    static int32_t markOfFile(const std::string& path);
    // rows put into the file in use (each replacing the row of its key; with replacingAll, the only
    // rows left), all in one transaction; false (nothing changed) when it does not take them all.
    bool putRows(const std::map<std::string, std::string>& rows, bool replacingAll);

    // The documents folder, nil when the platform gives none.
    static std::optional<std::string> applicationDocumentsDirectory();
    // The file in use; empty when there is no application folder.
    std::string databasePath();

    static std::string keyCurrencyBalance(const std::string& itemId);
    static std::string keyGoodBalance(const std::string& itemId);
    static std::string keyGoodEquipped(const std::string& itemId);
    static std::string keyGoodUpgrade(const std::string& itemId);
    static std::string keyMetaStoreInfo();

private:
    class Connection;
    std::recursive_mutex m_Lock;
    std::string m_Path;
    // Opened by the first operation and kept for the object's life; a failed open is tried
    // again by the next operation, a write that raised closes it.
    sqlite3* m_Db = nullptr;
};
