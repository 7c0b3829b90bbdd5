/*
 * Draws a terrain's trees, choosing for each between a mesh, a billboard and nothing. Render runs
 * once per camera: it rebuilds the instance renderers if the terrain changed, walks the instance
 * tree to sort legacy trees into a mesh list, a billboard list and whole-leaf billboard meshes,
 * then queues the billboards and fills the mesh trees' property blocks. CollectSceneNodes
 * afterwards hands the listed mesh trees and the LOD-group trees to culling. The Prepare methods
 * supply wind blocks to LOD-group renderers, computing each tree's wind on first use after a
 * collection. Instance indices tie the lists, slots and distances together, so these are rebuilt
 * together.
 */
#include "Runtime/TerrainSystem/TreeRenderer.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/IntermediateRenderer.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/MeshRendering/BillboardAsset.h"
#include "Runtime/MeshRendering/BillboardBatchManager.h"
#include "Runtime/MeshRendering/BillboardRenderer.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/PerlinNoise.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/TerrainSystem/ImposterRenderTexture.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TreeBillboards.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"
#include "Runtime/TerrainSystem/TreeInstanceTree.h"
#include "Runtime/TerrainSystem/TreeInstanceRenderers.h"
#include "Runtime/TerrainSystem/TreeLODDataSet.h"
#include "Runtime/TerrainSystem/Tree.h"
#include "Runtime/TerrainSystem/TreeLighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace
{
// Shared by the billboard material and the dynamic billboard mesh, the two objects this renderer
// creates directly and destroys in its destructor.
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
    // Built on the first call rather than during static initialisation, so the names are looked up
    // once.
    static const TreeProperties s_Properties;
    return s_Properties;
}

// Squared distance from a point to a box in the xz plane, 0 when the point is above, below or
// inside it. For a box from x = 10 to x = 20 and a point at x = 4, dx is max(6, 0, -16) = 6.
// Height is left out so that the tree ranges do not shrink for a camera high above the ground.
float TreeHorizontalDistanceSquared(const Vector3f& point, const AABB& box)
{
    const Vector3f low = box.GetMin();
    const Vector3f high = box.GetMax();
    const float dx = std::max({low.x - point.x, 0.0f, point.x - high.x});
    const float dz = std::max({low.z - point.z, 0.0f, point.z - high.z});
    return dx * dx + dz * dz;
}

// Multiplies two 8-bit fractions without a division. Adding 1 to b makes 255 act as exactly one:
// 200 with 255 gives 200 * 256 >> 8 = 200, 200 with 127 gives 100, and b = 0 gives 0.
uint8_t TreeColorProduct8(uint8_t a, uint8_t b)
{
    return uint8_t((uint32_t(a) * (uint32_t(b) + 1)) >> 8);
}

// The material has no "_WindQuality", or it is 0.
bool MaterialHasNoWind(const Material* material)
{
    static const FastPropertyName s_WindQuality("_WindQuality");
    if (material == nullptr)
        return true;
    const auto& floats = material->GetSavedProperties().m_Floats;
    const auto quality = floats.find(s_WindQuality);
    return quality == floats.end() || quality->second == 0.0f;
}

// Null when the renderer has no material slots or the first one does not resolve;
// MaterialHasNoWind takes that as no wind.
Material* FirstMaterial(const Renderer& renderer)
{
    return renderer.GetMaterialCount() > 0 ? DereferenceAs<Material>(renderer.GetMaterial(0).GetInstanceID())
                                           : nullptr;
}

// A mesh tree's block: the bend matrix, four vectors and a float.
constexpr size_t kMeshTreeBlockWords = 33;

// How a mesh tree's block stands against the words it must hold: the same words, the mesh-tree
// layout (its six properties in order) with the same bend, or anything else.
enum class MeshTreeBlockState
{
    // Nothing has to be written and the stored hash still holds.
    kSame,
    // The bend matrix, which has no in-place write in UpdateMeshTrees, is unchanged, so the other
    // five values can be overwritten where they are.
    kSameLayoutAndBend,
    // The block is cleared and built again; a new renderer's empty block lands here too.
    kOther,
};

// Compares bit patterns rather than numbers, so 0.0 and -0.0 count as different. That costs a
// needless write but never keeps a stale value.
MeshTreeBlockState CompareMeshTreeBlock(const MaterialPropertyBlock& block, const float* words)
{
    const TreeProperties& p = TreeShaderProperties();
    const int32_t names[6] = {p.bendTree.index,    p.instanceColor.index, p.instanceScale.index,
                              p.squashNormal.index, p.squashAmount.index,  p.wind.index};
    // Both counts are checked first, so the loop can read six properties and the comparisons 33
    // words without running past the block's end.
    if (block.GetPropertyCount() != 6 || block.GetValueCount() != kMeshTreeBlockWords)
        return MeshTreeBlockState::kOther;
    for (size_t i = 0; i < 6; ++i)
        if (block.GetProperties()[i].nameIndex != names[i])
            return MeshTreeBlockState::kOther;
    if (std::memcmp(block.GetValues(), words, kMeshTreeBlockWords * sizeof(float)) == 0)
        return MeshTreeBlockState::kSame;
    // The first 16 words are the bend matrix.
    return std::memcmp(block.GetValues(), words, 16 * sizeof(float)) == 0 ? MeshTreeBlockState::kSameLayoutAndBend
                                                                          : MeshTreeBlockState::kOther;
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
        // Billboards cannot start beyond the distance at which trees end.
        d.billboard = std::min(billboardDistance, treeDistance);
        // The cross-fade is cut to fit between the billboard and tree distances. With trees to
        // 100, billboards from 80 and a fade of 30, it becomes min(30, 20) = 20, so the mesh range
        // ends at 100 and not at 110.
        d.crossFade = crossFade < 0.0f ? 0.0f : std::min(crossFade, treeDistance - d.billboard);
    }
    else
    {
        // Without render textures there is no billboard band: trees stay meshes up to the
        // billboard distance and end there. Since the mesh range then equals the tree distance,
        // the cull finds no tree between the two.
        d.tree = billboardDistance;
        d.crossFade = 0.0f;
    }
    d.meshRange = d.billboard + d.crossFade;
    return d;
}

// How much of a mesh tree is left at a distance: 1 up to meshRange - crossFade, falling smoothly
// to 0 at meshRange. With a range of 100 and a fade of 20, distance 90 gives u = 0.5 and a result
// of 0.75 - 0.25 = 0.5.
float TreeRenderer::ComputeFade(float distance, float meshRange, float crossFade)
{
    // Without a cross-fade a mesh tree stays whole to the end of its range, and the division below
    // is avoided.
    if (std::fabs(crossFade) <= 1e-6f)
        return 1.0f;
    const float u = std::clamp((meshRange - distance) / crossFade, 0.0f, 1.0f);
    return 3.0f * u * u - 2.0f * u * u * u;
}

// Builds a tree's bend as two rotations: a steady lean with the horizontal wind, and a sway driven
// by noise that depends on the position and time. Both scale with fade and bendFactor, so a tree
// straightens as it nears the end of the mesh range.
Matrix4x4f TreeRenderer::ComputeBendMatrix(const Vector3f& position, const Vector4f& wind, float fade,
                                           float bendFactor, float time)
{
    const float h = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    // The factor 0.017453292 turns degrees into radians; the sway's strength comes from wind.w,
    // while the lean below uses the horizontal length h.
    const float k = fade * bendFactor * 0.017453292f * wind.w;
    Matrix4x4f out;
    // The lean needs both h and fade * bendFactor, the sway needs k. When neither can turn the
    // tree, the two noise samples and the quaternion work are skipped.
    if (k == 0.0f && (!(h > 1e-5f) || fade * bendFactor == 0.0f))
    {
        // Both rotations are zero whatever the noise says (no wind, or a tree that does not bend).
        out.SetIdentity();
        return out;
    }
    // Time shifts the sample point, so the sway moves, and the tree's own x and z keep neighbours
    // from swaying in step.
    const float p = PerlinNoise2D(0.22f * position.x - 4.7f * time, 9.005f * position.x);
    const float q = PerlinNoise2D(0.22f * position.z - 4.3f * time, 9.005f * position.z);
    // Moves and scales the noise so that -0.69 becomes 0 and 0.793 becomes 1.
    const float a = (p + 0.69f) / 1.483f;
    const float b = (q + 0.69f) / 1.483f;
    const Quaternionf noise = EulerToQuaternion(Vector3f(0.7f * a * k, 0.0f, 0.5f * b * k));
    Quaternionf bend(0.0f, 0.0f, 0.0f, 1.0f);
    // The axis is horizontal, of unit length and at right angles to the wind. For wind (1, 0, 0)
    // it is (0, 0, -1), which tips the top of the tree towards +x, downwind; at full fade with a
    // bend factor of 1 the angle is 7 degrees. The test on h also protects the division.
    if (h > 1e-5f)
        bend = AxisAngleToQuaternion(Vector3f(wind.z / h, 0.0f, -wind.x / h),
                                     7.0f * fade * bendFactor * h * 0.017453292f);
    QuaternionToMatrix4x4(bend * noise, out);
    return out;
}

// ---- life ----

TreeRenderer::TreeRenderer(TerrainData& terrainData, const Vector3f& terrainPosition)
{
    TreeDatabase& database = terrainData.GetTreeDatabase();
    const auto& prototypes = database.GetPrototypes();
    // With no usable prototype m_Database stays null, and Render then returns at once. The object
    // remains valid but draws nothing.
    if (std::none_of(prototypes.begin(), prototypes.end(),
                     [](const TreeDatabase::Prototype& p) { return p.kind != kTreeKindUnusable; }))
        return;
    // Kept as a pointer and read again in each Render, so the terrain data must outlive this
    // renderer.
    m_Database = &database;
    m_TerrainSize = terrainData.GetHeightmap().GetSize();
    m_TerrainOrigin = terrainPosition;
    m_Imposter = std::make_unique<TreeImposterRenderer>(database);
    // Remembered so that Render can tell when render textures have become available or unavailable
    // and the imposter must be made anew.
    m_ImposterMadeWithRenderTextures = RenderTexturesAvailable();

    Shader* shader = FindTreeShader("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
        // The fallback keeps a material in place, though without the billboard shader's own
        // behaviour.
        shader = FindTreeShader("Diffuse");
    }
    m_BillboardMaterial = Material::CreateMaterial(shader, kTreeRendererHideFlags);
    // The property is checked first because the fallback shader, or a missing one, need not offer
    // it.
    if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(TreeShaderProperties().mainTex.index))
        m_BillboardMaterial->SetTexture(TreeShaderProperties().mainTex.index, m_Imposter->GetCurrentTexture());

    // With no instances there is neither a tree nor a renderer until OnTerrainChanged asks for a
    // rebuild.
    if (!database.GetInstances().empty())
    {
        m_InstanceTree = BuildTreeInstanceTree(database, m_TerrainOrigin, m_TerrainSize, kTreeInstanceLeafSize);
        CreateInstanceRenderers();
    }
}

TreeRenderer::~TreeRenderer()
{
    // Comes first, as the renderers use meshes and materials owned elsewhere; it also gives the
    // registered billboard assets back to the batch manager.
    ReleaseInstanceRenderers();
    if (m_DynamicBillboardMesh != nullptr)
        DestroySingleObject(m_DynamicBillboardMesh);
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
    m_Imposter.reset();
    // The leaves destroy their billboard meshes.
    m_InstanceTree.reset();
}

// Rebuilds the instance tree at once but leaves the instance renderers to the next Render, through
// m_Dirty.
void TreeRenderer::OnTerrainChanged()
{
    if (m_Database != nullptr)
    {
        m_InstanceTree = BuildTreeInstanceTree(*m_Database, m_TerrainOrigin, m_TerrainSize, kTreeInstanceLeafSize);
        // These point at leaves of the tree just replaced and would dangle in the next Render.
        m_UsedCells.clear();
    }
    // The list holds indices into the old instances. Emptied, it lets CollectSceneNodes run before
    // the next Render without looking up slots that no longer fit.
    m_MeshList.clear();
    m_Dirty = true;
}

// Applies a light probe range to the existing renderers and stores it, so that renderers created
// later start with the same one.
void TreeRenderer::SetLightProbeRange(int32_t first, int32_t count)
{
    if (first == m_LightProbeFirst && count == m_LightProbeCount)
        return;
    m_LightProbeFirst = first;
    m_LightProbeCount = count;
    for (auto& renderer : m_LegacyRenderers)
        renderer->ApplyLightProbeRange(first, count);
    for (auto& renderer : m_LODRenderers)
        renderer->ApplyLightProbeRange(first, count);
}

// Null for an index out of range and for an instance whose slot is -1, such as an LOD-group tree,
// a legacy tree without a mesh or one with a bad prototype index.
LegacyTreeInstanceRenderer* TreeRenderer::GetInstanceRenderer(uint32_t instance) const
{
    if (instance >= m_InstanceSlots.size() || m_InstanceSlots[instance] < 0)
        return nullptr;
    return m_LegacyRenderers[size_t(m_InstanceSlots[instance])].get();
}

// ---- instance renderers ----

void TreeRenderer::CreateInstanceRenderers()
{
    // Callers must have emptied the renderer lists first, since the methods below append to them.
    // The constructor starts with empty lists and Render calls ReleaseInstanceRenderers
    // beforehand.
    if (m_Database == nullptr)
        return;
    const auto& instances = m_Database->GetInstances();
    const auto& prototypes = m_Database->GetPrototypes();
    // Needed before the instance loop, where CreateLODInstanceRenderers reads each prototype's
    // members from m_PrototypeLOD.
    BuildPrototypeLODInfo();

    // The billboard assets of the LOD prototypes, registered with the batch manager.
    BillboardBatchManager* batches = GetBillboardBatchManagerPtr();
    for (const TreeDatabase::Prototype& prototype : prototypes)
    {
        if (prototype.kind != kTreeKindLODGroup || prototype.billboardRenderer == nullptr || batches == nullptr)
            continue;
        const int32_t assetID = prototype.billboardRenderer->GetBillboard().GetInstanceID();
        // An asset shared by several prototypes is registered once, which matches the single
        // ReleaseBillboard per record later. An asset that does not resolve is skipped, and its
        // trees get no billboard renderer.
        if (DereferenceAs<BillboardAsset>(assetID) == nullptr || FindBillboardAsset(assetID) != nullptr)
            continue;
        // Registered before its batch material and mesh are asked for.
        batches->AddBillboard(assetID);
        BillboardAssetRecord record;
        record.assetID = assetID;
        record.material = batches->GetBatchMaterial(assetID);
        record.mesh = batches->GetBillboardMesh(assetID);
        m_BillboardAssets.push_back(std::move(record));
    }

    const bool anyLOD = std::any_of(prototypes.begin(), prototypes.end(), [](const TreeDatabase::Prototype& p) {
        return p.kind == kTreeKindLODGroup && p.lodGroup != nullptr;
    });
    if (anyLOD)
    {
        if (m_LODData == nullptr)
            m_LODData = std::make_unique<TreeLODDataSet>();
        // An upper bound: each LOD-group tree adds one entry and the other instances add none.
        m_LODData->Reset(instances.size());
    }
    // Both arrays are indexed by instance. A slot is a position in m_LegacyRenderers, and -1 means
    // the instance has no legacy renderer.
    m_InstanceSlots.assign(instances.size(), -1);
    m_SquaredDistances.assign(instances.size(), 0.0f);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const TreeInstance& instance = instances[i];
        // Such an instance draws nothing, and its slot stays -1.
        if (instance.index < 0 || size_t(instance.index) >= prototypes.size())
            continue;
        const TreeDatabase::Prototype& prototype = prototypes[size_t(instance.index)];
        if (prototype.kind == kTreeKindLODGroup && prototype.lodGroup != nullptr)
            CreateLODInstanceRenderers(i);
        else if (prototype.kind == kTreeKindLegacyMesh && prototype.mesh != nullptr)
            CreateLegacyInstanceRenderer(i);
    }
}

// Gathers once per prototype what its instances share: the renderers with the LOD levels they
// appear in, the wind asset and the group's scale. Instances then need not walk the LOD group
// again.
void TreeRenderer::BuildPrototypeLODInfo()
{
    const auto& prototypes = m_Database->GetPrototypes();
    // Parallel to the prototypes; those without an LOD group keep an empty entry so that the
    // indices still match.
    m_PrototypeLOD.assign(prototypes.size(), PrototypeLODInfo());
    for (size_t p = 0; p < prototypes.size(); ++p)
    {
        const TreeDatabase::Prototype& prototype = prototypes[p];
        if (prototype.kind != kTreeKindLODGroup || prototype.lodGroup == nullptr)
            continue;
        PrototypeLODInfo& info = m_PrototypeLOD[p];
        const LODGroup::LODArray& lods = prototype.lodGroup->GetLODs();
        // Levels are bits of a 32-bit mask, so those past the 32nd are not read.
        for (size_t level = 0; level < lods.size() && level < 32; ++level)
            for (const LODRenderer& entry : lods[level].renderers)
            {
                const Renderer* renderer = DereferenceAs<Renderer>(entry.renderer.GetInstanceID());
                if (renderer == nullptr)
                    continue;
                auto found = std::find_if(info.members.begin(), info.members.end(),
                                          [renderer](const PrototypeLODInfo::Member& m) { return m.renderer == renderer; });
                if (found != info.members.end())
                {
                    // A renderer listed in several levels becomes one member with several bits.
                    // One used in levels 0 and 1 ends with mask 1 | 2 = 3 and is created once per
                    // tree.
                    found->lodMask |= 1u << level;
                    continue;
                }
                // The matrix holds the renderer's own local transform and is the identity when it
                // has none; each instance later multiplies its matrix in front of it.
                PrototypeLODInfo::Member member;
                member.renderer = renderer;
                member.lodMask = 1u << level;
                member.matrix.SetIdentity();
                if (const GameObject* gameObject = renderer->GetGameObjectPtr())
                    if (const Transform* transform = gameObject->QueryComponent<Transform>())
                        member.matrix.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(),
                                             transform->GetLocalScale());
                info.members.push_back(member);
                // The first member whose tree component names a wind asset decides for the whole
                // prototype; later ones are not looked at.
                if (info.windAsset.GetInstanceID() == 0 && renderer->GetGameObjectPtr() != nullptr)
                    if (const Tree* tree = renderer->GetGameObjectPtr()->QueryComponent<Tree>())
                        if (tree->GetSpeedTreeWindAsset().GetInstanceID() != 0)
                            info.windAsset = tree->GetSpeedTreeWindAsset();
            }
        // The resolved pointer is stored next to the reference so that RefreshWindAssets can
        // notice when the reference resolves to something else.
        info.resolvedWindAsset = DereferenceAs<SpeedTreeWindAsset>(info.windAsset.GetInstanceID());
        if (const GameObject* gameObject = prototype.lodGroup->GetGameObjectPtr())
            if (const Transform* transform = gameObject->QueryComponent<Transform>())
                info.lossyScale = transform->GetLossyScale();
    }
}

// Creates the renderer of one legacy tree and enters it in the slot table. The caller has checked
// the prototype index and the mesh.
void TreeRenderer::CreateLegacyInstanceRenderer(size_t i)
{
    const TreeInstance& instance = m_Database->GetInstances()[i];
    const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[size_t(instance.index)];
    const Vector3f position = TreeInstanceWorldPosition(instance.position, m_TerrainOrigin, m_TerrainSize);
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    const AABB local(Scale(prototype.bounds.GetCenter(), scale), Scale(prototype.bounds.GetExtent(), scale));
    Matrix4x4f matrix;
    // The matrix only moves the tree. Its scale reaches the shader through the property block that
    // UpdateMeshTrees fills, so the bounds have to be scaled by hand above.
    matrix.SetTranslate(position);
    auto renderer = MakeInTreeBlock<LegacyTreeInstanceRenderer>(m_RendererBlocks, *this, uint32_t(i),
                                                                prototype.mesh, prototype.materials);
    // The layer is raised to at least 0 in case no Render has set it yet; CollectSceneNodes puts
    // the current layer into the node.
    renderer->SetMatrixAndBounds(matrix, local, PPtr<Material>(), std::max(m_Layer, 0), 1, true);
    // A tree scaled to nothing keeps its renderer and slot, so the indices stay aligned, but
    // CollectSceneNodes passes over it.
    renderer->disabled = instance.widthScale == 0.0f || instance.heightScale == 0.0f;
    renderer->ApplyLightProbeRange(m_LightProbeFirst, m_LightProbeCount);
    // Taken before the push, so the size is the position the renderer is about to get. Bounds and
    // renderers grow together and share that position.
    m_InstanceSlots[i] = int32_t(m_LegacyRenderers.size());
    m_LegacyBounds.push_back(AABB(local.GetCenter() + position, local.GetExtent()));
    m_LegacyRenderers.push_back(std::move(renderer));
}

// Creates the renderers of one LOD-group tree: one per mesh member plus one for the billboard.
// They share a single LOD entry and, if the prototype has a wind asset, a single wind record.
void TreeRenderer::CreateLODInstanceRenderers(size_t i)
{
    const TreeInstance& instance = m_Database->GetInstances()[i];
    const size_t prototypeIndex = size_t(instance.index);
    const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[prototypeIndex];
    const PrototypeLODInfo& info = m_PrototypeLOD[prototypeIndex];
    LODGroup& group = *prototype.lodGroup;
    const Vector3f position = TreeInstanceWorldPosition(instance.position, m_TerrainOrigin, m_TerrainSize);
    Matrix4x4f matrix;
    prototype.GetInstanceMatrix(position, instance, matrix);
    const bool disabled = instance.widthScale == 0.0f || instance.heightScale == 0.0f;
    const int layer = std::max(m_Layer, 0);

    const int levelCount = int(std::min<size_t>(group.GetLODs().size(), 32));
    // When the prototype has a billboard renderer the last level belongs to it. With four levels
    // the meshes use levels 0 to 2, mask 8 - 1 = 7, and the billboard takes level 3, mask 8.
    const int meshLevels = prototype.billboardRenderer != nullptr ? levelCount - 1 : levelCount;
    // Shifting a 32-bit value by 32 is undefined, so 32 mesh levels take the full mask directly.
    const uint32_t meshLevelMask = meshLevels > 0 ? (meshLevels >= 32 ? ~0u : (1u << meshLevels) - 1u) : 0u;
    const int32_t billboardAssetID =
        prototype.billboardRenderer != nullptr ? prototype.billboardRenderer->GetBillboard().GetInstanceID() : 0;
    const BillboardAssetRecord* billboardAsset =
        billboardAssetID != 0 ? FindBillboardAsset(billboardAssetID) : nullptr;

    // Stays -1 without a wind asset; the Prepare methods then give the renderer no wind block.
    int32_t windRecord = -1;
    SpeedTreeWindManager* wind = GetSpeedTreeWindManager();
    if (info.windAsset.GetInstanceID() != 0)
    {
        WindRecord record;
        record.prototype = int32_t(prototypeIndex);
        // The wind is evaluated for the box of the whole tree, so its meshes and its billboard
        // move alike.
        TransformAABBSlow(prototype.bounds, matrix, record.bounds);
        record.params.Clear();
        if (meshLevels > 0)
        {
            // A block is made only for the kinds of renderer the tree can have; UpdateWindRecord
            // skips the one that is null.
            record.meshBlock = std::make_unique<MaterialPropertyBlock>();
            if (wind != nullptr)
                wind->InitWindPropertyBlock(*record.meshBlock, false);
        }
        if (billboardAsset != nullptr)
        {
            record.billboardBlock = std::make_unique<MaterialPropertyBlock>();
            if (wind != nullptr)
                wind->InitWindPropertyBlock(*record.billboardBlock, true);
        }
        windRecord = int32_t(m_WindRecords.size());
        m_WindRecords.push_back(std::move(record));
    }

    // The larger of the two scales sets the size used for choosing a level, and absolute values
    // keep a mirrored tree from getting a negative size.
    const float instanceScale = std::max(std::fabs(instance.widthScale), std::fabs(instance.heightScale));
    const float groupScale = std::max({std::fabs(info.lossyScale.x), std::fabs(info.lossyScale.y),
                                       std::fabs(info.lossyScale.z)});
    const int entry = m_LODData->AddEntry(group, position, group.GetSize() * groupScale * instanceScale);

    // Adds a renderer with its node and bounds at the same position in three parallel lists.
    // CollectSceneNodes, UpdateLODSettings and the billboard records' node indices rely on these
    // staying aligned.
    auto append = [&](TreeBlockPtr<TreeIntermediateRenderer> renderer, uint32_t lodMask, const AABB& bounds)
    {
        renderer->disabled = disabled;
        renderer->windRecord = windRecord;
        renderer->ApplyLightProbeRange(m_LightProbeFirst, m_LightProbeCount);
        SceneNode node;
        // The node borrows the renderer, which m_LODRenderers owns; the two must be dropped
        // together.
        node.renderer = renderer.get();
        node.layer = uint32_t(layer);
        node.lodIndexTable = uint16_t(m_LODData->GetID());
        node.lodGroupIndex = uint16_t(entry);
        node.lodMask = lodMask;
        m_LODNodes.push_back(node);
        m_LODBounds.push_back(bounds);
        m_LODRenderers.push_back(std::move(renderer));
    };

    for (const PrototypeLODInfo::Member& member : info.members)
    {
        // Removes the billboard's level from the member's mask. A member left with no level, or
        // one that is not a mesh renderer, is not created.
        const uint32_t mask = member.lodMask & meshLevelMask;
        if (mask == 0 || member.renderer->GetClassID() != MeshRenderer::kClassID)
            continue;
        const auto& meshRenderer = static_cast<const MeshRenderer&>(*member.renderer);
        Mesh* mesh = DereferenceAs<Mesh>(meshRenderer.GetSharedMesh().GetInstanceID());
        if (mesh == nullptr)
            continue;
        // The member's local transform applies first, then the placement of the tree.
        const Matrix4x4f world = matrix * member.matrix;
        const auto& source = meshRenderer.GetMaterialArray();
        auto renderer = MakeInTreeBlock<LODTreeInstanceRenderer>(
            m_RendererBlocks, *this, uint32_t(i), mesh,
            std::vector<PPtr<Material>>(source.begin(), source.end()));
        // The source renderer's shadow settings carry over to each copy.
        renderer->SetMatrixAndBounds(world, mesh->GetLocalAABB(), PPtr<Material>(), layer,
                                     meshRenderer.GetCastShadows(), meshRenderer.GetReceiveShadows());
        renderer->noWind = MaterialHasNoWind(FirstMaterial(meshRenderer));
        // Any light probe usage other than 0 becomes 1.
        renderer->lightProbeMode = meshRenderer.GetLightProbeUsage() != 0 ? 1 : 0;
        AABB bounds;
        TransformAABBSlow(mesh->GetLocalAABB(), world, bounds);
        append(TreeBlockPtr<TreeIntermediateRenderer>(renderer.release()), mask, bounds);
    }

    if (billboardAsset != nullptr && levelCount > 0)
    {
        // Like a legacy tree, the billboard gets a matrix that only moves it, while its box is
        // scaled by hand.
        Matrix4x4f translation;
        translation.SetTranslate(position);
        const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
        const AABB local(Scale(prototype.bounds.GetCenter(), scale), Scale(prototype.bounds.GetExtent(), scale));
        auto renderer = MakeInTreeBlock<BillboardTreeInstanceRenderer>(
            m_RendererBlocks, *this, uint32_t(i), billboardAsset->mesh, billboardAsset->assetID);
        renderer->SetMatrixAndBounds(translation, local, PPtr<Material>(), layer,
                                     prototype.billboardRenderer->GetCastShadows(),
                                     prototype.billboardRenderer->GetReceiveShadows());
        renderer->SetMaterial(billboardAsset->material);
        renderer->noWind = MaterialHasNoWind(FirstMaterial(*prototype.billboardRenderer));
        renderer->lightProbeMode = prototype.billboardRenderer->GetLightProbeUsage() != 0 ? 1 : 0;
        const bool missing = billboardAsset->material == nullptr || billboardAsset->mesh == nullptr;
        // Recorded before append, when the list's size is still the index the renderer will get.
        // UpdateLODSettings uses it to reach the billboards of a changed asset.
        const_cast<BillboardAssetRecord*>(billboardAsset)->nodes.push_back(uint32_t(m_LODRenderers.size()));
        append(TreeBlockPtr<TreeIntermediateRenderer>(renderer.release()), 1u << (levelCount - 1),
               AABB(local.GetCenter() + position, local.GetExtent()));
        // Written after append, which sets the flag from the scale alone. A billboard whose
        // material or mesh is still missing stays off until UpdateLODSettings finds both.
        m_LODRenderers.back()->disabled = disabled || missing;
    }
}

// The result points into m_BillboardAssets, so it holds only until a record is added or the list
// is cleared. CreateInstanceRenderers registers the assets before it creates the trees that look
// them up.
const TreeRenderer::BillboardAssetRecord* TreeRenderer::FindBillboardAsset(int32_t assetID) const
{
    for (const BillboardAssetRecord& record : m_BillboardAssets)
        if (record.assetID == assetID)
            return &record;
    return nullptr;
}

// Empties what CreateInstanceRenderers built, so that it can run again.
void TreeRenderer::ReleaseInstanceRenderers()
{
    // The renderers live inside m_RendererBlocks, so they must be destroyed before that storage is
    // reset.
    m_LegacyRenderers.clear();
    m_LODRenderers.clear();
    // Destroyed in place above; their storage goes in one step.
    m_RendererBlocks.Reset();
    m_LegacyBounds.clear();
    m_InstanceSlots.clear();
    m_MeshList.clear();
    m_LODRenderers.clear();
    m_LODNodes.clear();
    m_LODBounds.clear();
    m_WindRecords.clear();
    m_PrototypeLOD.clear();
    // One release for each AddBillboard, as each asset has a single record.
    if (BillboardBatchManager* batches = GetBillboardBatchManagerPtr())
        for (const BillboardAssetRecord& record : m_BillboardAssets)
            batches->ReleaseBillboard(record.assetID);
    m_BillboardAssets.clear();
    // The data set itself is kept, so a rebuild reuses it.
    if (m_LODData != nullptr)
        m_LODData->Reset(0);
}

// Appends the mesh trees chosen by the last Render, then the enabled LOD-group trees, to the cull
// results. The latter are not tested here by distance or frustum; their nodes carry the LOD entry
// and mask with which a level is chosen.
void TreeRenderer::CollectSceneNodes(CullResults& results)
{
    auto append = [&results](const SceneNode& node, const AABB& bounds) {
        // treeNodeCount is the number of valid entries and can be below the vectors' sizes. Old
        // elements are overwritten before the vectors grow, so their storage is reused from frame
        // to frame.
        const size_t at = size_t(results.treeNodeCount);
        if (results.treeNodes.size() > at)
            results.treeNodes[at] = node;
        else
            results.treeNodes.push_back(node);
        if (results.treeBounds.size() > at)
            results.treeBounds[at] = bounds;
        else
            results.treeBounds.push_back(bounds);
        ++results.treeNodeCount;
    };
    for (uint32_t instance : m_MeshList)
    {
        // No test for -1 is needed, because UpdateMeshTrees has already removed the instances
        // without a slot from the list.
        const int32_t slot = m_InstanceSlots[instance];
        const LegacyTreeInstanceRenderer& renderer = *m_LegacyRenderers[size_t(slot)];
        if (renderer.disabled)
            continue;
        SceneNode node;
        node.renderer = m_LegacyRenderers[size_t(slot)].get();
        node.layer = uint32_t(std::max(m_Layer, 0));
        append(node, m_LegacyBounds[size_t(slot)]);
    }
    for (size_t k = 0; k < m_LODNodes.size(); ++k)
        if (!m_LODRenderers[k]->disabled)
            append(m_LODNodes[k], m_LODBounds[k]);
    // Marks each wind record as out of date, so its next use computes the wind once more.
    for (WindRecord& record : m_WindRecords)
        record.flags = 0;
}

// ---- LOD-group trees ----

void TreeRenderer::RefreshWindAssets()
{
    // Resolves each prototype's wind asset again, since a reference can come to resolve to another
    // object or to none. Render calls this when it does not rebuild, as a rebuild resolves the
    // assets anyway.
    for (size_t p = 0; p < m_PrototypeLOD.size(); ++p)
    {
        PrototypeLODInfo& info = m_PrototypeLOD[p];
        SpeedTreeWindAsset* asset = DereferenceAs<SpeedTreeWindAsset>(info.windAsset.GetInstanceID());
        if (asset == info.resolvedWindAsset)
            continue;
        info.resolvedWindAsset = asset;
        // The records read their prototype's asset; what they computed from the old one goes.
        for (WindRecord& record : m_WindRecords)
            if (record.prototype == int32_t(p))
                record.params.Clear();
    }
}

// Brings LOD settings, layers and billboard resources up to date without recreating renderers. It
// compares the new layer with m_Layer, so Render must store the new one afterwards.
void TreeRenderer::UpdateLODSettings(int layer)
{
    if (m_LODData != nullptr)
        if (const LODGroupManager* global = GetLODGroupManagerPtr())
            m_LODData->CopySettings(*global);
    // Legacy trees need nothing here, because their nodes are made from m_Layer at each
    // collection.
    if (layer != m_Layer)
        for (SceneNode& node : m_LODNodes)
            node.layer = uint32_t(std::clamp(layer, 0, 31));
    BillboardBatchManager* batches = GetBillboardBatchManagerPtr();
    if (batches == nullptr)
        return;
    const auto& instances = m_Database->GetInstances();
    for (BillboardAssetRecord& record : m_BillboardAssets)
    {
        Material* material = batches->GetBatchMaterial(record.assetID);
        Mesh* mesh = batches->GetBillboardMesh(record.assetID);
        // Most frames end here; a difference means the batch manager now has another material or
        // mesh for the asset.
        if (material == record.material && mesh == record.mesh)
            continue;
        record.material = material;
        record.mesh = mesh;
        for (uint32_t index : record.nodes)
        {
            auto& renderer = static_cast<BillboardTreeInstanceRenderer&>(*m_LODRenderers[index]);
            renderer.SetMaterial(material);
            renderer.SetMesh(mesh);
            const TreeInstance& instance = instances[renderer.GetInstance()];
            // Decided afresh from both causes, so a billboard that was off for want of a material
            // or mesh comes on once it has them, while a tree of zero scale stays off.
            renderer.disabled = material == nullptr || mesh == nullptr || instance.widthScale == 0.0f ||
                                instance.heightScale == 0.0f;
        }
    }
}

// Returns the wind block of one tree for its meshes or its billboard, computing the wind on the
// first request after CollectSceneNodes has cleared the flags. Bit 1 means computed, bit 2 means
// the computation gave wind data. Further renderers of the same tree reuse the result.
MaterialPropertyBlock* TreeRenderer::UpdateWindRecord(int32_t index, bool billboard, bool& outHasWind,
                                                      float& outWindValue)
{
    WindRecord& record = m_WindRecords[size_t(index)];
    if ((record.flags & 1u) == 0)
    {
        SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
        SpeedTreeWindAsset* asset = m_PrototypeLOD[size_t(record.prototype)].resolvedWindAsset;
        // Null without a manager or a resolved asset; the blocks are then still written below,
        // with no wind data.
        const SpeedTreeWindManager::WindData* data =
            manager != nullptr && asset != nullptr ? manager->UpdateRendererWind(record.params, record.bounds, *asset)
                                                   : nullptr;
        if (data != nullptr)
            record.flags |= 2u;
        record.flags |= 1u;
        if (manager != nullptr)
        {
            // Both blocks are filled in the same pass, because the flag set above stops a later
            // request of the other kind from filling its own.
            if (record.meshBlock != nullptr)
                manager->SetWindConstants(*record.meshBlock, true, false, data, record.params);
            if (record.billboardBlock != nullptr)
                manager->SetWindConstants(*record.billboardBlock, true, true, data, record.params);
        }
    }
    outHasWind = (record.flags & 2u) != 0;
    outWindValue = record.params.time;
    return billboard ? record.billboardBlock.get() : record.meshBlock.get();
}

// Gives a mesh renderer its tree's wind block. A material without wind or a tree without a record
// gets none, and hasWind is reset so that nothing remains from an earlier frame.
void TreeRenderer::PrepareLODRenderer(LODTreeInstanceRenderer& renderer)
{
    if (renderer.noWind || renderer.windRecord < 0 || size_t(renderer.windRecord) >= m_WindRecords.size())
    {
        renderer.SetWindBlock(nullptr);
        renderer.hasWind = false;
        return;
    }
    bool hasWind = false;
    float value = 0.0f;
    renderer.SetWindBlock(UpdateWindRecord(renderer.windRecord, false, hasWind, value));
    renderer.hasWind = hasWind;
}

// Does for a billboard what PrepareLODRenderer does for a mesh, and also passes on the wind's time
// value.
void TreeRenderer::PrepareBillboardRenderer(BillboardTreeInstanceRenderer& renderer)
{
    if (renderer.noWind || renderer.windRecord < 0 || size_t(renderer.windRecord) >= m_WindRecords.size())
    {
        // The batch manager's shared block alone.
        renderer.SetWindBlock(nullptr);
        renderer.hasWind = false;
        renderer.windValue = 0.0f;
        return;
    }
    bool hasWind = false;
    float value = 0.0f;
    renderer.SetWindBlock(UpdateWindRecord(renderer.windRecord, true, hasWind, value));
    renderer.hasWind = hasWind;
    renderer.windValue = value;
}

// ---- per frame ----

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance,
                          float billboardDistance, float crossFade, int, int layer)
{
    if (m_Database == nullptr)
        return;
    if (m_Dirty)
    {
        // The old renderers are released first, since creation appends to the same lists.
        ReleaseInstanceRenderers();
        CreateInstanceRenderers();
        m_Dirty = false;
    }
    else
        RefreshWindAssets();
    // Must precede the next line, as it detects a change of layer by comparing with the old
    // m_Layer.
    UpdateLODSettings(layer);
    m_Layer = layer;
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), m_Planes);
    // Without legacy trees there is nothing to sort or to draw as billboards. LOD-group trees need
    // none of the steps below and still reach culling through CollectSceneNodes.
    if (m_InstanceTree == nullptr)
    {
        m_MeshList.clear();
        return;
    }

    // Switched off again at the end of the function, so an early return added between the two
    // would leave it on.
    SetInternalRenderTextureUse(true);
    const bool renderTextures = RenderTexturesAvailable();
    if (renderTextures != m_ImposterMadeWithRenderTextures)
    {
        m_Imposter = std::make_unique<TreeImposterRenderer>(*m_Database);
        m_ImposterMadeWithRenderTextures = renderTextures;
        // The material still refers to the old imposter's texture and must be given the new one.
        if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(TreeShaderProperties().mainTex.index))
            m_BillboardMaterial->SetTexture(TreeShaderProperties().mainTex.index, m_Imposter->GetCurrentTexture());
    }
    m_Distances = ComputeDistances(treeDistance, billboardDistance, crossFade, renderTextures);
    const Transform& transform = camera.GetGameObject().GetTransform();
    m_CameraPosition = transform.GetPosition();
    m_CameraForward = transform.TransformDirection(Vector3f(0, 0, 1));

    // Leaves drawn last time are marked as releasable before the cull. Those still at -1 after it
    // were not used again and lose their mesh below.
    for (TreeInstanceTreeNode* cell : m_UsedCells)
        if (cell->meshUse == 1)
            cell->meshUse = -1;
    // Last frame's list moves aside and the older one is emptied for reuse, which keeps both
    // allocations.
    m_PreviousCells.swap(m_UsedCells);
    m_UsedCells.clear();
    m_MeshList.clear();
    m_BillboardList.clear();
    CullInstanceTree(*m_InstanceTree);
    // Leaves drawn last frame and not this one lose their mesh.
    for (TreeInstanceTreeNode* cell : m_PreviousCells)
        if (cell->meshUse == -1)
        {
            if (cell->billboardMesh != nullptr)
                DestroySingleObject(cell->billboardMesh);
            cell->billboardMesh = nullptr;
            cell->meshUse = 0;
        }
    // Farthest first, by the distances the cull has just stored. Equal distances keep their order,
    // so such trees do not swap places between frames.
    std::stable_sort(m_BillboardList.begin(), m_BillboardList.end(), [this](uint32_t a, uint32_t b) {
        return m_SquaredDistances[a] > m_SquaredDistances[b];
    });

    PublishTreeLights(lights);

    const bool canRender = m_Imposter != nullptr && m_Imposter->IsValid();
    // The texture is set again when UpdateImposters reports a change.
    if (canRender && m_Imposter->UpdateImposters(camera) && m_BillboardMaterial != nullptr &&
        m_BillboardMaterial->HasProperty(TreeShaderProperties().mainTex.index))
        m_BillboardMaterial->SetTexture(TreeShaderProperties().mainTex.index, m_Imposter->GetCurrentTexture());
    // Follows UpdateImposters so that it reads the imposter's state as that call left it, and
    // precedes the draws, which copy these properties.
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
                // Made when single billboards are first needed, then refilled on later frames
                // until the destructor destroys it.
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
    // Also follows UpdateImposters, since it reads the imposter's billboard fade.
    UpdateMeshTrees(camera);
    SetInternalRenderTextureUse(false);
}

// Walks the tree and sorts what lies within the tree distance. A leaf wholly beyond the mesh range
// is drawn as one stored billboard mesh; in nearer leaves each tree is judged alone. With trees to
// 100 and a mesh range of 60, a tree at offset (30, 40) has squared distance 2500, below 3600, and
// becomes a mesh; one at (60, 60) has 7200 and falls in the billboard band.
void TreeRenderer::CullInstanceTree(TreeInstanceTreeNode& node)
{
    const float treeSquared = m_Distances.tree * m_Distances.tree;
    const float meshSquared = m_Distances.meshRange * m_Distances.meshRange;
    const float d2 = TreeHorizontalDistanceSquared(m_CameraPosition, node.bounds);
    // The node's box encloses its trees, so the whole branch can be dropped.
    if (d2 > treeSquared)
        return;
    if (!node.IsLeaf())
    {
        // Positive means the camera is on the second child's side. The camera's side is visited
        // first, so nearer groups tend to enter the lists earlier.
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
            // The sector is set before the leaf's mesh is ensured and sorted, so both calls find
            // the node's current value.
            node.currentSector = GetTreeBillboardSector(m_CameraPosition, node.bounds);
            EnsureCellBillboardMesh(node, source);
            m_UsedCells.push_back(&node);
            SortCellBillboards(node, source);
        }
        return;
    }
    const auto& instances = m_Database->GetInstances();
    const auto& prototypes = m_Database->GetPrototypes();
    // The leaf's copy of the fractions is read in a row; the database only for trees in the
    // billboard band (a leaf without the copy reads it for every tree).
    const size_t count = node.instances.size();
    // The copy is used only if it holds exactly two floats per listed tree.
    const float* fractions = node.planeFractions.size() == 2 * count ? node.planeFractions.data() : nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t index = node.instances[i];
        const float fx = fractions != nullptr ? fractions[2 * i] : instances[index].position.x;
        const float fz = fractions != nullptr ? fractions[2 * i + 1] : instances[index].position.z;
        // As TreeInstanceWorldPosition works them out.
        const float x = fx * m_TerrainSize.x + m_TerrainOrigin.x;
        const float z = fz * m_TerrainSize.z + m_TerrainOrigin.z;
        const float dx = x - m_CameraPosition.x;
        const float dz = z - m_CameraPosition.z;
        const float distance = dx * dx + dz * dz;
        // Only listed trees' distances are read later.
        if (distance >= treeSquared)
            continue;
        // Entries of trees out of range keep old values. The sort and UpdateMeshTrees read only
        // indices listed in this pass.
        m_SquaredDistances[index] = distance;
        // Near trees are listed without a frustum test; CollectSceneNodes passes them on with
        // their bounds.
        if (distance < meshSquared)
        {
            m_MeshList.push_back(index);
            continue;
        }
        const TreeInstance& instance = instances[index];
        const Vector3f position = TreeInstanceWorldPosition(instance.position, m_TerrainOrigin, m_TerrainSize);
        const TreeDatabase::Prototype& prototype = prototypes[size_t(instance.index)];
        const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
        const AABB box(position + Scale(prototype.bounds.GetCenter(), scale),
                       Scale(prototype.bounds.GetExtent(), scale));
        // A tree of the billboard band outside the frustum goes to the mesh list, but
        // UpdateMeshTrees takes it out again because its distance is not below the mesh range. It
        // is not drawn this frame.
        if (IntersectAABBPlanes(box, m_Planes))
            m_BillboardList.push_back(index);
        else
            m_MeshList.push_back(index);
    }
}

// Collects what the billboard shader needs in a block that DrawBillboardMesh copies for each draw.
void TreeRenderer::SetBillboardShaderProperties(const Camera& camera, float treeDistanceSquared)
{
    if (m_Imposter == nullptr || !m_Imposter->IsValid())
        return;
    const TreeProperties& p = TreeShaderProperties();
    // Columns 0, 1 and 2 of the matrix are the right, up and front axes of the imposter's camera,
    // while the position below comes from the camera being rendered.
    const Matrix4x4f& m = m_Imposter->GetCameraToWorld();
    float tilt = 0.0f, fade = 0.0f;
    m_Imposter->GetBillboardFade(tilt, fade);
    const Vector3f position = camera.GetGameObject().GetTransform().GetPosition();
    const float right[4] = {m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0.0f};
    // The free fourth components carry extra values: the fade goes with the up axis and the tilt
    // with the camera position.
    const float up[4] = {m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), fade};
    const float front[4] = {m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0.0f};
    const float cameraPosition[4] = {position.x, position.y, position.z, tilt};
    const float distances[4] = {treeDistanceSquared, 0.0f, 0.0f, 0.0f};
    // Cleared first, as the Add calls would otherwise append to last frame's properties.
    m_BillboardProperties.Clear();
    m_BillboardProperties.AddPropertyVector(p.cameraRight.index, right);
    m_BillboardProperties.AddPropertyVector(p.cameraUp.index, up);
    m_BillboardProperties.AddPropertyVector(p.cameraFront.index, front);
    m_BillboardProperties.AddPropertyVector(p.cameraPos.index, cameraPosition);
    m_BillboardProperties.AddPropertyVector(p.distances.index, distances);
}

// Queues a billboard mesh for this camera. The identity matrix means its vertices are taken as
// world positions.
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
    {
        // Copied into the renderer, so a later call to SetBillboardShaderProperties does not
        // change a mesh already queued.
        renderer->GetInlinePropertyBlock() = m_BillboardProperties;
        renderer->UseInlinePropertyBlock();
    }
}

// Cuts the mesh list down to trees that are really drawn as meshes, then brings each one's
// property block, shadows and fade up to date.
void TreeRenderer::UpdateMeshTrees(const Camera&)
{
    const TreeProperties& p = TreeShaderProperties();
    // A factor of 1 stands when there is no valid imposter to ask.
    float tilt = 0.0f, factor = 1.0f;
    if (m_Imposter != nullptr && m_Imposter->IsValid())
        m_Imposter->GetBillboardFade(tilt, factor);
    TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? time->GetTimeSinceLevelLoad() : 0.0f;
    const float meshSquared = m_Distances.meshRange * m_Distances.meshRange;

    size_t kept = 0;
    // Removes trees without a renderer, such as legacy prototypes with no mesh, and those the cull
    // listed from the billboard band. The list is compacted in place in its old order; writing
    // never overtakes reading, as kept is at most the number of entries read.
    for (uint32_t index : m_MeshList)
        if (index < m_InstanceSlots.size() && m_InstanceSlots[index] != -1 && m_SquaredDistances[index] < meshSquared)
            m_MeshList[kept++] = index;
    m_MeshList.resize(kept);

    const auto& instances = m_Database->GetInstances();
    const auto& prototypes = m_Database->GetPrototypes();
    const WindZoneNode& windZones = GetWindZoneList();
    for (uint32_t index : m_MeshList)
    {
        LegacyTreeInstanceRenderer& renderer = *m_LegacyRenderers[size_t(m_InstanceSlots[index])];
        const TreeInstance& instance = instances[index];
        const TreeDatabase::Prototype& prototype = prototypes[size_t(instance.index)];
        const Vector3f position = TreeInstanceWorldPosition(instance.position, m_TerrainOrigin, m_TerrainSize);
        // The root is taken only here, for the trees that remain; the sorting above works on
        // squares.
        const float fade = ComputeFade(std::sqrt(m_SquaredDistances[index]), m_Distances.meshRange, m_Distances.crossFade);
        // The instance's colour dimmed by its lightmap colour; a lightmap value of 255 leaves a
        // channel unchanged.
        const ColorRGBA32 lit(TreeColorProduct8(instance.color.r, instance.lightmapColor.r),
                              TreeColorProduct8(instance.color.g, instance.lightmapColor.g),
                              TreeColorProduct8(instance.color.b, instance.lightmapColor.b),
                              TreeColorProduct8(instance.color.a, instance.lightmapColor.a));
        const float colour[4] = {lit.r / 255.0f, lit.g / 255.0f, lit.b / 255.0f, lit.a / 255.0f};
        // A box without extent, so the wind is taken at the foot of the tree.
        const Vector4f wind = ComputeWindForce(windZones, AABB(position, Vector3f(0, 0, 0)));
        // Goes from 1 at full fade down to 0.04, not to 0: a fade of 0.5 gives 0.5 + 0.5 * 0.04 =
        // 0.52. The tree is pressed almost flat as it nears its billboard but keeps a little
        // depth.
        const float squash = fade + (1.0f - fade) * 0.04f;
        const Matrix4x4f bend = ComputeBendMatrix(position, wind, fade, prototype.bendFactor, t);

        // The block's words in the order they are added: bend, colour, scale, squash plane,
        // squash amount, wind.
        float words[kMeshTreeBlockWords];
        std::copy(bend.GetPtr(), bend.GetPtr() + 16, words);
        std::copy(colour, colour + 4, words + 16);
        const float scale[4] = {instance.widthScale, instance.heightScale, instance.widthScale, 1.0f};
        std::copy(scale, scale + 4, words + 20);
        // The camera's forward direction is the plane's normal. The fourth value is half the
        // scaled tree width times the imposter's factor: width 6, scale 1.5 and factor 1 give 4.5.
        const float squashNormal[4] = {m_CameraForward.x, m_CameraForward.y, m_CameraForward.z,
                                       0.5f * prototype.treeWidth * instance.widthScale * factor};
        std::copy(squashNormal, squashNormal + 4, words + 24);
        words[28] = squash;
        const float windValue[4] = {wind.x, wind.y, wind.z, wind.w};
        // Words 29 to 32 complete the 33 that CompareMeshTreeBlock compares.
        std::copy(windValue, windValue + 4, words + 29);

        MaterialPropertyBlock& block = renderer.GetInlinePropertyBlock();
        // A still camera without wind leaves most trees as they were: the block, and so its hash,
        // already holds these values. A turning one changes the squash plane alone: the block
        // keeps its layout and takes the new values in place.
        const MeshTreeBlockState state = CompareMeshTreeBlock(block, words);
        if (state == MeshTreeBlockState::kSameLayoutAndBend)
        {
            block.SetVector(p.instanceColor.index, words + 16);
            block.SetVector(p.instanceScale.index, words + 20);
            block.SetVector(p.squashNormal.index, words + 24);
            block.SetFloat(p.squashAmount.index, words[28]);
            block.SetVector(p.wind.index, words + 29);
            // The values changed, so the stored hash no longer matches them.
            block.ComputeHash();
        }
        else if (state == MeshTreeBlockState::kOther)
        {
            block.Clear();
            // This order has to match both the word array and the names in CompareMeshTreeBlock.
            // Otherwise the comparison would report another layout each frame and the block would
            // be rebuilt every time.
            block.AddPropertyMatrix(p.bendTree.index, words);
            block.AddPropertyVector(p.instanceColor.index, words + 16);
            block.AddPropertyVector(p.instanceScale.index, words + 20);
            block.AddPropertyVector(p.squashNormal.index, words + 24);
            block.AddPropertyFloat(p.squashAmount.index, words[28]);
            block.AddPropertyVector(p.wind.index, words + 29);
            block.ComputeHash();
        }
        // Done in all three cases, including the one in which the block was left untouched.
        renderer.UseInlinePropertyBlock();
        // Trees inside the cross-fade neither cast nor receive shadows; both need a full fade of
        // 1.
        renderer.SetCastShadows(fade >= 1.0f ? 1 : 0);
        renderer.SetReceiveShadows(fade >= 1.0f);
        renderer.fade = fade;
    }
}
