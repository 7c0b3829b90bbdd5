// The terrain manager's per-camera culling of a 513-square terrain with its four neighbours under
// a moving camera, against filling the drawn patches' vertices directly; and the call with no
// terrain against an empty function.
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/TerrainSystem/Terrain.h"
#include "Runtime/TerrainSystem/PatchStrips.h"
#include "Runtime/TerrainSystem/TerrainManager.h"
#include "Runtime/TerrainSystem/TerrainRenderer.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kLevels = 5; // 513 samples a side
// Matches the heightmap: 513 samples at a scale of 1 span 512 units, so terrains placed kSize
// apart meet edge to edge.
constexpr float kSize = 512.0f;

// A centre terrain with one neighbour on each side, and a camera circling above it. The
// constructor registers the addresses of device and manager globally, so the scene must stay where
// it is and outlive every later use of them.
struct Scene
{
    RecordingGfxDevice device;
    TerrainManager manager;
    std::vector<std::unique_ptr<TerrainTest::TerrainHolder>> datas;
    std::vector<Terrain*> terrains;
    Camera* camera = nullptr;
    int step = 0;

    Scene()
    {
        TerrainTest::EnsureClasses();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        SetTerrainManager(&manager);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1280.0f, 720.0f));
        // The order is centre, left, right, bottom, top. The neighbour links below pick terrains
        // by these indices, so the two must change together.
        const Vector3f places[5] = {Vector3f(0, 0, 0), Vector3f(-kSize, 0, 0), Vector3f(kSize, 0, 0),
                                    Vector3f(0, 0, -kSize), Vector3f(0, 0, kSize)};
        for (const Vector3f& place : places)
        {
            // datas owns the terrain data for as long as the scene lives; the components refer to
            // it by instance ID.
            datas.push_back(std::make_unique<TerrainTest::TerrainHolder>());
            TerrainData& data = *datas.back()->Get();
            TerrainTest::FillFlatHeightmap(data.GetHeightmap(), kLevels, 0, Vector3f(1, 1, 1));
            // Errors that grow with the level, varied per patch.
            std::vector<float>& errors = data.GetHeightmap().GetPrecomputedError();
            // The first term cycles through 0 to 0.30 and the second climbs from 0 towards 0.8
            // over the array. An entry halfway through gets 0.4 plus its cyclic part, so patches
            // differ in error instead of all choosing alike.
            for (size_t i = 0; i < errors.size(); ++i)
                errors[i] = 0.05f * float(i % 7) + 0.02f * float(i) / float(errors.size()) * 40.0f;
            GameObject* object = CreateGameObject("Terrain", 0, 0, "Transform", "Terrain", nullptr);
            object->GetTransform().SetLocalPosition(place);
            Terrain* terrain = object->QueryComponent<Terrain>();
            terrain->SetTerrainData(PPtr<TerrainData>(data.GetInstanceID()));
            // The terrain data is assigned before activation, so the terrain already has its
            // heightmap when it becomes active.
            object->Activate();
            terrains.push_back(terrain);
        }
        // Each link is set from both sides: the centre names its four neighbours and each of them
        // names the centre. The outer terrains touch one another only at corners and are not
        // linked together.
        Terrain& centre = *terrains[0];
        centre.m_LeftNeighbor = PPtr<Terrain>(terrains[1]->GetInstanceID());
        centre.m_RightNeighbor = PPtr<Terrain>(terrains[2]->GetInstanceID());
        centre.m_BottomNeighbor = PPtr<Terrain>(terrains[3]->GetInstanceID());
        centre.m_TopNeighbor = PPtr<Terrain>(terrains[4]->GetInstanceID());
        terrains[1]->m_RightNeighbor = PPtr<Terrain>(centre.GetInstanceID());
        terrains[2]->m_LeftNeighbor = PPtr<Terrain>(centre.GetInstanceID());
        terrains[3]->m_TopNeighbor = PPtr<Terrain>(centre.GetInstanceID());
        terrains[4]->m_BottomNeighbor = PPtr<Terrain>(centre.GetInstanceID());
        GameObject* cameraObject = CreateGameObject("Camera", 1, 0, "Transform", "Camera", nullptr);
        // A pitch of 0.6 radians, about 34 degrees downwards. Move changes the position and leaves
        // this rotation alone.
        cameraObject->GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(0.6f, 0.0f, 0.0f)));
        camera = cameraObject->QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(camera);
    }

    // Advances the camera one degree (0.0174533 radians) along a circle of radius 200 around (256,
    // 256), 30 units up. Step 90 gives about (256, 30, 456). Both coordinates stay within 56 to
    // 456, so the camera remains over the centre terrain, and the path repeats after 360 calls.
    void Move()
    {
        const float angle = float(step++ % 360) * 0.0174533f;
        camera->GetGameObject().GetTransform().SetLocalPosition(
            Vector3f(256.0f + 200.0f * std::cos(angle), 30.0f, 256.0f + 200.0f * std::sin(angle)));
    }
};

Scene& GetScene()
{
    // Held by a pointer that is not deleted, so the globally registered device and manager stay
    // valid even while other statics are destroyed at exit. Both benchmarks share the scene, and
    // with it the step counter.
    static Scene* s_Scene = new Scene();
    return *s_Scene;
}

void BM_CullAllTerrains(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.Move();
        // All mask bits are set, so the mask excludes no layer.
        scene.manager.CullAllTerrains(~0u);
        // Empties the camera's queue, so renderers queued by one iteration do not pile up over the
        // run. The clearing is part of the measured time.
        scene.camera->GetIntermediateRenderers().Clear();
    }
}
BENCHMARK(BM_CullAllTerrains)->Unit(benchmark::kMicrosecond);

void BM_FillDrawnPatchVertices(benchmark::State& state)
{
    Scene& scene = GetScene();
    // One interleaved patch of 32-byte vertices: a Vector3f at byte 0, another at 12, and floats
    // from byte 24, with room for two.
    std::vector<uint8_t> block(size_t(kPatchVertexCount) * 32);
    for (auto _ : state)
    {
        // The same selection, untimed: only the refill of what it drew is measured.
        state.PauseTiming();
        scene.Move();
        scene.manager.CullAllTerrains(~0u);
        scene.camera->GetIntermediateRenderers().Clear();
        state.ResumeTiming();
        for (Terrain* terrain : scene.terrains)
        {
            // A terrain without a renderer for the camera has no selection to refill and is
            // skipped.
            TerrainRenderer* renderer = terrain->FindRendererForCamera();
            if (renderer == nullptr)
                continue;
            const Heightmap& heightmap = terrain->GetTerrainData()->GetHeightmap();
            // Every drawn patch is written over the previous one in the same block, so the figure
            // covers computing the vertices without the cost of a growing output buffer.
            for (const QuadTreeNode& node : renderer->GetNodes())
                if (node.mode == kNodeDrawn)
                    heightmap.FillPatchVertices(reinterpret_cast<Vector3f*>(block.data()), 32,
                                                reinterpret_cast<Vector3f*>(block.data() + 12), 32,
                                                reinterpret_cast<float*>(block.data() + 24), 32, node.x, node.z,
                                                node.level, renderer->GetNeighbors());
        }
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_FillDrawnPatchVertices)->Unit(benchmark::kMicrosecond);

// Without terrains the call is the cost every camera pays.
TerrainManager& EmptyManager()
{
    // Separate from the scene's manager and not registered globally. No terrain is added to it
    // here.
    static TerrainManager* s_Manager = new TerrainManager();
    return *s_Manager;
}

void BM_CullNoTerrain(benchmark::State& state)
{
    // Called through the interface type rather than the concrete class, so the measurement goes by
    // the interface's call.
    ITerrainManager& manager = EmptyManager();
    for (auto _ : state)
    {
        manager.CullAllTerrains(~0u);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CullNoTerrain);

// noinline keeps a real call in the loop, and passing the argument to DoNotOptimize keeps the body
// from counting as free of effects, which would let the compiler remove the call altogether.
__attribute__((noinline)) void EmptyCull(uint32_t mask)
{
    benchmark::DoNotOptimize(mask);
}

// Baseline for BM_CullNoTerrain: the loop and the clobber are the same, so the difference between
// the two results is what the manager adds to a bare call.
void BM_EmptyFunction(benchmark::State& state)
{
    for (auto _ : state)
    {
        EmptyCull(~0u);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmptyFunction);
} // namespace
