// The store manager's SetupStore with the game's catalogue (the event handler, the server layer,
// both syncs, the store's start with its initialised event, the level world) against the store's
// start alone with the same catalogue (KestroKit::KestroStore::Initialize). Both run over the
// native store and a scene with the store's events object; the kit is put back to its state
// before a start outside the timing.

#include "Game/Economy/QuilStore.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/VirtualGoods/CoreSettings.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/KestroProfile.h"
#include "Game/VirtualGoods/KestroStore.h"
#include "Game/VirtualGoods/KestroSync.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/StoreInventory.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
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
#include <string_view>
#include <vector>

namespace StoreStartupBench
{
using namespace KestroKit;

struct StartupWorld
{
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    // Registered below by raw pointer as the standard defaults, so it has to live as long as
    // anything reads them; the world that owns it is never destroyed.
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
    Quillon::cQuilStoreManager* m_Manager = nullptr;
    StoreEvents* m_Events = nullptr;
    const Managed::MethodRecord* m_SetupStore = nullptr;

    // Makes a game object with one behaviour of class T and returns its managed instance. The cast
    // is unchecked and holds because the behaviour is made from ClassOf<T>.
    template <typename T>
    T* Add(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", nullptr);
        ::MonoBehaviour& native = m_World->AddBehaviour(*gameObject, Managed::ClassOf<T>());
        return static_cast<T*>(ScriptingWrapperFor(&native));
    }

    StartupWorld()
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        // The game's assembly is added to the names already set, and only if it is missing, so it
        // is not listed twice.
        std::vector<std::string> names = manager.GetAssemblyNames();
        if (std::find(names.begin(), names.end(), std::string(kGameAssemblyFileName)) == names.end())
            names.push_back(kGameAssemblyFileName);
        manager.SetAssemblyNames(names);
        manager.AfterLoad(0);
        // The internal calls are registered before the first component is added, since a
        // component's script code may call them as it wakes.
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterDebugInternalCalls();
        RegisterApplicationInternalCalls();
        RegisterCoroutineInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();

        // Files and user defaults go to a scratch folder. This is set before the components are
        // added, so that what they read or write on waking goes there too.
        const std::string folder = BenchScratch::MakeFolder("orvex-store-startup-bench");
        Foundation::SetUserFoldersRoot(folder + "/container");
        m_Defaults = std::make_unique<Foundation::UserDefaults>(folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        // The native core and the settings asset get the same text; change the two together.
        Kestro::initializeWithSecret(std::string("bench-secret"));
        UseSecret("bench-secret");

        m_Events = Add<StoreEvents>("Store events");
        m_Manager = Add<Quillon::cQuilStoreManager>("Store manager");
        for (const Managed::MethodRecord* method : Managed::ClassOf<Quillon::cQuilStoreManager>()->m_Methods)
            if (std::string_view(method->m_Name) == "SetupStore")
                m_SetupStore = method;
        // Adding the manager has to have woken it as the instance. If it did not, or if no
        // SetupStore is registered, the bench would have nothing valid to measure, so it stops.
        if (m_SetupStore == nullptr || Quillon::cQuilStoreManager::GetInstance() != m_Manager)
            std::abort();
    }

    // The kit's settings asset with the secret the store's start checks.
    static void UseSecret(const char* secret)
    {
        KestroEditorScript* settings = OrvexEngine::ScriptableObject::CreateInstance<KestroEditorScript>().Get();
        Managed::GCHandleNew(settings);
        auto* dictionary = static_cast<KestroSettingsDictionary*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<KestroSettingsDictionary>()));
        Managed::ClassRecord* listClass = Managed::ClassOf<Managed::List<Managed::StringObject*>>();
        // Two parallel lists make up the dictionary: the key at index 0 belongs to the value at
        // index 0, so both get one entry.
        dictionary->keys = static_cast<Managed::List<Managed::StringObject*>*>(Managed::ListNew(listClass, 1));
        dictionary->values = static_cast<Managed::List<Managed::StringObject*>*>(Managed::ListNew(listClass, 1));
        Managed::StringObject* key = Managed::StringNew("KestroSecret");
        Managed::StringObject* value = Managed::StringNew(secret);
        // ListAdd takes the address of the element, which for a string is the address of the
        // reference.
        Managed::ListAdd(dictionary->keys, &key);
        Managed::ListAdd(dictionary->values, &value);
        settings->KestroSettings = dictionary;
        KestroEditorScript::instance = settings;
    }

    // The kit as before its first start: no store, syncs, profile or level world, and only the
    // scene's events object listening.
    void Reset()
    {
        // FindObjectOfType gives one runner at a time, so the loop goes on until it gives none.
        // The destruction has to be immediate: a runner still present at the next search would be
        // found again.
        while (OrvexEngine::Ref<Highway::KestroSyncRunner> runner = OrvexEngine::Object::FindObjectOfType<Highway::KestroSyncRunner>())
            OrvexEngine::Object::DestroyImmediate(OrvexEngine::Ref<OrvexEngine::Object>(runner->get_gameObject().Get()));
        // The scene's events object keeps its pusher to the native side.
        auto* pusher = StoreEvents::sep;
        // This clears the statics, which is why sep is read before it and Instance and sep are put
        // back after it.
        StoreEvents::ResetForTesting();
        StoreEvents::Instance = m_Events;
        StoreEvents::sep = pusher;
        StoreInventory::ResetForTesting();
        // Without this the next pass would begin with a store already marked as started.
        KestroStore::Initialized = false;
        Highway::KestroSync::ResetForTesting();
        Highway::ZazarovIvuvov::ResetForTesting();
        Profile::ProfileEvents::ResetForTesting();
        Profile::KestroProfile::ResetForTesting();
        LevelUp::KestroLevelUp::ResetForTesting();
        Quillon::cQuilStoreManager::handler = nullptr;
        m_Manager->m_KestroInitialised = false;
        m_Manager->m_KestroSyncState = Quillon::NONE;
        // Messages left by the last start are taken and dropped, so the queue does not grow from
        // pass to pass.
        GetNativeMessageQueue().TakeQueuedForTesting();
    }
};

StartupWorld& World()
{
    static StartupWorld* const s_World = new StartupWorld;
    return *s_World;
}

void BM_SetupStoreWithTheGamesCatalogue(benchmark::State& state)
{
    StartupWorld& world = World();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Runs before the first pass too, so that a pass starts from the same state whichever
        // benchmark ran before.
        world.Reset();
        state.ResumeTiming();
        Managed::ExceptionObject* exception = nullptr;
        // An exception raised in the script comes back through the last argument and not as a C++
        // throw, so it would pass unnoticed without the check below.
        Managed::Invoke(world.m_SetupStore, world.m_Manager, nullptr, &exception);
        if (exception != nullptr)
            state.SkipWithError("SetupStore raised");
    }
    // The reset comes at the start of a pass, so the last pass's result still stands here. The
    // level is checked besides the flag because the level world is a separate part of SetupStore.
    if (!world.m_Manager->HasKestroBeenInitialised() ||
        LevelUp::KestroLevelUp::GetLevel(Managed::StringNew("mainLevel")) == nullptr)
        state.SkipWithError("the store did not start");
    world.Reset();
}
BENCHMARK(BM_SetupStoreWithTheGamesCatalogue)->Unit(benchmark::kMillisecond);

void BM_KestroStoreInitializeWithTheGamesCatalogue(benchmark::State& state)
{
    StartupWorld& world = World();
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Reset();
        state.ResumeTiming();
        // The catalogue asset is made within the timed part, so its allocation counts too.
        if (!KestroStore::Initialize(Quillon::QuilStore::New()))
            state.SkipWithError("the store did not start");
    }
    world.Reset();
}
BENCHMARK(BM_KestroStoreInitializeWithTheGamesCatalogue)->Unit(benchmark::kMillisecond);
} // namespace StoreStartupBench
