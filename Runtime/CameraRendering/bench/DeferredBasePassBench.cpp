// The deferred lighting base pass over 10,000 objects in 50 materials on a counting device: the
// list sorted with DeferredLightingObjectLess (sort included) against the same list in arrival
// order, where neighbours rarely share a material (time and set-pass calls per pass).
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/DeferredLightingLoop.h"
#include "Runtime/CameraRendering/DeferredRenderLoop.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/tests/CameraCullingTestSupport.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// A lazily built world holds the device, camera, shader, materials, renderers and the opaque
// object list that the camera's render loop makes from hand-filled culling results. Each iteration
// copies that list, sorts it or not, and hands it to the base pass, whose draws end in the
// renderer's single DrawBuffers call on the counting device. The world and its counters outlive
// one benchmark run, so each run resets the counters first. Culling and list building happen once
// and are not timed.
constexpr int kBasePassObjects = 10000;
constexpr int kBasePassMaterials = 50;

// Counts set-pass calls and draws; render surfaces are stand-ins.
class BasePassCountingDevice : public BatchRecordingGfxDevice
{
public:
    // Counts calls, not ranges, and reads none of its arguments, which is why the renderer below
    // can pass null buffers.
    void DrawBuffers(IndexBuffer*, const VertexStream*, int32_t, const DrawBuffersRange*, int32_t,
                     VertexDeclaration*, const VertexChannelBindings&) override
    {
        ++draws;
    }
    void AddSetPassCallStat() override { ++setPasses; }
    // The recording device formats these for its call log even with the log off: skipped here.
    void SetViewMatrix(const Matrix4x4f& matrix) override { GfxThreadableDevice::SetViewMatrix(matrix); }
    void SetColor(const float color[4]) override { GfxThreadableDevice::SetColor(color); }
    void Clear(uint32_t, const float[4], float, int32_t) override {}
    // Only stores the matrix, so a draw still pays for one matrix copy but for no recording.
    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_BasePassWorld = matrix; }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t) override { m_BasePassWorld = matrix; }
    void SetStencilState(const DeviceStencilState* state, int32_t ref) override
    {
        // Calls the class beneath the recording device, so whatever the recording device adds to
        // this call stays out of the timing.
        GfxThreadableDevice::SetStencilState(state, ref);
    }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int32_t, int32_t, int32_t, int32_t, TextureDimension,
                                                 RenderTextureFormat, uint32_t) override
    {
        // Every colour surface is this one member, whatever size or format is asked for. That
        // works because no pixels are written: clears, draws and target changes do nothing to it.
        return RenderSurfaceHandle(&m_Color);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int32_t, int32_t, int32_t, TextureDimension,
                                                 DepthBufferFormat, uint32_t) override
    {
        return RenderSurfaceHandle(&m_Depth);
    }
    // Only clears the handle. The surfaces are members of the device, so there is nothing to free.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override { surface = RenderSurfaceHandle(); }
    void SetRenderTargets(const RenderTargetSetup&) override {}

    int64_t draws = 0;
    int64_t setPasses = 0;
    Matrix4x4f m_BasePassWorld;
    RenderSurfaceBase m_Color;
    RenderSurfaceBase m_Depth;
};

class BasePassBenchRenderer : public BaseRenderer
{
public:
    BasePassBenchRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const VertexChannelBindings& channels) override
    {
        DrawBuffersRange range;
        range.indexCount = 36;
        GetGfxDevice().DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return material; }
    // The nodes are filled in by hand with their matrices and bounds, so there is no transform to
    // refresh.
    void UpdateTransformInfo() override {}

    PPtr<Material> material;
};

struct BasePassBenchWorld
{
    BasePassBenchWorld()
    {
        // Installed before anything else is made, so that the setup below already runs against the
        // counting device.
        SetGfxDevice(&device);
        // These are the process-wide capabilities. Render textures and all formats are marked as
        // supported so that the base pass can ask for its normals texture on a device without real
        // surfaces.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        Shader::CreateStaticTables();
        camera = &objects.MakeCamera();
        shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        // The subshader has a base and a final pass, but the benchmark calls only the base pass of
        // the loop.
        shader->SetScriptText("Shader \"Bench/Deferred\" { SubShader { "
                              "Pass { Tags { \"LightMode\"=\"PrepassBase\" } Color (1,1,1,1) } "
                              "Pass { Tags { \"LightMode\"=\"PrepassFinal\" } Color (1,1,1,1) } } }");
        for (int i = 0; i < kBasePassMaterials; ++i)
            materials.push_back(Material::CreateMaterial(shader, 0));
        results.nodes.reserve(kBasePassObjects);
        uint32_t seed = 91u;
        auto next = [&seed](float range)
        {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24) * range;
        };
        for (int i = 0; i < kBasePassObjects; ++i)
        {
            // Held by pointer, so the addresses stored in the nodes stay valid while the vector
            // grows.
            renderers.push_back(std::make_unique<BasePassBenchRenderer>());
            BasePassBenchRenderer& renderer = *renderers.back();
            // Materials are dealt out in turn: objects 0, 50 and 100 share the first one, and
            // neighbours in node order always differ. Each material ends up with 200 objects.
            renderer.material = PPtr<Material>(materials[size_t(i % kBasePassMaterials)]->GetInstanceID());
            const Vector3f center(next(40.0f) - 20.0f, next(40.0f) - 20.0f, 5.0f + next(200.0f));
            VisibleNode& node = *results.nodes.push_back_slot();
            node.worldMatrix.SetTranslate(center);
            node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
            node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
            node.transformType = 0;
            node.renderer = &renderer;
            node.lodFade = 0.0f;
            node.lightData = 0;
        }
        RenderLoop& loop = *camera->GetRenderLoop();
        // The order matters: the loop is prepared, then its lists are built from the nodes, and
        // only then is the opaque list there to copy.
        loop.Prepare();
        loop.BuildRenderObjectLists(results);
        for (const RenderObjectData& object : loop.GetOpaqueObjects())
            arrival.push_back(object);
        BuildLightLayerStencilTable(table, 0);
    }

    BasePassCountingDevice device;
    CullingObjects objects;
    Camera* camera = nullptr;
    Shader* shader = nullptr;
    std::vector<Material*> materials;
    std::vector<std::unique_ptr<BasePassBenchRenderer>> renderers;
    CullResults results;
    RenderObjectList arrival;
    LightLayerStencilTable table;
};

BasePassBenchWorld* s_BasePassWorld = nullptr;

BasePassBenchWorld& BasePassWorld()
{
    if (s_BasePassWorld == nullptr)
        s_BasePassWorld = new BasePassBenchWorld();
    // The device is process-wide and another benchmark may have installed its own since the world
    // was built, so it is set on each call.
    SetGfxDevice(&s_BasePassWorld->device);
    return *s_BasePassWorld;
}

// range(0): 1 sorts the list first, 0 keeps the arrival order.
void BM_DeferredBasePass(benchmark::State& state)
{
    BasePassBenchWorld& world = BasePassWorld();
    const bool sorted = state.range(0) != 0;
    RenderLoop& loop = *world.camera->GetRenderLoop();
    RenderObjectList list;
    RenderObjectList leftovers;
    // The benchmark library may enter this function several times while it settles on an iteration
    // count, and the device is shared, so the counts start from zero here.
    world.device.setPasses = 0;
    world.device.draws = 0;
    for (auto _ : state)
    {
        // Sorting works in place, so the list is refilled from the untouched copy; otherwise each
        // sort after the first would get sorted input. Both variants pay for this copy.
        list.resize_uninitialized(0);
        for (const RenderObjectData& object : world.arrival)
            list.push_back(object);
        if (sorted)
            std::sort(list.begin(), list.end(), DeferredLightingObjectLess);
        // The outputs start fresh for each pass, so nothing carries over from the iteration
        // before.
        leftovers.resize_uninitialized(0);
        bool leftoverReceivers = false;
        DeferredReceiverBounds bounds;
        RenderTexture* normals = DeferredLightingLoop::RenderBasePass(loop, list, 100.0f, nullptr, world.table,
                                                                      leftovers, leftoverReceivers, bounds);
        // The normals texture goes back to the pool in each iteration; otherwise the run would
        // hold on to one more buffer per pass.
        GetTempBufferPool().ReleaseTempBuffer(normals);
    }
    state.counters["setpasses/pass"] = double(world.device.setPasses) / double(state.iterations());
    state.counters["draws/pass"] = double(world.device.draws) / double(state.iterations());
}
BENCHMARK(BM_DeferredBasePass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
} // namespace
