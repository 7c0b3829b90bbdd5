#include "Runtime/CameraRendering/tests/RenderLoopTestSupport.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <cstdio>
#include <limits>

void LoopRecordingDevice::SetColor(const float color[4])
{
    // The red component kept here is what MakeRecord later reads as the pass marker. A pass that
    // sets no colour leaves the previous marker standing.
    for (int i = 0; i < 4; ++i)
        m_Color[i] = color[i];
    BatchRecordingGfxDevice::SetColor(color);
}

void LoopRecordingDevice::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    const MaterialPropertyBlockProperty* properties = block.GetProperties();
    for (size_t i = 0; i < block.GetPropertyCount(); ++i)
    {
        const MaterialPropertyBlockProperty& p = properties[i];
        // Only plain four-float vectors are kept; matrices, single floats and textures in the
        // block are passed over.
        if (p.rows == 1 && p.columns == 4 && p.textureDimension == 0)
        {
            // The offset counts floats, not bytes: offset 8 reads values 8 to 11.
            const float* v = block.GetValues() + p.offset;
            // A later block overwrites a name it carries and leaves the other entries alone, so a
            // value seen here may come from an earlier draw.
            m_AppliedVectors[p.nameIndex] = Vector4f(v[0], v[1], v[2], v[3]);
        }
    }
    BatchRecordingGfxDevice::SetMaterialProperties(block);
}

void LoopRecordingDevice::SetLODFade(float fade)
{
    m_LODFades.push_back(fade);
    BatchRecordingGfxDevice::SetLODFade(fade);
}

// The states this device made are its deque entries (see RecordingGfxDevice::Create*State).
void LoopRecordingDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    LoopStencilRecord record;
    // A null state is still logged, with a default state in the record, unlike the raster, depth
    // and blend setters, which log nothing for null.
    if (state != nullptr)
        record.state = *reinterpret_cast<const GfxStencilState*>(state);
    record.ref = stencilRef;
    // The counts serve as indices: with two raster states logged so far, rasterCount is 2 and the
    // next one lands in m_RasterSets[2].
    record.rasterCount = m_RasterSets.size();
    record.depthCount = m_DepthSets.size();
    int fade = -1;
    // Without a built-in of this name, the record keeps its zero fade.
    if (FindBuiltinVectorParam("orvex_LightmapFade", &fade))
        record.lightmapFade = GetBuiltinParamValues().GetVector(fade);
    m_StencilSets.push_back(record);
    BatchRecordingGfxDevice::SetStencilState(state, stencilRef);
}

void LoopRecordingDevice::SetRasterState(const DeviceRasterState* state)
{
    if (state != nullptr)
        m_RasterSets.push_back(*reinterpret_cast<const GfxRasterState*>(state));
    BatchRecordingGfxDevice::SetRasterState(state);
}

void LoopRecordingDevice::SetDepthState(const DeviceDepthState* state)
{
    if (state != nullptr)
        m_DepthSets.push_back(*reinterpret_cast<const GfxDepthState*>(state));
    BatchRecordingGfxDevice::SetDepthState(state);
}

void LoopRecordingDevice::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state != nullptr)
        m_BlendSets.push_back(*reinterpret_cast<const GfxBlendState*>(state));
    BatchRecordingGfxDevice::SetBlendState(state, alphaRef);
}

void LoopRecordingDevice::ImmediateEnd()
{
    ++m_ImmediateDraws;
    BatchRecordingGfxDevice::ImmediateEnd();
}

// Copies the device's state by value, so later state changes leave the record as it was. The
// caller fills in the subset and, for batches, the count.
LoopDrawRecord LoopTestRenderer::MakeRecord() const
{
    LoopDrawRecord record;
    record.renderer = this;
    record.passMarker = m_Device.m_Color[0];
    record.scissorOn = m_Device.m_ScissorOn;
    // 48: the built-in caster bias vector.
    const Vector4f& bias = m_Device.GetBuiltinParamValues().GetVector(48);
    for (int i = 0; i < 4; ++i)
    {
        record.scissorRect[i] = m_Device.m_ScissorRect[i];
        record.casterBias[i] = bias.GetPtr()[i];
    }
    return record;
}

void LoopTestRenderer::Render(int subsetIndex, const VertexChannelBindings&)
{
    LoopDrawRecord record = MakeRecord();
    record.subset = subsetIndex;
    m_Device.m_LoopDraws.push_back(record);
}

// One call makes one record however many instances it carries: three instances give a single
// record with count 3.
void LoopTestRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count,
                                      const VertexChannelBindings&, bool dynamicBatchingAllowed)
{
    LoopDrawRecord record = MakeRecord();
    // The first instance speaks for the whole batch, so count must be at least 1.
    record.subset = instances[0].subMeshIndex;
    record.count = count;
    lastDynamicBatchingAllowed = dynamicBatchingAllowed;
    m_Device.m_LoopDraws.push_back(record);
}

void RenderLoopTestBase::SetUp()
{
    CullingTestBase::SetUp();
    // Null stands for no device before the test; TearDown hands the same value back.
    m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&m_Device);
    Shader::CreateStaticTables();
    m_Camera = &MakeCamera(Vector3f(0.0f, 0.0f, 0.0f));
    m_Results.activeLights = &m_ActiveLights;
    // enough for every test: the lists point into the node array
    m_Results.nodes.reserve(64);
}

void RenderLoopTestBase::TearDown()
{
    m_Results.activeLights = nullptr;
    // Nodes hold raw pointers to the renderers, so they are emptied before the renderers are
    // freed.
    m_Results.nodes.resize_uninitialized(0);
    m_Renderers.clear();
    // materials first: they hold their shaders
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroySingleObject(*it);
    m_Objects.clear();
    for (GameObject* gameObject : m_LightObjects)
        DestroyObjectChecked(gameObject, false);
    m_LightObjects.clear();
    CullingTestBase::TearDown();
    // m_Device is a member of the fixture, so the global pointer must leave it before the fixture
    // goes. This comes last because the destruction above still runs with the recording device
    // installed.
    SetGfxDevice(m_PreviousDevice);
}

Shader* RenderLoopTestBase::MakeShader(const std::string& subShaderBody, const std::string& subShaderTags,
                                       const std::string& name)
{
    const std::string text = "Shader \"" + name + "\" { SubShader { " +
                             (subShaderTags.empty() ? std::string() : "Tags { " + subShaderTags + " } ") +
                             subShaderBody + " } }";
    auto* shader =
        static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScriptText(text.c_str());
    // A material can only be made from an existing shader, so it always lands later in this list,
    // and the reverse walk in TearDown reaches it first.
    m_Objects.push_back(shader);
    return shader;
}

Material* RenderLoopTestBase::MakeMaterial(Shader* shader)
{
    Material* material = Material::CreateMaterial(shader, 0);
    m_Objects.push_back(material);
    return material;
}

std::string RenderLoopTestBase::PassWithMarker(const char* lightMode, float marker)
{
    // Longer text would be cut off by snprintf. %g keeps six significant digits: 0.1f is written
    // as 0.1, but 0.1234567 becomes 0.123457, so markers should be short numbers.
    char text[160];
    if (lightMode != nullptr && lightMode[0] != '\0')
        std::snprintf(text, sizeof(text), "Pass { Tags { \"LightMode\"=\"%s\" } Color (%g,0,0,1) } ",
                      lightMode, double(marker));
    else
        std::snprintf(text, sizeof(text), "Pass { Color (%g,0,0,1) } ", double(marker));
    return text;
}

LoopTestRenderer& RenderLoopTestBase::AddNode(const Vector3f& center,
                                              std::initializer_list<Material*> materials, float extent)
{
    // Each renderer has its own allocation, so the node's pointer and the returned reference
    // survive growth of this vector.
    m_Renderers.push_back(std::make_unique<LoopTestRenderer>(m_Device));
    LoopTestRenderer& renderer = *m_Renderers.back();
    // A null material keeps its slot as instance ID 0, so the material indices still match the
    // list the test passed.
    for (Material* material : materials)
        renderer.materials.push_back(PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0));
    EXPECT_LT(m_Results.nodes.size(), m_Results.nodes.capacity()) << "the lists point into the node array";
    VisibleNode& node = *m_Results.nodes.push_back_slot();
    node.worldMatrix.SetTranslate(center);
    // The world box sits at the centre and the local box at the origin, with equal extents,
    // because the world matrix only translates.
    node.worldAABB = AABB(center, Vector3f(extent, extent, extent));
    node.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(extent, extent, extent));
    node.transformType = 0;
    node.renderer = &renderer;
    node.lodFade = 0.0f;
    node.lightData = 0;
    return renderer;
}

Light* RenderLoopTestBase::MakeLight(LightType type, const Vector3f& position, float range)
{
    GameObject* gameObject = CreateGameObject("Loop Light", 1, 0, "Transform", nullptr);
    // Listed before the light component is added, so TearDown destroys the object whatever happens
    // next.
    m_LightObjects.push_back(gameObject);
    std::string error;
    Component* component = AddComponentChecked(*gameObject, Light::kClassID, nullptr, nullptr, &error);
    EXPECT_NE(component, nullptr) << error;
    Light* light = static_cast<Light*>(component);
    light->SetType(type);
    light->SetRange(range);
    gameObject->QueryComponent<Transform>()->SetPosition(position);
    return light;
}

void RenderLoopTestBase::AddActiveLight(Light& light, int group, const Rectf& screenRect)
{
    ActiveLight& r = *m_ActiveLights.AddRecord();
    r = ActiveLight{};
    r.light = &light;
    r.shadowsVisible = 1;
    r.isOnScreen = 1;
    r.lightmappingKind = kActiveLightRealtime;
    r.cullingMask = light.GetCullingMask();
    r.renderMode = light.GetRenderMode();
    r.lightType = light.GetType();
    r.baseImportance = light.GetIntensity();
    r.fade = 1.0f;
    // Directional lights reach everywhere: their box is infinite and the screenRect argument is
    // ignored.
    if (group == kActiveLightGroupDirectional)
    {
        const float inf = std::numeric_limits<float>::infinity();
        r.boundingBox = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
        r.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        // The new record is already counted, so a size of 1 means it is the first. A directional
        // light added after any other does not set the flag.
        if (m_ActiveLights.lights.size() == 1)
            m_ActiveLights.hasMainLight = 1;
    }
    else
    {
        const float range = light.GetRange();
        r.boundingBox = AABB(light.GetWorldPosition(), Vector3f(range, range, range));
        r.spherePosition = light.GetWorldPosition();
        r.sphereRange = range;
        r.screenRect = screenRect;
    }
    // Only a count per group is kept, with no positions, which is why lights must be added in
    // group order.
    ++m_ActiveLights.numLights[group];
}

// Builds one flat light list plus offsets into it. Two nodes and three lights give offsets 0, 3, 6
// and light indices 0, 1, 2, 0, 1, 2, with second values 1.0, 0.9, 0.8 for each node.
void RenderLoopTestBase::AssignAllLightsToNodes()
{
    // Both lists start afresh, so the method can be called again after more nodes or lights are
    // added.
    m_Results.perObjectLightOffsets.resize_uninitialized(0);
    m_Results.perObjectLights.resize_uninitialized(0);
    for (size_t n = 0; n < m_Results.nodes.size(); ++n)
    {
        m_Results.perObjectLightOffsets.push_back(uint32_t(m_Results.perObjectLights.size()));
        for (size_t l = 0; l < m_ActiveLights.lights.size(); ++l)
            m_Results.perObjectLights.push_back(PerObjectLightEntry{int32_t(l), 1.0f - 0.1f * float(l)});
        m_Results.nodes[n].lightData = 1;
    }
    // The closing offset ends the last node's range: node n owns the entries from offset n up to
    // offset n + 1.
    m_Results.perObjectLightOffsets.push_back(uint32_t(m_Results.perObjectLights.size()));
}

void RenderLoopTestBase::Run(int path)
{
    // Only the draw log restarts; state sets, LOD fades and applied vectors pile up over several
    // runs.
    m_Device.m_LoopDraws.clear();
    Loop().Run(path, m_Results, nullptr);
}

std::vector<float> RenderLoopTestBase::DrawnMarkers() const
{
    std::vector<float> markers;
    for (const LoopDrawRecord& draw : m_Device.m_LoopDraws)
        markers.push_back(draw.passMarker);
    return markers;
}
