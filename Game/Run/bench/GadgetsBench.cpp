// The gadgets' frame: the boosts manager's Update with a magnet running and the Update of 200
// pulled gems' cMagnet (each moves its holder toward the runner through the transform wrappers),
// against the same pull computed in a plain loop over the gems' positions. An iteration places the
// gems 40 to 60 m from the runner (not timed) and runs 20 frames, so none snaps yet.

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataStats.h"
#include "Game/Run/Boost.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Magnet.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/Tweakables.h"
#include "Game/Run/bench/RunBenchWorldSupport.h"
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
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace GadgetsBench
{
constexpr int kGems = 200;
constexpr int kFramesPerIteration = 20;
constexpr double kFrameSeconds = 1.0 / 60.0;

double& GadgetsBenchClockNow()
{
    static double now = 2000.0;
    return now;
}
double GadgetsBenchClock()
{
    return GadgetsBenchClockNow();
}

OrvexEngine::Vector3 GadgetsBenchStart(int i)
{
    return OrvexEngine::Vector3{float(i % 3) - 1.0f, 1.0f, 40.0f + 0.1f * float(i)};
}

struct GadgetsBenchWorld : RunBenchWorldSupport::ScriptWorld
{
    cGameManager* m_Game = nullptr;
    cCharacterController* m_Controller = nullptr;
    cBoostsManager* m_Boosts = nullptr;
    std::vector<cMagnet*> m_Magnets;
    std::vector<OrvexEngine::Transform*> m_Holders;

    GadgetsBenchWorld()
        : ScriptWorld(&GadgetsBenchClock)
    {
        GameObject& managerObject = Made("Game Manager", nullptr, false);
        m_Game = Add<cGameManager>(managerObject);
        m_Game->m_Tweakables = Wrap(Made("Tweakables", nullptr, false));
        GameObject& boostsObject = Made("Boosts", nullptr, false);
        GameObject& magnetModel = Made("Magnet", &boostsObject);
        cBoost* magnet = Add<cBoost>(magnetModel);
        magnet->m_BoostType = BOOST_MAGNET;
        magnet->m_EffectsList = static_cast<Managed::Array<OrvexEngine::GameObject*>*>(
            Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), 0));
        m_Boosts = Add<cBoostsManager>(boostsObject);

        GameObject& player = Made("Player", nullptr, false);
        m_Controller = Add<cCharacterController>(player);
        GameObject& model = Made("Model", &player);
        auto* runner = Add<cRunner>(model);
        m_Controller->m_RunnerObject = Wrap(model);
        m_Controller->m_cRunnerScript = runner;
        m_Controller->m_PlayerCollider = Wrap(Made("Hip", &model))->get_transform();

        for (int i = 0; i < kGems; ++i)
        {
            GameObject& holder = Made("Gem Holder");
            GameObject& gem = Made("Gem", &holder, false);
            m_Magnets.push_back(Add<cMagnet>(gem));
            m_Holders.push_back(Wrap(holder)->get_transform().Get());
            gem.Activate();
        }
        for (GameObject* object : {&managerObject, &boostsObject, &player})
            object->Activate();
        Frame(); // Start: every script caches its references
        m_Game->m_CharacterController = m_Controller;
        m_Game->m_BoostsManager = m_Boosts;
        m_Game->m_bRunnerMode = true;
        // A long magnet runs (its timer counts down each frame, its bar is updated).
        magnet->m_fMaxTimer = magnet->m_fCurrentTimer = 1.0e6f;
        magnet->m_bBoostActive = true;
        m_Boosts->m_ActiveBoost = magnet;
    }

    void Frame()
    {
        GadgetsBenchClockNow() += kFrameSeconds;
        m_Time->Update();
        m_World->Driver().RunFrame();
    }
    void PlaceGems()
    {
        for (int i = 0; i < kGems; ++i)
        {
            m_Holders[i]->set_position(GadgetsBenchStart(i));
            m_Magnets[i]->OnEnable();
        }
    }
    // The scripts' frame only: the manager and every magnet, as the behaviour pass calls them.
    void ScriptsFrame()
    {
        GadgetsBenchClockNow() += kFrameSeconds;
        m_Time->Update();
        m_Boosts->Update();
        for (cMagnet* magnet : m_Magnets)
            magnet->Update();
    }
};

GadgetsBenchWorld& GadgetsWorld()
{
    return RunBenchWorldSupport::Use<GadgetsBenchWorld>();
}

void BM_BoostsManagerAndMagnetsFrame(benchmark::State& state)
{
    GadgetsBenchWorld& world = GadgetsWorld();
    for (auto _ : state)
    {
        state.PauseTiming();
        world.PlaceGems();
        state.ResumeTiming();
        for (int f = 0; f < kFramesPerIteration; ++f)
            world.ScriptsFrame();
    }
    for (cMagnet* magnet : world.m_Magnets)
        if (magnet->m_bSnap)
            std::abort(); // the pull must stay in its moving branch
    state.counters["gems"] = kGems;
}
BENCHMARK(BM_BoostsManagerAndMagnetsFrame)->Unit(benchmark::kMicrosecond);

// The same pull over plain positions: per frame the acceleration, then each gem's step toward the
// point half a unit above the collider, with the runner's speed ratio read once per frame.
void BM_PlainPullLoop(benchmark::State& state)
{
    GadgetsBenchWorld& world = GadgetsWorld();
    const OrvexEngine::Vector3 target = world.m_Controller->m_PlayerCollider->get_position() + OrvexEngine::Vector3{0.0f, 0.5f, 0.0f};
    const OrvexEngine::Vector3 forward = world.m_Controller->m_RunnerObject->get_transform()->get_forward();
    std::vector<OrvexEngine::Vector3> positions(kGems);
    std::vector<float> acceleration(kGems);
    std::vector<char> snapped(kGems);
    float timer = 1.0e6f;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kGems; ++i)
        {
            positions[i] = GadgetsBenchStart(i);
            acceleration[i] = 0.0f;
            snapped[i] = 0;
        }
        state.ResumeTiming();
        for (int f = 0; f < kFramesPerIteration; ++f)
        {
            const float dt = float(kFrameSeconds);
            timer = std::max(0.0f, timer - dt);
            const float ratio = 24.0f / 30.0f;
            for (int i = 0; i < kGems; ++i)
            {
                const OrvexEngine::Vector3 d = target - positions[i];
                if (!snapped[i] && d.get_sqrMagnitude() >= 2.0f)
                {
                    acceleration[i] += 0.5f * dt;
                    positions[i] = positions[i] + OrvexEngine::Vector3::Normalize(d) * (ratio + acceleration[i]);
                }
                else
                {
                    snapped[i] = 1;
                    positions[i] = target + forward * 0.5f;
                }
            }
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(timer);
    }
    state.counters["gems"] = kGems;
}
BENCHMARK(BM_PlainPullLoop)->Unit(benchmark::kMicrosecond);
} // namespace GadgetsBench
