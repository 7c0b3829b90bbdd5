/*
 * Keeps the list of registered terrains, answers other engine parts about them, and runs the
 * terrain share of a camera's frame. CullAllTerrains filters the list by layer into m_Active,
 * refreshes renderers and selects patches, then links neighbours, matches edges and queues the
 * draws; these are separate sweeps because the later ones read what the earlier ones left on other
 * terrains. CollectTreeRenderers adds tree nodes to the cull results and sizes m_PreparedNodes,
 * which the after-culling hook uses to prepare a visible node once. Module start-up creates and
 * publishes the manager, and clean-up withdraws and deletes it.
 */
#include "Runtime/TerrainSystem/TerrainManager.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/SceneLighting/LightProbes.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/TerrainSystem/DetailRenderer.h"
#include "Runtime/TerrainSystem/Terrain.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TerrainMaterials.h"
#include "Runtime/TerrainSystem/TerrainRenderer.h"
#include "Runtime/TerrainSystem/Tree.h"
#include "Runtime/TerrainSystem/TreeInstanceRenderers.h"
#include "Runtime/TerrainSystem/TreeLODDataSet.h"
#include "Runtime/TerrainSystem/TreeLighting.h"
#include "Runtime/TerrainSystem/TreeRenderer.h"

#include <algorithm>
#include <cmath>

namespace
{
// The largest finite float, so no finite patch distance can exceed it.
constexpr float kUnlimitedSplatDistance = 3.40282347e38f;
// Tree and detail distances must be strictly greater than this, so a distance of 0 or of exactly
// 0.001 switches that drawing off.
constexpr float kMinimumDrawDistance = 0.001f;

// After a culling pass: the wind of the visible LOD-group tree renderers, once per node and frame
// however many passes see it. Legacy tree renderers were prepared while their trees were walked.
void PrepareVisibleTreeRenderers(SceneCullingParameters&, CullResults& results)
{
    // The hook is a plain function and finds the manager through the global. The constructor
    // registers the hook before InitializeTerrainModule publishes the object, so null is a normal
    // answer here.
    auto* manager = dynamic_cast<TerrainManager*>(GetTerrainManager());
    if (manager == nullptr)
        return;
    std::vector<uint8_t>& prepared = manager->GetPreparedNodeFlags();
    const IndexList& visible = results.visibleLists[kTreeRenderers];
    for (int32_t k = 0; k < visible.size; ++k)
    {
        const int32_t index = visible.indices[k];
        // Passes over an index outside the node array or the flag array, and a node that an
        // earlier pass has prepared. With five nodes, indices 0 to 4 get through once; a second
        // camera pass that sees node 3 finds its flag at 1.
        if (index < 0 || index >= results.treeNodeCount || size_t(index) >= prepared.size() || prepared[size_t(index)])
            continue;
        auto* renderer = static_cast<TreeIntermediateRenderer*>(results.treeNodes[size_t(index)].renderer);
        if (renderer != nullptr && renderer->GetKind() == kTreeRendererBillboard)
            renderer->GetOwner().PrepareBillboardRenderer(*static_cast<BillboardTreeInstanceRenderer*>(renderer));
        else if (renderer != nullptr && renderer->GetKind() == kTreeRendererLODMesh)
            renderer->GetOwner().PrepareLODRenderer(*static_cast<LODTreeInstanceRenderer*>(renderer));
        // Set for null renderers and other kinds as well, so later passes skip them without
        // looking at the node again.
        prepared[size_t(index)] = 1;
    }
}

void EmptyTerrainModuleFunction() {}

// Needs both the render flag and the terrain's own switch. The selection, neighbour, edge and draw
// sweeps of CullAllTerrains all ask this one function, so they agree on which terrains take part.
bool DrawsHeightmap(const Terrain& terrain)
{
    return (terrain.m_RenderFlags & kTerrainRenderHeightmap) != 0 && terrain.m_DrawHeightmap;
}

// Shared by the draw sweep, CollectTreeRenderers and CollectTreeLODData; a terrain that fails here
// adds no tree nodes, no LOD data and no tree draws.
bool DrawsTrees(const Terrain& terrain)
{
    return (terrain.m_RenderFlags & kTerrainRenderTrees) != 0 && terrain.m_DrawTreesAndFoliage &&
           terrain.m_TreeDistance > kMinimumDrawDistance;
}

Terrain* ResolveTerrain(PPtr<Terrain> reference)
{
    return DereferenceAs<Terrain>(reference.GetInstanceID());
}

const FastPropertyName& MainTexProperty()
{
    // Built on the first call instead of during static initialisation, and kept from then on,
    // which GetMainTexPropertyID relies on.
    static const FastPropertyName s_MainTex("_MainTex");
    return s_MainTex;
}

// The variable exists for its initialiser: it hands over the registration function while this
// file's statics are set up, before the module lists are run.
const bool s_TerrainModuleProvided = ProvideStaticModuleRegistration("Terrain", &RegisterTerrainModuleCallbacks);
} // namespace

TerrainManager::TerrainManager()
{
    GlobalCallbacks::Get().afterCulling.Register(&PrepareVisibleTreeRenderers);
}

TerrainManager::~TerrainManager()
{
    GlobalCallbacks::Get().afterCulling.Unregister(&PrepareVisibleTreeRenderers);
    m_PreparedNodes.clear();
    m_Active.clear();
    m_Registered.clear();
}

PhysicsHeightField* TerrainManager::GetPhysicsHeightField(Heightmap& heightmap)
{
    return heightmap.GetPhysicsHeightField();
}

Vector3f TerrainManager::GetHeightmapSize(const Heightmap& heightmap) const
{
    return heightmap.GetSize();
}

// Maps a world position to 0..1 coordinates on the heightmap and adds the terrain's y to the
// sampled height. With a terrain at x 100 and a size of 500, position x 350 gives u = 250 * (1 /
// 500) = 0.5. Both borders count as inside, position.y is not used, and outHeight keeps its old
// value when the result is false.
bool TerrainManager::GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition,
                                           const Vector3f& position, float& outHeight) const
{
    const auto* data = dynamic_cast<const TerrainData*>(terrainData);
    if (data == nullptr)
        return false;
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // A terrain without extent would give NaN, which passes both range tests.
    if (!(size.x > 0.0f) || !(size.z > 0.0f))
        return false;
    const float u = (position.x - terrainPosition.x) * (1.0f / size.x);
    if (!std::isfinite(u) || u > 1.0f || u < 0.0f)
        return false;
    const float v = (position.z - terrainPosition.z) * (1.0f / size.z);
    if (!std::isfinite(v) || v > 1.0f || v < 0.0f)
        return false;
    outHeight = heightmap.GetInterpolatedHeight(u, v) + terrainPosition.y;
    return true;
}

// Expects the current terrain camera to be set by the caller. Without one the terrains are still
// filtered and refreshed, but no patches are selected and nothing is queued. m_Active keeps its
// result until the next call.
void TerrainManager::CullAllTerrains(uint32_t cullingMask)
{
    m_Active.clear();
    // Every camera calls this; a scene without terrains pays no more than the call.
    if (m_Registered.empty())
        return;
    for (Terrain* terrain : m_Registered)
    {
        // The layer number picks one bit: a terrain on layer 8 needs 256 in the mask.
        if ((cullingMask & (1u << uint32_t(terrain->GetLayer()))) == 0)
            continue;
        m_Active.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        const Vector3f& cached = terrain->m_CachedPosition;
        // The comparison is exact, so the smallest move drops the renderers. Storing the position
        // first makes this happen once per move, and doing it before GetRenderersForCamera keeps
        // the set pointer below from being taken too early.
        if (position.x != cached.x || position.y != cached.y || position.z != cached.z)
        {
            terrain->m_CachedPosition = position;
            terrain->ClearRenderers();
        }
        terrain->CollectUnusedRenderers();
        terrain->ApplyPendingChanges();
        TerrainRendererSet* set = terrain->GetRenderersForCamera();
        // The terrain stays in m_Active even so; the later sweeps look its renderer up again and
        // pass over it.
        if (set == nullptr)
            continue;
        TerrainData* data = terrain->GetTerrainData();
        // Brings the base map up to date before the draw sweep hands out the material that shows
        // it.
        if (data != nullptr)
            data->GetSplatDatabase().UpdateBaseMapIfDirty();
        Camera* camera = GetCurrentTerrainCamera();
        if (DrawsHeightmap(*terrain) && set->terrainRenderer != nullptr && camera != nullptr)
        {
            // This is an equality test, not a bit test: a terrain that renders the heightmap alone
            // gets the unlimited distance, while heightmap plus trees uses m_SplatMapDistance.
            const float splatDistance =
                terrain->m_RenderFlags == kTerrainRenderHeightmap ? kUnlimitedSplatDistance : terrain->m_SplatMapDistance;
            set->terrainRenderer->SelectPatches(*camera, terrain->m_HeightmapMaximumLOD,
                                                terrain->m_HeightmapPixelError, splatDistance);
        }
    }

    // Gives null for a neighbour that does not resolve or has no renderer for this camera, so
    // SetNeighbors must accept null on each side.
    auto rendererOf = [](PPtr<Terrain> reference) -> TerrainRenderer* {
        Terrain* neighbor = ResolveTerrain(reference);
        return neighbor != nullptr ? neighbor->FindRendererForCamera() : nullptr;
    };
    // Starts after the selection sweep has ended, so a neighbour in the list has its patches for
    // this camera whichever of the two comes first.
    for (Terrain* terrain : m_Active)
    {
        TerrainRenderer* renderer = terrain->FindRendererForCamera();
        if (renderer == nullptr || !DrawsHeightmap(*terrain))
            continue;
        renderer->SetNeighbors(rendererOf(terrain->m_LeftNeighbor), rendererOf(terrain->m_TopNeighbor),
                               rendererOf(terrain->m_RightNeighbor), rendererOf(terrain->m_BottomNeighbor));
    }
    // A sweep of its own, so both sides of a border know each other before their edges are
    // matched.
    for (Terrain* terrain : m_Active)
    {
        TerrainRenderer* renderer = terrain->FindRendererForCamera();
        if (renderer != nullptr && DrawsHeightmap(*terrain))
            renderer->MatchEdges();
    }

    Camera* camera = GetCurrentTerrainCamera();
    if (camera == nullptr)
        return;
    std::vector<Material*> splatMaterials;
    for (Terrain* terrain : m_Active)
    {
        TerrainRendererSet* set = nullptr;
        // Looks through the existing sets by camera ID; a terrain without a set for this camera
        // queues nothing.
        for (TerrainRendererSet& candidate : terrain->GetRendererSets())
            if (candidate.cameraID == camera->GetInstanceID())
                set = &candidate;
        if (set == nullptr)
            continue;
        const int layer = terrain->GetLayer();
        if (DrawsHeightmap(*terrain) && set->terrainRenderer != nullptr)
        {
            // The vector is reused between terrains and CollectSplatMaterials appends, so without
            // the clear a terrain would also be drawn with the materials of the one before it.
            splatMaterials.clear();
            Material* baseMap = nullptr;
            if (TerrainMaterials* materials = terrain->GetMaterialSet())
            {
                materials->CollectSplatMaterials(splatMaterials);
                baseMap = materials->GetBaseMapMaterial();
            }
            Transform* anchor = nullptr;
            // The anchor stays null when probe usage is 0 or the terrain has no game object.
            if (terrain->m_ReflectionProbeUsage >= 1 && terrain->GetGameObjectPtr() != nullptr)
                anchor = &terrain->GetGameObjectPtr()->GetTransform();
            set->terrainRenderer->Render(camera, layer, terrain->m_CastShadows, terrain->m_ReflectionProbeUsage, anchor,
                                         splatMaterials.data(), int(splatMaterials.size()), baseMap);
        }
        // Details share the m_DrawTreesAndFoliage switch with trees but have a flag and a distance
        // of their own.
        if ((terrain->m_RenderFlags & kTerrainRenderDetails) != 0 && terrain->m_DrawTreesAndFoliage &&
            terrain->m_DetailObjectDistance > kMinimumDrawDistance && set->detailRenderer != nullptr)
            set->detailRenderer->Render(*camera, terrain->m_DetailObjectDistance, layer,
                                        terrain->m_DetailObjectDensity, terrain->m_CollectDetailPatches);
        if (DrawsTrees(*terrain) && set->treeRenderer != nullptr)
        {
            const std::pair<int32_t, int32_t> probes = TreeLightProbeRange(*terrain);
            // Set before each tree draw, also for (-1, 0), so a range from an earlier frame does
            // not linger in the renderer.
            set->treeRenderer->SetLightProbeRange(probes.first, probes.second);
            set->treeRenderer->Render(*camera, ChooseTreeLights(layer), terrain->m_TreeDistance,
                                      terrain->m_TreeBillboardDistance, terrain->m_TreeCrossFadeLength,
                                      terrain->m_TreeMaximumFullLODCount, layer);
        }
    }
}

std::pair<int32_t, int32_t> TerrainManager::TreeLightProbeRange(const Terrain& terrain)
{
    // Without the terrain's own baked set the trees take the scene's ordinary probes.
    if (!terrain.m_BakeLightProbesForTrees || terrain.GetTerrainData() == nullptr)
        return {-1, 0};
    LightmapSettings* settings = GetLightmapSettingsPtr();
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    if (probes == nullptr)
        return {-1, 0};
    Hash128 identifier;
    // settings cannot be null here, because probes was read through it. The terrain's instance ID,
    // looked up in the scene mapping, yields the key of its probe set.
    EnlightenSceneMapping::GetObjectIdentifier(identifier, settings->GetEnlightenSceneMapping(), terrain.GetInstanceID());
    return probes->GetProbeSetRange(identifier);
}

// Searches the loaded Terrain objects instead of m_Registered, so unregistered terrains are reset
// too, while persistent ones are left alone. Both lightmap slots get index -1 and a tiling of
// scale 1 and offset 0.
void TerrainManager::ResetLightmaps()
{
    std::vector<Object*> terrains;
    FindObjectsOfType(Terrain::kClassID, &terrains, false);
    for (Object* object : terrains)
    {
        auto* terrain = static_cast<Terrain*>(object);
        if (terrain->IsPersistent())
            continue;
        terrain->SetLightmapIndex(-1, 0);
        terrain->SetLightmapIndex(-1, 1);
        terrain->SetLightmapTilingOffset(Vector4f(1, 1, 0, 0), 0);
        terrain->SetLightmapTilingOffset(Vector4f(1, 1, 0, 0), 1);
    }
}

// Adding a terrain twice has no effect. The list keeps the order of registration, which decides
// what GetActiveTerrain returns.
void TerrainManager::AddTerrain(Terrain& terrain)
{
    if (std::find(m_Registered.begin(), m_Registered.end(), &terrain) == m_Registered.end())
        m_Registered.push_back(&terrain);
}

// Both lists hold raw pointers, so a terrain has to leave both before it is destroyed. Erasing
// also invalidates iterators, so this must not be called from a loop over m_Registered.
void TerrainManager::RemoveTerrain(Terrain& terrain)
{
    m_Registered.erase(std::remove(m_Registered.begin(), m_Registered.end(), &terrain), m_Registered.end());
    m_Active.erase(std::remove(m_Active.begin(), m_Active.end(), &terrain), m_Active.end());
}

// The earliest registered terrain still in the list; once it is removed, the next one answers.
Terrain* TerrainManager::GetActiveTerrain() const
{
    return m_Registered.empty() ? nullptr : m_Registered.front();
}

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    for (Terrain* terrain : m_Registered)
        for (TerrainRendererSet& set : terrain->GetRendererSets())
            if (set.terrainRenderer != nullptr)
                set.terrainRenderer->UnloadGfxResources();
}

// Walks the same sets as the unload, so the two calls pair up; sets without a terrain renderer are
// skipped in both.
void TerrainManager::ReloadTerrainsToGfxDevice()
{
    for (Terrain* terrain : m_Registered)
        for (TerrainRendererSet& set : terrain->GetRendererSets())
            if (set.terrainRenderer != nullptr)
                set.terrainRenderer->ReloadGfxResources(0);
}

Material* TerrainManager::GetBaseMapMaterial(const Component& terrain) const
{
    const auto* t = dynamic_cast<const Terrain*>(&terrain);
    return t != nullptr ? t->GetBaseMapMaterial() : nullptr;
}

// The pointer stays usable after the call because the property lives in a function-local static.
const int32_t* TerrainManager::GetMainTexPropertyID() const
{
    return &MainTexProperty().index;
}

// A component that is not a terrain gets a zero-sized box at the world origin, which a caller
// cannot tell apart from a real answer.
AABB TerrainManager::GetTerrainBounds(const Component& terrain) const
{
    const auto* t = dynamic_cast<const Terrain*>(&terrain);
    return t != nullptr ? t->GetWorldBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// When the ID does not lead to a loaded terrain, the four output floats keep their old contents.
bool TerrainManager::GetDynamicLightmapUVScaleOffset(int32_t terrainInstanceID, float outScaleOffset[4]) const
{
    const auto* terrain = dynamic_cast<const Terrain*>(FindObjectInMemory(terrainInstanceID));
    if (terrain == nullptr)
        return false;
    const Vector4f& st = terrain->m_DynamicUVST;
    outScaleOffset[0] = st.x;
    outScaleOffset[1] = st.y;
    outScaleOffset[2] = st.z;
    outScaleOffset[3] = st.w;
    return true;
}

AABB TerrainManager::GetTerrainBoundsForProbes(const Component& terrain) const
{
    return GetTerrainBounds(terrain);
}

Mesh* TerrainManager::GetTerrainQuadMesh(Component& terrain)
{
    auto* t = dynamic_cast<Terrain*>(&terrain);
    return t != nullptr ? t->GetQuadMesh() : nullptr;
}

void TerrainManager::CollectTreeRenderers(CullResults& results)
{
    for (Terrain* terrain : m_Registered)
    {
        if (!DrawsTrees(*terrain))
            continue;
        TerrainRendererSet* set = terrain->GetRenderersForCamera();
        if (set != nullptr && set->treeRenderer != nullptr)
            set->treeRenderer->CollectSceneNodes(results);
    }
    // Sizes the flags to the nodes just collected and sets them back to 0, so the culling passes
    // must come after this. The clamp matters because a negative count cast to size_t would ask
    // for a huge array.
    m_PreparedNodes.assign(size_t(std::max(results.treeNodeCount, 0)), 0);
}

// The ID of a tree data set is its index in managers. With a count of 4, ID 3 is written and ID 4
// is skipped; entries without a matching set are left as the caller filled them.
void TerrainManager::CollectTreeLODData(LODGroupManager** managers, size_t count)
{
    for (Terrain* terrain : m_Registered)
    {
        if (!DrawsTrees(*terrain))
            continue;
        TerrainRendererSet* set = terrain->GetRenderersForCamera();
        TreeLODDataSet* lod = set != nullptr && set->treeRenderer != nullptr ? set->treeRenderer->GetLODData() : nullptr;
        if (lod != nullptr && lod->GetID() >= 0 && size_t(lod->GetID()) < count)
            managers[lod->GetID()] = &lod->GetManager();
    }
}

// The trailing null ends the list of component names. Null terrain data is allowed and becomes a
// reference with ID 0; without a physics module the object is returned with no collider added
// here.
GameObject* TerrainManager::CreateTerrainGameObject(TerrainData* terrainData)
{
    GameObject* gameObject = CreateGameObjectWithComponents("Terrain", "Transform", "Terrain", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    if (Terrain* terrain = gameObject->QueryComponent<Terrain>())
        terrain->SetTerrainData(PPtr<TerrainData>(terrainData != nullptr ? terrainData->GetInstanceID() : 0));
    if (ITerrainPhysics* physics = GetTerrainPhysicsModule())
        physics->AddTerrainCollider(*gameObject, terrainData);
    return gameObject;
}

void TerrainManager::ReregisterTerrains()
{
    // Loops over a copy, because leaving and rejoining the manager edits m_Registered.
    const std::vector<Terrain*> terrains = m_Registered;
    for (Terrain* terrain : terrains)
    {
        TerrainData* data = terrain->GetTerrainData();
        GameObject* gameObject = terrain->GetGameObjectPtr();
        // Terrains whose data already lists their game object as a user are left alone; the others
        // are removed and added again.
        if (data == nullptr || gameObject == nullptr || data->HasUser(*gameObject))
            continue;
        terrain->RemoveFromManager();
        terrain->AddToManager();
    }
}

// ---- module ----

void RegisterTerrainModuleCallbacks()
{
    // This just fills the lists; the manager does not exist until the initialize entry has run.
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&InitializeTerrainModule);
    table.perModule.Register(&EmptyTerrainModuleFunction);
    table.cleanup.Register(&CleanupTerrainModule);
}

void RegisterTerrainClasses()
{
    TerrainData::RegisterClass();
    Terrain::RegisterClass();
    Tree::RegisterClass();
}

void InitializeTerrainModule()
{
    GlobalCallbacks::Get().didCollectSceneManagers.Register(&OffsetTerrainLightmapIndices);
    SetTerrainManager(ORVEX_NEW(TerrainManager, kMemTerrain));
}

void CleanupTerrainModule()
{
    GlobalCallbacks::Get().didCollectSceneManagers.Unregister(&OffsetTerrainLightmapIndices);
    auto* manager = static_cast<TerrainManager*>(GetTerrainManager());
    // Withdrawn before the delete, so code that looks the manager up while the destructor runs
    // gets null instead of a half-destroyed object.
    SetTerrainManager(nullptr);
    if (manager != nullptr)
        ORVEX_DELETE(manager, kMemTerrain);
}

void OffsetTerrainLightmapIndices(const char*, AfterLoadQueue& loadedObjects, int loadMode)
{
    if (loadMode != 1 && loadMode != 5)
        return;
    const LightmapSettings* loaded = nullptr;
    // Both loop conditions test loaded, so the search ends at the first lightmap settings object
    // of this load.
    for (int bucket = 0; bucket < AfterLoadQueue::kBucketCount && loaded == nullptr; ++bucket)
        for (size_t i = 0; i < loadedObjects.GetBucketSize(bucket) && loaded == nullptr; ++i)
            loaded = dynamic_cast<const LightmapSettings*>(loadedObjects.GetRecord(bucket, i).object);
    if (loaded == nullptr || loaded->GetLightmaps().empty())
        return;
    const LightmapSettings* current = GetLightmapSettingsPtr();
    // Counts the lightmaps in place before the new level's are added, so this has to run ahead of
    // that merge. With three loaded, the new terrains are shifted by 3; with none, their indices
    // already fit.
    const int offset = current != nullptr ? int(current->GetLightmaps().size()) : 0;
    if (offset == 0)
        return;
    // Touches the objects of this load alone, so terrains already in the scene keep their indices.
    for (int bucket = 0; bucket < AfterLoadQueue::kBucketCount; ++bucket)
        for (size_t i = 0; i < loadedObjects.GetBucketSize(bucket); ++i)
            if (auto* terrain = dynamic_cast<Terrain*>(loadedObjects.GetRecord(bucket, i).object))
                terrain->ShiftLightmapIndex(offset);
}
