#pragma once
// The store kit's plain C entry points, bound by name by the script side: the native storages,
// the catalogue hand-over, the encrypted key-value storage and the core start-up. Texts are
// NUL-terminated UTF-8 and belong to the caller; a text handed out is a malloc'd copy the caller
// frees. Flags are 0 or 1 (read as true when not 0). Nothing unwinds out of an entry point: a
// failure below it is logged under "KESTRO Orvex Bridge" and answered with a code, the
// out-parameter left as it was. Main thread.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Result codes shared with the script side.
enum KestroResultCode
{
    KESTRO_SUCCESS = 0,
    KESTRO_ITEM_NOT_FOUND = -101,
    KESTRO_INSUFFICIENT_FUNDS = -102,
    KESTRO_NOT_ENOUGH_GOODS = -103,
    // the key-value storage failed below the entry point (an unreadable file, a write not taken)
    KESTRO_STORAGE_FAILURE = -104,
};

// Currency storage; outBalance gets the balance the storage gives.
int32_t vcStorage_GetBalance(const char* itemId, int32_t* outBalance);
int32_t vcStorage_SetBalance(const char* itemId, int32_t balance, uint8_t notify, int32_t* outBalance);
int32_t vcStorage_Add(const char* itemId, int32_t amount, uint8_t notify, int32_t* outBalance);
int32_t vcStorage_Remove(const char* itemId, int32_t amount, uint8_t notify, int32_t* outBalance);

// Good storage.
int32_t vgStorage_GetBalance(const char* itemId, int32_t* outBalance);
int32_t vgStorage_SetBalance(const char* itemId, int32_t balance, uint8_t notify, int32_t* outBalance);
int32_t vgStorage_Add(const char* itemId, int32_t amount, uint8_t notify, int32_t* outBalance);
int32_t vgStorage_Remove(const char* itemId, int32_t amount, uint8_t notify, int32_t* outBalance);
// Always posts the upgrade notification, whatever notify says.
int32_t vgStorage_RemoveUpgrades(const char* goodItemId, uint8_t notify);
int32_t vgStorage_AssignCurrentUpgrade(const char* goodItemId, const char* upgradeItemId, uint8_t notify);
// outUpgradeItemId: a malloc'd copy of the upgrade's id, or null when the good has none.
int32_t vgStorage_GetCurrentUpgrade(const char* goodItemId, char** outUpgradeItemId);
int32_t vgStorage_IsEquipped(const char* goodItemId, uint8_t* outResult);
int32_t vgStorage_Equip(const char* goodItemId, uint8_t notify);
int32_t vgStorage_UnEquip(const char* goodItemId, uint8_t notify);

// The catalogue document and its version for the native registry; 0 whatever the registry made
// of it, -104 when the storage failed.
int32_t storeInfo_SetStoreAssets(const char* storeAssetsJson, int32_t version);
int32_t storeInfo_LoadFromDB(void);

// outValue: a malloc'd copy of the value, "" when there is none or it cannot be read (never null
// unless the allocation failed).
void keyValStorage_GetValue(const char* key, char** outValue);
void keyValStorage_SetValue(const char* key, const char* value);
void keyValStorage_DeleteKeyValue(const char* key);
// Before the store's start: when the database file cannot be used it is left as it is on disk, the
// refusal logged, and this session keeps its store in a file of the caches folder (fresh when the
// file cannot be read whole: not a database, cut short, a damaged page; a copy of its rows when it
// can be read but not written); 1 then, 0 when the file was kept in use.
int32_t keyValStorage_SetAsideUnreadableDatabase(void);

// The cloud sync's view of the inventory. outStateJson: a malloc'd copy of the state document
// (allItemsBalances, compact JSON).
int32_t kestroSync_GetItemsBalances(char** outStateJson);
// Applies a state document's balances (resetAllItemsBalances). outApplied: 1 when the document
// was taken, 0 when it was refused (text that is no JSON object, or a document the inventory
// refuses), the stored state then being as it was.
int32_t kestroSync_ResetAllItemsBalances(const char* stateJson, uint8_t* outApplied);

// Sets the debug-logging switch, starts the core event relay (once per process) and makes secret
// the store secret.
void kestroCore_Init(const char* secret, uint8_t debug);

#ifdef __cplusplus
}
#endif
