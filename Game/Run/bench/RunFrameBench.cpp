// 1000 run frames of the game manager's and the character controller's Update (speed, distance,
// score and the statistics of every frame, the runner along a straight section) against the same
// frames with both disabled, the engine's own frame. Both run over the same world: the statistics
// record, the store manager with the level-up world (its state sync done, so scores go straight
// to the level), the boosts manager, the sections manager with one straight section, the runner.
// The heap counter is the collector's bytes allocated per frame after the warm-up frames.

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/Tweakables.h"
#include "Game/Run/bench/RunBenchWorldSupport.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/PoolManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/RendererInternalCalls.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/AsyncOperationInternalCalls.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace RunFrameBench
{
// Frames timed as one benchmark iteration, and a factor of the heap counter's divisor. As the
// reported time covers 1000 frames, a result of 5000 microseconds means 5 microseconds per frame.
constexpr int kFrames = 1000;
// Game time added per frame whatever the real frame took: one iteration of 1000 frames advances
// the run by about 16.7 s.
constexpr double kFrameSeconds = 1.0 / 60.0;

// Kept outside World, so the value survives a world being removed and made again: a new world's
// time manager carries on from the last time and never sees it go back to 1000.
double& ClockNow()
{
    static double now = 1000.0;
    return now;
}
// The real-time source handed to the time manager. Between two calls of Frame it returns the same
// value, so the machine's speed has no influence on the simulated run.
double Clock()
{
    return ClockNow();
}

// The calls the level's services, the runner's look and the sections make beyond the common ones.
void RegisterRunFrameBenchCalls()
{
    // SetUp calls this after the common registrations and before the recording world exists, so
    // the calls are in place before the constructor below adds its first script.
    RegisterRandomInternalCalls();
    RegisterRendererInternalCalls();
    RegisterMaterialInternalCalls();
    RegisterApplicationInternalCalls();
    RegisterResourcesInternalCalls();
    RegisterAsyncOperationInternalCalls();
}

// The native pointers are kept beside the scripts because enabling and disabling goes through the
// native behaviour, while the run's state is read from the script.
struct World : RunBenchWorldSupport::ScriptWorld
{
    cGameManager* m_Game = nullptr;
    cCharacterController* m_Controller = nullptr;
    ::MonoBehaviour* m_GameNative = nullptr;
    ::MonoBehaviour* m_ControllerNative = nullptr;

    World()
        : ScriptWorld(&Clock, &RegisterRunFrameBenchCalls)
    {
        // Made inactive so that all three managers are on the object before Activate reaches any
        // of them. The player, game manager and camera objects below follow the same pattern.
        GameObject& services = Made("Services", nullptr, false);
        auto* store = Add<Quillon::cQuilStoreManager>(services);
        auto* boosts = Add<cBoostsManager>(services);
        auto* audio = Add<cAudioManager>(services);
        services.Activate();
        Quillon::cQuilStoreManager::m_Instance = store;
        store->m_HaveCompletedAStateSync = true;
        using KestroKit::LevelUp::KestroLevelUp;
        using KestroKit::LevelUp::Level;
        using KestroKit::LevelUp::Score;
        using KestroKit::LevelUp::VirtualItemScore;
        // The tree is completed from the inside out, scores into the level and level into the
        // world, before Initialize receives it.
        KestroKit::LevelUp::World* levelWorld = KestroKit::LevelUp::World::New(Managed::StringNew("mainWorld"));
        Level* level = Level::New(Managed::StringNew("mainLevel"));
        level->AddScore(Score::New(Managed::StringNew("mainScore")));
        level->AddScore(VirtualItemScore::New(Managed::StringNew("gemsScore"), Managed::StringNew("currency_gems")));
        levelWorld->AddInnerWorld(level);
        KestroLevelUp::Initialize(levelWorld);

        GameObject& managerObject = Made("Game Manager", nullptr, false);
        m_Game = Add<cGameManager>(managerObject, &m_GameNative);
        auto* sections = Add<cSectionsManager>(managerObject);
        sections->m_PoolManager = Add<cPoolManager>(managerObject);
        m_Game->m_Tweakables = Wrap(Made("Tweakables", nullptr, false));

        GameObject& player = Made("Player", nullptr, false);
        m_Controller = Add<cCharacterController>(player, &m_ControllerNative);
        auto* animation = Add<cAnimationController>(player);
        // The runner's hierarchy is Player, Holder, Model, with Mesh and Colliders under Model.
        // The controller gets both Holder and Model, the runner script only the two leaves.
        GameObject& holder = Made("Holder", &player);
        m_Controller->m_RunnerHolder = Wrap(holder);
        GameObject& model = Made("Model", &holder);
        auto* runner = Add<cRunner>(model);
        runner->m_FootstepEffects = Add<cCharacterAnimationEvents>(model);
        runner->m_RunnerMesh = Wrap(Made("Mesh", &model, true, "MeshRenderer"));
        runner->m_PlayerCollider = Wrap(Made("Colliders", &model));
        // An array of length 0 rather than a null reference: the runner has a material list, with
        // nothing in it.
        runner->m_CharacterMaterials = static_cast<Managed::Array<OrvexEngine::Material*>*>(
            Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Material>(), 0));
        m_Controller->m_RunnerObject = Wrap(model);
        m_Controller->m_cRunnerScript = runner;

        GameObject& camera = Made("Main Camera", nullptr, false);
        auto* cameraManager = Add<cCameraManager>(camera);
        auto* follow = Add<cCameraFollow>(camera);

        GameObject& sectionObject = Made("Section 1");
        cSection* section = Add<cSection>(sectionObject);
        section->m_SectionName = Managed::StringNew("Section 1");
        // The same section is both the main one and the sole entry of the on-scene array, so the
        // two references agree.
        sections->m_MainSection = section;
        auto* onScene = static_cast<Managed::Array<cSection*>*>(Managed::ArrayNew(Managed::ClassOf<cSection>(), 1));
        (*onScene)[0] = section;
        sections->m_SectionOnScene = onScene;

        // Activated only now, when the components and the references among them are set; the
        // services are already active by this point.
        for (GameObject* object : {&managerObject, &player, &camera})
            object->Activate();
        m_Game->m_AudioManager = audio;
        m_Game->m_BoostsManager = boosts;
        m_Game->m_CameraFollow = follow;
        Frame(); // Start
        // The references a level's Start finds by tag and camera.
        m_Game->m_CharacterController = m_Controller;
        m_Game->m_AnimationController = animation;
        m_Game->m_SectionsManager = sections;
        m_Game->m_CameraManager = cameraManager;
        // Set after the first frame and after the references above, so the warm-up frames that
        // follow already find them in place.
        m_Game->m_bRunnerMode = true;
        // 60 frames of 1/60 s are one second of game time.
        Frames(60); // up to speed, every first use made
        // A run that covered no distance would make the benchmark time idle frames, so the setup
        // stops the process and prints the state that could explain it.
        if (m_Game->m_fDistancePerRun <= 0.0f)
        {
            std::fprintf(stderr, "the runner did not run: speed %g, distance %g, dead %d, paused %d\n",
                         double(m_Game->m_fCurrentRunnerSpeed), double(m_Game->m_fDistancePerRun), int(m_Game->m_bRunnerDead),
                         int(m_Game->m_bGamePaused));
            std::abort();
        }
    }

    // Runs before the base destructor, which destroys the objects but knows nothing of the store:
    // the static instance is cleared while the store still exists and is not left pointing at a
    // removed one.
    ~World() override { Quillon::cQuilStoreManager::m_Instance = nullptr; }

    void Frame()
    {
        // The order matters: the time manager reads the clock in Update, and the scripts then run
        // with that time. Advancing the clock later would give them the previous frame's time.
        ClockNow() += kFrameSeconds;
        m_Time->Update();
        m_World->Driver().RunFrame();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // Switches only these two scripts. Their objects stay active, so the sections, camera, runner
    // and services cost the same in both benchmarks.
    void EnableRun(bool enabled)
    {
        m_GameNative->SetEnabled(enabled);
        m_ControllerNative->SetEnabled(enabled);
    }
};

World& TheWorld()
{
    // Both benchmarks get the same World while no other bench takes its place, so the distance run
    // carries over from one to the next.
    return RunBenchWorldSupport::Use<World>();
}

void RunFrames(benchmark::State& state, bool runEnabled)
{
    World& world = TheWorld();
    world.EnableRun(runEnabled);
    // Untimed frames that keep the effects of switching the scripts out of the measurement.
    world.Frames(2);
    const float distanceBefore = world.m_Game->m_fDistancePerRun;
    // A running total of bytes allocated, which collections do not lower, so the difference below
    // counts garbage too. With 3 iterations it is divided by 3000 frames.
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        world.Frames(kFrames);
    state.counters["heapBytesPerFrame"] = double(GC_get_total_bytes() - before) / double(state.iterations() * kFrames);
    // Checks that the right thing was timed: the distance must have grown with the scripts enabled
    // and must not have with them disabled. Either mismatch aborts.
    const bool moved = world.m_Game->m_fDistancePerRun > distanceBefore;
    if (moved != runEnabled)
        std::abort();
    // The world is shared, so it is handed back with the run enabled whichever benchmark used it.
    world.EnableRun(true);
}

void BM_RunFrames(benchmark::State& state)
{
    RunFrames(state, true);
}
BENCHMARK(BM_RunFrames)->Unit(benchmark::kMicrosecond);

void BM_EngineFramesWithoutTheRun(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_EngineFramesWithoutTheRun)->Unit(benchmark::kMicrosecond);
} // namespace RunFrameBench
