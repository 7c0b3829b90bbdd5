// One cloth frame of a 45 x 45 grid (2,025 particles, pinned along its back row): the constraint
// update from the skinned vertices, one simulation of the cloth scene (1/60 s, the default 120 Hz
// solver) and the write-back, against deforming the same mesh's skinned vertices alone
// (DeformSkinnedMesh of the renderer's cloth record).

#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinMeshInfo.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/Physics3DGlue/Cloth.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/bench/PhysicsBenchEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kClothSide = 45;

// Builds the whole cloth setup for one benchmark and tears it down again. The manager is installed
// before any component exists, and the mesh and coefficients are in place before the cloth is
// created from them.
struct ClothBenchWorld
{
    PhysicsManager* manager = nullptr;
    Mesh* mesh = nullptr;
    GameObject* gameObject = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    Cloth* cloth = nullptr;

    ClothBenchWorld()
    {
        EnsurePhysicsBenchEngine();
        PhysicsManager::InitializePhysics();
        manager = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, manager);
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        std::vector<Vector3f> points, normals;
        for (int z = 0; z < kClothSide; ++z)
            for (int x = 0; x < kClothSide; ++x)
            {
                // The grid spans 0 to 1 in X and Z, so neighbours are 1/44 apart, and vertex (x,
                // z) gets index z * 45 + x. The triangles and the pinned row below rely on that
                // order.
                points.emplace_back(float(x) / float(kClothSide - 1), 0.0f, float(z) / float(kClothSide - 1));
                normals.emplace_back(0.0f, 1.0f, 0.0f);
            }
        std::vector<uint16_t> indices;
        for (int z = 0; z + 1 < kClothSide; ++z)
            for (int x = 0; x + 1 < kClothSide; ++x)
            {
                // The first cell has a = 0, b = 1, c = 45, d = 46 and gives triangles 0, 45, 1 and
                // 1, 45, 46. The largest index is 2,024, well inside 16 bits; a side above 256
                // would overflow them.
                const auto a = uint16_t(z * kClothSide + x), b = uint16_t(a + 1), c = uint16_t(a + kClothSide),
                           d = uint16_t(c + 1);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetIndices(0, indices.data(), uint32_t(indices.size()), kPrimitiveTriangles, kMeshIndices16Bit);

        gameObject = CreateGameObject("Flag", 1, 0, "Transform", nullptr);
        renderer = static_cast<SkinnedMeshRenderer*>(
            AddComponentChecked(*gameObject, SkinnedMeshRenderer::kClassID, nullptr, nullptr, nullptr));
        renderer->SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        cloth = static_cast<Cloth*>(AddComponentChecked(*gameObject, Cloth::kClassID, nullptr, nullptr, nullptr));
        // One entry per mesh vertex, in vertex order, so the first 45 entries are the row at z =
        // 0. A maxDistance of 0 leaves those particles no room to leave their skinned positions.
        cloth->m_Coefficients.resize_initialized(size_t(kClothSide * kClothSide), ClothConstrainCoefficients());
        for (int x = 0; x < kClothSide; ++x)
            cloth->m_Coefficients[size_t(x)].maxDistance = 0.0f;
        cloth->Create();
    }

    ~ClothBenchWorld()
    {
        // Teardown runs against the build order: the components go while the manager is still
        // registered, then the pointer is cleared before the manager is destroyed, so no lookup
        // can return a dead manager. The kit stops last.
        DestroyObjectChecked(gameObject, false);
        DestroySingleObject(mesh);
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(manager);
        PhysicsManager::CleanupPhysics();
    }
};

void BM_ClothFrame(benchmark::State& state)
{
    ClothBenchWorld world;
    SkinMeshInfo* info = SkinnedMeshRenderer::PrepareSkin(*world.renderer, 3, nullptr);
    PxScene* scene = FindClothScene();
    if (info == nullptr || scene == nullptr || world.cloth->GetKitCloth() == nullptr)
    {
        state.SkipWithError("the cloth was not built");
        return;
    }
    // Skinning runs once, before the timed loop, so its cost stays out of the cloth frame's time.
    DeformSkinnedMesh(*info);
    auto* vertices = static_cast<uint8_t*>(info->destination);
    for (auto _ : state)
    {
        // Positions and normals share one interleaved buffer: the normals begin normalOffset bytes
        // in, and both advance by outStride.
        world.cloth->UpdateConstraints(vertices, vertices + info->normalOffset, nullptr, info->outStride);
        scene->simulate(1.0f / 60.0f);
        // Passing true blocks until the step has finished, so the write-back reads a completed
        // simulation.
        scene->fetchResults(true);
        world.cloth->WriteBack();
    }
    benchmark::DoNotOptimize(world.cloth->GetBounds());
    FreeSkinMeshInfo(info);
}
BENCHMARK(BM_ClothFrame)->Unit(benchmark::kMicrosecond);

void BM_ClothMeshSkinningAlone(benchmark::State& state)
{
    ClothBenchWorld world;
    SkinMeshInfo* info = SkinnedMeshRenderer::PrepareSkin(*world.renderer, 3, nullptr);
    if (info == nullptr)
    {
        state.SkipWithError("no skin record");
        return;
    }
    // Every pass skins the same record into the same destination, so only the deformation is
    // timed; PrepareSkin and the world's construction stay outside.
    for (auto _ : state)
        DeformSkinnedMesh(*info);
    benchmark::DoNotOptimize(*static_cast<uint8_t*>(info->destination));
    FreeSkinMeshInfo(info);
}
BENCHMARK(BM_ClothMeshSkinningAlone)->Unit(benchmark::kMicrosecond);
} // namespace
