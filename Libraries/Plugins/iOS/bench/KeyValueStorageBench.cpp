// One balance read and written through KeyValueStorage (encrypt, open, prepare, step, close,
// decrypt), against the same statements on one kept connection with prepared statements (the
// cipher work included), and against raw EVP encryption of the same bytes.
// The store side: a balance change through StorageManager (read, write, post to one observer)
// against the same get and set through KeyValueStorage alone, and the native registry's parse of
// a 190-item catalogue against JsonCpp's parse of the same text alone.
// The native inventory over that catalogue: the state snapshot (allItemsBalances) against the
// same reads through KeyValueStorage alone, and its restore (resetAllItemsBalances) against the
// reads, the clearing and the writes a restore of that document needs, made directly.

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroEncryptor.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValueStorage.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StorageManager.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreEventHandling.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInfo.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInventory.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/UserFolders.h"

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Has the form StateKeys builds, "currency." + id + "." + field, so the direct reads and writes
// touch the entry of the item currency_gems.
const char kBalanceKey[] = "currency.currency_gems.balance";

// A store of its own under a temporary root, with one balance written.
struct BenchStore
{
    BenchStore()
    {
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-kv-bench-XXXXXX";
        m_Folder = mkdtemp(pattern);
        // The folder root and the standard defaults are redirected before the store is initialised
        // and first written, so the set-up that follows already works under the temporary folder.
        Foundation::SetUserFoldersRoot(m_Folder + "/container");
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Kestro::initializeWithSecret(std::string("bench-secret"));
        // The kept-connection benchmarks depend on this row: their UPDATE changes an existing
        // entry and would insert nothing.
        KeyValueStorage::setValueForKey("1200", kBalanceKey);
    }
    ~BenchStore()
    {
        // The order matters: the storage is reset while its folder still exists, the standard
        // defaults are detached before the object they point to is freed, and the folder goes
        // last.
        KeyValueStorage::resetForTesting();
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        std::filesystem::remove_all(m_Folder);
    }
    std::string m_Folder;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
};

// Built on the first call and shared by all benchmarks of the process, so values written by one
// are seen by the next. A benchmark that needs a certain starting state has to write it itself.
BenchStore& Store()
{
    static BenchStore s_Store;
    return s_Store;
}

void BM_StorageGetBalance(benchmark::State& state)
{
    // Called ahead of the loop so that the one-time set-up is not timed.
    Store();
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyValueStorage::getValueForKey(kBalanceKey));
}
BENCHMARK(BM_StorageGetBalance);

void BM_StorageSetBalance(benchmark::State& state)
{
    Store();
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyValueStorage::setValueForKey("1200", kBalanceKey));
}
BENCHMARK(BM_StorageSetBalance);

// The baseline: one open connection and statements prepared once, reset between runs.
struct KeptConnection
{
    KeptConnection()
    {
        // Without SQLITE_OPEN_CREATE only an existing database opens, so Store() must have run
        // before a KeptConnection is made.
        sqlite3_open_v2(KeyValueStorage::kvDatabase().databasePath().c_str(), &m_Db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v2(m_Db, "SELECT val FROM kv_store WHERE key = ?", -1, &m_Select, nullptr);
        sqlite3_prepare_v2(m_Db, "UPDATE kv_store SET val = ? WHERE key = ?", -1, &m_Update, nullptr);
    }
    ~KeptConnection()
    {
        // Statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while a
        // prepared statement is still open.
        sqlite3_finalize(m_Select);
        sqlite3_finalize(m_Update);
        sqlite3_close(m_Db);
    }
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Select = nullptr;
    sqlite3_stmt* m_Update = nullptr;
};

void BM_KeptConnectionGetBalance(benchmark::State& state)
{
    Store();
    KeptConnection kept;
    for (auto _ : state)
    {
        // Encrypted again on each pass so that the cipher work counts here too. The stored keys
        // are encrypted as well, so the lookup matches only because the same key gives the same
        // text each time.
        const std::string key = *KestroEncryptor::encryptString(kBalanceKey);
        // SQLITE_TRANSIENT makes SQLite copy the bytes. sqlite3_reset keeps bindings, and the
        // string dies at the end of the pass, so a binding without a copy would be left pointing
        // at freed memory.
        sqlite3_bind_text(kept.m_Select, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        std::optional<std::string> value;
        // The text is copied before the next step, which invalidates the column pointer. With one
        // matching row the loop runs once and then gets SQLITE_DONE; with none, value stays empty.
        while (sqlite3_step(kept.m_Select) == SQLITE_ROW)
            value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(kept.m_Select, 0)));
        // A statement that has been stepped must be reset before it is bound again, otherwise the
        // next bind fails with SQLITE_MISUSE.
        sqlite3_reset(kept.m_Select);
        benchmark::DoNotOptimize(KestroEncryptor::decryptToString(value));
    }
}
BENCHMARK(BM_KeptConnectionGetBalance);

void BM_KeptConnectionSetBalance(benchmark::State& state)
{
    Store();
    KeptConnection kept;
    for (auto _ : state)
    {
        const std::string key = *KestroEncryptor::encryptString(kBalanceKey);
        const std::string val = *KestroEncryptor::encryptString("1200");
        // Parameters are numbered by their place in the SQL text, so the value is 1 and the key is
        // 2, the reverse of the select, where the key is 1.
        sqlite3_bind_text(kept.m_Update, 1, val.data(), int(val.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(kept.m_Update, 2, key.data(), int(key.size()), SQLITE_TRANSIENT);
        // No transaction is open around the step, so each pass commits on its own and the commit
        // is part of the measured time.
        benchmark::DoNotOptimize(sqlite3_step(kept.m_Update));
        sqlite3_reset(kept.m_Update);
    }
}
BENCHMARK(BM_KeptConnectionSetBalance);

void BM_RawEvpEncryptBalance(benchmark::State& state)
{
    const unsigned char key[32] = {'b', 'e', 'n', 'c', 'h'};
    const unsigned char iv[16] = {};
    const unsigned char plain[] = "1200";
    unsigned char out[32];
    for (auto _ : state)
    {
        // The context is allocated and freed inside the loop, so its cost counts as part of each
        // encryption.
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        int last = 0;
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv);
        // The length 4 leaves out the terminating zero. Four bytes do not fill a block, so this
        // call writes 0 bytes and the final call pads them to one 16-byte block, which fits the
        // 32-byte buffer.
        EVP_EncryptUpdate(context, out, &written, plain, 4);
        EVP_EncryptFinal_ex(context, out + written, &last);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_RawEvpEncryptBalance);
// The balance change as the bridge makes it, posted to one observer.
void BM_StorageManagerAddAmount(benchmark::State& state)
{
    Store();
    int posted = 0;
    // The address of posted serves as the observer's identity, and the same address removes it
    // below.
    StoreEventHandling::observeAllEventsWithObserverWithSelector(&posted, [&posted](const Foundation::Notification&) { ++posted; });
    VirtualCurrencyStorage& storage = StorageManager::getInstance().virtualCurrencyStorage();
    // Sets the start again for each run of the function, as earlier runs have moved the balance.
    // Each pass then adds 1, so 1000 passes end at 2200.
    storage.setBalanceToItemWithEvent(1200, "currency_gems", false);
    for (auto _ : state)
        benchmark::DoNotOptimize(storage.addAmountToItemWithEvent(1, "currency_gems", true));
    // Has to happen before the function returns, because the registered closure refers to the
    // local counter.
    Foundation::NotificationCenter::Default().RemoveObserver(&posted);
    benchmark::DoNotOptimize(posted);
}
BENCHMARK(BM_StorageManagerAddAmount);

// The same read and write through the key-value storage alone.
void BM_KeyValueStorageGetAndSet(benchmark::State& state)
{
    Store();
    // Other benchmarks change this same entry, so it is put back to a known number first.
    KeyValueStorage::setValueForKey("1200", kBalanceKey);
    for (auto _ : state)
    {
        const KeyValRead read = KeyValueStorage::getValueForKey(kBalanceKey);
        // An absent value counts as 0. From "1200" the first pass writes "1201", which the second
        // pass reads back.
        const int balance = read.m_Value ? std::atoi(read.m_Value->c_str()) : 0;
        benchmark::DoNotOptimize(KeyValueStorage::setValueForKey(std::to_string(balance + 1), kBalanceKey));
    }
}
BENCHMARK(BM_KeyValueStorageGetAndSet);

// 190 items: 6 currencies, 40 single-use, 30 lifetime, 60 equippable, 40 upgrade levels of 10
// goods and 14 packs, with 6 categories, in the indented layout of the stored copy.
const std::string& CatalogueOf190Items()
{
    // Made once on the first call and not freed, so the returned reference holds until the process
    // ends.
    static const std::string* s_Text = [] {
        // Gives an item its common fields and a price in currency_0, which is why at least that
        // currency must be in the document.
        const auto record = [](const std::string& id, int price) {
            Json::Value item(Json::objectValue);
            item["name"] = "Name of " + id;
            item["description"] = "A description of " + id + " as the store shows it.";
            item["itemId"] = id;
            Json::Value purchase(Json::objectValue);
            purchase["purchaseType"] = "virtualItem";
            purchase["pvi_itemId"] = "currency_0";
            purchase["pvi_amount"] = price;
            item["purchasableItem"] = purchase;
            return item;
        };
        Json::Value document(Json::objectValue);
        for (int i = 0; i < 6; ++i)
        {
            Json::Value currency(Json::objectValue);
            currency["className"] = "VirtualCurrency";
            currency["name"] = "Currency " + std::to_string(i);
            currency["description"] = "";
            currency["itemId"] = "currency_" + std::to_string(i);
            document["currencies"].append(currency);
        }
        Json::Value& goods = document["goods"];
        for (int i = 0; i < 40; ++i)
            goods["singleUse"].append(record("single_" + std::to_string(i), 10 + i));
        for (int i = 0; i < 30; ++i)
            goods["lifetime"].append(record("lifetime_" + std::to_string(i), 100 + i));
        for (int i = 0; i < 60; ++i)
        {
            Json::Value good = record("outfit_" + std::to_string(i), 500 + i);
            // The three models alternate: outfit_12 is local, outfit_13 category and outfit_14
            // global. MakePlayedInventory relies on 13 and 43 both being category goods.
            good["equipping"] = i % 3 == 0 ? "local" : i % 3 == 1 ? "category" : "global";
            goods["equippable"].append(good);
        }
        for (int i = 0; i < 40; ++i)
        {
            // Four consecutive upgrades share a good, so 0 to 39 cover lifetime_0 to lifetime_9.
            const std::string gadget = "lifetime_" + std::to_string(i / 4);
            // A level outside 0 to 3 gives an empty id, which ends the chain. For i = 5 the item
            // is lifetime_1_level_1 at price 2000, between level_0 and level_2; for i = 4 the
            // previous id is empty, for i = 7 the next one.
            const auto level = [&](int n) { return n < 0 || n > 3 ? std::string() : gadget + "_level_" + std::to_string(n); };
            Json::Value upgrade = record(level(i % 4), 1000 * (i % 4 + 1));
            upgrade["good_itemId"] = gadget;
            upgrade["prev_itemId"] = level(i % 4 - 1);
            upgrade["next_itemId"] = level(i % 4 + 1);
            goods["goodUpgrades"].append(upgrade);
        }
        for (int i = 0; i < 14; ++i)
        {
            Json::Value pack = record("pack_" + std::to_string(i), 45);
            // Only 14 of the 40 single-use goods are referred to, so each pack's good exists in
            // the document.
            pack["good_itemId"] = "single_" + std::to_string(i);
            pack["good_amount"] = 5;
            goods["goodPacks"].append(pack);
        }
        for (int c = 0; c < 6; ++c)
        {
            Json::Value category(Json::objectValue);
            category["name"] = "category_" + std::to_string(c);
            // Category 2 takes outfit_20 to outfit_29; the six ranges put each of the 60 outfits
            // in exactly one category.
            for (int i = c * 10; i < c * 10 + 10; ++i)
                category["goods_itemIds"].append("outfit_" + std::to_string(i));
            document["categories"].append(category);
        }
        return new std::string(*KestroUtils::dictToJsonString(document));
    }();
    return *s_Text;
}

void BM_StoreInfoFromJSONString(benchmark::State& state)
{
    const std::string& text = CatalogueOf190Items();
    StoreInfo& info = StoreInfo::getInstance();
    for (auto _ : state)
        benchmark::DoNotOptimize(info.fromJSONString(text));
    // Counted after all passes into the same object, so items piling up from pass to pass would
    // show as well as items dropped.
    if (info.virtualItems().size() != 190)
        state.SkipWithError("the catalogue is not 190 items");
}
BENCHMARK(BM_StoreInfoFromJSONString);

void BM_JsonCppParseOfTheSameCatalogue(benchmark::State& state)
{
    const std::string& text = CatalogueOf190Items();
    Json::CharReaderBuilder builder;
    // The reader is made once, while the value and the error text are new on each pass, so
    // building and destroying the tree are both timed.
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state)
    {
        Json::Value value;
        std::string errors;
        benchmark::DoNotOptimize(reader->parse(text.data(), text.data() + text.size(), &value, &errors));
    }
}
BENCHMARK(BM_JsonCppParseOfTheSameCatalogue);

// The 190-item catalogue loaded, with a played inventory: every currency and single-use good
// held, every other lifetime and equippable good owned, two category goods and the local goods
// of the other categories equipped, and each upgradable good at its second level.
void MakePlayedInventory()
{
    Store();
    StoreInfo& info = StoreInfo::getInstance();
    // The catalogue outlives a benchmark, so it is parsed only when another count of items is
    // loaded.
    if (info.virtualItems().size() != 190)
        info.fromJSONString(CatalogueOf190Items());
    // Clears what an earlier call or restore left; it has to come before the balances below, which
    // it would otherwise wipe.
    KestroNative::StoreInventory::clearCurrentState();
    StorageManager& storages = StorageManager::getInstance();
    VirtualGoodStorage& goods = storages.virtualGoodStorage();
    for (const std::shared_ptr<VirtualCurrency>& currency : info.virtualCurrencies())
        storages.virtualCurrencyStorage().setBalanceToItemWithEvent(1000, currency->itemId(), false);
    int n = 0;
    for (const std::shared_ptr<VirtualGood>& good : info.virtualGoods())
    {
        const std::string& id = good->itemId();
        if (dynamic_cast<const SingleUseVG*>(good.get()) != nullptr)
            goods.setBalanceToItemWithEvent(3, id, false);
        else if (dynamic_cast<const UpgradeVG*>(good.get()) == nullptr && ++n % 2 == 0)
            goods.setBalanceToItemWithEvent(1, id, false);
        if (const auto* equippable = dynamic_cast<const EquippableVG*>(good.get()))
        {
            // outfits 10 to 19 and 40 to 49 are the categories with an equipped category good
            const int outfit = std::atoi(id.c_str() + id.find('_') + 1);
            const bool categoryEquipped = outfit / 10 == 1 || outfit / 10 == 4;
            // The tens digit is the category. outfit_3 is local in category 0 and gets equipped,
            // outfit_12 is local but in category 1 and does not, outfit_13 is one of the two
            // category goods that do, and the global outfit_14 stays off.
            const bool equip = equippable->equippingModel() == EquippableVG::kLocal ? !categoryEquipped : outfit == 13 || outfit == 43;
            if (equip)
            {
                // Sets the balance to 1 whichever way the alternation above went, so that no good
                // is equipped without being owned.
                goods.setBalanceToItemWithEvent(1, id, false);
                goods.privEquipGoodWithEquipValueWithEvent(id, true, false);
            }
        }
        if (info.goodHasUpgrades(id))
        {
            // Levels count from 0, so the second level is level_1. Both levels get a balance, but
            // only the higher one becomes the current upgrade.
            goods.setBalanceToItemWithEvent(1, id + "_level_0", false);
            goods.setBalanceToItemWithEvent(1, id + "_level_1", false);
            goods.assignCurrentUpgradeToGoodWithEvent(id + "_level_1", id, false);
        }
    }
}

// The key of each field of the state document, with "balance", "equipped" or "currentUpgrade".
std::vector<std::pair<std::string, std::string>> StateKeys(const Json::Value& document)
{
    std::vector<std::pair<std::string, std::string>> keys;
    for (const std::string& id : document.getMemberNames())
        for (const std::string& field : document[id].getMemberNames())
        {
            const bool currency = StoreInfo::getInstance().virtualCurrencies().end() !=
                                  std::find_if(StoreInfo::getInstance().virtualCurrencies().begin(), StoreInfo::getInstance().virtualCurrencies().end(),
                                               [&id](const std::shared_ptr<VirtualCurrency>& c) { return c->itemId() == id; });
            // currency_0 with balance gives "currency.currency_0.balance", outfit_13 with equipped
            // gives "good.outfit_13.equipped". The field is kept beside the key so that a caller
            // can find the value in the document again.
            keys.emplace_back((currency ? "currency." : "good.") + id + "." + field, field);
        }
    return keys;
}

void BM_InventoryAllItemsBalances(benchmark::State& state)
{
    MakePlayedInventory();
    for (auto _ : state)
        benchmark::DoNotOptimize(KestroNative::StoreInventory::allItemsBalances());
}
BENCHMARK(BM_InventoryAllItemsBalances);

// The same reads, one per field of the snapshot, through the key-value storage alone.
void BM_KeyValueStorageReadsOfTheSnapshot(benchmark::State& state)
{
    MakePlayedInventory();
    // The keys are worked out before the loop, so only the reads are timed, without building a
    // document.
    const auto keys = StateKeys(KestroNative::StoreInventory::allItemsBalances());
    for (auto _ : state)
        for (const auto& key : keys)
            benchmark::DoNotOptimize(KeyValueStorage::getValueForKey(key.first));
}
BENCHMARK(BM_KeyValueStorageReadsOfTheSnapshot);

void BM_InventoryResetAllItemsBalances(benchmark::State& state)
{
    MakePlayedInventory();
    const Json::Value document = KestroNative::StoreInventory::allItemsBalances();
    // Each pass restores the state that is already there, so the work stays the same from pass to
    // pass.
    for (auto _ : state)
        if (!KestroNative::StoreInventory::resetAllItemsBalances(document))
            state.SkipWithError("the restore failed");
    // Compares the whole documents, once and outside the timing, so a restore that is fast because
    // it loses fields does not pass as a result.
    if (KestroNative::StoreInventory::allItemsBalances() != document)
        state.SkipWithError("the restore did not give the state back");
}
BENCHMARK(BM_InventoryResetAllItemsBalances);

// What a restore of the same document needs at least, made directly: the snapshot's reads, the
// item entries deleted, and each balance, equipped flag and current upgrade written again.
void BM_KeyValueStorageWritesOfTheRestore(benchmark::State& state)
{
    MakePlayedInventory();
    const Json::Value document = KestroNative::StoreInventory::allItemsBalances();
    std::vector<std::pair<std::string, std::string>> writes;
    for (const auto& key : StateKeys(document))
    {
        // Takes the id out between prefix and field. "currency.currency_0.balance" has 27
        // characters and its first dot at 8, so the id starts at 9 and is 27 - 8 - 7 - 2 = 10
        // long: "currency_0".
        const std::string id = key.first.substr(key.first.find('.') + 1, key.first.size() - key.first.find('.') - key.second.size() - 2);
        const Json::Value& value = document[id][key.second];
        // A zero balance, a false flag and the upgrade "none" get no write, because the deletion
        // in each pass already leaves them without an entry.
        if (key.second == "balance" && value.asInt() != 0)
            writes.emplace_back(key.first, std::to_string(value.asInt()));
        else if (key.second == "equipped" && value.asBool())
            writes.emplace_back(key.first, "equipped");
        else if (key.second == "currentUpgrade" && value.asString() != "none")
            writes.emplace_back(key.first, value.asString());
    }
    // Covers every field of the document, including those left out of the writes, since the
    // snapshot reads them too.
    const auto keys = StateKeys(document);
    for (auto _ : state)
    {
        for (const auto& key : keys)
            benchmark::DoNotOptimize(KeyValueStorage::getValueForKey(key.first));
        // The deletion must come before the writes, or it would remove the restored values. The
        // writes then give the next pass the same entries to delete.
        for (const std::string& key : KeyValueStorage::getEncryptedKeys())
            if (key.find("currency.") != std::string::npos || key.find("good.") != std::string::npos)
                KeyValueStorage::deleteValueForKey(key);
        for (const auto& write : writes)
            benchmark::DoNotOptimize(KeyValueStorage::setValueForKey(write.second, write.first));
    }
}
BENCHMARK(BM_KeyValueStorageWritesOfTheRestore);
} // namespace
