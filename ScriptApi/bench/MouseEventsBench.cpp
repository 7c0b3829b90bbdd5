// One frame of the mouse-event dispatch (DoSendMouseEvents: the camera list, each camera's checks,
// its 3D and 2D mouse raycasts and the slots' messages) with 3 cameras over 200 box colliders,
// against the baseline of the same three rays cast directly through Physics.Raycast, in the same
// run. The mouse rests over a box, so each frame also sends the hover message. The counters give
// the managed bytes and the native allocations of one frame (none once the buffers exist).

#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/GUILayerScriptCalls.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "Runtime/PlatformServices/BenchSupport/BenchAllocationCounter.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/SendMouseEvents.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// By name: the engine's collider header would meet the batched benchmarks' script-side names.
ScriptingClassPtr MouseBenchClassForClassID(int classID)
{
    static const int boxColliderID = ClassIDFromName("BoxCollider");
    if (classID == 1)
        return Managed::ClassOf<OrvexEngine::GameObject>();
    if (classID == 4)
        return Managed::ClassOf<OrvexEngine::Transform>();
    if (classID == ::Camera::kClassID)
        return Managed::ClassOf<OrvexEngine::Camera>();
    if (classID == boxColliderID)
        return Managed::ClassOf<OrvexEngine::BoxCollider>();
    return nullptr;
}

constexpr float kWidth = 640.0f, kHeight = 960.0f;

struct MouseEventsBenchWorld
{
    MouseEventsBenchWorld()
    {
        EnsureCoreCallsBenchStarted();
        RegisterGameObjectInternalCalls();
        RegisterInputInternalCalls();
        RegisterCameraInternalCalls();
        RegisterGUILayerInternalCalls();
        RegisterPhysicsInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &MouseBenchClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        SetScriptingManagerHooks(&hooks);
        PhysicsManager::InitializePhysics();
        auto* physics = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, physics);
        input = new InputManager(kMemBaseObject, kCreateObjectDefault);
        SetManagerPtrByIndex(kManagerIndexInputManager, input);
        input->SetMousePosition(Vector2f(kWidth * 0.5f, kHeight * 0.5f));
        GetRenderManager().SetWindowRect(Rectf(0, 0, kWidth, kHeight));
        // 200 boxes in a 20 x 10 wall in front of the cameras, one right under the mouse.
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 20; ++column)
            {
                GameObject* box = CreateGameObject("Box", 1, 0, "Transform", "BoxCollider", nullptr);
                box->GetComponent<Transform>().SetPosition(
                    Vector3f(float(column - 10) * 1.5f, float(row - 5) * 1.5f, 5.0f + float(row % 3)));
            }
        for (int i = 0; i < 3; ++i)
        {
            GameObject* gameObject = CreateGameObject("Camera", 1, 0, "Transform", "Camera", nullptr);
            gameObject->GetComponent<Transform>().SetPosition(Vector3f(0.25f * float(i), 0.0f, -10.0f));
            auto* camera = static_cast<OrvexEngine::Camera*>(
                ScriptingWrapperFor(gameObject->QueryComponentExactClass(::Camera::kClassID)));
            cameras.push_back(camera);
            ScriptingGCHandleNew(camera);
        }
        GetRenderManager().UpdateCameraLists();
    }
    InputManager* input = nullptr;
    std::vector<OrvexEngine::Camera*> cameras;
};

MouseEventsBenchWorld& World()
{
    static MouseEventsBenchWorld* world = new MouseEventsBenchWorld();
    return *world;
}

// Managed bytes and native allocations per iteration, measured over the timed loop.
struct AllocationWatch
{
    size_t managed = GC_get_total_bytes();
    uint64_t native = BenchAllocationCount();
    void Report(benchmark::State& state) const
    {
        const double n = double(state.iterations());
        state.counters["managedBytes"] = double(GC_get_total_bytes() - managed) / n;
        state.counters["allocations"] = double(BenchAllocationCount() - native) / n;
    }
};

void BM_DoSendMouseEvents(benchmark::State& state)
{
    World();
    // The first frame makes the camera buffer and the wrappers.
    OrvexEngine::SendMouseEvents::DoSendMouseEvents(0, 1);
    AllocationWatch watch;
    for (auto _ : state)
        OrvexEngine::SendMouseEvents::DoSendMouseEvents(0, 1);
    watch.Report(state);
}
BENCHMARK(BM_DoSendMouseEvents);

void BM_ThreeRaycastsThroughPhysics(benchmark::State& state)
{
    MouseEventsBenchWorld& world = World();
    const OrvexEngine::Vector3 mouse(kWidth * 0.5f, kHeight * 0.5f, 0.0f);
    AllocationWatch watch;
    for (auto _ : state)
        for (OrvexEngine::Camera* camera : world.cameras)
        {
            OrvexEngine::RaycastHit hit{};
            const OrvexEngine::Ray ray = camera->ScreenPointToRay(mouse);
            benchmark::DoNotOptimize(OrvexEngine::Physics::Raycast(ray, hit, 1000.0f, -1));
        }
    watch.Report(state);
}
BENCHMARK(BM_ThreeRaycastsThroughPhysics);
} // namespace
