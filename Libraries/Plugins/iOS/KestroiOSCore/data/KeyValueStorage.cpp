/*
 * Turns each request into at most one call on the one shared KeyValDatabase, with KestroEncryptor
 * applied to the text going in and coming out. Two families differ in the row's key: one encrypts
 * it before the lookup, the NonEncrypted one uses it as given, and both encrypt the value. Single
 * reads by key pass through DecryptRead, which reports undecryptable values; pattern queries use
 * DecryptQueryValue, which drops them silently. The database and the set of reported keys are
 * process-wide state, made on first use and emptied by resetForTesting.
 */
#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValueStorage.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroEncryptor.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"

#include <exception>
#include <memory>
#include <mutex>
#include <set>

namespace
{
const char kStorageTag[] = "KESTRO KeyValueStorage";

std::unique_ptr<KeyValDatabase>& SharedDatabase()
{
    // The holder is allocated and never freed, so static destruction at exit does not close the
    // database under code that still runs then.
    static std::unique_ptr<KeyValDatabase>* s_Database = new std::unique_ptr<KeyValDatabase>;
    return *s_Database;
}

struct TamperReports
{
    std::mutex m_Mutex;
    std::set<std::string> m_StoredKeys;
};

TamperReports& Reports()
{
    static TamperReports* s_Reports = new TamperReports;
    return *s_Reports;
}

void ReportUndecryptable(const std::string& storedKey)
{
    TamperReports& reports = Reports();
    {
        std::lock_guard<std::mutex> lock(reports.m_Mutex);
        // insert gives false for a key already in the set, so a repeat returns here; the lock ends
        // with the block, before the logging call.
        if (!reports.m_StoredKeys.insert(storedKey).second)
            return;
    }
    KestroUtils::LogErrorWithMessage(kStorageTag, "Stored value for " + storedKey + " could not be decrypted.");
}

// A found, non-empty stored value decrypted; one that does not decrypt reads as absent.
KeyValRead DecryptRead(KeyValRead read, const std::string& storedKey)
{
    if (read.m_Failed || !read.m_Value)
        return read;
    // An empty stored text becomes absent without reaching the cipher, so it is not reported as
    // undecryptable.
    if (read.m_Value->empty())
    {
        read.m_Value.reset();
        return read;
    }
    // m_Failed stays false when this gives nothing: the caller sees an absent value, not an
    // unreadable file.
    read.m_Value = KestroEncryptor::decryptToString(read.m_Value);
    if (!read.m_Value)
        ReportUndecryptable(storedKey);
    return read;
}

// The decrypted value of a query row, or nothing when it is empty or does not decrypt.
std::optional<std::string> DecryptQueryValue(const std::string& stored)
{
    if (stored.empty())
        return std::nullopt;
    std::optional<std::string> plain = KestroEncryptor::decryptToString(stored);
    // Stricter than DecryptRead, which hands on a value that decrypts to an empty text as present.
    if (!plain || plain->empty())
        return std::nullopt;
    return plain;
}
} // namespace

KeyValDatabase& KeyValueStorage::kvDatabase()
{
    std::unique_ptr<KeyValDatabase>& database = SharedDatabase();
    if (!database)
        database = std::make_unique<KeyValDatabase>();
    return *database;
}

// The row is found by the encrypted text of key, so encryptString must give the same text for the
// same key each time.
KeyValRead KeyValueStorage::getValueForKey(const std::string& key)
{
    const std::optional<std::string> storedKey = KestroEncryptor::encryptString(key);
    // Failed, not absent: the database was never asked, so the caller must not conclude that no
    // value is stored.
    if (!storedKey)
        return KeyValRead{std::nullopt, true};
    return DecryptRead(kvDatabase().getValForKey(*storedKey), *storedKey);
}

bool KeyValueStorage::setValueForKey(const std::string& value, const std::string& key)
{
    const std::optional<std::string> storedKey = KestroEncryptor::encryptString(key);
    const std::optional<std::string> storedValue = KestroEncryptor::encryptString(value);
    // Both texts are ready before the database is touched, so a failed encryption leaves the old
    // row in place.
    if (!storedKey || !storedValue)
        return false;
    return kvDatabase().setValForKey(*storedValue, *storedKey);
}

bool KeyValueStorage::deleteValueForKey(const std::string& key)
{
    const std::optional<std::string> storedKey = KestroEncryptor::encryptString(key);
    if (!storedKey)
        return false;
    return kvDatabase().deleteKeyValWithKey(*storedKey);
}

std::vector<std::string> KeyValueStorage::getEncryptedKeys()
{
    // The failure flag is not requested, so an empty result can also mean the file could not be
    // read.
    const std::vector<std::string> storedKeys = kvDatabase().getAllKeys();
    std::vector<std::string> keys;
    for (const std::string& storedKey : storedKeys)
    {
        // The try sits inside the loop so that a key whose decryption throws loses only itself and
        // the rest are still listed.
        try
        {
            // plain keys and keys of another key text end here
            if (std::optional<std::string> key = KestroEncryptor::decryptToString(storedKey))
                keys.push_back(std::move(*key));
        }
        catch (const std::exception& exception)
        {
            KestroUtils::LogDebugWithMessage(kStorageTag, std::string("Exception while decrypting all keys: ") + exception.what());
        }
    }
    return keys;
}

bool KeyValueStorage::purge()
{
    return kvDatabase().purgeDatabase();
}

KeyValRead KeyValueStorage::getValueForNonEncryptedKey(const std::string& key)
{
    return DecryptRead(kvDatabase().getValForKey(key), key);
}

bool KeyValueStorage::setValueForNonEncryptedKey(const std::string& value, const std::string& key)
{
    const std::optional<std::string> storedValue = KestroEncryptor::encryptString(value);
    if (!storedValue)
        return false;
    return kvDatabase().setValForKey(*storedValue, key);
}

bool KeyValueStorage::deleteValueForNonEncryptedKey(const std::string& key)
{
    return kvDatabase().deleteKeyValWithKey(key);
}

// Patterns match the key as stored, so they suit rows written under plain keys: "a*" finds "a1"
// but not its encrypted form. The map's keys are returned undecrypted.
std::map<std::string, std::string> KeyValueStorage::getKeysValuesForNonEncryptedQuery(const std::string& query)
{
    std::map<std::string, std::string> values;
    for (const auto& [storedKey, storedValue] : kvDatabase().getKeysValsForQuery(query))
        if (std::optional<std::string> plain = DecryptQueryValue(storedValue))
            values[storedKey] = std::move(*plain);
    return values;
}

std::vector<std::string> KeyValueStorage::getValuesForNonEncryptedQuery(const std::string& query)
{
    std::vector<std::string> values;
    for (const std::string& storedValue : kvDatabase().getValsForQuery(query))
        if (std::optional<std::string> plain = DecryptQueryValue(storedValue))
            values.push_back(std::move(*plain));
    return values;
}

// An undecryptable match comes back absent with m_Failed unchanged; no other matching row is
// tried.
KeyValRead KeyValueStorage::getOneForNonEncryptedQuery(const std::string& query)
{
    KeyValRead read = kvDatabase().getOneForQuery(query);
    if (read.m_Value)
        read.m_Value = DecryptQueryValue(*read.m_Value);
    return read;
}

// Counts without decrypting, so it can exceed the list: of three matching rows, one holding an
// empty text, this gives 3 and getValuesForNonEncryptedQuery at most 2.
int32_t KeyValueStorage::getCountForNonEncryptedQuery(const std::string& query)
{
    return kvDatabase().getCountForQuery(query);
}

void KeyValueStorage::resetForTesting()
{
    // Destroys the database and closes its connection; references obtained from kvDatabase before
    // this are dead.
    SharedDatabase().reset();
    TamperReports& reports = Reports();
    std::lock_guard<std::mutex> lock(reports.m_Mutex);
    reports.m_StoredKeys.clear();
}
