#pragma once
// The economy tests' set-up over the store events tests': the game's whole catalogue started with
// the scene's StoreEvents, the behaviour pass in each frame, and script components of the
// economy and the store front made as components of game objects (woken as a scene load wakes
// them); test cells and categories that write down what the store asks of them.

#include "Game/VirtualGoods/tests/StoreEventsTestSupport.h"

#include "Game/Economy/QuilStore.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataStats.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/StoreFront/StoreCategory.h"
#include "Game/StoreFront/StoreItem.h"
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/ResourcesInternalCalls.h"

#include <string>
#include <vector>

namespace EconomyTests
{
inline std::vector<std::string>& Made()
{
    static std::vector<std::string> s_Made;
    return s_Made;
}

// A category that writes down each cell asked of it as "<category>:<good id>".
struct RecordingStoreCategory : cStoreCategory
{
    void MakeStoreItemSlot(KestroKit::VirtualGood* good) { Made().push_back(Name() + ":" + good->ItemId()); }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<RecordingStoreCategory>(kGameAssemblyFileName, "", "RecordingStoreCategory", ClassOf<cStoreCategory>())
            .Method<&RecordingStoreCategory::MakeStoreItemSlot>("MakeStoreItem", kMethodPublic | kMethodVirtual)
            .Done();
    }
};

// The store manager over a store the test has started itself: its empty Start hides the
// manager's, which would start the store a second time.
struct StoreManagerOverStartedStore : Quillon::cQuilStoreManager
{
    void Start() {}
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<StoreManagerOverStartedStore>(kGameAssemblyFileName, "", "StoreManagerOverStartedStore",
                                                   ClassOf<Quillon::cQuilStoreManager>())
            .Method<&StoreManagerOverStartedStore::Start>("Start", kMethodPrivate)
            .Done();
    }
};

// Cells that write down each redraw as "setup <item id>".
template <typename Base>
struct RecordingCell : Base
{
    void SetupStoreItemSlot() { Made().push_back("setup " + KestroKit::Internal::ToUTF8(this->m_KestroItemID)); }
    static void RegisterManagedClass();
};
using RecordingStoreItem = RecordingCell<cStoreItem>;
using RecordingDroneItem = RecordingCell<cDroneStoreItem>;
using RecordingMysteryBoxItem = RecordingCell<cMysteryBoxStoreItem>;

template <typename Base>
void RecordingCell<Base>::RegisterManagedClass()
{
    using namespace Managed;
    const char* name = std::is_same_v<Base, cDroneStoreItem>        ? "RecordingDroneItem"
                       : std::is_same_v<Base, cMysteryBoxStoreItem> ? "RecordingMysteryBoxItem"
                                                                    : "RecordingStoreItem";
    ClassBuilder<RecordingCell>(kGameAssemblyFileName, "", name, ClassOf<Base>())
        .template Method<&RecordingCell::SetupStoreItemSlot>("SetupStoreItem", kMethodPublic | kMethodVirtual)
        .Done();
}
} // namespace EconomyTests

class EconomyTest : public KestroKit::StoreEventsTest
{
protected:
    void SetUp() override
    {
        StoreEventsTest::SetUp();
        RegisterTimeInternalCalls();
        RegisterApplicationInternalCalls();
        // The menu character draws its fidgets and loads its models.
        RegisterRandomInternalCalls();
        RegisterResourcesInternalCalls();
        Quillon::cQuilStoreManager::ResetForTesting();
        cMysteryBoxManager::OnMysteryRewardDismissed.Clear();
        cSaveDataComponent_Stats::s_Instance = nullptr;
        EconomyTests::Made().clear();
    }

    void TearDown() override
    {
        Quillon::cQuilStoreManager::ResetForTesting();
        cMysteryBoxManager::OnMysteryRewardDismissed.Clear();
        cSaveDataComponent_Stats::s_Instance = nullptr;
        StoreEventsTest::TearDown();
    }

    // The game's catalogue handed to the store's start.
    void StartQuilStore()
    {
        WithStoreEvents("Store events");
        Quillon::QuilStore* assets = Quillon::QuilStore::New();
        m_Handles.push_back(Managed::GCHandleNew(assets));
        ASSERT_TRUE(KestroKit::KestroStore::Initialize(assets));
        KestroKit::Heard().clear();
        Lines().clear();
    }

    // The store manager (woken, so the instance) over the store StartQuilStore started.
    Quillon::cQuilStoreManager* MakeStoreManager(const char* name)
    {
        return Make<EconomyTests::StoreManagerOverStartedStore>(name);
    }

    // One frame with the behaviour pass.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            KestroKit::ClockNow() += kFrame;
            m_Time->Update();
            DeliverNativeMessages();
            GetBehaviourManager().Update();
            m_Delayed->Update(kRunDynamicFrameRate);
        }
    }

    // A script component of class T on a game object of its own; its managed instance.
    template <class T>
    T* Make(const char* name)
    {
        GameObject& gameObject = WithScriptBehaviour<T>(name);
        m_GameObjects.push_back(&gameObject);
        auto* behaviour = static_cast<::MonoBehaviour*>(FindObjectInMemory(m_Objects.back()));
        return static_cast<T*>(behaviour->GetInstance());
    }

    ::MonoBehaviour* NativeOf(Managed::WrapperObject* component)
    {
        return static_cast<::MonoBehaviour*>(FindObjectInMemory(component->m_InstanceID));
    }

    // The statistics component with a record of its own.
    cSaveDataComponent_Stats* UseStats()
    {
        auto* stats = static_cast<cSaveDataComponent_Stats*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Stats>()));
        m_Handles.push_back(Managed::GCHandleNew(stats));
        stats->set_SaveData(cSaveDataStats::New());
        cSaveDataComponent_Stats::s_Instance = stats;
        return stats;
    }

    static Managed::StringObject* S(const char* text) { return Managed::StringNew(text); }
    static std::string T(Managed::StringObject* text) { return text != nullptr ? Managed::StringToUTF8(text) : "null"; }

    std::vector<GameObject*> m_GameObjects;
};
