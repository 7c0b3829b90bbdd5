#pragma once
// The render loop tests' pieces: a device that records what reached it (the fixed-function colour
// each pass sets marks which pass drew, the per-object values applied, LOD fades), a renderer
// that draws nothing but logs every Render and RenderMultiple with the device's state, and a
// fixture that makes a camera, shaders, materials, lights and visible nodes, and runs the
// camera's render loop on hand-made culling results.

#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/tests/CameraCullingTestSupport.h"
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/QueueRenderable.h"
#include "Runtime/MeshRendering/BatchMeshInterfaces.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Material;
class Shader;

// One draw as the device saw it.
struct LoopDrawRecord
{
    const BaseRenderer* renderer = nullptr;
    int subset = 0;
    // The red component of the pass's fixed-function colour: the tests' pass marker.
    float passMarker = -1.0f;
    bool scissorOn = false;
    int32_t scissorRect[4] = {0, 0, 0, 0};
    // How many objects this draw carried (RenderMultiple), 1 for Render.
    size_t count = 1;
    // The device's built-in "orvex_LightShadowBias" slot while the draw ran.
    float casterBias[4] = {0, 0, 0, 0};
};

// One stencil set-up as the device saw it, with the lightmap fade in force then.
struct LoopStencilRecord
{
    GfxStencilState state;
    int32_t ref = 0;
    Vector4f lightmapFade{0.0f, 0.0f, 0.0f, 0.0f};
    // How many raster and depth states had been set before this one (the next ones go with it).
    size_t rasterCount = 0;
    size_t depthCount = 0;
};

class LoopRecordingDevice : public BatchRecordingGfxDevice
{
public:
    void SetColor(const float color[4]) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    void SetLODFade(float fade) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void ImmediateEnd() override;
    // A lost device when set (special renders return without rendering).
    bool IsValidState() override { return !m_ReportInvalidState; }

    float m_Color[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    // Every built-in vector of the applied per-object blocks, by name ID: the last value.
    std::map<int32_t, Vector4f> m_AppliedVectors;
    std::vector<float> m_LODFades;
    std::vector<LoopDrawRecord> m_LoopDraws;
    // Every stencil, raster, depth and blend state set, in order (states made by this device).
    std::vector<LoopStencilRecord> m_StencilSets;
    std::vector<GfxRasterState> m_RasterSets;
    std::vector<GfxDepthState> m_DepthSets;
    std::vector<GfxBlendState> m_BlendSets;
    int m_ImmediateDraws = 0;
    bool m_ReportInvalidState = false;
};

class LoopTestRenderer : public BaseRenderer, public IBatchRenderNode
{
public:
    explicit LoopTestRenderer(LoopRecordingDevice& device) : BaseRenderer(kRendererMesh), m_Device(device) {}
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    bool SupportsBatching() const override { return batchable; }
    void RenderMultiple(const BatchInstanceData* instances, size_t count,
                        const VertexChannelBindings& channels, bool dynamicBatchingAllowed) override;
    const IBatchRenderNode* GetBatchRenderNode() const override { return this; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return int(materials.size()); }
    PPtr<Material> GetMaterial(int index) const override { return materials[size_t(index)]; }
    void UpdateTransformInfo() override {}
    uint8_t GetRendererKind() const override { return kRenderNodeMeshRenderer; }
    int32_t GetStaticBatchKey() const override { return staticBatchKey; }
    void SetShadowsOnly() { m_CastShadows = 3; }
    void SetStaticLightmap(uint16_t index, const Vector4f& scaleOffset)
    {
        m_LightmapIndex[0] = index;
        m_LightmapST[0] = scaleOffset;
    }

    std::vector<PPtr<Material>> materials;
    bool batchable = false;
    // Non-zero: statically batched under this key.
    int32_t staticBatchKey = 0;
    bool lastDynamicBatchingAllowed = false;

private:
    LoopDrawRecord MakeRecord() const;
    LoopRecordingDevice& m_Device;
};

// Counts its calls and remembers the queue range the loop was in.
class CountingQueueRenderable : public RenderManagerQueueRenderable
{
public:
    void RenderQueueRenderable(CullResults&, GlobalShaderState&) override { ++calls; }
    int calls = 0;
};

class RenderLoopTestBase : public CullingTestBase
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A shader of one subshader with the given body (its passes) and tags (inside the subshader's
    // Tags { }), and a material on it.
    Shader* MakeShader(const std::string& subShaderBody, const std::string& subShaderTags = "",
                       const std::string& name = "Test/Loop");
    Material* MakeMaterial(Shader* shader);
    // A pass with the light mode (empty: no tag) whose fixed-function colour's red is the marker.
    static std::string PassWithMarker(const char* lightMode, float marker);

    // A renderer owned by the fixture and its node in the results: a box at the centre.
    LoopTestRenderer& AddNode(const Vector3f& center, std::initializer_list<Material*> materials,
                              float extent = 0.5f);
    // A light at the position (directional lights point along the game object's +z).
    Light* MakeLight(LightType type, const Vector3f& position, float range = 10.0f);
    // The camera's record of the light, group as light culling would set it (in group order).
    void AddActiveLight(Light& light, int group, const Rectf& screenRect = Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    // Every node sees every active light (per-node lists as light assignment fills them).
    void AssignAllLightsToNodes();

    void Run(int path = 1);
    RenderLoop& Loop() { return *m_Camera->GetRenderLoop(); }
    // The draws in order, by pass marker.
    std::vector<float> DrawnMarkers() const;

    LoopRecordingDevice m_Device;
    Camera* m_Camera = nullptr;
    CullResults m_Results;
    ActiveLights m_ActiveLights;
    std::vector<std::unique_ptr<LoopTestRenderer>> m_Renderers;

private:
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_LightObjects;
    GfxDevice* m_PreviousDevice = nullptr;
};
