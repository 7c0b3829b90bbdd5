// An upgrade cell's refresh on "Upgrade_Jetpack" at level 2 (chain lookups, three store
// queries, the price text), against the same queries and lookups done directly. And a category's
// RefreshAllItems over plain cells (no texts, icons or models set) of the
// "Characters" goods of the game's catalogue, against reading the same items, balances and equip
// states and formatting their prices with "#,##0" directly. Both run over the native store
// started with the game's catalogue and its store manager; the cells sit on game objects of a
// recording world.

#include "Game/Economy/QuilStore.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/StoreFront/StoreCategory.h"
#include "Game/StoreFront/StoreItem.h"
#include "Game/StoreFront/StoreItemUpgrade.h"
#include "Game/VirtualGoods/CoreSettings.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroStore.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "Runtime/PlatformServices/Files/bench/BenchScratch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace StoreCellRefreshBench
{
using namespace KestroKit;

// Times a store cell's refresh, singly and by category, against hand-written loops that ask the
// store the same questions. All four benchmarks share one world, built by the first call of
// World(): the runtime and game classes first, then user defaults in a scratch folder, the
// settings, the store and its manager, and last the cells, which need ids from the started
// catalogue. The character cells and m_Ids are filled in one loop, so the category refresh and its
// direct counterpart cover the same goods in the same order. The upgrade pair depends on the
// jetpack level that the constructor sets.
struct CellWorld
{
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
    Quillon::cQuilStoreManager* m_Manager = nullptr;
    cStoreCategory* m_Category = nullptr;
    // Holds the same string objects as the cells and the catalogue's lists, not copies, so the
    // direct loop asks the store with the very ids the cells use.
    std::vector<Managed::StringObject*> m_Ids;
    cStoreItemUpgrade* m_UpgradeCell = nullptr;
    Managed::StringObject* m_Jetpack = nullptr;

    // Makes a new game object on each call, so the many cells that share one name are still
    // separate objects. The static cast holds because the behaviour is created from the class
    // record of the same T.
    template <typename T>
    T* Add(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", nullptr);
        ::MonoBehaviour& native = m_World->AddBehaviour(*gameObject, Managed::ClassOf<T>());
        return static_cast<T*>(ScriptingWrapperFor(&native));
    }

    // The order matters: allocators before the root domain, game classes before the manager loads
    // the assemblies, and the recording world before the first Add, which goes through m_World.
    CellWorld()
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        std::vector<std::string> names = manager.GetAssemblyNames();
        // The game assembly is appended only if it is not listed yet, so a program whose manager
        // already knows it does not end up with the name twice.
        if (std::find(names.begin(), names.end(), std::string(kGameAssemblyFileName)) == names.end())
            names.push_back(kGameAssemblyFileName);
        manager.SetAssemblyNames(names);
        manager.AfterLoad(0);
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterDebugInternalCalls();
        RegisterApplicationInternalCalls();
        RegisterCoroutineInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();

        // Container and defaults both go under a scratch folder, which keeps the run away from the
        // user's own files. SetStandardForTesting gets a raw pointer, so m_Defaults has to stay
        // alive as long as the store may use it; as a member of a world that is not deleted, it
        // does.
        const std::string folder = BenchScratch::MakeFolder("orvex-store-cell-bench");
        Foundation::SetUserFoldersRoot(folder + "/container");
        m_Defaults = std::make_unique<Foundation::UserDefaults>(folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Kestro::initializeWithSecret(std::string("bench-secret"));
        // The settings object is put in place before KestroStore::Initialize runs below, with the
        // same string the native side was just given.
        UseSecret("bench-secret");

        // Another benchmark of this program may have made the scene's events object and the
        // manager already: the first manager to wake stays the instance.
        if (StoreEvents::Instance == nullptr)
            Add<StoreEvents>("Store events");
        if (Quillon::cQuilStoreManager::GetInstance() == nullptr)
            Add<Quillon::cQuilStoreManager>("Store manager");
        m_Manager = Quillon::cQuilStoreManager::GetInstance();
        // Initialize is called only if the store is not running yet. A failed start aborts the
        // program, since every benchmark here reads from the store.
        if (!KestroStore::Initialized && !KestroStore::Initialize(Quillon::QuilStore::New()))
            std::abort();
        // Set directly, so it also holds when the store was already running and the condition
        // above skipped Initialize.
        m_Manager->m_KestroInitialised = true;

        m_Category = static_cast<cStoreCategory*>(Managed::ObjectNewConstructed(Managed::ClassOf<cStoreCategory>()));
        // The category is a bare managed object without a game object, and this world refers to it
        // from native memory, so a handle keeps it from being collected.
        Managed::GCHandleNew(m_Category);
        for (VirtualCategory* category : *StoreInfo::Categories())
        {
            // Only the one category gives cells; the benchmarks check afterwards that it yielded
            // 27 of them.
            if (Internal::ToUTF8(category->Name) != "Characters")
                continue;
            for (int32_t i = 0; i < category->GoodItemIds->m_Size; ++i)
            {
                // ListElementAddress gives the address of the slot, not the element, hence the
                // cast to a pointer to a string pointer and the extra dereference.
                auto* id = *static_cast<Managed::StringObject**>(Managed::ListElementAddress(category->GoodItemIds, i));
                cStoreItem* cell = Add<cStoreItem>("Character cell");
                cell->m_KestroItemID = id;
                // ListAdd takes the address of the value to add, so the cell has to sit in a local
                // variable first.
                Managed::ListAdd(m_Category->m_StoreItems, &cell);
                m_Ids.push_back(id);
            }
        }

        // A second cell of its category: no standing rule is set on each refresh.
        m_Jetpack = Managed::StringNew("Upgrade_Jetpack");
        Managed::GCHandleNew(m_Jetpack);
        // Level 2 leaves the third upgrade as the next one to buy, which is why
        // BM_RefreshOneUpgradeCell expects the cell to hold Upgrade_Jetpack_003.
        m_Manager->UpgradeVirtualGoodToLevel(m_Jetpack, 2, true, Managed::StringNew("bench"));
        m_UpgradeCell = Add<cStoreItemUpgrade>("Upgrade cell");
        m_UpgradeCell->m_KestroItemID = m_Jetpack;
        m_UpgradeCell->m_StoreItemIndex = 1;
    }

    // Builds the settings by hand as two parallel lists in which keys[i] belongs to values[i],
    // here with one pair. The two ListAdd calls must stay matched, or a key would be read with the
    // wrong value.
    static void UseSecret(const char* secret)
    {
        KestroEditorScript* settings = OrvexEngine::ScriptableObject::CreateInstance<KestroEditorScript>().Get();
        Managed::GCHandleNew(settings);
        auto* dictionary = static_cast<KestroSettingsDictionary*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<KestroSettingsDictionary>()));
        Managed::ClassRecord* listClass = Managed::ClassOf<Managed::List<Managed::StringObject*>>();
        dictionary->keys = static_cast<Managed::List<Managed::StringObject*>*>(Managed::ListNew(listClass, 1));
        dictionary->values = static_cast<Managed::List<Managed::StringObject*>*>(Managed::ListNew(listClass, 1));
        Managed::StringObject* key = Managed::StringNew("KestroSecret");
        Managed::StringObject* value = Managed::StringNew(secret);
        Managed::ListAdd(dictionary->keys, &key);
        Managed::ListAdd(dictionary->values, &value);
        settings->KestroSettings = dictionary;
        // The static instance is replaced outright, so code that reads it from here on finds these
        // settings.
        KestroEditorScript::instance = settings;
    }
};

CellWorld& World()
{
    // Built once, on first use, and not deleted, so no member destructor runs at exit against a
    // runtime that may already be shut down.
    static CellWorld* const s_World = new CellWorld;
    return *s_World;
}

void BM_RefreshAllItemsOfTheCharacters(benchmark::State& state)
{
    CellWorld& world = World();
    // After SkipWithError the range loop below makes no pass, so a catalogue of another size
    // reports an error and not a misleading time.
    if (world.m_Category->StoreItemCount() != 27)
        state.SkipWithError("not 27 characters");
    for (auto _ : state)
        world.m_Category->RefreshAllItems();
    // Counts cells, not passes: 1,000 iterations over 27 cells report 27,000 items, which makes
    // the rate comparable with the direct loop's.
    state.SetItemsProcessed(state.iterations() * world.m_Category->StoreItemCount());
}
BENCHMARK(BM_RefreshAllItemsOfTheCharacters);

void BM_ReadAndFormatTheCharactersDirectly(benchmark::State& state)
{
    CellWorld& world = World();
    if (world.m_Ids.size() != 27)
        state.SkipWithError("not 27 characters");
    int64_t owned = 0;
    for (auto _ : state)
        for (Managed::StringObject* id : world.m_Ids)
        {
            VirtualItem* item = StoreInfo::GetItemByItemId(Internal::ToUTF8(id));
            benchmark::DoNotOptimize(item->Name);
            benchmark::DoNotOptimize(item->Description);
            // The sum gives the balance and equip queries a result that is used: a good with
            // balance 1 that is also equipped adds 2.
            owned += world.m_Manager->GetItemBalance(id) + (world.m_Manager->IsEquipped(id) ? 1 : 0);
            Managed::ObjectHeader* price = static_cast<PurchasableVirtualItem*>(item)->m_PurchaseType;
            // Only a price paid in a virtual item has the Amount read here, so the type is checked
            // before the cast. The format groups thousands, so 12500 becomes "12,500".
            if (Managed::ObjectIsInstance(price, Managed::ClassOf<PurchaseWithVirtualItem>()))
                benchmark::DoNotOptimize(Managed::StringNew(
                    Managed::FormatInt32(static_cast<PurchaseWithVirtualItem*>(price)->Amount, "#,##0").c_str()));
        }
    benchmark::DoNotOptimize(owned);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.m_Ids.size()));
}
BENCHMARK(BM_ReadAndFormatTheCharactersDirectly);
void BM_RefreshOneUpgradeCell(benchmark::State& state)
{
    CellWorld& world = World();
    // One refresh before the timed loop fills m_VirtualUpgradeId, which the check below needs, and
    // keeps any first-time work out of the measurement.
    world.m_UpgradeCell->Refresh();
    if (Internal::ToUTF8(world.m_UpgradeCell->m_VirtualUpgradeId) != "Upgrade_Jetpack_003")
        state.SkipWithError("the jetpack is not at level 2");
    for (auto _ : state)
        world.m_UpgradeCell->Refresh();
}
BENCHMARK(BM_RefreshOneUpgradeCell);

void BM_UpgradeCellQueriesDirectly(benchmark::State& state)
{
    CellWorld& world = World();
    Quillon::cQuilStoreManager& store = *world.m_Manager;
    int64_t level = 0;
    for (auto _ : state)
    {
        VirtualItem* good = StoreInfo::GetItemByItemId(Internal::ToUTF8(world.m_Jetpack));
        benchmark::DoNotOptimize(good->Name);
        Managed::StringObject* current = store.GetVirtualGoodCurrentUpgrade(world.m_Jetpack);
        // Follows the chain by hand: the current upgrade's id gives its item, and that item's
        // NextItemId gives the upgrade to sell next. Nothing is checked for null, so the loop
        // relies on the level set in CellWorld having an upgrade after it.
        auto* reached = static_cast<UpgradeVG*>(StoreInfo::GetItemByItemId(Internal::ToUTF8(current)));
        VirtualItem* next = StoreInfo::GetItemByItemId(Internal::ToUTF8(reached->NextItemId));
        benchmark::DoNotOptimize(next->Name);
        benchmark::DoNotOptimize(next->Description);
        // Adds 2 per pass for the level, and 1 more if the good counts as fully upgraded.
        level += store.GetVirtualGoodUpgradeLevel(world.m_Jetpack) + (store.IsVirtualGoodFullyUpgraded(world.m_Jetpack) ? 1 : 0);
        Managed::ObjectHeader* price = static_cast<PurchasableVirtualItem*>(next)->m_PurchaseType;
        benchmark::DoNotOptimize(Managed::StringNew(
            Managed::FormatInt32(static_cast<PurchaseWithVirtualItem*>(price)->Amount, "#,##0").c_str()));
    }
    benchmark::DoNotOptimize(level);
}
BENCHMARK(BM_UpgradeCellQueriesDirectly);
} // namespace StoreCellRefreshBench
