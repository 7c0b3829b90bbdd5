// One player-loop frame of a small scene (a camera-less scene of 100 game objects with transforms,
// the time, delayed-call and input managers, the base graphics device, the render manager's clear)
// at 60 frames a second on an exact clock: the engine's fixed cost per frame without scripts.

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/Player/PlayerLoop.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kGameObjectCount = 100;
constexpr double kFrameSeconds = 1.0 / 60.0;

double s_Now = 1000.0;
double FakeNow()
{
    return s_Now;
}

struct SmallScene
{
    SmallScene()
    {
        InitializeMainThreadAllocators();
        ObjectRegistryStaticInitialize();
        RegisterBuildClasses();
        RegisterAllClasses();
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
        TimeManager::SetRealTimeFunction(&FakeNow);
        SetManagerPtrByIndex(kManagerIndexTimeManager, &time);
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, &delayedCalls);
        SetManagerPtrByIndex(kManagerIndexInputManager,
                             ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetScreenManager(new ScreenManager());
        SetGfxDevice(&device);
        for (int i = 0; i < kGameObjectCount; ++i)
            CreateGameObjectWithTransform("Object");
    }

    TimeManager time{kMemBaseObject, kCreateObjectDefault};
    DelayedCallManager delayedCalls{kMemBaseObject, kCreateObjectDefault};
    GfxDevice device;
};

void BM_PlayerLoopFrame(benchmark::State& state)
{
    static SmallScene scene;
    for (auto _ : state)
    {
        s_Now += kFrameSeconds;
        PlayerLoop();
    }
}
BENCHMARK(BM_PlayerLoopFrame);
} // namespace
