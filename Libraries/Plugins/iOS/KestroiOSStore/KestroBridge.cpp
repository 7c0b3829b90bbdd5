#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroEncryptor.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValueStorage.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroEventHandler.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StorageManager.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreExceptions.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInfo.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInventory.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserFolders.h"

#include <json/value.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace
{
const char kBridgeTag[] = "KESTRO Orvex Bridge";

// Logging must not throw either: it runs inside the entry point's last guard.
void ReportBridgeFailure(const char* entry, const char* reason)
{
    try
    {
        KestroUtils::LogErrorWithMessage(kBridgeTag, std::string(entry) + ": " + reason);
    }
    catch (...)
    {
    }
}

char* MallocCopy(const std::string& text)
{
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    if (copy != nullptr)
        memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Runs body inside the entry point's one guard: item not found is -101 with the system log line,
// anything else -104 with its reason logged. A null text argument is refused as -104.
template <typename Body>
int32_t RunBridgeEntry(const char* entry, const char* itemIdForLog, bool argumentsGiven, Body&& body)
{
    if (!argumentsGiven)
    {
        ReportBridgeFailure(entry, "a text argument is null.");
        return KESTRO_STORAGE_FAILURE;
    }
    try
    {
        body();
        return KESTRO_SUCCESS;
    }
    catch (const VirtualItemNotFoundException&)
    {
        try
        {
            Foundation::SystemLog("Couldn't find a VirtualItem with itemId: %s.", itemIdForLog);
        }
        catch (...)
        {
        }
        return KESTRO_ITEM_NOT_FOUND;
    }
    catch (const std::exception& exception)
    {
        ReportBridgeFailure(entry, exception.what());
    }
    catch (...)
    {
        ReportBridgeFailure(entry, "an unknown error.");
    }
    return KESTRO_STORAGE_FAILURE;
}

VirtualCurrencyStorage& BridgeCurrencyStorage()
{
    return StorageManager::getInstance().virtualCurrencyStorage();
}

VirtualGoodStorage& BridgeGoodStorage()
{
    return StorageManager::getInstance().virtualGoodStorage();
}

void WriteBalance(int32_t* out, int32_t balance)
{
    if (out != nullptr)
        *out = balance;
}
} // namespace

int32_t vcStorage_GetBalance(const char* itemId, int32_t* outBalance)
{
    return RunBridgeEntry("vcStorage_GetBalance", itemId, itemId != nullptr,
                          [&] { WriteBalance(outBalance, BridgeCurrencyStorage().balanceForItem(itemId)); });
}

int32_t vcStorage_SetBalance(const char* itemId, int32_t balance, uint8_t notify, int32_t* outBalance)
{
    return RunBridgeEntry("vcStorage_SetBalance", itemId, itemId != nullptr, [&] {
        WriteBalance(outBalance, BridgeCurrencyStorage().setBalanceToItemWithEvent(balance, itemId, notify != 0));
    });
}

int32_t vcStorage_Add(const char* itemId, int32_t amount, uint8_t notify, int32_t* outBalance)
{
    return RunBridgeEntry("vcStorage_Add", itemId, itemId != nullptr, [&] {
        WriteBalance(outBalance, BridgeCurrencyStorage().addAmountToItemWithEvent(amount, itemId, notify != 0));
    });
}

int32_t vcStorage_Remove(const char* itemId, int32_t amount, uint8_t notify, int32_t* outBalance)
{
    return RunBridgeEntry("vcStorage_Remove", itemId, itemId != nullptr, [&] {
        WriteBalance(outBalance, BridgeCurrencyStorage().removeAmountFromItemWithEvent(amount, itemId, notify != 0));
    });
}

int32_t vgStorage_GetBalance(const char* itemId, int32_t* outBalance)
{
    return RunBridgeEntry("vgStorage_GetBalance", itemId, itemId != nullptr,
                          [&] { WriteBalance(outBalance, BridgeGoodStorage().balanceForItem(itemId)); });
}

int32_t vgStorage_SetBalance(const char* itemId, int32_t balance, uint8_t notify, int32_t* outBalance)
{
    return RunBridgeEntry("vgStorage_SetBalance", itemId, itemId != nullptr, [&] {
        WriteBalance(outBalance, BridgeGoodStorage().setBalanceToItemWithEvent(balance, itemId, notify != 0));
    });
}

int32_t vgStorage_Add(const char* itemId, int32_t amount, uint8_t notify, int32_t* outBalance)
{
    return RunBridgeEntry("vgStorage_Add", itemId, itemId != nullptr, [&] {
        WriteBalance(outBalance, BridgeGoodStorage().addAmountToItemWithEvent(amount, itemId, notify != 0));
    });
}

int32_t vgStorage_Remove(const char* itemId, int32_t amount, uint8_t notify, int32_t* outBalance)
{
    return RunBridgeEntry("vgStorage_Remove", itemId, itemId != nullptr, [&] {
        WriteBalance(outBalance, BridgeGoodStorage().removeAmountFromItemWithEvent(amount, itemId, notify != 0));
    });
}

int32_t vgStorage_RemoveUpgrades(const char* goodItemId, uint8_t notify)
{
    return RunBridgeEntry("vgStorage_RemoveUpgrades", goodItemId, goodItemId != nullptr,
                          [&] { BridgeGoodStorage().removeUpgradesFromWithEvent(goodItemId, notify != 0); });
}

int32_t vgStorage_AssignCurrentUpgrade(const char* goodItemId, const char* upgradeItemId, uint8_t notify)
{
    return RunBridgeEntry("vgStorage_AssignCurrentUpgrade", goodItemId, goodItemId != nullptr && upgradeItemId != nullptr, [&] {
        const std::string good(goodItemId);
        const std::string upgrade(upgradeItemId);
        BridgeGoodStorage().assignCurrentUpgradeToGoodWithEvent(upgrade, good, notify != 0);
    });
}

int32_t vgStorage_GetCurrentUpgrade(const char* goodItemId, char** outUpgradeItemId)
{
    return RunBridgeEntry("vgStorage_GetCurrentUpgrade", goodItemId, goodItemId != nullptr, [&] {
        const std::optional<std::string> upgrade = BridgeGoodStorage().currentUpgradeOf(goodItemId);
        if (outUpgradeItemId != nullptr)
            *outUpgradeItemId = upgrade ? MallocCopy(*upgrade) : nullptr;
    });
}

int32_t vgStorage_IsEquipped(const char* goodItemId, uint8_t* outResult)
{
    return RunBridgeEntry("vgStorage_IsEquipped", goodItemId, goodItemId != nullptr, [&] {
        const bool equipped = BridgeGoodStorage().isGoodEquipped(goodItemId);
        if (outResult != nullptr)
            *outResult = equipped ? 1 : 0;
    });
}

int32_t vgStorage_Equip(const char* goodItemId, uint8_t notify)
{
    return RunBridgeEntry("vgStorage_Equip", goodItemId, goodItemId != nullptr,
                          [&] { BridgeGoodStorage().equipGoodWithEvent(goodItemId, notify != 0); });
}

int32_t vgStorage_UnEquip(const char* goodItemId, uint8_t notify)
{
    return RunBridgeEntry("vgStorage_UnEquip", goodItemId, goodItemId != nullptr,
                          [&] { BridgeGoodStorage().unequipGoodWithEvent(goodItemId, notify != 0); });
}

int32_t storeInfo_SetStoreAssets(const char* storeAssetsJson, int32_t version)
{
    return RunBridgeEntry("storeInfo_SetStoreAssets", "", storeAssetsJson != nullptr,
                          [&] { StoreInfo::getInstance().setStoreAssetsJSONWithVersion(storeAssetsJson, version); });
}

int32_t storeInfo_LoadFromDB(void)
{
    // whether a catalogue was loaded is not passed on
    return RunBridgeEntry("storeInfo_LoadFromDB", "", true, [] { StoreInfo::getInstance().loadFromDB(); });
}

int32_t kestroSync_GetItemsBalances(char** outStateJson)
{
    std::string text;
    const int32_t result = RunBridgeEntry("kestroSync_GetItemsBalances", "", true, [&] {
        text = KestroUtils::dictToJsonString(KestroNative::StoreInventory::allItemsBalances()).value_or("{}");
    });
    if (result == KESTRO_SUCCESS && outStateJson != nullptr)
        *outStateJson = MallocCopy(text);
    return result;
}

int32_t kestroSync_ResetAllItemsBalances(const char* stateJson, uint8_t* outApplied)
{
    bool applied = false;
    const int32_t result = RunBridgeEntry("kestroSync_ResetAllItemsBalances", "", stateJson != nullptr, [&] {
        const std::optional<Json::Value> document = KestroUtils::jsonStringToDict(stateJson);
        if (!document)
        {
            ReportBridgeFailure("kestroSync_ResetAllItemsBalances", "the state document is no JSON object.");
            return;
        }
        applied = KestroNative::StoreInventory::resetAllItemsBalances(*document);
    });
    if (outApplied != nullptr)
        *outApplied = applied ? 1 : 0;
    return result;
}

void keyValStorage_GetValue(const char* key, char** outValue)
{
    std::string value;
    RunBridgeEntry("keyValStorage_GetValue", "", key != nullptr,
                   [&] { value = KeyValueStorage::getValueForKey(key).m_Value.value_or(std::string()); });
    if (outValue != nullptr)
        *outValue = MallocCopy(value);
}

void keyValStorage_SetValue(const char* key, const char* value)
{
    RunBridgeEntry("keyValStorage_SetValue", "", key != nullptr && value != nullptr,
                   [&] { KeyValueStorage::setValueForKey(value, key); });
}

namespace
{
const char kBridgeDatabaseTag[] = "KESTRO KeyValDatabase";

// A file moved out of the way under "<path>.broken", "<path>.broken1", ...; the bytes stay.
std::string SetSessionFileAside(const std::string& path)
{
    for (int n = 0; n < 1000; ++n)
    {
        const std::string candidate = path + ".broken" + (n == 0 ? std::string() : std::to_string(n));
        if (Foundation::FileExistsAtPath(candidate))
            continue;
        return std::rename(path.c_str(), candidate.c_str()) == 0 ? candidate : std::string();
    }
    return std::string();
}

std::optional<long long> StoredWholeNumber(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0')
        return std::nullopt;
    return value;
}

// What the session's file began as (its mark): an empty store, when the database could not be
// read, so its balances are what was earned (less what was spent) meanwhile; or a copy of the
// database's rows, when it could be read but not written, so every row of it is the newest.
constexpr int32_t kSessionFromEmpty = 0;
constexpr int32_t kSessionFromCopy = 1;

// The value a row of a session begun from an empty store leaves under its key, where the store
// holds stored (absent: no row): balances are added to the stored ones, every other row is newer
// and replaces it. Absent when the sum cannot be encrypted.
std::optional<std::string> MergedSessionValue(const std::string& storedKey, const std::string& sessionValue,
                                              const std::optional<std::string>& stored)
{
    const std::optional<std::string> key = KestroEncryptor::decryptToString(storedKey);
    const std::string plainKey = key.value_or(storedKey);
    const bool balance = plainKey.size() > 8 && plainKey.compare(plainKey.size() - 8, 8, ".balance") == 0;
    const std::optional<long long> earned =
        balance ? StoredWholeNumber(KestroEncryptor::decryptToString(sessionValue)) : std::nullopt;
    if (!earned)
        return sessionValue;
    const std::optional<long long> before =
        stored ? StoredWholeNumber(KestroEncryptor::decryptToString(*stored)) : std::optional<long long>(0);
    if (!before)
        return sessionValue;
    return KestroEncryptor::encryptString(std::to_string(*before + *earned));
}

// The rows of an earlier session begun from an empty store put back into the readable database
// in use, all in one transaction: a balance half put back would be added again at the next start.
// False when the database did not take them (it is then as it was, and the session file stays).
bool MergeSessionRows(KeyValDatabase& database, const std::map<std::string, std::string>& rows)
{
    std::map<std::string, std::string> merged;
    for (const auto& [storedKey, storedValue] : rows)
    {
        const KeyValRead before = database.getValForKey(storedKey);
        if (before.m_Failed)
            return false;
        const std::optional<std::string> value = MergedSessionValue(storedKey, storedValue, before.m_Value);
        if (!value)
            return false;
        merged.emplace(storedKey, *value);
    }
    return database.putRows(merged, false);
}

// A database that can be read but not written: this session's file begins as a copy of its
// rows (with those of an earlier session begun from empty merged in), so reads answer what the
// file holds and writes go to the copy. False when the copy cannot be made.
bool CopyRowsIntoSession(const std::string& stored, const std::string& session,
                         const std::optional<std::map<std::string, std::string>>& earlier)
{
    std::optional<std::map<std::string, std::string>> rows = KeyValDatabase::rowsOfFile(stored);
    if (!rows)
        return false;
    if (earlier)
        for (const auto& [storedKey, sessionValue] : *earlier)
        {
            const auto at = rows->find(storedKey);
            const std::optional<std::string> merged = MergedSessionValue(
                storedKey, sessionValue, at != rows->end() ? std::optional<std::string>(at->second) : std::nullopt);
            if (!merged)
                return false;
            (*rows)[storedKey] = *merged;
        }
    return KeyValDatabase::writeFileWithRows(session, *rows, kSessionFromCopy);
}
} // namespace

int32_t keyValStorage_SetAsideUnreadableDatabase(void)
{
    int32_t setAside = 0;
    RunBridgeEntry("keyValStorage_SetAsideUnreadableDatabase", "", true, [&] {
        KeyValDatabase& database = KeyValueStorage::kvDatabase();
        const std::string caches = Foundation::GetUserFolderPath(Foundation::UserFolder::kCaches);
        if (caches.empty())
            return;
        const std::string stored = database.databasePath();
        const std::string session = caches + "/store.kv.session.db";
        const bool readable = database.isReadable();
        const bool usable = readable && database.isWritable();
        // An earlier start's session holds what the player earned then: never removed before its
        // rows are back in a database that takes them.
        std::optional<std::map<std::string, std::string>> sessionRows;
        int32_t sessionMark = kSessionFromEmpty;
        if (Foundation::FileExistsAtPath(session))
        {
            sessionRows = KeyValDatabase::rowsOfFile(session);
            if (!sessionRows)
            {
                const std::string aside = SetSessionFileAside(session);
                KestroUtils::LogErrorWithMessage(kBridgeDatabaseTag, "The session's store " + session + " cannot be read; " +
                                                                   (aside.empty() ? std::string("it could not be moved aside")
                                                                                  : "it is kept as " + aside));
                if (aside.empty())
                    return;
            }
            else
                sessionMark = KeyValDatabase::markOfFile(session);
        }
        if (!usable)
        {
            // a copy made at an earlier start is newer than the file it was made from
            if (sessionRows && sessionMark == kSessionFromCopy)
                database.useFileAt(session);
            else if (readable && CopyRowsIntoSession(stored, session, sessionRows))
                database.useFileAt(session);
            else if (sessionRows)
                database.useFileAt(session);
            else
                database.useFreshFileAt(session);
            KestroUtils::LogErrorWithMessage(kBridgeDatabaseTag, "The database " + stored + " cannot be " +
                                                               (readable ? "written" : "read") +
                                                               "; it is left as it is and this session's store is kept in " +
                                                               session);
            setAside = 1;
            return;
        }
        if (!sessionRows)
            return;
        try
        {
            const bool putBack = sessionMark == kSessionFromCopy ? database.putRows(*sessionRows, true)
                                                                 : MergeSessionRows(database, *sessionRows);
            if (!putBack)
            {
                KestroUtils::LogErrorWithMessage(kBridgeDatabaseTag, "The session's store " + session +
                                                                   " could not be put back into " + stored +
                                                                   "; it is kept for the next start");
                // A copy holds every row: this start goes on in it, or what it earned would be hidden
                // now and what this start writes would be replaced by the copy at the next.
                if (sessionMark == kSessionFromCopy)
                {
                    database.useFileAt(session);
                    setAside = 1;
                }
                return;
            }
        }
        catch (const Foundation::Exception&)
        {
            KestroUtils::LogErrorWithMessage(kBridgeDatabaseTag, "The session's store " + session + " could not be put back into " +
                                                               stored + "; it is kept for the next start");
            return;
        }
        std::remove(session.c_str());
        KestroUtils::LogErrorWithMessage(kBridgeDatabaseTag, "The session's store " + session + " of a start that could not use " +
                                                           stored + " is put back into it (" +
                                                           std::to_string(sessionRows->size()) + " rows)");
    });
    return setAside;
}

void keyValStorage_DeleteKeyValue(const char* key)
{
    RunBridgeEntry("keyValStorage_DeleteKeyValue", "", key != nullptr, [&] { KeyValueStorage::deleteValueForKey(key); });
}

void kestroCore_Init(const char* secret, uint8_t debug)
{
    RunBridgeEntry("kestroCore_Init", "", true, [&] {
        // written only when the switch was on before this call
        KestroUtils::LogDebugWithMessage("KESTRO Orvex OrvexKestroCore", "Initializing KestroEventHandler ...");
        KestroUtils::setLoggingEnabled(debug != 0);
        KestroEventHandler::getInstance();
        Kestro::initializeWithSecret(secret != nullptr ? std::optional<std::string>(secret) : std::nullopt);
    });
}
