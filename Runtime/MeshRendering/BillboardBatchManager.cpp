/*
 * Draws many billboards in few calls by grouping assets with equal material keys into batches that
 * share one atlas-wide material. Reference-counted entries hold copies of the asset data, and
 * Refresh, run from the camera callback, compares checksums to find which copies, meshes and
 * materials are stale. Batch materials are rebuilt only when asked for. Drawing goes through
 * BeginBatch, then AddInstance for each billboard, then FlushBatch, which expands the outlines on
 * the device. CPU fences keep entry data alive until the device has finished reading it.
 */
#include "Runtime/MeshRendering/BillboardBatchManager.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/MeshRendering/BillboardAsset.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/RenderCameraQuery.h"
#include "Runtime/MeshRendering/VertexData.h"
#include "Runtime/MeshRendering/VertexFormat.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr int kBillboardHideFlags = 61;
constexpr float kBillboardTwoPi = 6.2831855f;
constexpr const char* kBillboardFaceCameraKeyword = "BILLBOARD_FACE_CAMERA_POS";

BillboardBatchManager* s_BillboardBatchManager = nullptr;

struct BillboardPropertyNames
{
    FastPropertyName tangent, normal, cameraXZAngle, instanceData;
    FastPropertyName treeInfo[4], treeSize[4], imageTexCoords[32];
    FastPropertyName mainTex, bumpMap, cutoff, shininess;
};

const BillboardPropertyNames& BillboardNames()
{
    // Filled once, on the first call; the manager's constructor makes that call so the names exist
    // before any batch work. The numbered names run from _TreeInfo0 to _TreeInfo3 and from
    // _ImageTexCoords0 to _ImageTexCoords31.
    static const BillboardPropertyNames names = []
    {
        BillboardPropertyNames n;
        n.tangent.Init("_BillboardTangent");
        n.normal.Init("_BillboardNormal");
        n.cameraXZAngle.Init("_CameraXZAngle");
        n.instanceData.Init("_InstanceData");
        for (int i = 0; i < 4; ++i)
        {
            n.treeInfo[i].Init(("_TreeInfo" + std::to_string(i)).c_str());
            n.treeSize[i].Init(("_TreeSize" + std::to_string(i)).c_str());
        }
        for (int i = 0; i < 32; ++i)
            n.imageTexCoords[i].Init(("_ImageTexCoords" + std::to_string(i)).c_str());
        n.mainTex.Init("_MainTex");
        n.bumpMap.Init("_BumpMap");
        n.cutoff.Init("_Cutoff");
        n.shininess.Init("_Shininess");
        return n;
    }();
    return names;
}

BillboardAsset* ResolveBillboardAsset(int32_t assetID)
{
    // In memory only: a refresh never loads.
    return dynamic_cast<BillboardAsset*>(FindObjectInMemory(assetID));
}

// The first index at or past the outline's vertex count, or -1.
int FirstBillboardIndexOutside(const BillboardAsset& asset)
{
    // With 4 outline vertices, index 3 passes and index 4 is the first one reported. An empty
    // outline makes any index fail, while an empty index list passes.
    for (size_t i = 0; i < asset.indices.size(); ++i)
        if (asset.indices[i] >= asset.vertices.size())
            return int(i);
    return -1;
}

void BillboardCrcFloat(uint32_t& crc, float value)
{
    crc = Crc32Update(crc, &value, sizeof(value));
}

// Kept in the saved values too, so the sheet rebuilt for the shader still has it.
void SetBillboardBatchVector(Material& material, FastPropertyName name, const ColorRGBAf& value)
{
    material.GetSavedPropertiesForEdit().m_Colors[name] = value;
    material.SetColor(name.index, value);
}

// The format is built once and kept for the life of the process; only the declaration depends on
// the channels passed in. The second texture coordinate is widened to four components, matching
// the four floats per vertex that CreateBillboardMesh supplies. Returns null when no format could
// be made, and the next call then tries again.
VertexDeclaration* BillboardDeclaration(const VertexChannelBindings& channels)
{
    static VertexFormat* s_Format = nullptr;
    if (s_Format == nullptr)
    {
        ChannelFormatDimension formats[kShaderChannelCount];
        std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
        formats[kShaderChannelTexCoord1].dimension = 4;
        VertexChannelLayout layout = {};
        BuildChannelInfoFromMask(kBillboardChannelMask, formats, layout.channels);
        s_Format = GetVertexFormatRegistry().GetOrCreate(layout);
    }
    return s_Format != nullptr ? s_Format->GetVertexDeclaration(channels.channelMask, nullptr) : nullptr;
}
} // namespace

int BillboardBatchManager::Batch::MemberCount() const
{
    int count = 0;
    for (const Entry* member : members)
        count += member != nullptr ? 1 : 0;
    return count;
}

// Leaving one member out lets Refresh ask whether that member's new image count would still fit
// beside the others.
int BillboardBatchManager::Batch::ImageCount(const Entry* except) const
{
    int count = 0;
    for (const Entry* member : members)
        if (member != nullptr && member != except)
            count += int(member->imageTexCoords.size());
    return count;
}

BillboardBatchManager::BillboardBatchManager() : m_CameraBlock(std::make_unique<MaterialPropertyBlock>())
{
    BillboardNames();
}

BillboardBatchManager::~BillboardBatchManager()
{
    // Entries must leave their batches before the map is cleared, because the batches hold raw
    // pointers to them. The last member to leave deletes its batch, so the loop further down only
    // meets batches that have no members.
    for (auto& [id, entry] : m_Entries)
        RemoveFromBatch(entry);
    m_Entries.clear();
    for (Batch* batch : m_Batches)
        delete batch;
    m_Batches.clear();
}

const BillboardBatchManager::Entry* BillboardBatchManager::FindEntry(int32_t assetID) const
{
    auto it = m_Entries.find(assetID);
    return it != m_Entries.end() ? &it->second : nullptr;
}

void BillboardBatchManager::AddBillboard(int32_t assetID)
{
    if (assetID == 0)
        return;
    // Adding an ID again raises its count and keeps the existing entry. A failed AssignBatch is
    // not an error here: the entry stays without a batch and Refresh tries it again.
    Entry& entry = m_Entries[assetID];
    entry.assetID = assetID;
    ++entry.refCount;
    AssignBatch(entry);
}

void BillboardBatchManager::ReleaseBillboard(int32_t assetID)
{
    auto it = m_Entries.find(assetID);
    if (it == m_Entries.end())
        return;
    if (--it->second.refCount > 0)
        return;
    // The batch holds this entry's address, so the entry has to be taken out before the map frees
    // it.
    RemoveFromBatch(it->second);
    m_Entries.erase(it);
}

uint32_t BillboardBatchManager::MaterialKey(Material& material)
{
    const BillboardPropertyNames& names = BillboardNames();
    // The vectors that differ per batch are zeroed so that they cannot influence the CRC: two
    // materials that differ only in these get the same key and can share a batch. The zeros are
    // written into the material passed in, not into a copy.
    const ColorRGBAf zero(0, 0, 0, 0);
    material.SetColor(names.instanceData.index, zero);
    for (int i = 0; i < 4; ++i)
    {
        material.SetColor(names.treeInfo[i].index, zero);
        material.SetColor(names.treeSize[i].index, zero);
    }
    for (int i = 0; i < kMaxImages; ++i)
        material.SetColor(names.imageTexCoords[i].index, zero);
    return material.ComputeCRC();
}

// Covers the values that end up in the batch material. Outline changes are tracked by
// GeometryChecksum instead, so a new width does not rebuild the mesh and a moved vertex does not
// rebuild the material.
uint32_t BillboardBatchManager::DataChecksum(const BillboardAsset& asset)
{
    uint32_t crc = Crc32Begin();
    BillboardCrcFloat(crc, asset.width);
    BillboardCrcFloat(crc, asset.bottom);
    BillboardCrcFloat(crc, asset.height);
    if (!asset.imageTexCoords.empty())
        crc = Crc32Update(crc, asset.imageTexCoords.data(), asset.imageTexCoords.size() * sizeof(Vector4f));
    if (!asset.rotated.empty())
        crc = Crc32Update(crc, asset.rotated.data(), asset.rotated.size());
    return Crc32End(crc);
}

uint32_t BillboardBatchManager::GeometryChecksum(const BillboardAsset& asset)
{
    uint32_t crc = Crc32Begin();
    if (!asset.vertices.empty())
        crc = Crc32Update(crc, asset.vertices.data(), asset.vertices.size() * sizeof(Vector2f));
    if (!asset.indices.empty())
        crc = Crc32Update(crc, asset.indices.data(), asset.indices.size() * sizeof(uint16_t));
    return Crc32End(crc);
}

bool BillboardBatchManager::CurrentFaceCameraFlag()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // Without quality settings the flag reads as off.
    return settings != nullptr && settings->GetCurrent().billboardsFaceCameraPosition;
}

void BillboardBatchManager::CopyAssetData(Entry& entry, const BillboardAsset& asset)
{
    entry.width = asset.width;
    entry.bottom = asset.bottom;
    entry.height = asset.height;
    entry.imageTexCoords.assign(asset.imageTexCoords.begin(), asset.imageTexCoords.end());
    entry.rotated.assign(asset.rotated.begin(), asset.rotated.end());
    entry.vertices.assign(asset.vertices.begin(), asset.vertices.end());
    entry.indices.assign(asset.indices.begin(), asset.indices.end());
    entry.material = asset.material;
    // The item handed to the device points into the entry's own arrays. Assigning to those arrays
    // may move their storage, so the pointers and counts are taken again after every copy. Empty
    // arrays give null pointers.
    entry.item.outline = entry.vertices.empty() ? nullptr : &entry.vertices[0].x;
    entry.item.vertexCount = int32_t(entry.vertices.size());
    entry.item.indices = entry.indices.empty() ? nullptr : entry.indices.data();
    entry.item.indexCount = int32_t(entry.indices.size());
}

// Returns true when the entry is in a batch afterwards, including when it already was. Every check
// that can refuse the asset runs before anything is changed, so a failure leaves the entry and all
// batches as they were.
bool BillboardBatchManager::AssignBatch(Entry& entry)
{
    if (entry.batch != nullptr)
        return true;
    BillboardAsset* asset = ResolveBillboardAsset(entry.assetID);
    if (asset == nullptr)
        return false;
    Material* material = DereferenceAs<Material>(asset->material.GetInstanceID());
    if (material == nullptr)
        return false;
    const int images = asset->GetImageCount();
    if (images == 0)
        return false;
    if (images > kMaxImages)
    {
        ErrorStringObject(
            FormatString("Tree '%s' have too many billboard images (max %d).", asset->GetName(), kMaxImages)
                .c_str(),
            asset->GetInstanceID());
        return false;
    }
    // Indices come from outside data: expanded as index + first vertex they would reach into the
    // next instance, and the single-draw mesh would read past its vertices.
    if (FirstBillboardIndexOutside(*asset) >= 0)
    {
        ErrorStringObject(
            FormatString("Billboard '%s' has an index at or past its %d outline vertices; it is not "
                         "drawn.",
                         asset->GetName(), int(asset->vertices.size()))
                .c_str(),
            asset->GetInstanceID());
        return false;
    }
    const uint32_t key = MaterialKey(*material);
    Batch* batch = nullptr;
    // First fit: the batch needs the same key, a free member slot and room for the images. Against
    // a limit of 32, a batch holding 20 images takes an asset with 8 but not one with 16, which
    // goes on to a later batch or a new one.
    for (Batch* candidate : m_Batches)
        if (candidate->key == key && candidate->MemberCount() <= kMaxMembers - 1 &&
            candidate->ImageCount(nullptr) + images <= kMaxImages)
        {
            batch = candidate;
            break;
        }
    if (batch == nullptr)
    {
        batch = new Batch();
        batch->key = key;
        m_Batches.push_back(batch);
    }
    batch->dirty[0] = batch->dirty[1] = true;
    // Earlier removals may have left a gap, so the lowest free slot is used. The scan cannot run
    // off the end: the chosen batch had at least one slot free, and a new batch is empty.
    int slot = 0;
    while (batch->members[slot] != nullptr)
        ++slot;
    // The batch keeps the address of the entry, so the entry must not move in memory while it is a
    // member.
    batch->members[slot] = &entry;
    entry.batch = batch;
    entry.slot = slot;
    CopyAssetData(entry, *asset);
    entry.dataChecksum = DataChecksum(*asset);
    entry.geometryChecksum = GeometryChecksum(*asset);
    // Comes last because the mesh is made from the copied outline and has the slot number written
    // into its colours.
    CreateBillboardMesh(entry);
    return true;
}

void BillboardBatchManager::RemoveFromBatch(Entry& entry)
{
    Batch* batch = entry.batch;
    if (batch == nullptr)
        return;
    // The device may still be reading this entry's arrays and mesh from an earlier flush, so wait
    // before they are released or reused.
    if (entry.fence != 0 && GfxDeviceExists())
        GetGfxDevice().WaitOnCPUFence(entry.fence);
    batch->members[entry.slot] = nullptr;
    if (batch->MemberCount() == 0)
    {
        // The last member has gone, so the batch dies together with the two materials made for it.
        for (int32_t& id : batch->materialIDs)
        {
            if (Material* material = DereferenceAs<Material>(id))
                DestroySingleObject(material);
            id = 0;
        }
        // Keeps a later AddInstance or FlushBatch from reaching the deleted batch; both treat null
        // as nothing to do.
        if (m_CurrentBatch == batch)
            m_CurrentBatch = nullptr;
        m_Batches.erase(std::find(m_Batches.begin(), m_Batches.end(), batch));
        delete batch;
    }
    else
    {
        // The remaining members keep their slots, but the images after the removed member move
        // down in the packed list, so both materials need rebuilding.
        batch->dirty[0] = batch->dirty[1] = true;
    }
    DestroyBillboardMesh(entry);
    entry.fence = 0;
    entry.batch = nullptr;
    entry.slot = -1;
    entry.dataChecksum = 0;
    entry.geometryChecksum = 0;
}

void BillboardBatchManager::DestroyBillboardMesh(Entry& entry)
{
    // Does nothing when no mesh was created or it is already gone, so it can be called at any
    // time.
    if (Mesh* mesh = DereferenceAs<Mesh>(entry.meshID))
        DestroySingleObject(mesh);
    entry.meshID = 0;
}

void BillboardBatchManager::CreateBillboardMesh(Entry& entry)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return;
    mesh->Reset();
    mesh->AfterLoad(4);
    mesh->SetHideFlags(kBillboardHideFlags);
    const uint32_t count = uint32_t(entry.vertices.size());
    // All positions are zero; the outline shape travels in the first texture coordinate.
    std::vector<Vector3f> positions(count, Vector3f(0, 0, 0));
    // The slot goes into the top byte of the colour, so slot 2 gives 0x02000000. AddInstance packs
    // its instance data the same way, which lets both drawing paths select the member's size and
    // image range.
    std::vector<ColorRGBA32> colors(count, ColorRGBA32::FromUInt32(uint32_t(entry.slot) << 24));
    std::vector<float> zeros(size_t(count) * 4, 0.0f);
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors32(colors.data(), count);
    mesh->SetUVs(0, entry.vertices.data(), count);
    mesh->SetUVChannel(1, zeros.data(), 4, count);
    mesh->SetSubMeshCount(1);
    mesh->SetTrianglesUInt16(0, entry.indices.data(), uint32_t(entry.indices.size()));
    mesh->SetChannelsDirty(kBillboardChannelMask, true);
    entry.meshID = mesh->GetInstanceID();
}

Mesh* BillboardBatchManager::GetBillboardMesh(int32_t assetID) const
{
    const Entry* entry = FindEntry(assetID);
    return entry != nullptr ? DereferenceAs<Mesh>(entry->meshID) : nullptr;
}

Material* BillboardBatchManager::GetBatchMaterialOf(int32_t assetID, int which)
{
    auto it = m_Entries.find(assetID);
    if (it == m_Entries.end() || it->second.batch == nullptr)
        return nullptr;
    Batch& batch = *it->second.batch;
    // Materials are built on demand, so several changes between two requests cost one rebuild. The
    // two materials have separate flags, and building one leaves the other stale until it is asked
    // for. The index must be 0 or 1.
    if (batch.dirty[which])
    {
        BuildBatchMaterial(batch, which);
        batch.dirty[which] = false;
    }
    return DereferenceAs<Material>(batch.materialIDs[which]);
}

Material* BillboardBatchManager::GetBatchMaterial(int32_t assetID)
{
    return GetBatchMaterialOf(assetID, 0);
}

Material* BillboardBatchManager::GetBatchMaterial2(int32_t assetID)
{
    return GetBatchMaterialOf(assetID, 1);
}

void BillboardBatchManager::BuildBatchMaterial(Batch& batch, int which)
{
    // The material object is reused across rebuilds, so its instance ID, which BeginBatch matches
    // on, stays the same while the object lives.
    Material* target = DereferenceAs<Material>(batch.materialIDs[which]);
    if (target == nullptr)
    {
        target = Material::CreateMaterial(nullptr, kBillboardHideFlags);
        target->SetName("BillboardBatchManager Material");
        batch.materialIDs[which] = target->GetInstanceID();
    }
    Material* source = nullptr;
    // The highest occupied slot with a live material supplies the shader, keywords and remaining
    // properties. Members joined under the same key, so one can stand in for the others.
    for (int i = kMaxMembers - 1; i >= 0 && source == nullptr; --i)
        if (batch.members[i] != nullptr)
            source = DereferenceAs<Material>(batch.members[i]->material.GetInstanceID());
    if (source == nullptr)
    {
        // With no source left the target loses its shader, and the caller still marks it as built.
        target->SetShader(nullptr);
        return;
    }
    const BillboardPropertyNames& names = BillboardNames();
    // Has to come before the batch vectors are written, so the copied properties cannot replace
    // them.
    target->CopyPropertiesFromMaterial(*source);
    SetBillboardBatchVector(*target, names.instanceData, ColorRGBAf(0, 0, 0, 0));
    // Position in the packed image list, running on across members; each member's first image is
    // the value it has when that member is reached.
    int k = 0;
    for (int i = 0; i < kMaxMembers; ++i)
    {
        const Entry* member = batch.members[i];
        if (member == nullptr)
            continue;
        const int c = int(member->imageTexCoords.size());
        // Holds image count, images per radian and first image. For members with 8 and 4 images
        // the vectors are about (8, 1.273, 0) and (4, 0.637, 8). An empty slot is skipped, so its
        // index still matches the slot stored in colours and instances.
        SetBillboardBatchVector(*target, names.treeInfo[i],
                                ColorRGBAf(float(c), float(c) / kBillboardTwoPi, float(k), 0));
        SetBillboardBatchVector(*target, names.treeSize[i],
                                ColorRGBAf(member->width, member->height, member->bottom, 0));
        for (int j = 0; j < c && k < kMaxImages; ++j, ++k)
        {
            const Vector4f& r = member->imageTexCoords[size_t(j)];
            // A "rotated" list shorter than the images reads as not rotated.
            const bool rotated = size_t(j) < member->rotated.size() && member->rotated[size_t(j)] != 0;
            // Rotation is encoded in the sign of the size: a rectangle (0.5, 0, 0.25, 0.25) stored
            // rotated becomes (0.5, 0, -0.25, -0.25).
            SetBillboardBatchVector(*target, names.imageTexCoords[k],
                                    rotated ? ColorRGBAf(r.x, r.y, -r.z, -r.w)
                                            : ColorRGBAf(r.x, r.y, r.z, r.w));
        }
    }
    target->SetShader(source->GetOwnShader());
    target->SetKeywordSet(source->GetKeywordSet());
    // Set after the source's keywords are copied, since the copy would otherwise overwrite this
    // choice.
    if (CurrentFaceCameraFlag())
        target->EnableKeyword(kBillboardFaceCameraKeyword);
    else
        target->DisableKeyword(kBillboardFaceCameraKeyword);
    target->InvalidatePropertySheet();
}

// Brings every entry in line with its asset. Entries without a batch are tried again, and those
// that no longer fit are removed and assigned afresh. Removing and assigning change batches but
// never the entry map, so the loop over the map stays valid.
void BillboardBatchManager::Refresh()
{
    const bool q = CurrentFaceCameraFlag();
    for (auto& [id, entry] : m_Entries)
    {
        if (entry.batch == nullptr)
        {
            if (!AssignBatch(entry))
                continue;
        }
        BillboardAsset* asset = ResolveBillboardAsset(id);
        if (asset == nullptr)
        {
            // The asset is no longer in memory. The entry keeps its reference count and can join a
            // batch again once the asset is back.
            RemoveFromBatch(entry);
            continue;
        }
        Material* material = DereferenceAs<Material>(asset->material.GetInstanceID());
        const uint32_t key = material != nullptr ? MaterialKey(*material) : 0;
        Batch& batch = *entry.batch;
        if (key != batch.key || q != m_FaceCamera)
        {
            // A shared batch cannot change its key without affecting the other members, so this
            // entry moves out and looks for a match. An entry that is alone keeps its batch, which
            // just takes the new key.
            if (batch.MemberCount() > 1)
            {
                RemoveFromBatch(entry);
                AssignBatch(entry);
                continue;
            }
            batch.key = key;
            batch.dirty[0] = batch.dirty[1] = true;
        }
        const int images = asset->GetImageCount();
        // Suppose the limit is 32 and two members have 10 and 12 images: if the first grows to 24,
        // 12 + 24 = 36 no longer fits and it has to move.
        if (images != int(entry.imageTexCoords.size()) && batch.ImageCount(&entry) + images > kMaxImages)
        {
            RemoveFromBatch(entry);
            AssignBatch(entry);
            continue;
        }
        // Outside data may have changed to an index past the outline: the asset leaves its batch.
        if (FirstBillboardIndexOutside(*asset) >= 0 || images > kMaxImages)
        {
            RemoveFromBatch(entry);
            // AssignBatch repeats these checks, reports the problem and refuses, which leaves the
            // entry undrawn until its data is acceptable.
            AssignBatch(entry);
            continue;
        }
        const uint32_t data = DataChecksum(*asset);
        const uint32_t geometry = GeometryChecksum(*asset);
        const bool dataChanged = data != entry.dataChecksum;
        const bool geometryChanged = geometry != entry.geometryChecksum;
        if (dataChanged)
        {
            batch.dirty[0] = batch.dirty[1] = true;
            entry.dataChecksum = data;
        }
        // A threaded device may still read the old arrays (the expansion) and mesh.
        if ((dataChanged || geometryChanged) && entry.fence != 0 && GfxDeviceExists())
            GetGfxDevice().WaitOnCPUFence(entry.fence);
        // The copy must precede the mesh rebuild below, which reads the entry's arrays and not the
        // asset's.
        if (dataChanged || geometryChanged)
            CopyAssetData(entry, *asset);
        if (geometryChanged)
        {
            DestroyBillboardMesh(entry);
            CreateBillboardMesh(entry);
            entry.geometryChecksum = geometry;
        }
        // Neither checksum covers the material reference, so it is copied on every pass.
        entry.material = asset->material;
    }
    // Stored only after the loop, so that every entry compares against the previous value and
    // notices a change of the setting.
    m_FaceCamera = q;
}

void BillboardBatchManager::OnCameraPreRender(const RenderCameraMatrices& camera)
{
    // A camera with exactly this mask skips the refresh but still gets its own vectors below.
    if (camera.cullingMask != 0x80000000u)
    {
        for (auto it = m_Entries.begin(); it != m_Entries.end();)
        {
            if (it->second.refCount == 0)
            {
                RemoveFromBatch(it->second);
                it = m_Entries.erase(it);
            }
            else
            {
                ++it;
            }
        }
        Refresh();
    }
    const Matrix4x4f& m = camera.cameraToWorld;
    const Vector3f up(0, 1, 0);
    // The tangent is horizontal because it is perpendicular to the up axis. When the camera looks
    // almost straight up or down the cross product is close to zero and cannot be normalised, so
    // the camera's X axis is used instead.
    Vector3f t = Cross(m.GetAxisZ(), up);
    if (SqrMagnitude(t) <= 1e-6f)
        t = m.GetAxisX();
    t = Normalize(t);
    const Vector3f n = Normalize(Cross(up, t));
    // Brings the angle from atan2's signed range to between zero and a full turn. For a camera Z
    // axis of (0, 0, -1) the tangent is (1, 0, 0), atan2 gives about -1.571, and the stored angle
    // is 4.712.
    float angle = std::atan2(-t.x, t.z);
    if (angle < 0.0f)
        angle += kBillboardTwoPi;
    const BillboardPropertyNames& names = BillboardNames();
    m_CameraBlock->Clear();
    const float tangent[4] = {t.x, t.y, t.z, 0};
    const float normal[4] = {n.x, n.y, n.z, 0};
    m_CameraBlock->AddPropertyVector(names.tangent.index, tangent);
    m_CameraBlock->AddPropertyVector(names.normal.index, normal);
    m_CameraBlock->AddPropertyFloat(names.cameraXZAngle.index, angle);
    // The hash is taken last, once all three values are in the block.
    m_CameraBlock->ComputeHash();
}

void BillboardBatchManager::OnCameraPreRenderCallback(Camera& camera)
{
    if (s_BillboardBatchManager == nullptr)
        return;
    RenderCameraMatrices matrices;
    GetRenderCameraMatrices(camera, matrices);
    s_BillboardBatchManager->OnCameraPreRender(matrices);
}

// Finds the batch owning the material, which may be either of its two, and starts an empty
// instance list. On false, any batch begun earlier is left as it was.
bool BillboardBatchManager::BeginBatch(Material* material, const VertexChannelBindings& channels)
{
    if (material == nullptr)
        return false;
    const int32_t id = material->GetInstanceID();
    for (Batch* batch : m_Batches)
        if (batch->materialIDs[0] == id || batch->materialIDs[1] == id)
        {
            m_CurrentBatch = batch;
            m_CurrentChannels = channels;
            m_InstanceWords.clear();
            m_TotalVertices = 0;
            m_TotalIndices = 0;
            return true;
        }
    return false;
}

void BillboardBatchManager::AddInstance(int32_t assetID, const Vector3f& position, float scaleX, float scaleY,
                                        float angle, float extra)
{
    // Written as negated comparisons so that a NaN scale is rejected along with zero and negative
    // ones.
    if (!(scaleX > 0.0f) || !(scaleY > 0.0f) || m_CurrentBatch == nullptr)
        return;
    const Entry* entry = nullptr;
    for (const Entry* member : m_CurrentBatch->members)
        if (member != nullptr && member->assetID == assetID)
            entry = member;
    // An asset that is not a member of the current batch is ignored, since its slot would select
    // another member's data.
    if (entry == nullptr)
        return;
    auto word = [](float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    };
    // Floats are stored as raw bits beside the integer slot, giving every instance the same fixed
    // number of 32-bit words.
    const uint32_t words[kBillboardInstanceWords] = {
        word(position.x), word(position.y), word(position.z), uint32_t(entry->slot) << 24,
        word(scaleX),     word(scaleY),     word(angle),      word(extra)};
    m_InstanceWords.insert(m_InstanceWords.end(), words, words + kBillboardInstanceWords);
    // These totals size the device's buffers in FlushBatch. Three instances of an outline with 8
    // vertices and 18 indices add up to 24 and 54.
    m_TotalVertices += entry->item.vertexCount;
    m_TotalIndices += entry->item.indexCount;
}

void BillboardBatchManager::FlushBatch()
{
    if (m_CurrentBatch != nullptr && !m_InstanceWords.empty() && m_TotalVertices > 0 && GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        // The number is taken before drawing and stored in each member passed to the device, so
        // RemoveFromBatch and Refresh know what to wait for before touching that data.
        const uint32_t fence = device.GetNextCPUFence();
        const void* table[kMaxMembers] = {nullptr, nullptr, nullptr, nullptr};
        for (int i = 0; i < kMaxMembers; ++i)
        {
            Entry* member = m_CurrentBatch->members[i];
            if (member != nullptr && member->refCount >= 1)
            {
                member->fence = fence;
                // The table is indexed by slot, the same number each instance carries; unused
                // slots stay null.
                table[i] = &member->item;
            }
        }
        if (device.BeginDynamicBatching(m_CurrentChannels, kBillboardChannelMask, kBillboardVertexStride,
                                        BillboardDeclaration(m_CurrentChannels), uint32_t(m_TotalVertices),
                                        uint32_t(m_TotalIndices), kPrimitiveTriangles))
        {
            device.DynamicBatchItems(table, kMaxMembers, m_InstanceWords.data(),
                                     int32_t(m_InstanceWords.size()));
            device.EndDynamicBatching(0);
        }
        // Inserted even when the batch could not begin, because the members already hold this
        // fence number and a later wait depends on it.
        device.InsertCPUFence();
    }
    // The state is reset whether or not anything was drawn, so each batch needs its own
    // BeginBatch.
    m_CurrentBatch = nullptr;
    m_CurrentChannels = VertexChannelBindings();
    m_InstanceWords.clear();
    m_TotalVertices = 0;
    m_TotalIndices = 0;
}

BillboardBatchManager& GetBillboardBatchManager()
{
    // Creates the manager on first use, so this never returns null; GetBillboardBatchManagerPtr
    // only reports what already exists.
    if (s_BillboardBatchManager == nullptr)
        InitializeBillboardBatchManager();
    return *s_BillboardBatchManager;
}

BillboardBatchManager* GetBillboardBatchManagerPtr()
{
    return s_BillboardBatchManager;
}

void InitializeBillboardBatchManager()
{
    // Repeated calls do nothing, which also keeps the camera callback from being registered twice.
    if (s_BillboardBatchManager != nullptr)
        return;
    s_BillboardBatchManager = new BillboardBatchManager();
    GlobalCallbacks::Get().cameraRender.Register(&BillboardBatchManager::OnCameraPreRenderCallback);
}

void CleanupBillboardBatchManager()
{
    // Unregistered before the manager is deleted, so no camera callback can arrive for a manager
    // being torn down. Clearing the pointer afterwards allows a later initialisation to start
    // again.
    GlobalCallbacks::Get().cameraRender.Unregister(&BillboardBatchManager::OnCameraPreRenderCallback);
    delete s_BillboardBatchManager;
    s_BillboardBatchManager = nullptr;
}
