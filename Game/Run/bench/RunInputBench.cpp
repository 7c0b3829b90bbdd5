// The run's per-event decisions over 10,000 recorded events: the input manager's judgement of the
// first touch of each frame (JudgeTouch and the swipe's direction) against a plain loop reading the
// same touches with the same squared-length tests, and the runner collision handler's tag decision
// (ClassifyTag and DecideContact) against a plain loop comparing the same tags. Each reports the
// collected heap's bytes per event, which must stay 0.

#include "Game/GameClasses.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/RunnerCollisions.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Plays one fixed recording of events through the game's decision functions and through
// hand-written loops, so that each pair of timings can be compared. A single world, built when a
// benchmark first asks for it, starts the managed runtime and records the touches, tags and
// layers; the benchmarks only read those recordings. One iteration walks the whole recording, so a
// reported time covers 10,000 events. The totals go to DoNotOptimize, because otherwise the
// compiler could drop loops whose results nobody reads.
constexpr int kRunInputBenchEvents = 10000;
// A squared length: 40 units of travel, as 40 * 40 = 1600. Comparing squares spares a square root.
// JudgeTouch and the plain loop are given the same value, so their gesture counts can be compared.
constexpr float kRunInputBenchThreshold = 1600.0f;

OrvexEngine::Touch RunInputBenchTouch(OrvexEngine::TouchPhase phase, float x, float y)
{
    // Value-initialised, so the fields that are not set below are the same in each recorded touch
    // instead of stack leftovers.
    OrvexEngine::Touch touch{};
    touch.m_Position = OrvexEngine::Vector2{x, y};
    touch.m_Phase = phase;
    return touch;
}

struct RunInputBenchWorld
{
    cInputManager* m_Input = nullptr;
    // Per frame: the first touch, or none (a frame without touches).
    std::vector<OrvexEngine::Touch> m_Touches;
    // Runs parallel to m_Touches: frame i has a touch only if entry i is true, otherwise
    // m_Touches[i] is a blank filler that keeps the indices aligned.
    std::vector<bool> m_HasTouch;
    std::vector<int32_t> m_Layers;
    // Raw pointers in native memory, which do not keep the strings alive by themselves; m_TagRoots
    // does that. Entry i belongs with m_Layers[i].
    std::vector<Managed::StringObject*> m_Tags;
    Managed::ArrayObject* m_TagRoots = nullptr;

    RunInputBenchWorld()
    {
        // The runtime comes up in this order before the first managed object is made: allocators,
        // root domain, then the game's classes, whose registration ClassOf relies on below.
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        m_Input = static_cast<cInputManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cInputManager>()));
        // The world lives in plain native memory, so the handle, not m_Input, is what keeps the
        // manager from being collected between benchmarks.
        Managed::GCHandleNew(m_Input);
        // Gestures of six frames: down, three moves, up, a frame without touches. By turns a tap,
        // a swipe in each direction that fires during its moves, and a short drag judged on release.
        using P = OrvexEngine::TouchPhase;
        const float dx[] = {0.0f, 12.0f, -15.0f, 0.0f, 0.0f, 10.0f};
        const float dy[] = {0.0f, 0.0f, 0.0f, 14.0f, -16.0f, 9.0f};
        for (int i = 0; m_Touches.size() < size_t(kRunInputBenchEvents); ++i)
        {
            const int kind = i % 6;
            const float x = 200.0f + float(i % 7);
            const float y = 400.0f + float(i % 5);
            const P phases[] = {P::Began, P::Moved, P::Moved, P::Moved, P::Ended};
            for (int step = 0; step < 5; ++step)
            {
                // The release repeats the position of the third move, so lifting the finger adds
                // no travel. For kind 2 the offsets are 0, -15, -30, -45, -45: the squares 225 and
                // 900 stay under 1600, and 2025 passes it on the third move.
                const float move = step == 4 ? 3.0f : float(step);
                m_Touches.push_back(RunInputBenchTouch(phases[step], x + dx[kind] * move, y + dy[kind] * move));
                m_HasTouch.push_back(true);
            }
            m_Touches.push_back(OrvexEngine::Touch{});
            m_HasTouch.push_back(false);
        }
        // Whole gestures overshoot: 1667 of them give 10,002 frames, and the last two are cut
        // here. The cut gesture is of kind 4, whose third move (-48, squared 2304) is still in, so
        // the plain loop has closed it by the end of a pass.
        m_Touches.resize(kRunInputBenchEvents);
        m_HasTouch.resize(kRunInputBenchEvents);

        // Contacts: the tags the handler tells apart and two it does not, on the layers they come on.
        const struct
        {
            const char* tag;
            int32_t layer;
        } contacts[] = {{"Collision_Hit", 0},        {"Collision_Hit_Crate", 0},  {"Collision_Laser", 0},
                        {"Collision_Stumble", 0},    {"Collision_Fall", 0},       {"Pickup_Magnet", 25},
                        {"Pickup_Jetpack", 25},      {"Untagged", 26},            {"Trigger_Helper_Jump", 28},
                        {"Trigger_Helper_Pass", 28}, {"Untagged", 22},            {"Collision_Hit_Obstacle", 0},
                        {"Coin", 29}};
        const int kinds = int(std::size(contacts));
        // The array gets its handle before it is filled, so each string is reachable from a root
        // as soon as it is stored, even if a later StringNew sets off a collection.
        m_TagRoots = Managed::ArrayNew(Managed::Corlib().m_String, kinds);
        Managed::GCHandleNew(m_TagRoots);
        std::vector<Managed::StringObject*> kept;
        for (int k = 0; k < kinds; ++k)
        {
            Managed::StringObject* tag = Managed::StringNew(contacts[k].tag);
            static_cast<Managed::Array<Managed::StringObject*>*>(m_TagRoots)->operator[](k) = tag;
            kept.push_back(tag);
        }
        for (int i = 0; i < kRunInputBenchEvents; ++i)
        {
            // 7 and 13 share no factor, so each run of 13 events visits every contact once, in the
            // order 0, 7, 1, 8, 2 and so on.
            const int k = (i * 7) % kinds;
            m_Tags.push_back(kept[size_t(k)]);
            m_Layers.push_back(contacts[k].layer);
        }
    }
};

RunInputBenchWorld& RunInputWorld()
{
    // Built once and never deleted: the library calls a benchmark function several times while it
    // settles the iteration count, and the runtime must be started only once.
    static RunInputBenchWorld* const s_World = new RunInputBenchWorld;
    return *s_World;
}

void BM_InputManagerJudgesRecordedTouches(benchmark::State& state)
{
    RunInputBenchWorld& world = RunInputWorld();
    cInputManager& input = *world.m_Input;
    size_t heapBytes = 0;
    int64_t fired = 0;
    for (auto _ : state)
    {
        // The collector's running total of allocated bytes does not drop when memory is freed, so
        // the difference after the loop is what the events allocated, even if a collection ran in
        // between.
        const size_t before = GC_get_total_bytes();
        // Slots 0 to 3 count swipes by direction and slot 4 counts taps, the same layout as in the
        // plain loop.
        int32_t moves[5] = {};
        for (int i = 0; i < kRunInputBenchEvents; ++i)
        {
            OrvexEngine::Vector3 swipe{};
            const OrvexEngine::Touch* touch = world.m_HasTouch[size_t(i)] ? &world.m_Touches[size_t(i)] : nullptr;
            switch (input.JudgeTouch(touch, true, kRunInputBenchThreshold, swipe))
            {
            case cInputManager::GESTURE_NONE: break;
            case cInputManager::GESTURE_TAP: ++moves[4]; break;
            case cInputManager::GESTURE_SWIPE:
            {
                cInputManager::eDirection direction;
                // A swipe without a clear direction is not counted, just as the plain loop skips a
                // zero offset.
                if (cInputManager::SwipeDirection(swipe, direction))
                    ++moves[direction];
                break;
            }
            }
        }
        heapBytes += GC_get_total_bytes() - before;
        // Overwritten in each iteration, so the counter shows the gestures of one pass and can be
        // held against the plain loop's.
        fired = moves[0] + moves[1] + moves[2] + moves[3] + moves[4];
        benchmark::DoNotOptimize(moves);
    }
    state.counters["gestures"] = double(fired);
    state.counters["heapBytesPerEvent"] = double(heapBytes) / double(state.iterations()) / kRunInputBenchEvents;
}
BENCHMARK(BM_InputManagerJudgesRecordedTouches);

void BM_PlainLoopReadsTheSameTouches(benchmark::State& state)
{
    RunInputBenchWorld& world = RunInputWorld();
    int64_t fired = 0;
    for (auto _ : state)
    {
        bool open = false;
        float startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
        int32_t moves[5] = {};
        // Only a release can be a tap, and only below the threshold. Otherwise the longer axis
        // decides, and a tie goes to the vertical: (0, 42) counts in slot 0, (-45, 0) in slot 2.
        const auto judge = [&](float x, float y, bool release) {
            const float sq = x * x + y * y;
            if (release ? sq < kRunInputBenchThreshold : false)
                ++moves[4];
            else if (std::fabs(x) > std::fabs(y))
                ++moves[x > 0.0f ? 3 : 2];
            else if (y != 0.0f)
                ++moves[y > 0.0f ? 0 : 1];
        };
        for (int i = 0; i < kRunInputBenchEvents; ++i)
        {
            if (!world.m_HasTouch[size_t(i)])
            {
                // The finger vanished without an Ended or Canceled touch, so the gesture is judged
                // as a release at the last position seen.
                if (open)
                {
                    open = false;
                    judge(endX - startX, endY - startY, true);
                }
                continue;
            }
            const OrvexEngine::Touch& touch = world.m_Touches[size_t(i)];
            const float x = touch.m_Position.x;
            const float y = touch.m_Position.y;
            if (touch.m_Phase == OrvexEngine::TouchPhase::Began)
            {
                open = true;
                startX = x;
                startY = y;
            }
            else if (open)
            {
                endX = x;
                endY = y;
                const float ex = x - startX, ey = y - startY;
                const bool release = touch.m_Phase == OrvexEngine::TouchPhase::Ended ||
                                     touch.m_Phase == OrvexEngine::TouchPhase::Canceled;
                // Closing the gesture here makes a swipe count once: the later moves and the
                // release find open false and are skipped until the next Began.
                if (release || ex * ex + ey * ey > kRunInputBenchThreshold)
                {
                    open = false;
                    judge(ex, ey, release);
                }
            }
        }
        fired = moves[0] + moves[1] + moves[2] + moves[3] + moves[4];
        benchmark::DoNotOptimize(moves);
    }
    state.counters["gestures"] = double(fired);
}
BENCHMARK(BM_PlainLoopReadsTheSameTouches);

void BM_CollisionHandlerDecidesRecordedContacts(benchmark::State& state)
{
    RunInputBenchWorld& world = RunInputWorld();
    sRunnerContactState contact{};
    size_t heapBytes = 0;
    for (auto _ : state)
    {
        const size_t before = GC_get_total_bytes();
        int32_t actions = 0;
        for (int i = 0; i < kRunInputBenchEvents; ++i)
        {
            const sRunnerContactDecision decision = cRunnerCollisions::DecideContact(
                world.m_Layers[size_t(i)], cRunnerCollisions::ClassifyTag(world.m_Tags[size_t(i)]), contact);
            // Folds both parts of the decision into one number, so neither can be optimised away;
            // the sum itself has no meaning.
            actions += static_cast<int32_t>(decision.m_Action) + decision.m_Value;
        }
        heapBytes += GC_get_total_bytes() - before;
        benchmark::DoNotOptimize(actions);
    }
    state.counters["heapBytesPerEvent"] = double(heapBytes) / double(state.iterations()) / kRunInputBenchEvents;
}
BENCHMARK(BM_CollisionHandlerDecidesRecordedContacts);

void BM_PlainLoopComparesTheSameTags(benchmark::State& state)
{
    RunInputBenchWorld& world = RunInputWorld();
    // The handler's seventeen tags, compared in the same way (the runtime's string equality).
    const char* const names[] = {"Collision_Hit", "Collision_Hit_Obstacle", "Collision_Hit_Crate",
                                 "Collision_Hit_Ignore_Slide", "Collision_Stumble", "Collision_Stumble_Obstacle",
                                 "Collision_Fall", "Collision_Laser", "Collision_Laser_Obstacle", "Pickup_Magnet",
                                 "Pickup_Jetpack", "Pickup_Cloak", "Pickup_SloMo", "Pickup_MultiplierGadget",
                                 "Trigger_Helper_Slide", "Trigger_Helper_Jump", "Trigger_Helper_Pass"};
    // Static, because the function runs several times: the names are allocated on the first call
    // and reused. RunInputWorld has to come first, since it starts the runtime that ArrayNew
    // needs.
    static Managed::ArrayObject* s_Names = nullptr;
    if (s_Names == nullptr)
    {
        s_Names = Managed::ArrayNew(Managed::Corlib().m_String, int(std::size(names)));
        Managed::GCHandleNew(s_Names);
        for (size_t k = 0; k < std::size(names); ++k)
            (*static_cast<Managed::Array<Managed::StringObject*>*>(s_Names))[int(k)] = Managed::StringNew(names[k]);
    }
    auto& kept = *static_cast<Managed::Array<Managed::StringObject*>*>(s_Names);
    for (auto _ : state)
    {
        int32_t actions = 0;
        for (int i = 0; i < kRunInputBenchEvents; ++i)
        {
            // 0 stands for no match, otherwise the position plus one: Collision_Hit gives 1,
            // Pickup_Jetpack 11. Untagged and Coin are compared with all seventeen names before
            // they end at 0.
            int32_t kind = 0;
            for (int k = 0; k < kept.m_Length; ++k)
                if (Managed::StringEquals(world.m_Tags[size_t(i)], kept[k]))
                {
                    kind = k + 1;
                    break;
                }
            const int32_t layer = world.m_Layers[size_t(i)];
            actions += kind + (layer == 26) + (layer == 22) * 2 + (layer == 28) * 3;
        }
        benchmark::DoNotOptimize(actions);
    }
}
BENCHMARK(BM_PlainLoopComparesTheSameTags);
} // namespace
