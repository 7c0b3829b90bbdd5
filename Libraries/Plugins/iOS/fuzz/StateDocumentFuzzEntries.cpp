/*
 * Runs arbitrary JSON documents through the inventory restore and aborts when a refused one has
 * changed any balance. The one-time preparation points folders and user defaults at a fresh
 * temporary directory. After that each input is parsed, the fixed inventory is rebuilt, a snapshot
 * is taken and the restore runs. The catalogue stays loaded between inputs, while the inventory is
 * made anew for each document that parses.
 */
#include "Libraries/Plugins/iOS/fuzz/StateDocumentFuzzEntries.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StorageManager.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInfo.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInventory.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/UserFolders.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace
{
// A currency, a single-use good, two equippable goods of one category, a global one and a good
// with a chain of two levels.
const char kFuzzCatalogue[] = R"({
  "currencies": [{"name": "Coins", "itemId": "cur"}],
  "goods": {
    "singleUse": [{"name": "Su", "itemId": "su", "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 5}}],
    "lifetime": [{"name": "Gadget", "itemId": "gad"}],
    "equippable": [{"name": "A", "itemId": "eqA", "equipping": "category"}, {"name": "B", "itemId": "eqB", "equipping": "category"},
                   {"name": "G", "itemId": "eqG", "equipping": "global"}],
    "goodUpgrades": [{"name": "A", "itemId": "gadA", "good_itemId": "gad", "prev_itemId": "", "next_itemId": "gadB"},
                     {"name": "B", "itemId": "gadB", "good_itemId": "gad", "prev_itemId": "gadA", "next_itemId": ""}]
  },
  "categories": [{"name": "cat", "goods_itemIds": ["eqA", "eqB", "su"]}]
})";

// The ids used here come from kFuzzCatalogue, so the catalogue has to be loaded first. The result
// is 40 "cur", 3 "su", one equipped "eqB" and "gad" at its first level "gadA"; the goods get their
// balance of 1 before they are equipped or assigned.
void MakeFuzzInventory()
{
    KestroNative::StoreInventory::clearCurrentState();
    StorageManager& storages = StorageManager::getInstance();
    storages.virtualCurrencyStorage().setBalanceToItemWithEvent(40, "cur", false);
    storages.virtualGoodStorage().setBalanceToItemWithEvent(3, "su", false);
    storages.virtualGoodStorage().setBalanceToItemWithEvent(1, "eqB", false);
    storages.virtualGoodStorage().privEquipGoodWithEquipValueWithEvent("eqB", true, false);
    storages.virtualGoodStorage().setBalanceToItemWithEvent(1, "gadA", false);
    storages.virtualGoodStorage().assignCurrentUpgradeToGoodWithEvent("gadA", "gad", false);
}
} // namespace

void PrepareStateDocumentFuzzing()
{
    static bool s_Prepared = false;
    // The fuzzer program calls this for each input, and without the flag each call would make
    // another directory.
    if (s_Prepared)
        return;
    s_Prepared = true;
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/orvex-state-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        abort();
    const std::string folder = pattern;
    Foundation::SetUserFoldersRoot(folder + "/container");
    static Foundation::UserDefaults* s_Defaults = new Foundation::UserDefaults(folder + "/standard.defaults");
    Foundation::UserDefaults::SetStandardForTesting(s_Defaults);
    Kestro::initializeWithSecret(std::string("fuzz-secret"));
}

int FuzzResetAllItemsBalancesOneInput(const uint8_t* data, size_t size)
{
    // the restore's lines are recorded and dropped with each input
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    KestroUtils::setLoggingEnabled(false);
    StoreInfo& info = StoreInfo::getInstance();
    // Items already in the registry are kept, so the catalogue is parsed only when there are none.
    if (info.virtualItems().empty() && !info.fromJSONString(kFuzzCatalogue))
        abort();
    Json::Value document;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    // text that is no JSON never reaches the inventory
    if (Json::parseFromStream(builder, in, &document, &errors))
    {
        MakeFuzzInventory();
        // This copy is independent of the inventory, so the restore cannot alter it. With the
        // builder's default settings a bare number or an array also parses, so the document may
        // have a root that is no object.
        const Json::Value before = KestroNative::StoreInventory::allItemsBalances();
        // The second snapshot is taken only after a refusal; an accepted document is free to
        // change the balances.
        if (!KestroNative::StoreInventory::resetAllItemsBalances(document) &&
            KestroNative::StoreInventory::allItemsBalances() != before)
            abort();
    }
    Foundation::ClearRecordedSystemLog();
    return 0;
}
