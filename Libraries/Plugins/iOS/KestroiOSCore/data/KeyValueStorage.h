#pragma once
// Class operations over the shared KeyValDatabase that encrypt keys and values on the way in and
// decrypt them on the way out (KestroEncryptor); the interface the native storages, the native
// catalogue and the bridge use. The cipher runs before the database is called and after it
// returns, so the two locks are never held together.
//
// A stored value whose key is found but which does not decrypt reads as absent; it is logged once
// per process and stored key ("Stored value for %@ could not be decrypted."), so tampering shows.

#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValDatabase.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class KeyValueStorage
{
public:
    // The shared database, made (and its file prepared) on first use.
    static KeyValDatabase& kvDatabase();

    // A value, absent (never written, empty or undecryptable) or failed (the file unreadable).
    static KeyValRead getValueForKey(const std::string& key);
    // False when the database did not take the change.
    static bool setValueForKey(const std::string& value, const std::string& key);
    static bool deleteValueForKey(const std::string& key);
    // The plain texts of the stored keys that decrypt under the current key text.
    static std::vector<std::string> getEncryptedKeys();
    static bool purge();

    static KeyValRead getValueForNonEncryptedKey(const std::string& key);
    static bool setValueForNonEncryptedKey(const std::string& value, const std::string& key);
    static bool deleteValueForNonEncryptedKey(const std::string& key);
    // Rows whose value is empty or does not decrypt to a non-empty text are left out.
    static std::map<std::string, std::string> getKeysValuesForNonEncryptedQuery(const std::string& query);
    static std::vector<std::string> getValuesForNonEncryptedQuery(const std::string& query);
    static KeyValRead getOneForNonEncryptedQuery(const std::string& query);
    static int32_t getCountForNonEncryptedQuery(const std::string& query);

    // Tests: the next use makes the database again and tampering is reported anew (a restart).
    static void resetForTesting();
};
