/*
 * Binds a terrain asset to a game object and to the renderers that draw it. Registration builds
 * the material set and enters the game object among the asset's users; the asset then sends change
 * flags to its users, which arrive at OnTerrainChanged. Some flags act at once, the rest gather in
 * a mask that ApplyPendingChanges works off against the renderer sets. GetRenderersForCamera makes
 * a set on a camera's first request, and CollectUnusedRenderers drops it later. Lightmap values
 * are handed to a set when it is made and to existing sets by the lightmap setters.
 */
#include "Runtime/TerrainSystem/Terrain.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/TerrainModuleInterface.h"
#include "Runtime/ObjectModel/TimeSource.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TerrainSystem/DetailRenderer.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TerrainMaterials.h"
#include "Runtime/TerrainSystem/TerrainRenderer.h"
#include "Runtime/TerrainSystem/TreeRenderer.h"

#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Terrain)

namespace
{
// Raise this when the stored fields change meaning, and add the upgrade to Transfer, which already
// converts data of version 2 and below.
constexpr int kTerrainVersion = 3;
// The stored form of "no lightmap". It must stay equal to the initial values of the two index
// members in the header, and it is handed to the renderers as it is.
constexpr uint16_t kNoLightmap = 0xFFFF;
// Compared with ">": a set last used in frame 150 is still kept in frame 250 (difference 100) and
// goes in frame 251.
constexpr uint32_t kUnusedSetFrames = 100;

// The static_cast holds because InitializeClass registers this handler for Terrain's own class ID.
// The payload is the flag mask that TerrainData::NotifyUsers puts into the message.
void HandleTerrainChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Terrain*>(receiver)->OnTerrainChanged(int32_t(data.data));
}

// The object model cannot see this class: this module provides the class table's line 218.
const bool s_TerrainProvided = [] {
    // The bool serves only to have an initializer: the registration runs as a side effect of
    // setting up this module's static objects.
    ProvideEngineClassRegistration(
        ClassRegistration{Terrain::kClassID, &Terrain::RegisterClass, &Terrain::InitializeClass, nullptr, nullptr});
    return true;
}();

int32_t CurrentFrame()
{
    return GetTimeSource().GetFrameCount();
}
} // namespace

// These four are defaulted here and not in the header because the header only forward-declares the
// renderer classes, and a unique_ptr needs the complete type wherever it may delete its object.
TerrainRendererSet::TerrainRendererSet() = default;
TerrainRendererSet::~TerrainRendererSet() = default;
TerrainRendererSet::TerrainRendererSet(TerrainRendererSet&&) noexcept = default;
TerrainRendererSet& TerrainRendererSet::operator=(TerrainRendererSet&&) noexcept = default;

Camera* GetCurrentTerrainCamera()
{
    // The cast gives null both for no current camera and for one that is not a Camera, so callers
    // have a single case to test.
    return dynamic_cast<Camera*>(GetRenderManager().GetCurrentCamera());
}

Terrain::Terrain(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void Terrain::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTerrainChanged, &HandleTerrainChanged, kTerrainChanged.parameterClassId);
}

// Defaulted here for the same reason as the set's members: TerrainMaterials is incomplete in the
// header. The quad mesh is not released here but in PrepareForDestroy.
Terrain::~Terrain() = default;

// Repeats the initial values of the header, so a default changed there must be changed here too.
// The asset, the material template and the registration state are left as they are.
void Terrain::ResetSettings()
{
    m_HeightmapPixelError = 5.0f;
    m_HeightmapMaximumLOD = 0;
    m_SplatMapDistance = 1000.0f;
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_CollectDetailPatches = true;
    m_ReflectionProbeUsage = 1;
    m_MaterialType = 0;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    // Scale 1 and offset 0 in both directions: lightmap coordinates pass through unchanged.
    m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    m_LightmapIndex = kNoLightmap;
    m_LightmapIndexDynamic = kNoLightmap;
    m_DynamicUVST = Vector4f(1, 1, 0, 0);
    m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
    m_BakeLightProbesForTrees = true;
    m_LeftNeighbor = m_RightNeighbor = m_BottomNeighbor = m_TopNeighbor = PPtr<Terrain>();
    m_RenderFlags = kTerrainRenderAll;
    // The mesh is a cache that belongs to this object; GetQuadMesh makes a new one on the next
    // request.
    if (m_QuadMesh != nullptr)
        DestroySingleObject(m_QuadMesh);
    m_QuadMesh = nullptr;
}

void Terrain::Reset()
{
    Super::Reset();
    ResetSettings();
}

void Terrain::ResetWithContext()
{
    Super::ResetWithContext();
    ResetSettings();
}

void Terrain::PrepareForDestroy()
{
    // The mesh was produced by GetQuadMesh and no smart pointer holds it, so it has to be
    // destroyed explicitly before the object goes.
    if (m_QuadMesh != nullptr)
        DestroySingleObject(m_QuadMesh);
    m_QuadMesh = nullptr;
    Super::PrepareForDestroy();
}

template <class TransferFunction> void Terrain::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kTerrainVersion);
    constexpr bool kSafeRead = std::is_same_v<TransferFunction, SafeReadTransfer>;

    // Works on a copy, so that m_TerrainData still holds the old asset when SetTerrainData
    // compares the two and leaves the old one's users.
    PPtr<TerrainData> terrainData = m_TerrainData;
    transfer.Transfer(terrainData, "m_TerrainData");
    // A tolerant read may meet data without this field. The reference then stays as it was, and
    // the setter is not called.
    bool readTerrainData = true;
    if constexpr (kSafeRead)
        readTerrainData = transfer.DidReadLastField();

    transfer.Transfer(m_TreeDistance, "m_TreeDistance");
    transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
    transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
    transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
    transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance");
    transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity");
    transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError");
    transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance");
    transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD");
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_DrawHeightmap, "m_DrawHeightmap");
    transfer.Transfer(m_DrawTreesAndFoliage, "m_DrawTreesAndFoliage");
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_MaterialType, "m_MaterialType");
    transfer.Transfer(m_LegacySpecular, "m_LegacySpecular");
    transfer.Transfer(m_LegacyShininess, "m_LegacyShininess");

    // Copied for the same reason as the asset reference: SetMaterialTemplate has to see the old
    // value to notice a change.
    PPtr<Material> materialTemplate = m_MaterialTemplate;
    transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    bool readTemplate = true;
    if constexpr (kSafeRead)
        readTemplate = transfer.DidReadLastField();

    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", TransferMetaFlags(0x800001));
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", TransferMetaFlags(0x800001));
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", TransferMetaFlags(0x800001));
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", TransferMetaFlags(0x800001));
    transfer.Transfer(m_BakeLightProbesForTrees, "m_BakeLightProbesForTrees");
    transfer.Align();
    transfer.Transfer(m_DynamicUVST, "m_DynamicUVST", TransferMetaFlags(0x800001));
    transfer.Transfer(m_ChunkDynamicUVST, "m_ChunkDynamicUVST", TransferMetaFlags(0x800001));

    if (transfer.IsRemapPPtrTransfer())
    {
        // Remapping only exchanges the references, so they are written straight back, without the
        // user changes and renderer clearing of the setters.
        m_TerrainData = terrainData;
        m_MaterialTemplate = materialTemplate;
    }
    else if (transfer.IsReading())
    {
        // Readers go through the setters, so a registered terrain follows its new asset.
        if (readTerrainData)
            SetTerrainData(terrainData);
        // Must come before the version step, which looks at m_MaterialTemplate. Data of version 2
        // or below gets type 3 when a template is set and type 1 when none is, replacing whatever
        // was read for m_MaterialType.
        if (readTemplate)
            SetMaterialTemplate(materialTemplate);
        if constexpr (kSafeRead)
            if (transfer.IsVersionAtMost(2))
                m_MaterialType = m_MaterialTemplate.GetInstanceID() != 0 ? 3 : 1;
    }
}

ORVEX_IMPLEMENT_TRANSFER(Terrain)

TerrainData* Terrain::GetTerrainData() const
{
    // Looks the asset up by instance ID on each call and keeps no pointer, so callers test the
    // result for null each time.
    return DereferenceAs<TerrainData>(m_TerrainData.GetInstanceID());
}

int Terrain::GetLayer() const
{
    // Without a game object the layer is 0, so the camera tests then check bit 0 of the culling
    // mask.
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

Vector3f Terrain::GetPosition() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransform().GetPosition() : Vector3f(0, 0, 0);
}

void Terrain::AddToManager()
{
    // The manager is optional: without one the terrain still counts as registered and still gets
    // its material set and its place among the asset's users.
    if (ITerrainManager* manager = GetTerrainManager())
        manager->AddTerrain(*this);
    m_Registered = true;
    // The template is passed on only for material type 3; for other types the set gets an empty
    // reference and relies on the shader names of the type. SetMaterialTemplate follows the same
    // rule.
    m_MaterialSet = std::make_unique<TerrainMaterials>(
        m_TerrainData, m_MaterialType == 3 ? m_MaterialTemplate : PPtr<Material>(), GetTerrainShaderNames(m_MaterialType),
        m_LegacySpecular, m_LegacyShininess);
    if (TerrainData* data = GetTerrainData())
        if (GameObject* gameObject = GetGameObjectPtr())
            data->AddUser(*gameObject);
}

void Terrain::RemoveFromManager()
{
    // Undoes AddToManager. The renderers go too, so a terrain that is enabled again starts with no
    // sets and builds them on request.
    if (ITerrainManager* manager = GetTerrainManager())
        manager->RemoveTerrain(*this);
    m_Registered = false;
    if (TerrainData* data = GetTerrainData())
        if (GameObject* gameObject = GetGameObjectPtr())
            data->RemoveUser(*gameObject);
    m_MaterialSet.reset();
    ClearRenderers();
}

void Terrain::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
        return;
    // An unregistered terrain is no user of its asset, so only the reference changes; AddToManager
    // enters the user later.
    if (m_Registered)
    {
        GameObject* gameObject = GetGameObjectPtr();
        // GetTerrainData reads m_TerrainData, so the old asset has to be left before the member is
        // overwritten below.
        if (TerrainData* old = GetTerrainData(); old != nullptr && gameObject != nullptr)
            old->RemoveUser(*gameObject);
        if (auto* next = DereferenceAs<TerrainData>(terrainData.GetInstanceID()); next != nullptr && gameObject != nullptr)
            next->AddUser(*gameObject);
        if (m_MaterialSet != nullptr)
            m_MaterialSet->SetTerrainData(terrainData);
    }
    m_TerrainData = terrainData;
    // Existing renderers were built from the old asset and cannot be carried over.
    ClearRenderers();
}

void Terrain::SetMaterialTemplate(PPtr<Material> materialTemplate)
{
    if (materialTemplate == m_MaterialTemplate)
        return;
    m_MaterialTemplate = materialTemplate;
    // The reference is stored for every type, but the material set sees it only under type 3.
    // Without a material set there is nothing to tell, as AddToManager reads the member.
    if (m_MaterialSet != nullptr)
        m_MaterialSet->SetTemplate(m_MaterialType == 3 ? materialTemplate : PPtr<Material>(),
                                   GetTerrainShaderNames(m_MaterialType));
}

void Terrain::OnTerrainChanged(int32_t flags)
{
    // Handled before the flush test and independently of it, because this flag asks for the dirty
    // patches to go now and not at the next ApplyPendingChanges.
    if ((flags & kTerrainChangedRemoveDirtyDetailsImmediately) != 0)
        for (TerrainRendererSet& set : m_RendererSets)
            if (set.detailRenderer != nullptr)
                set.detailRenderer->RemoveDirtyPatches();
    // The flags of this message are not remembered: with the sets gone, the next request builds
    // new ones from the current data. Flags gathered from earlier messages stay pending.
    if ((flags & kTerrainChangedFlushEverythingImmediately) != 0)
    {
        ClearRenderers();
        return;
    }
    // Flags are combined, so several changes of one kind before the next ApplyPendingChanges cost
    // one update.
    m_PendingChanges |= flags;
}

void Terrain::ApplyPendingChanges()
{
    const int32_t pending = m_PendingChanges;
    // With the asset gone the sets are dropped first, and the loop below then has nothing to
    // visit. The material set is still updated and the mask still cleared.
    if (GetTerrainData() == nullptr)
        ClearRenderers();
    for (TerrainRendererSet& set : m_RendererSets)
    {
        // The delayed update refreshes only the precomputed error, while a full heightmap change
        // reloads the heightmap renderer, clears the detail caches and informs the trees. Trees
        // also react to a change of their instances alone.
        if ((pending & kTerrainChangedDelayedHeightmapUpdate) != 0 && set.terrainRenderer != nullptr)
            set.terrainRenderer->ReloadPrecomputedError();
        if ((pending & kTerrainChangedHeightmap) != 0 && set.detailRenderer != nullptr)
            set.detailRenderer->ClearCaches();
        if ((pending & kTerrainChangedHeightmap) != 0 && set.terrainRenderer != nullptr)
            set.terrainRenderer->Reload();
        if ((pending & (kTerrainChangedHeightmap | kTerrainChangedTreeInstances)) != 0 && set.treeRenderer != nullptr)
            set.treeRenderer->OnTerrainChanged();
    }
    if (m_MaterialSet != nullptr)
        m_MaterialSet->Update();
    m_PendingChanges = 0;
}

void Terrain::ClearRenderers()
{
    m_RendererSets.clear();
}

void Terrain::CollectUnusedRenderers()
{
    // Unsigned, so the difference stays right when the frame counter wraps.
    const uint32_t frame = uint32_t(CurrentFrame());
    for (size_t i = 0; i < m_RendererSets.size();)
    {
        TerrainRendererSet& set = m_RendererSets[i];
        if (frame - uint32_t(set.lastUsedFrame) > kUnusedSetFrames || DereferenceAs<Camera>(set.cameraID) == nullptr)
        {
            // Trees, heightmap, then details.
            set.treeRenderer.reset();
            set.terrainRenderer.reset();
            set.detailRenderer.reset();
            // Erasing moves the later sets down by assignment, which would release the renderers
            // in declaration order; the resets above fix the order beforehand. The index stays put
            // because the next set now occupies this place.
            m_RendererSets.erase(m_RendererSets.begin() + std::ptrdiff_t(i));
        }
        else
            ++i;
    }
}

TerrainRendererSet* Terrain::GetRenderersForCamera()
{
    Camera* camera = GetCurrentTerrainCamera();
    // The layer picks one bit of the mask: a terrain on layer 8 is drawn only by cameras with bit
    // 256 set.
    if (camera == nullptr || (camera->GetCullingMask() & (1u << uint32_t(GetLayer()))) == 0)
        return nullptr;
    const int32_t cameraID = camera->GetInstanceID();
    for (TerrainRendererSet& set : m_RendererSets)
        if (set.cameraID == cameraID)
        {
            // Each request renews the set, which keeps CollectUnusedRenderers from dropping it.
            set.lastUsedFrame = CurrentFrame();
            return &set;
        }
    if (GetTerrainData() == nullptr)
        return nullptr;
    // The position is handed over once, at construction, so a set does not follow a later move; it
    // has to be cleared and built again.
    const Vector3f position = GetPosition();
    TerrainRendererSet set;
    set.cameraID = cameraID;
    set.terrainRenderer = std::make_unique<TerrainRenderer>(m_TerrainData, position);
    set.detailRenderer = std::make_unique<DetailRenderer>(m_TerrainData, position);
    set.treeRenderer = std::make_unique<TreeRenderer>(*GetTerrainData(), position);
    // A new set gets the current lightmap values here, since the setters reach only sets that
    // exist when a value changes.
    set.terrainRenderer->SetLightmapIndices(m_LightmapIndex, m_LightmapIndexDynamic);
    set.detailRenderer->SetLightmapIndices(m_LightmapIndex, m_LightmapIndexDynamic);
    for (int which = 0; which < 2; ++which)
    {
        set.terrainRenderer->SetLightmapScaleOffset(which, GetLightmapScaleOffset(which));
        set.detailRenderer->SetLightmapScaleOffset(which, GetLightmapScaleOffset(which));
    }
    set.lastUsedFrame = CurrentFrame();
    m_RendererSets.push_back(std::move(set));
    // Points into the vector: adding or removing a set can invalidate it, so callers should not
    // keep it beyond the current use.
    return &m_RendererSets.back();
}

TerrainRenderer* Terrain::FindRendererForCamera() const
{
    // Applies the same camera and layer test as GetRenderersForCamera, but creates nothing and
    // does not renew lastUsedFrame, so a set that is only looked up here still ages.
    Camera* camera = GetCurrentTerrainCamera();
    if (camera == nullptr || (camera->GetCullingMask() & (1u << uint32_t(GetLayer()))) == 0)
        return nullptr;
    for (const TerrainRendererSet& set : m_RendererSets)
        if (set.cameraID == camera->GetInstanceID())
            return set.terrainRenderer.get();
    return nullptr;
}

AABB Terrain::GetWorldBounds() const
{
    const Vector3f position = GetPosition();
    if (const TerrainData* data = GetTerrainData())
    {
        AABB bounds = data->GetHeightmap().GetBounds();
        // Only the center moves. Without an asset the result is a box of zero extent at the
        // terrain's position.
        bounds.m_Center += position;
        return bounds;
    }
    return AABB(position, Vector3f(0, 0, 0));
}

Material* Terrain::GetBaseMapMaterial() const
{
    // Null while the terrain is unregistered, as the material set exists only between AddToManager
    // and RemoveFromManager.
    return m_MaterialSet != nullptr ? m_MaterialSet->GetBaseMapMaterial() : nullptr;
}

Mesh* Terrain::GetQuadMesh()
{
    if (m_QuadMesh != nullptr)
        return m_QuadMesh;
    m_QuadMesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (m_QuadMesh == nullptr)
        return nullptr;
    m_QuadMesh->Reset();
    m_QuadMesh->AfterLoad(4);
    m_QuadMesh->SetHideFlags(61);
    // A unit square in the xz plane with each uv equal to (x, z). The two triangles share the edge
    // between vertices 1 and 2 and wind the same way; keep that when changing the indices.
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    m_QuadMesh->SetVertices(positions, 4);
    m_QuadMesh->SetUVs(0, uvs, 4);
    m_QuadMesh->SetTrianglesUInt16(0, indices, 6);
    return m_QuadMesh;
}

// ---- lightmaps ----

void Terrain::HandOnLightmapData()
{
    for (TerrainRendererSet& set : m_RendererSets)
    {
        if (set.terrainRenderer != nullptr)
            set.terrainRenderer->SetLightmapIndices(m_LightmapIndex, m_LightmapIndexDynamic);
        if (set.detailRenderer != nullptr)
            set.detailRenderer->SetLightmapIndices(m_LightmapIndex, m_LightmapIndexDynamic);
    }
}

void Terrain::SetLightmapIndex(int value, int which)
{
    // Starts as "none", which both -1 and a rejected value then keep; 70000, for example, logs an
    // error and stores 65535.
    uint16_t stored = kNoLightmap;
    if (value >= 0 && value <= 65535)
        stored = uint16_t(value);
    else if (value != -1)
        ErrorStringObject(FormatString("Lightmap index must be less than %d", 65535).c_str(), GetInstanceID());
    uint16_t& index = which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic;
    // Compared after the conversion, so passing -1 to a terrain without a lightmap leaves the
    // renderers alone.
    if (index == stored)
        return;
    index = stored;
    HandOnLightmapData();
}

void Terrain::ShiftLightmapIndex(int offset)
{
    // Without this test a shift of -5 would turn "none" (65535) into the index 65530.
    if (m_LightmapIndex == kNoLightmap)
        return;
    // Only the first index is shifted. A result of -1 quietly becomes "none"; a lower one also
    // logs an error.
    SetLightmapIndex(int(m_LightmapIndex) + offset, 0);
}

Vector4f Terrain::GetLightmapScaleOffset(int which) const
{
    if (which == 0)
        return m_LightmapTilingOffset;
    // Chains two transforms, m_DynamicUVST first and the tiling offset second, so the inner offset
    // is scaled by the outer scale. With t = (0.5, 0.5, 0.25, 0) and u = (0.5, 0.5, 0.5, 0) the
    // result is (0.25, 0.25, 0.5, 0): z is 0.25 + 0.5 * 0.5.
    const Vector4f& t = m_LightmapTilingOffsetDynamic;
    const Vector4f& u = m_DynamicUVST;
    return Vector4f(t.x * u.x, t.y * u.y, t.z + t.x * u.z, t.w + t.y * u.w);
}

void Terrain::SetLightmapTilingOffset(const Vector4f& scaleOffset, int which)
{
    Vector4f& stored = which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (stored.x == scaleOffset.x && stored.y == scaleOffset.y && stored.z == scaleOffset.z &&
        stored.w == scaleOffset.w)
        return;
    stored = scaleOffset;
    // Renderers get the combined value, not the one just stored; for the dynamic lightmap the two
    // differ as soon as m_DynamicUVST is not the identity.
    const Vector4f handed = GetLightmapScaleOffset(which);
    for (TerrainRendererSet& set : m_RendererSets)
    {
        if (set.terrainRenderer != nullptr)
            set.terrainRenderer->SetLightmapScaleOffset(which, handed);
        if (set.detailRenderer != nullptr)
            set.detailRenderer->SetLightmapScaleOffset(which, handed);
    }
}
