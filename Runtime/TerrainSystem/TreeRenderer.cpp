#include "Runtime/TerrainSystem/TreeRenderer.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/IntermediateRenderer.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/PerlinNoise.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/TerrainSystem/ImposterRenderTexture.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TreeBillboards.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"
#include "Runtime/TerrainSystem/TreeInstanceTree.h"
#include "Runtime/TerrainSystem/TreeInstanceRenderers.h"
#include "Runtime/TerrainSystem/TreeLighting.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr int kTreeRendererHideFlags = 61;

struct TreeProperties
{
    FastPropertyName mainTex{"_MainTex"};
    FastPropertyName bendTree{"_TerrainEngineBendTree"};
    FastPropertyName instanceColor{"_TreeInstanceColor"};
    FastPropertyName instanceScale{"_TreeInstanceScale"};
    FastPropertyName squashNormal{"_SquashPlaneNormal"};
    FastPropertyName squashAmount{"_SquashAmount"};
    FastPropertyName wind{"_Wind"};
    FastPropertyName cameraRight{"_TreeBillboardCameraRight"};
    FastPropertyName cameraUp{"_TreeBillboardCameraUp"};
    FastPropertyName cameraFront{"_TreeBillboardCameraFront"};
    FastPropertyName cameraPos{"_TreeBillboardCameraPos"};
    FastPropertyName distances{"_TreeBillboardDistances"};
};

const TreeProperties& TreeShaderProperties()
{
    static const TreeProperties s_Properties;
    return s_Properties;
}

float TreeHorizontalDistanceSquared(const Vector3f& point, const AABB& box)
{
    const Vector3f low = box.GetMin();
    const Vector3f high = box.GetMax();
    const float dx = std::max({low.x - point.x, 0.0f, point.x - high.x});
    const float dz = std::max({low.z - point.z, 0.0f, point.z - high.z});
    return dx * dx + dz * dz;
}

uint8_t TreeColorProduct8(uint8_t a, uint8_t b)
{
    return uint8_t((uint32_t(a) * (uint32_t(b) + 1)) >> 8);
}

Shader* FindTreeShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}
} // namespace

// ---- frame values ----

TreeRenderer::Distances TreeRenderer::ComputeDistances(float treeDistance, float billboardDistance, float crossFade,
                                                       bool renderTextures)
{
    Distances d;
    d.tree = treeDistance;
    d.billboard = billboardDistance;
    if (renderTextures)
    {
        d.billboard = std::min(billboardDistance, treeDistance);
        d.crossFade = crossFade < 0.0f ? 0.0f : std::min(crossFade, treeDistance - d.billboard);
    }
    else
    {
        d.tree = billboardDistance;
        d.crossFade = 0.0f;
    }
    d.meshRange = d.billboard + d.crossFade;
    return d;
}

float TreeRenderer::ComputeFade(float distance, float meshRange, float crossFade)
{
    if (std::fabs(crossFade) <= 1e-6f)
        return 1.0f;
    const float u = std::clamp((meshRange - distance) / crossFade, 0.0f, 1.0f);
    return 3.0f * u * u - 2.0f * u * u * u;
}

Matrix4x4f TreeRenderer::ComputeBendMatrix(const Vector3f& position, const Vector4f& wind, float fade,
                                           float bendFactor, float time)
{
    const float h = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    const float p = PerlinNoise2D(0.22f * position.x - 4.7f * time, 9.005f * position.x);
    const float q = PerlinNoise2D(0.22f * position.z - 4.3f * time, 9.005f * position.z);
    const float a = (p + 0.69f) / 1.483f;
    const float b = (q + 0.69f) / 1.483f;
    const float k = fade * bendFactor * 0.017453292f * wind.w;
    const Quaternionf noise = EulerToQuaternion(Vector3f(0.7f * a * k, 0.0f, 0.5f * b * k));
    Quaternionf bend(0.0f, 0.0f, 0.0f, 1.0f);
    if (h > 1e-5f)
        bend = AxisAngleToQuaternion(Vector3f(wind.z / h, 0.0f, -wind.x / h),
                                     7.0f * fade * bendFactor * h * 0.017453292f);
    Matrix4x4f out;
    QuaternionToMatrix4x4(bend * noise, out);
    return out;
}

// ---- life ----

TreeRenderer::TreeRenderer(TerrainData& terrainData, const Vector3f& terrainPosition)
{
    TreeDatabase& database = terrainData.GetTreeDatabase();
    const auto& prototypes = database.GetPrototypes();
    if (std::none_of(prototypes.begin(), prototypes.end(),
                     [](const TreeDatabase::Prototype& p) { return p.kind != kTreeKindUnusable; }))
        return;
    m_Database = &database;
    m_TerrainSize = terrainData.GetHeightmap().GetSize();
    m_TerrainOrigin = terrainPosition;
    m_Imposter = std::make_unique<TreeImposterRenderer>(database);
    m_ImposterMadeWithRenderTextures = RenderTexturesAvailable();

    Shader* shader = FindTreeShader("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
        shader = FindTreeShader("Diffuse");
    }
    m_BillboardMaterial = Material::CreateMaterial(shader, kTreeRendererHideFlags);
    if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(TreeShaderProperties().mainTex.index))
        m_BillboardMaterial->SetTexture(TreeShaderProperties().mainTex.index, m_Imposter->GetCurrentTexture());

    if (!database.GetInstances().empty())
    {
        m_InstanceTree = BuildTreeInstanceTree(database, m_TerrainOrigin, m_TerrainSize, kTreeInstanceLeafSize);
        CreateInstanceRenderers();
    }
}

TreeRenderer::~TreeRenderer()
{
    ReleaseInstanceRenderers();
    if (m_DynamicBillboardMesh != nullptr)
        DestroySingleObject(m_DynamicBillboardMesh);
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
    m_Imposter.reset();
    // The leaves destroy their billboard meshes.
    m_InstanceTree.reset();
}

void TreeRenderer::OnTerrainChanged()
{
    if (m_Database != nullptr)
    {
        m_InstanceTree = BuildTreeInstanceTree(*m_Database, m_TerrainOrigin, m_TerrainSize, kTreeInstanceLeafSize);
        m_UsedCells.clear();
    }
    m_MeshList.clear();
    m_Dirty = true;
}

void TreeRenderer::SetLightProbeRange(int32_t first, int32_t count)
{
    if (first == m_LightProbeFirst && count == m_LightProbeCount)
        return;
    m_LightProbeFirst = first;
    m_LightProbeCount = count;
    for (auto& renderer : m_LegacyRenderers)
        renderer->ApplyLightProbeRange(first, count);
}

LegacyTreeInstanceRenderer* TreeRenderer::GetInstanceRenderer(uint32_t instance) const
{
    if (instance >= m_InstanceSlots.size() || m_InstanceSlots[instance] < 0)
        return nullptr;
    return m_LegacyRenderers[size_t(m_InstanceSlots[instance])].get();
}

// ---- instance renderers ----

void TreeRenderer::CreateInstanceRenderers()
{
    if (m_Database == nullptr)
        return;
    const auto& instances = m_Database->GetInstances();
    const auto& prototypes = m_Database->GetPrototypes();
    m_InstanceSlots.assign(instances.size(), -1);
    m_SquaredDistances.assign(instances.size(), 0.0f);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const TreeInstance& instance = instances[i];
        if (instance.index < 0 || size_t(instance.index) >= prototypes.size())
            continue;
        const TreeDatabase::Prototype& prototype = prototypes[size_t(instance.index)];
        // Trees of LOD-group prototypes are not drawn by this renderer yet.
        if (prototype.kind != kTreeKindLegacyMesh || prototype.mesh == nullptr)
            continue;
        const Vector3f position = TreeInstanceWorldPosition(instance.position, m_TerrainOrigin, m_TerrainSize);
        const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
        const AABB local(Scale(prototype.bounds.GetCenter(), scale), Scale(prototype.bounds.GetExtent(), scale));
        Matrix4x4f matrix;
        matrix.SetTranslate(position);
        auto renderer = std::make_unique<LegacyTreeInstanceRenderer>(*this, uint32_t(i), prototype.mesh,
                                                                     prototype.materials);
        renderer->SetMatrixAndBounds(matrix, local, PPtr<Material>(), std::max(m_Layer, 0), 1, true);
        renderer->disabled = instance.widthScale == 0.0f || instance.heightScale == 0.0f;
        renderer->ApplyLightProbeRange(m_LightProbeFirst, m_LightProbeCount);
        m_InstanceSlots[i] = int32_t(m_LegacyRenderers.size());
        m_LegacyBounds.push_back(AABB(local.GetCenter() + position, local.GetExtent()));
        m_LegacyRenderers.push_back(std::move(renderer));
    }
}

void TreeRenderer::ReleaseInstanceRenderers()
{
    m_LegacyRenderers.clear();
    m_LegacyBounds.clear();
    m_InstanceSlots.clear();
    m_MeshList.clear();
}

void TreeRenderer::CollectSceneNodes(CullResults& results) const
{
    for (uint32_t instance : m_MeshList)
    {
        const int32_t slot = m_InstanceSlots[instance];
        const LegacyTreeInstanceRenderer& renderer = *m_LegacyRenderers[size_t(slot)];
        if (renderer.disabled)
            continue;
        SceneNode node;
        node.renderer = m_LegacyRenderers[size_t(slot)].get();
        node.layer = uint32_t(std::max(m_Layer, 0));
        const size_t at = size_t(results.treeNodeCount);
        if (results.treeNodes.size() > at)
            results.treeNodes[at] = node;
        else
            results.treeNodes.push_back(node);
        if (results.treeBounds.size() > at)
            results.treeBounds[at] = m_LegacyBounds[size_t(slot)];
        else
            results.treeBounds.push_back(m_LegacyBounds[size_t(slot)]);
        ++results.treeNodeCount;
    }
}

// ---- per frame ----

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance,
                          float billboardDistance, float crossFade, int, int layer)
{
    if (m_Database == nullptr)
        return;
    if (m_Dirty)
    {
        ReleaseInstanceRenderers();
        CreateInstanceRenderers();
        m_Dirty = false;
    }
    m_Layer = layer;
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), m_Planes);
    if (m_InstanceTree == nullptr)
    {
        m_MeshList.clear();
        return;
    }

    SetInternalRenderTextureUse(true);
    const bool renderTextures = RenderTexturesAvailable();
    if (renderTextures != m_ImposterMadeWithRenderTextures)
    {
        m_Imposter = std::make_unique<TreeImposterRenderer>(*m_Database);
        m_ImposterMadeWithRenderTextures = renderTextures;
        if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(TreeShaderProperties().mainTex.index))
            m_BillboardMaterial->SetTexture(TreeShaderProperties().mainTex.index, m_Imposter->GetCurrentTexture());
    }
    m_Distances = ComputeDistances(treeDistance, billboardDistance, crossFade, renderTextures);
    const Transform& transform = camera.GetGameObject().GetTransform();
    m_CameraPosition = transform.GetPosition();
    m_CameraForward = transform.TransformDirection(Vector3f(0, 0, 1));

    for (TreeInstanceTreeNode* cell : m_UsedCells)
        if (cell->meshUse == 1)
            cell->meshUse = -1;
    std::vector<TreeInstanceTreeNode*> previous;
    previous.swap(m_UsedCells);
    m_MeshList.clear();
    m_BillboardList.clear();
    CullInstanceTree(*m_InstanceTree);
    // Leaves drawn last frame and not this one lose their mesh.
    for (TreeInstanceTreeNode* cell : previous)
        if (cell->meshUse == -1)
        {
            if (cell->billboardMesh != nullptr)
                DestroySingleObject(cell->billboardMesh);
            cell->billboardMesh = nullptr;
            cell->meshUse = 0;
        }
    std::stable_sort(m_BillboardList.begin(), m_BillboardList.end(), [this](uint32_t a, uint32_t b) {
        return m_SquaredDistances[a] > m_SquaredDistances[b];
    });

    PublishTreeLights(lights);

    const bool canRender = m_Imposter != nullptr && m_Imposter->IsValid();
    if (canRender && m_Imposter->UpdateImposters(camera) && m_BillboardMaterial != nullptr &&
        m_BillboardMaterial->HasProperty(TreeShaderProperties().mainTex.index))
        m_BillboardMaterial->SetTexture(TreeShaderProperties().mainTex.index, m_Imposter->GetCurrentTexture());
    SetBillboardShaderProperties(camera, m_Distances.tree * m_Distances.tree);
    if (canRender)
    {
        for (TreeInstanceTreeNode* cell : m_UsedCells)
            if (cell->billboardMesh != nullptr)
                DrawBillboardMesh(*cell->billboardMesh, camera);
        if (!m_BillboardList.empty())
        {
            if (m_DynamicBillboardMesh == nullptr)
            {
                m_DynamicBillboardMesh =
                    static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
                m_DynamicBillboardMesh->Reset();
                m_DynamicBillboardMesh->SetHideFlags(kTreeRendererHideFlags);
                m_DynamicBillboardMesh->MarkDynamic();
            }
            TreeBillboardSource source{m_Database, &m_Imposter->GetRectangles(), m_TerrainOrigin, m_TerrainSize};
            GenerateTreeBillboardMesh(*m_DynamicBillboardMesh, source, m_BillboardList, true);
            DrawBillboardMesh(*m_DynamicBillboardMesh, camera);
        }
    }
    UpdateMeshTrees(camera);
    SetInternalRenderTextureUse(false);
}

void TreeRenderer::CullInstanceTree(TreeInstanceTreeNode& node)
{
    const float treeSquared = m_Distances.tree * m_Distances.tree;
    const float meshSquared = m_Distances.meshRange * m_Distances.meshRange;
    const float d2 = TreeHorizontalDistanceSquared(m_CameraPosition, node.bounds);
    if (d2 > treeSquared)
        return;
    if (!node.IsLeaf())
    {
        const float s = Dot(node.splitNormal, m_CameraPosition) + node.splitDistance;
        if (s > 0.0f)
        {
            CullInstanceTree(*node.secondChild);
            CullInstanceTree(*node.firstChild);
        }
        else
        {
            CullInstanceTree(*node.firstChild);
            CullInstanceTree(*node.secondChild);
        }
        return;
    }
    if (d2 > meshSquared)
    {
        // The whole leaf lies in the billboard band.
        if (m_Imposter != nullptr && m_Imposter->IsValid() && IntersectAABBPlanes(node.bounds, m_Planes))
        {
            TreeBillboardSource source{m_Database, &m_Imposter->GetRectangles(), m_TerrainOrigin, m_TerrainSize};
            node.currentSector = GetTreeBillboardSector(m_CameraPosition, node.bounds);
            EnsureCellBillboardMesh(node, source);
            m_UsedCells.push_back(&node);
            SortCellBillboards(node, source);
        }
        return;
    }
    const auto& instances = m_Database->GetInstances();
    const auto& prototypes = m_Database->GetPrototypes();
    for (uint32_t index : node.instances)
    {
        const TreeInstance& instance = instances[index];
        const Vector3f position = TreeInstanceWorldPosition(instance.position, m_TerrainOrigin, m_TerrainSize);
        const float dx = position.x - m_CameraPosition.x;
        const float dz = position.z - m_CameraPosition.z;
        const float distance = dx * dx + dz * dz;
        m_SquaredDistances[index] = distance;
        if (distance >= treeSquared)
            continue;
        if (distance < meshSquared)
        {
            m_MeshList.push_back(index);
            continue;
        }
        const TreeDatabase::Prototype& prototype = prototypes[size_t(instance.index)];
        const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
        const AABB box(position + Scale(prototype.bounds.GetCenter(), scale),
                       Scale(prototype.bounds.GetExtent(), scale));
        if (IntersectAABBPlanes(box, m_Planes))
            m_BillboardList.push_back(index);
        else
            m_MeshList.push_back(index);
    }
}

void TreeRenderer::SetBillboardShaderProperties(const Camera& camera, float treeDistanceSquared)
{
    if (m_Imposter == nullptr || !m_Imposter->IsValid())
        return;
    const TreeProperties& p = TreeShaderProperties();
    const Matrix4x4f& m = m_Imposter->GetCameraToWorld();
    float tilt = 0.0f, fade = 0.0f;
    m_Imposter->GetBillboardFade(tilt, fade);
    const Vector3f position = camera.GetGameObject().GetTransform().GetPosition();
    const float right[4] = {m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0.0f};
    const float up[4] = {m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), fade};
    const float front[4] = {m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0.0f};
    const float cameraPosition[4] = {position.x, position.y, position.z, tilt};
    const float distances[4] = {treeDistanceSquared, 0.0f, 0.0f, 0.0f};
    m_BillboardProperties.Clear();
    m_BillboardProperties.AddPropertyVector(p.cameraRight.index, right);
    m_BillboardProperties.AddPropertyVector(p.cameraUp.index, up);
    m_BillboardProperties.AddPropertyVector(p.cameraFront.index, front);
    m_BillboardProperties.AddPropertyVector(p.cameraPos.index, cameraPosition);
    m_BillboardProperties.AddPropertyVector(p.distances.index, distances);
}

void TreeRenderer::DrawBillboardMesh(Mesh& mesh, Camera& camera)
{
    if (m_BillboardMaterial == nullptr)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    MeshIntermediateRenderer* renderer =
        CreateMeshIntermediateRenderer(identity, &mesh, mesh.GetLocalAABB(),
                                       PPtr<Material>(m_BillboardMaterial->GetInstanceID()), m_Layer, 1, true, 0, &camera);
    if (renderer != nullptr)
        renderer->GetInlinePropertyBlock() = m_BillboardProperties;
}

void TreeRenderer::UpdateMeshTrees(const Camera&)
{
    const TreeProperties& p = TreeShaderProperties();
    float tilt = 0.0f, factor = 1.0f;
    if (m_Imposter != nullptr && m_Imposter->IsValid())
        m_Imposter->GetBillboardFade(tilt, factor);
    TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? time->GetTimeSinceLevelLoad() : 0.0f;
    const float meshSquared = m_Distances.meshRange * m_Distances.meshRange;

    std::vector<uint32_t> kept;
    kept.reserve(m_MeshList.size());
    for (uint32_t index : m_MeshList)
        if (index < m_InstanceSlots.size() && m_InstanceSlots[index] != -1 && m_SquaredDistances[index] < meshSquared)
            kept.push_back(index);
    m_MeshList.swap(kept);

    const auto& instances = m_Database->GetInstances();
    const auto& prototypes = m_Database->GetPrototypes();
    const WindZoneNode& windZones = GetWindZoneList();
    for (uint32_t index : m_MeshList)
    {
        LegacyTreeInstanceRenderer& renderer = *m_LegacyRenderers[size_t(m_InstanceSlots[index])];
        const TreeInstance& instance = instances[index];
        const TreeDatabase::Prototype& prototype = prototypes[size_t(instance.index)];
        const Vector3f position = TreeInstanceWorldPosition(instance.position, m_TerrainOrigin, m_TerrainSize);
        const float fade = ComputeFade(std::sqrt(m_SquaredDistances[index]), m_Distances.meshRange, m_Distances.crossFade);
        const ColorRGBA32 lit(TreeColorProduct8(instance.color.r, instance.lightmapColor.r),
                              TreeColorProduct8(instance.color.g, instance.lightmapColor.g),
                              TreeColorProduct8(instance.color.b, instance.lightmapColor.b),
                              TreeColorProduct8(instance.color.a, instance.lightmapColor.a));
        const float colour[4] = {lit.r / 255.0f, lit.g / 255.0f, lit.b / 255.0f, lit.a / 255.0f};
        const Vector4f wind = ComputeWindForce(windZones, AABB(position, Vector3f(0, 0, 0)));
        const float squash = fade + (1.0f - fade) * 0.04f;
        const Matrix4x4f bend = ComputeBendMatrix(position, wind, fade, prototype.bendFactor, t);

        MaterialPropertyBlock& block = renderer.GetInlinePropertyBlock();
        block.Clear();
        block.AddPropertyMatrix(p.bendTree.index, bend.GetPtr());
        block.AddPropertyVector(p.instanceColor.index, colour);
        const float scale[4] = {instance.widthScale, instance.heightScale, instance.widthScale, 1.0f};
        block.AddPropertyVector(p.instanceScale.index, scale);
        const float squashNormal[4] = {m_CameraForward.x, m_CameraForward.y, m_CameraForward.z,
                                       0.5f * prototype.treeWidth * instance.widthScale * factor};
        block.AddPropertyVector(p.squashNormal.index, squashNormal);
        block.AddPropertyFloat(p.squashAmount.index, squash);
        const float windValue[4] = {wind.x, wind.y, wind.z, wind.w};
        block.AddPropertyVector(p.wind.index, windValue);
        block.ComputeHash();
        renderer.UseInlinePropertyBlock();
        renderer.SetCastShadows(fade >= 1.0f ? 1 : 0);
        renderer.SetReceiveShadows(fade >= 1.0f);
        renderer.fade = fade;
    }
}
