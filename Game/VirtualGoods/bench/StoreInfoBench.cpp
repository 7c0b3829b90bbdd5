// The script registry's load at store start of a 190-item catalogue (the document written from
// the game's items, handed to the native registry with the version, read back from the encrypted
// storage and the registry rebuilt from it) against JsonCpp parsing and printing the same
// document alone. The store's start with an events object (the registry's load, the inventory
// cache filled through the storages, the initialised event raised and pushed) against the same
// native reads made through the entry points alone. StoreInventory's give by id (lookup, rule,
// bridge, database) against the goods storage's add of the same good, and a balance read from the
// inventory cache against a plain hash-map lookup of a string key.

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/KeyValueStorage.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualGoodsStorage.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "Runtime/PlatformServices/Files/bench/BenchScratch.h"

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/writer.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
using namespace KestroKit;

// Stands in for the game's own catalogue as a managed object, so StoreInfo reads it through the
// IStoreAssets interface. The getters hand out the arrays themselves, which the
// StoreInfoBenchState constructor fills once before the first load and nothing here changes
// afterwards.
struct BenchStoreAssets : Managed::ObjectHeader
{
    Managed::Array<VirtualCurrency*>* m_Currencies = nullptr;
    Managed::Array<VirtualGood*>* m_Goods = nullptr;
    Managed::Array<VirtualCategory*>* m_Categories = nullptr;

    // The version must stay the same from call to call: each timed SetStoreAssets then compares
    // equal with the stored one. A version that moved would make the benchmarks measure a
    // different path.
    int32_t GetVersion() { return 1; }
    Managed::Array<VirtualCurrency*>* GetCurrencies() { return m_Currencies; }
    Managed::Array<VirtualGood*>* GetGoods() { return m_Goods; }
    Managed::Array<VirtualCategory*>* GetCategories() { return m_Categories; }

    // The getters are registered under the names of the interface's methods, and the three arrays
    // as fields of the class. A getter or field added to the struct needs its entry here as well,
    // or the runtime does not know of it.
    static void RegisterManagedClass()
    {
        using namespace Managed;
        const uint16_t implementation = kMethodPublic | kMethodVirtual | kMethodFinal;
        ClassBuilder<BenchStoreAssets>(kGameAssemblyFileName, "", "BenchStoreAssets")
            .Interface(ClassOf<IStoreAssets>())
            .Field("m_Currencies", &BenchStoreAssets::m_Currencies)
            .Field("m_Goods", &BenchStoreAssets::m_Goods)
            .Field("m_Categories", &BenchStoreAssets::m_Categories)
            .Method<&BenchStoreAssets::GetVersion>("GetVersion", implementation)
            .Method<&BenchStoreAssets::GetCurrencies>("GetCurrencies", implementation)
            .Method<&BenchStoreAssets::GetGoods>("GetGoods", implementation)
            .Method<&BenchStoreAssets::GetCategories>("GetCategories", implementation)
            .Done();
    }
};

// Goes through a C string, so a text would end at its first zero byte; the ids and names built
// below contain none.
Managed::StringObject* BenchText(const std::string& text)
{
    return Managed::StringNew(text.c_str());
}

// Every price is in currency_0, the first currency the state creates, so each priced good points
// at an item that exists in the same catalogue.
PurchaseType* Price(int amount)
{
    return PurchaseWithVirtualItem::New(BenchText("currency_0"), amount);
}

std::string Description(const std::string& id)
{
    return "A description of " + id + " as the store shows it.";
}

// 190 items: 6 currencies, 40 single-use, 30 lifetime, 60 equippable, 40 upgrade levels of 10
// goods and 14 packs, with 6 categories.
struct StoreInfoBenchState
{
    // A plain pointer to a managed object. The GC handle taken in the constructor is what keeps it
    // alive, not this field.
    BenchStoreAssets* m_Assets = nullptr;
    // The catalogue as the first load stored it, read back by its storage key. It is the input of
    // the JsonCpp benchmark, so both sides work on the same text.
    std::string m_Document;

    // The order matters: allocators and the script domain come first, then the class
    // registrations, and only then the first managed object. The folders, the defaults and the
    // secret are in place before SetStoreAssets, because that call already writes to the storage
    // and reads from it.
    StoreInfoBenchState()
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        RegisterDebugInternalCalls();
        RegisterApplicationInternalCalls();
        // The container folder and the defaults file both lie under this scratch folder, so the
        // benchmark's store data stays apart from that of a real player.
        const std::string folder = BenchScratch::MakeFolder("orvex-store-script-bench");
        Foundation::SetUserFoldersRoot(folder + "/container");
        m_Defaults = std::make_unique<Foundation::UserDefaults>(folder + "/standard.defaults");
        // Only a raw pointer is handed over; m_Defaults stays the owner and has to outlive every
        // use of the standard defaults.
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Kestro::initializeWithSecret(std::string("bench-secret"));

        m_Assets = static_cast<BenchStoreAssets*>(Managed::ObjectNewConstructed(Managed::ClassOf<BenchStoreAssets>()));
        // Taken directly after the object is created and before the many allocations below, any of
        // which may start a collection. The handle is dropped without being freed, so the
        // catalogue stays for the rest of the process.
        Managed::GCHandleNew(m_Assets);
        // The array is stored in the held object before its elements are created, so it can be
        // reached while the currencies are allocated. The goods and the categories follow the same
        // pattern.
        m_Assets->m_Currencies = static_cast<Managed::Array<VirtualCurrency*>*>(
            Managed::ArrayNew(Managed::ClassOf<VirtualCurrency>(), 6));
        for (int i = 0; i < 6; ++i)
            *m_Assets->m_Currencies->ReferenceAt(i) =
                VirtualCurrency::New(BenchText("Currency " + std::to_string(i)), BenchText(""), BenchText("currency_" + std::to_string(i)));
        // 184 is 40 single-use + 30 lifetime + 60 equippable + 40 upgrades + 14 packs. With the 6
        // currencies that makes the 190 items the benchmarks check for, so a changed loop count
        // must be carried over to this size and to those checks.
        m_Assets->m_Goods =
            static_cast<Managed::Array<VirtualGood*>*>(Managed::ArrayNew(Managed::ClassOf<VirtualGood>(), 184));
        int n = 0;
        // Writes to the next free slot and moves n on. The five loops share this index, so
        // together they must add exactly as many goods as the array has slots.
        const auto add = [&](VirtualGood* good) { *m_Assets->m_Goods->ReferenceAt(n++) = good; };
        for (int i = 0; i < 40; ++i)
        {
            const std::string id = "single_" + std::to_string(i);
            add(SingleUseVG::New(BenchText("Name of " + id), BenchText(Description(id)), BenchText(id), Price(10 + i)));
        }
        for (int i = 0; i < 30; ++i)
        {
            const std::string id = "lifetime_" + std::to_string(i);
            add(LifetimeVG::New(BenchText("Name of " + id), BenchText(Description(id)), BenchText(id), Price(100 + i)));
        }
        for (int i = 0; i < 60; ++i)
        {
            const std::string id = "outfit_" + std::to_string(i);
            // The three equipping models take turns: outfit_0 is local, outfit_1 category,
            // outfit_2 global, outfit_3 local again. That gives 20 goods of each model.
            EquippingModel* model = i % 3 == 0 ? EquippingModel::Local()
                                    : i % 3 == 1 ? EquippingModel::Category()
                                                 : EquippingModel::Global();
            add(EquippableVG::New(model, BenchText("Name of " + id), BenchText(Description(id)), BenchText(id), Price(500 + i)));
        }
        for (int i = 0; i < 40; ++i)
        {
            // Four consecutive i belong to one lifetime good, so the 40 upgrades cover lifetime_0
            // to lifetime_9. For i = 6 the good is lifetime_1 and the level 2: the id is
            // lifetime_1_level_2, its neighbours are lifetime_1_level_3 and lifetime_1_level_1,
            // and the price is 3000.
            const std::string gadget = "lifetime_" + std::to_string(i / 4);
            // Asked for the level before 0 or after 3 it gives no id, which marks the two ends of
            // each chain. Without the range check the first and last upgrades would name goods
            // that are not in the catalogue.
            const auto level = [&](int k) {
                return k < 0 || k > 3 ? std::string() : gadget + "_level_" + std::to_string(k);
            };
            const std::string id = level(i % 4);
            add(UpgradeVG::New(BenchText(gadget), BenchText(level(i % 4 + 1)), BenchText(level(i % 4 - 1)), BenchText("Name of " + id),
                               BenchText(Description(id)), BenchText(id), Price(1000 * (i % 4 + 1))));
        }
        for (int i = 0; i < 14; ++i)
        {
            const std::string id = "pack_" + std::to_string(i);
            // Pack i holds five of single_i. With 14 packs and 40 single-use goods, each pack
            // refers to a good added by the first loop.
            add(SingleUsePackVG::New(BenchText("single_" + std::to_string(i)), 5, BenchText("Name of " + id), BenchText(Description(id)), BenchText(id),
                                     Price(45)));
        }
        m_Assets->m_Categories = static_cast<Managed::Array<VirtualCategory*>*>(
            Managed::ArrayNew(Managed::ClassOf<VirtualCategory>(), 6));
        for (int c = 0; c < 6; ++c)
        {
            std::vector<std::string> ids;
            // Category c takes ten outfits in a row, for example outfit_20 to outfit_29 for c = 2.
            // Six categories therefore cover the 60 outfits, each exactly once.
            for (int i = c * 10; i < c * 10 + 10; ++i)
                ids.push_back("outfit_" + std::to_string(i));
            *m_Assets->m_Categories->ReferenceAt(c) = VirtualCategory::New("category_" + std::to_string(c), ids);
        }
        // The first start stores the document; later ones keep that copy (same version).
        StoreInfo::SetStoreAssets(m_Assets);
        // Can only be read after the load above, which is what puts the document into the storage.
        m_Document = KestroKit::KeyValueStorage::GetValue(StoreInfo::keyMetaStoreInfo());
    }

    // Owns the defaults installed as the standard ones in the constructor.
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
};

// Built by whichever benchmark asks first, so any of them can be run alone with a filter. The
// later ones share the same store, including the balances earlier ones left in it. Callers ask for
// it before their timed loop, which keeps the set-up out of the measurement.
StoreInfoBenchState& StoreInfoBenchWorld()
{
    // Allocated and never deleted, so no destructor runs at process exit, when the runtime and the
    // statics it uses may already be gone.
    static StoreInfoBenchState* const s_World = new StoreInfoBenchState;
    return *s_World;
}

void BM_StoreInfoSetStoreAssets(benchmark::State& state)
{
    StoreInfoBenchState& world = StoreInfoBenchWorld();
    for (auto _ : state)
    {
        StoreInfo::SetStoreAssets(world.m_Assets);
        benchmark::DoNotOptimize(StoreInfo::VirtualItems()->size());
    }
    // Checked once after the loop, so that a load that failed or lost items is reported as an
    // error and not as a good time.
    if (StoreInfo::VirtualItems()->size() != 190)
        state.SkipWithError("the registry does not hold 190 items");
}
BENCHMARK(BM_StoreInfoSetStoreAssets)->Unit(benchmark::kMicrosecond);

// The lower bound for the registry's load: one parse and one print of the document per iteration,
// without storage, encryption or managed objects.
void BM_JsonCppParseAndPrintOfTheSameDocument(benchmark::State& state)
{
    const std::string& text = StoreInfoBenchWorld().m_Document;
    Json::CharReaderBuilder readerBuilder;
    // The reader and the writer's settings are made once before the loop, so the time covers only
    // the parse and the print.
    const std::unique_ptr<Json::CharReader> reader(readerBuilder.newCharReader());
    Json::StreamWriterBuilder writerBuilder;
    writerBuilder["indentation"] = "";
    for (auto _ : state)
    {
        // Created anew in each iteration, so building and releasing the whole value tree is part
        // of the measured time.
        Json::Value value;
        std::string errors;
        reader->parse(text.data(), text.data() + text.size(), &value, &errors);
        benchmark::DoNotOptimize(Json::writeString(writerBuilder, value));
    }
}
BENCHMARK(BM_JsonCppParseAndPrintOfTheSameDocument)->Unit(benchmark::kMicrosecond);

// What KestroStore::Initialize does once the secret passed and the scene holds the events object
// (the scene search and the engine object itself are left out: no scene here).
void BM_StoreStartWithEvents(benchmark::State& state)
{
    StoreInfoBenchState& world = StoreInfoBenchWorld();
    StoreEvents::Initialize();
    auto* events = static_cast<StoreEvents*>(Managed::ObjectNewConstructed(Managed::ClassOf<StoreEvents>()));
    // The events object is otherwise known only to this function's local pointer. The handle keeps
    // it through the collections the loop's allocations can cause, and is freed once the loop is
    // over.
    const Managed::GCHandle hold = Managed::GCHandleNew(events);
    Managed::StringObject* empty = Managed::StringNew("");
    for (auto _ : state)
    {
        // The load comes before the event, as at a real start: the event's handling fills the
        // cache for the items the registry holds at that moment.
        StoreInfo::SetStoreAssets(world.m_Assets);
        events->onKestroStoreInitialized(empty, true);
        benchmark::DoNotOptimize(StoreInventory::localItemBalances.size());
    }
    Managed::GCHandleFree(hold);
    // The cache holds one balance per item, currencies included, so the expected count equals the
    // registry's 190.
    if (StoreInventory::localItemBalances.size() != 190)
        state.SkipWithError("the cache does not hold 190 balances");
}
BENCHMARK(BM_StoreStartWithEvents)->Unit(benchmark::kMillisecond);

// The native reads of the cache's refresh, made through the entry points directly.
void BM_StoreStartNativeReadsAlone(benchmark::State& state)
{
    StoreInfoBenchWorld();
    // Ids and the equippable flag are copied out of the registry before the loop. The timed part
    // then makes native calls only, with no managed object touched.
    std::vector<std::string> currencies;
    std::vector<std::pair<std::string, bool>> goods; // id, equippable
    for (VirtualCurrency* currency : *StoreInfo::Currencies())
        currencies.push_back(currency->ItemId());
    for (VirtualGood* good : *StoreInfo::Goods())
        goods.emplace_back(good->ItemId(), Managed::ObjectIsInstance(good, Managed::ClassOf<EquippableVG>()) != nullptr);
    // Counts the calls that returned 0, starting afresh in each iteration, so the reported counter
    // is that of one pass. If all succeed it is 6 currency balances + 184 goods balances + 184
    // upgrades + 60 equipped flags = 434.
    int reads = 0;
    for (auto _ : state)
    {
        reads = 0;
        int32_t balance = 0;
        for (const std::string& id : currencies)
            reads += vcStorage_GetBalance(id.c_str(), &balance) == 0 ? 1 : 0;
        for (const auto& [id, equippable] : goods)
        {
            reads += vgStorage_GetBalance(id.c_str(), &balance) == 0 ? 1 : 0;
            // The entry point hands back a buffer that the caller must free. Starting from null
            // keeps the free below harmless when the call sets nothing, and freeing inside the
            // loop stops the passes from piling up memory.
            char* upgrade = nullptr;
            reads += vgStorage_GetCurrentUpgrade(id.c_str(), &upgrade) == 0 ? 1 : 0;
            free(upgrade);
            uint8_t equipped = 0;
            if (equippable)
                reads += vgStorage_IsEquipped(id.c_str(), &equipped) == 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(balance);
    }
    state.counters["reads"] = reads;
}
BENCHMARK(BM_StoreStartNativeReadsAlone)->Unit(benchmark::kMillisecond);
// The balance events the relay queues for the next frame, dropped now and then outside the timing.
void DropQueuedEvents(benchmark::State& state, int64_t& count)
{
    // The caller keeps the count across its loop. Calls 1 to 4095 return here at once and call
    // 4096 empties the queue, so the cost of pausing the timer is spread over many iterations
    // while the queue stays bounded.
    if (++count % 4096 != 0)
        return;
    state.PauseTiming();
    GetNativeMessageQueue().TakeQueuedForTesting();
    state.ResumeTiming();
}

// Each iteration really adds one single_0 to the database, so the balance grows with the iteration
// count and stays for the benchmarks that run later.
void BM_StoreInventoryGiveItem(benchmark::State& state)
{
    StoreInfoBenchWorld();
    int64_t count = 0;
    // Built once outside the loop, so that making the string does not count towards the give.
    const std::string id = "single_0";
    for (auto _ : state)
    {
        StoreInventory::GiveItem(id, 1);
        DropQueuedEvents(state, count);
    }
    // Drops what has gathered since the last full 4096, so the next benchmark does not start with
    // these events still queued.
    GetNativeMessageQueue().TakeQueuedForTesting();
}
BENCHMARK(BM_StoreInventoryGiveItem)->Unit(benchmark::kMicrosecond);

void BM_GoodsStorageAddDirectly(benchmark::State& state)
{
    StoreInfoBenchWorld();
    int64_t count = 0;
    // The lookup by id is done once, ahead of the loop. The same good and amount as in the give by
    // id are used, so the difference between the two times is what StoreInventory puts on top of
    // the storage.
    VirtualItem* good = StoreInfo::GetItemByItemId("single_0");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(VirtualGoodsStorage::Add(good, 1, true));
        DropQueuedEvents(state, count);
    }
    GetNativeMessageQueue().TakeQueuedForTesting();
}
BENCHMARK(BM_GoodsStorageAddDirectly)->Unit(benchmark::kMicrosecond);

void BM_StoreInventoryGetItemBalanceFromTheCache(benchmark::State& state)
{
    StoreInfoBenchWorld();
    // Puts the entry into the cache first, so the timed reads find it there even when this
    // benchmark runs alone and no start has filled the cache.
    StoreInventory::UpdateLocalBalance("single_0", 7);
    const std::string id = "single_0";
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreInventory::GetItemBalance(id));
}
BENCHMARK(BM_StoreInventoryGetItemBalanceFromTheCache);

void BM_PlainHashMapLookupOfAStringKey(benchmark::State& state)
{
    std::unordered_map<std::string, int32_t> balances;
    // Copies the entries the cache holds at this point, so the plain map is searched at a similar
    // size.
    for (const auto& [id, balance] : StoreInventory::localItemBalances)
        balances[id] = balance;
    // Makes sure the key exists. The loop dereferences the result of find without a check, which
    // would be undefined for a missing key.
    balances["single_0"] = 7;
    const std::string id = "single_0";
    for (auto _ : state)
        benchmark::DoNotOptimize(balances.find(id)->second);
}
BENCHMARK(BM_PlainHashMapLookupOfAStringKey);
} // namespace
