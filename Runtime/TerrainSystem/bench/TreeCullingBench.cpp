// Culling and preparing 10,000 legacy trees of a 1000-unit terrain through the instance tree, with
// the camera still (one sector of every leaf) and moving across the terrain (changing sectors),
// against a naive frustum and distance test of every tree. Most trees lie beyond the tree distance.
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"
#include "Runtime/TerrainSystem/TreeInstanceTree.h"
#include "Runtime/TerrainSystem/TreeRenderer.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Spread over 1000 x 1000 units this is one tree per 100 square units. A circle of radius 50 holds
// about 79 of them, one of radius 20 about 13.
constexpr int kTreeCount = 10000;
// Without render textures the tree distance shrinks to the billboard distance (the argument).
constexpr float kTreeDistance = 80.0f;

// One terrain with its trees, the renderer under test and a camera. As the constructor registers
// the device's address globally, the scene is kept for the whole process by GetTreeScene.
struct TreeScene
{
    RecordingGfxDevice device;
    std::unique_ptr<TerrainTest::TerrainHolder> data;
    std::unique_ptr<TreeRenderer> renderer;
    Mesh* mesh = nullptr;
    Camera* camera = nullptr;
    int step = 0;

    TreeScene()
    {
        TerrainTest::EnsureClasses();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // A process-wide setting, changed before the renderer is built. It makes the billboard
        // distance the limit that the benchmarks vary.
        GetGraphicsCaps().hasRenderToTexture = false;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1280.0f, 720.0f));
        data = std::make_unique<TerrainTest::TerrainHolder>();
        // 33 samples of 31.25 units: 1000 units a side.
        TerrainTest::FillFlatHeightmap((*data)->GetHeightmap(), 1, 0, Vector3f(31.25f, 10.0f, 31.25f));
        // The mesh is reset and given no geometry. The prototype's bounds below are therefore set
        // by hand instead of coming from vertices.
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        TreeDatabase& trees = (*data)->GetTreeDatabase();
        TreeDatabase::Prototype prototype;
        prototype.kind = kTreeKindLegacyMesh;
        prototype.mesh = mesh;
        // Centre and half-size: the box runs from the ground to 6 units up and is 3 units wide.
        // The naive loop offsets the same box by each tree's position.
        prototype.bounds = AABB(Vector3f(0, 3, 0), Vector3f(1.5f, 3, 1.5f));
        trees.GetPrototypesForEdit().push_back(std::move(prototype));
        // The fixed seed gives the generator the same sequence on every run, so results from
        // repeated runs on one build are comparable.
        std::mt19937 random(17);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kTreeCount; ++i)
        {
            TreeInstance instance;
            // Positions are fractions of the terrain's size: 0.25 along x is world x 250. Height 0
            // is the flat ground.
            instance.position = Vector3f(unit(random), 0.0f, unit(random));
            instance.widthScale = 1.0f;
            instance.heightScale = 1.0f;
            trees.GetInstances().push_back(instance);
        }
        // Built after the last instance is added; no tree is added or moved afterwards, so what
        // the renderer derives from the instances stays valid.
        renderer = std::make_unique<TreeRenderer>(*data->Get(), Vector3f(0, 0, 0));
        GameObject* cameraObject = CreateGameObject("Camera", 1, 0, "Transform", "Camera", nullptr);
        camera = cameraObject->QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(camera);
        Place(Vector3f(500.0f, 20.0f, 500.0f), 0.0f);
    }

    // Sets the position and heading together, with a constant pitch of 0.2 radians, about 11
    // degrees downwards.
    void Place(const Vector3f& position, float yaw)
    {
        Transform& transform = camera->GetGameObject().GetTransform();
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(EulerToQuaternion(Vector3f(0.2f, yaw, 0.0f)));
    }

    // One degree per call on a circle of radius 400 around (500, 500), so the camera stays between
    // 100 and 900 on both axes. The yaw follows the angle: step 180 stands near (100, 20, 500)
    // with a yaw of about pi. Position and view direction thus both change on every call.
    void Move()
    {
        const float angle = float(step++ % 360) * 0.0174533f;
        Place(Vector3f(500.0f + 400.0f * std::cos(angle), 20.0f, 500.0f + 400.0f * std::sin(angle)), angle);
    }
};

TreeScene& GetTreeScene()
{
    static TreeScene* s_Scene = new TreeScene();
    return *s_Scene;
}

void BM_TreeWalkStill(benchmark::State& state)
{
    TreeScene& scene = GetTreeScene();
    // The scene is shared, so the camera is put back in the middle in case Move has left it
    // elsewhere.
    scene.Place(Vector3f(500.0f, 20.0f, 500.0f), 0.0f);
    // The argument, 50 or 20, is passed as the billboard distance, which bounds the trees here in
    // place of the 80 of kTreeDistance.
    const float billboardDistance = float(state.range(0));
    for (auto _ : state)
    {
        scene.renderer->Render(*scene.camera, {}, kTreeDistance, billboardDistance, 5.0f, 50, 0);
        benchmark::DoNotOptimize(scene.renderer->GetMeshList().data());
    }
}
BENCHMARK(BM_TreeWalkStill)->Arg(50)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_TreeWalkMoving(benchmark::State& state)
{
    TreeScene& scene = GetTreeScene();
    const float billboardDistance = float(state.range(0));
    for (auto _ : state)
    {
        // The move is timed, as it is in the naive benchmark, so it weighs on both sides of the
        // comparison. The step counter carries on from the previous user of the scene.
        scene.Move();
        scene.renderer->Render(*scene.camera, {}, kTreeDistance, billboardDistance, 5.0f, 50, 0);
        benchmark::DoNotOptimize(scene.renderer->GetMeshList().data());
    }
}
BENCHMARK(BM_TreeWalkMoving)->Arg(50)->Arg(20)->Unit(benchmark::kMicrosecond);

// Every tree: its world position, the distance test and the frustum test of its bounds.
void BM_NaiveTreeCulling(benchmark::State& state)
{
    TreeScene& scene = GetTreeScene();
    const TreeDatabase& trees = scene.data->Get()->GetTreeDatabase();
    const AABB& bounds = trees.GetPrototypes()[0].bounds;
    const Vector3f size = scene.data->Get()->GetHeightmap().GetSize();
    std::vector<uint32_t> visible;
    // Takes the same arguments as the tree walks, so each naive result has a counterpart with the
    // same reach.
    const float treeDistance = float(state.range(0));
    for (auto _ : state)
    {
        scene.Move();
        // The planes are extracted again in every iteration because the camera has just moved.
        Plane planes[6];
        ExtractProjectionPlanes(scene.camera->GetWorldToClipMatrix(), planes);
        const Vector3f eye = scene.camera->GetGameObject().GetTransform().GetPosition();
        // Clearing keeps the vector's capacity, so after the first rounds the list seldom
        // allocates inside the timed loop.
        visible.clear();
        const auto& instances = trees.GetInstances();
        for (uint32_t i = 0; i < instances.size(); ++i)
        {
            const Vector3f p = TreeInstanceWorldPosition(instances[i].position, Vector3f(0, 0, 0), size);
            // The distance is horizontal; the camera's height of 20 does not count. Comparing
            // squares avoids a root, and the limit itself is excluded: dx 30 and dz 40 give 2500,
            // which is rejected at a distance of 50.
            const float dx = p.x - eye.x, dz = p.z - eye.z;
            if (dx * dx + dz * dz >= treeDistance * treeDistance)
                continue;
            // The box test comes second, so the six planes are tried just for the trees that
            // passed the cheaper distance test.
            if (IntersectAABBPlanes(AABB(p + bounds.GetCenter(), bounds.GetExtent()), planes))
                visible.push_back(i);
        }
        benchmark::DoNotOptimize(visible.data());
    }
}
BENCHMARK(BM_NaiveTreeCulling)->Arg(50)->Arg(20)->Unit(benchmark::kMicrosecond);
} // namespace
