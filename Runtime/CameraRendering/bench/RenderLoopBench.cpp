// RenderLoop::Run for 1,000 visible renderers in 10 materials on a counting device, against the
// bare SetWorldMatrix and DrawBuffers calls each renderer's draw ends in; and 500 mesh renderers of
// one small mesh drawn through the batch renderer with dynamic batching on and off (time and
// draw count).
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/tests/CameraCullingTestSupport.h"
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/MeshRendering/BatchRenderer.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Two lazily built worlds serve two comparisons. The first fills culling results by hand and
// either runs the camera's render loop over them or walks the nodes directly, with both ending in
// the same renderer's Render. The second makes real game objects with mesh filters and mesh
// renderers and feeds them to a batch renderer. Each world has its own device, and its accessor
// installs that device again on each call, since the current device is process-wide.
constexpr int kLoopBenchRenderers = 1000;
constexpr int kLoopBenchMaterials = 10;
constexpr int kBatchBenchRenderers = 500;

// Counts draws; everything else is the recording device's.
class DrawCountingDevice : public BatchRecordingGfxDevice
{
public:
    // Adds one per call, however many ranges are passed, and touches no buffer, so null buffers
    // are fine here.
    void DrawBuffers(IndexBuffer*, const VertexStream*, int32_t, const DrawBuffersRange*, int32_t,
                     VertexDeclaration*, const VertexChannelBindings&) override
    {
        ++draws;
    }
    // The recording device formats these for its call log even with the log off: skipped here.
    void SetViewMatrix(const Matrix4x4f& matrix) override { GfxThreadableDevice::SetViewMatrix(matrix); }
    void SetColor(const float color[4]) override { GfxThreadableDevice::SetColor(color); }
    void Clear(uint32_t, const float[4], float, int32_t) override {}
    // Keeps the cost of one matrix copy, in the loop and in the baseline alike.
    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_BenchWorld = matrix; }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t) override { m_BenchWorld = matrix; }

    int64_t draws = 0;
    Matrix4x4f m_BenchWorld;
};

// Ends every draw in the one DrawBuffers call a mesh renderer's single draw makes.
class BenchLoopRenderer : public BaseRenderer
{
public:
    BenchLoopRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const VertexChannelBindings& channels) override
    {
        // Draws through the current device, so the owning world's device must be installed for the
        // draw to be counted.
        DrawBuffersRange range;
        range.indexCount = 36;
        GetGfxDevice().DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return material; }
    // The nodes already carry their matrices and bounds, so there is nothing to update.
    void UpdateTransformInfo() override {}

    PPtr<Material> material;
};

struct LoopBenchWorld
{
    LoopBenchWorld()
    {
        // The device comes first because the objects made below may already use it.
        SetGfxDevice(&device);
        Shader::CreateStaticTables();
        camera = &objects.MakeCamera();
        shader =
            static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetScriptText("Shader \"Bench/Loop\" { SubShader { Pass { Color (1,1,1,1) } } }");
        for (int i = 0; i < kLoopBenchMaterials; ++i)
            materials.push_back(Material::CreateMaterial(shader, 0));
        results.nodes.reserve(kLoopBenchRenderers);
        uint32_t seed = 77u;
        // A wrapping 32-bit generator whose top 24 bits become a fraction below 1. The fixed seed
        // puts the renderers in the same places in each run.
        auto next = [&seed](float range)
        {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24) * range;
        };
        for (int i = 0; i < kLoopBenchRenderers; ++i)
        {
            // The nodes keep raw pointers to the renderers, so each renderer is allocated on its
            // own and does not move when the vector grows.
            renderers.push_back(std::make_unique<BenchLoopRenderer>());
            BenchLoopRenderer& renderer = *renderers.back();
            // Materials alternate from node to node: nodes 0, 10 and 20 share the first one,
            // giving 100 renderers per material.
            renderer.material = PPtr<Material>(materials[size_t(i % kLoopBenchMaterials)]->GetInstanceID());
            const Vector3f center(next(20.0f) - 10.0f, next(20.0f) - 10.0f, 5.0f + next(100.0f));
            VisibleNode& node = *results.nodes.push_back_slot();
            node.worldMatrix.SetTranslate(center);
            node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
            node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
            node.transformType = 0;
            node.renderer = &renderer;
            node.lodFade = 0.0f;
            node.lightData = 0;
        }
    }

    DrawCountingDevice device;
    CullingObjects objects;
    Camera* camera = nullptr;
    Shader* shader = nullptr;
    std::vector<Material*> materials;
    std::vector<std::unique_ptr<BenchLoopRenderer>> renderers;
    CullResults results;
};

LoopBenchWorld* s_LoopWorld = nullptr;

LoopBenchWorld& LoopWorld()
{
    // Built by the first benchmark that asks and then shared, so the loop and its baseline draw
    // the same nodes.
    if (s_LoopWorld == nullptr)
        s_LoopWorld = new LoopBenchWorld();
    SetGfxDevice(&s_LoopWorld->device);
    return *s_LoopWorld;
}

void BM_RenderLoopRun(benchmark::State& state)
{
    LoopBenchWorld& world = LoopWorld();
    RenderLoop& loop = *world.camera->GetRenderLoop();
    // The device outlives a single run, and the library may enter this function more than once, so
    // old draws must not leak into the average below.
    world.device.draws = 0;
    for (auto _ : state)
        loop.Run(1, world.results, nullptr);
    state.counters["draws/run"] = double(world.device.draws) / double(state.iterations());
}
BENCHMARK(BM_RenderLoopRun)->Unit(benchmark::kMicrosecond);

// The baseline: the calls the loop's draws end in, nothing else.
void BM_BareWorldMatrixAndDraw(benchmark::State& state)
{
    LoopBenchWorld& world = LoopWorld();
    VertexChannelBindings channels;
    world.device.draws = 0;
    for (auto _ : state)
    {
        for (const VisibleNode& node : world.results.nodes)
        {
            // Render reaches the same device through GetGfxDevice, because LoopWorld has just
            // installed it.
            world.device.SetWorldMatrix(node.worldMatrix);
            node.renderer->Render(0, channels);
        }
    }
    // One draw per node, so this reads 1,000; the loop's counter can be held against it.
    state.counters["draws/run"] = double(world.device.draws) / double(state.iterations());
}
BENCHMARK(BM_BareWorldMatrixAndDraw)->Unit(benchmark::kMicrosecond);

struct BatchBenchWorld
{
    BatchBenchWorld()
    {
        // Batch contents are not needed, as the benchmark only counts the recorded batches.
        device.m_KeepBatchContents = false;
        SetGfxDevice(&device);
        // Classes are registered before the mesh, the game objects and their components are
        // created by class ID or name.
        EnsureCullingTestClasses();
        RegisterAllClassesAndMessages();
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->AfterLoad(4);
        const Vector3f vertices[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                                      Vector3f(0, 1, 0)};
        mesh->SetVertices(vertices, 4);
        // The submesh has to exist before triangles are assigned to index 0.
        mesh->SetSubMeshCount(1);
        // Two triangles that share the diagonal from vertex 0 to vertex 2 and together make a unit
        // quad.
        const int32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetTrianglesInt(0, indices, 6);
        nodes.reserve(kBatchBenchRenderers);
        for (int i = 0; i < kBatchBenchRenderers; ++i)
        {
            GameObject* gameObject = CreateGameObject("Batched", 1, 0, "Transform", nullptr);
            std::string error;
            auto* filter = static_cast<MeshFilter*>(
                AddComponentChecked(*gameObject, MeshFilter::kClassID, nullptr, nullptr, &error));
            // All filters point at the one mesh, so the renderers differ only in their nodes'
            // positions.
            filter->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
            auto* renderer = static_cast<MeshRenderer*>(
                AddComponentChecked(*gameObject, MeshRenderer::kClassID, nullptr, nullptr, &error));
            renderers.push_back(renderer);
            // Value-initialised, so the fields not set below are zero or their defaults.
            VisibleNode node{};
            // Lays the quads out in 25 columns and 20 rows: renderer 60 goes to column 10, row 2,
            // at (10, 2, 10).
            node.worldMatrix.SetTranslate(Vector3f(float(i % 25), float(i / 25), 10.0f));
            node.renderer = renderer;
            // Pushed in step with the renderers, so one index finds both a renderer and its node.
            nodes.push_back(node);
        }
        // Only the vertex channel is bound, which is the only vertex data the mesh was given.
        channels.channelMask = 1u << kShaderChannelVertex;
    }

    BatchRecordingGfxDevice device;
    Mesh* mesh = nullptr;
    std::vector<MeshRenderer*> renderers;
    std::vector<VisibleNode> nodes;
    VertexChannelBindings channels;
};

BatchBenchWorld* s_BatchWorld = nullptr;

BatchBenchWorld& BatchWorld()
{
    if (s_BatchWorld == nullptr)
        s_BatchWorld = new BatchBenchWorld();
    SetGfxDevice(&s_BatchWorld->device);
    return *s_BatchWorld;
}

// range(0): dynamic batching on (1) or off (0).
void BM_BatchRendererSmallMeshes(benchmark::State& state)
{
    BatchBenchWorld& world = BatchWorld();
    const bool dynamicBatching = state.range(0) != 0;
    size_t draws = 0;
    for (auto _ : state)
    {
        // The records are emptied in each iteration, so they do not grow over the run and the
        // count below covers a single pass.
        world.device.m_DrawCalls.clear();
        world.device.m_Batches.clear();
        {
            // The inner scope ends the batch renderer's life before the counts are read, so draws
            // it makes while being destroyed are included and timed.
            BatchRenderer batch(world.device);
            batch.SetDynamicBatchingAllowed(dynamicBatching);
            for (size_t i = 0; i < world.renderers.size(); ++i)
                batch.Add(world.renderers[i], world.nodes[i], 0, &world.channels);
        }
        // Single draws and batches are recorded in separate lists, so the total is their sum: a
        // batch counts once however many renderers it holds.
        draws = world.device.m_DrawCalls.size() + world.device.m_Batches.size();
    }
    // This is the last pass's count rather than a sum, so it is not divided by the iterations.
    state.counters["draws"] = double(draws);
}
BENCHMARK(BM_BatchRendererSmallMeshes)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
} // namespace
