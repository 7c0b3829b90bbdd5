#pragma once

// The scripting world the game's benchmarks run over, made once here so the benches differ only
// in the objects and the extra engine calls they need. A bench's world derives from ScriptWorld
// and is taken with Use<World>(): one world lives at a time, since each owns the game's
// singletons, the time manager and its clock; taking another removes the one before with its
// objects, so the benches of several files run in one process.

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataStats.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Tweakables.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <memory>
#include <vector>

namespace RunBenchWorldSupport
{
// Engine calls a bench registers beyond the common ones, before the recording world is made.
using ExtraCalls = void (*)();

struct ScriptWorld
{
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    // Set only by the timed form.
    TimeManager* m_Time = nullptr;

    // The least world: allocators, the root domain, the game's classes and its loaded image, and
    // the calls scripts make on objects, behaviours, transforms, the log and coroutines.
    ScriptWorld() { SetUp(false, nullptr, nullptr); }

    // The world of a run's frames: the least world with the value-type and time calls, the time
    // manager on the bench's own fixed clock, the run's call log off, the tunables' running speed
    // of every area and the statistics record.
    explicit ScriptWorld(double (*clock)(), ExtraCalls extraCalls = nullptr) { SetUp(true, clock, extraCalls); }

    ScriptWorld(const ScriptWorld&) = delete;
    ScriptWorld& operator=(const ScriptWorld&) = delete;

    // Removes the objects made through Made (children first), the recording world and the time
    // manager, and hands the game manager's place back.
    virtual ~ScriptWorld()
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Made.clear();
        m_World.reset();
        cGameManager::s_Instance = nullptr;
        if (m_Time != nullptr)
        {
            SetManagerPtrByIndex(kManagerIndexTimeManager, nullptr);
            DestroySingleObject(m_Time);
            m_Time = nullptr;
            TimeManager::SetRealTimeFunction(nullptr);
        }
    }

    template <typename T> T* Add(GameObject& gameObject, ::MonoBehaviour** native = nullptr)
    {
        ::MonoBehaviour& made = m_World->AddBehaviour(gameObject, Managed::ClassOf<T>());
        if (native != nullptr)
            *native = &made;
        return static_cast<T*>(ScriptingWrapperFor(&made));
    }
    GameObject& Made(const char* name, GameObject* parent = nullptr, bool active = true, const char* component = nullptr)
    {
        GameObject* made = component != nullptr ? CreateGameObject(name, active ? 1 : 0, 0, "Transform", component, nullptr)
                                                : CreateGameObject(name, active ? 1 : 0, 0, "Transform", nullptr);
        m_Made.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&parent->GetTransform());
        return *made;
    }
    static OrvexEngine::GameObject* Wrap(GameObject& native) { return static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&native)); }

private:
    std::vector<int32_t> m_Made;

    void SetUp(bool timed, double (*clock)(), ExtraCalls extraCalls)
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kGameAssemblyFileName});
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterDebugInternalCalls();
        if (timed)
            RegisterValueTypeInternalCalls();
        RegisterCoroutineInternalCalls();
        if (timed)
            RegisterTimeInternalCalls();
        if (extraCalls != nullptr)
            extraCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        if (!timed)
            return;
        // Benches of other folders leave their stand-ins in place: a run's world has its own game
        // manager and no player record (one would start the tutorial instead of the run).
        cGameManager::s_Instance = nullptr;
        cSaveDataComponent_Player::s_Instance = nullptr;

        TimeManager::SetRealTimeFunction(clock);
        m_Time = static_cast<TimeManager*>(::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        m_Time->Update();
        SetServiceCallsRecorded(false);

        // The tunables of a level: running speeds for every area.
        auto* speeds = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 6));
        for (int i = 0; i < 6; ++i)
            (*speeds)[i] = 20.0f + 2.0f * static_cast<float>(i);
        cTweakables::m_MaximumSpeedPerEnvironment = speeds;
        cTweakables::m_bCreated = true;

        auto* stats = static_cast<cSaveDataComponent_Stats*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Stats>()));
        Managed::GCHandleNew(stats);
        stats->set_SaveData(cSaveDataStats::New());
        cSaveDataComponent_Stats::s_Instance = stats;
    }
};
// The world in use; null before the first Use.
inline ScriptWorld*& CurrentWorld()
{
    static ScriptWorld* current = nullptr;
    return current;
}

// The bench's world, made on first use and again after another world was taken.
template <typename W> W& Use()
{
    ScriptWorld*& current = CurrentWorld();
    if (W* same = dynamic_cast<W*>(current))
        return *same;
    delete current;
    current = nullptr;
    W* made = new W;
    current = made;
    return *made;
}
} // namespace RunBenchWorldSupport
