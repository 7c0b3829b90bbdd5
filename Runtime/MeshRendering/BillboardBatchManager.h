#pragma once
// BillboardBatchManager: lets many billboards (billboard renderers, and later the terrain's tree
// billboards) draw in few draw calls. One entry per billboard asset in use; up to four assets
// whose materials are equivalent share a batch, whose batch material carries every member's sizes
// and image rectangles as shader properties; at draw time any number of instances of a batch
// expand into one dynamic batch. Per camera it publishes the billboard orientation as global
// properties. Main thread only; device fences guard meshes a threaded device may still read.

#include "Runtime/GraphicsDevice/BatchGeometry.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BillboardAsset;
class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;
struct RenderCameraMatrices;

class BillboardBatchManager
{
public:
    static constexpr int kMaxMembers = 4;
    static constexpr int kMaxImages = 32;

    struct Batch;
    struct Entry
    {
        int32_t assetID = 0;
        int32_t refCount = 0;
        uint32_t dataChecksum = 0;
        uint32_t geometryChecksum = 0;
        Batch* batch = nullptr;
        int slot = -1;
        float width = 0.0f;
        float bottom = 0.0f;
        float height = 0.0f;
        dynamic_array<Vector4f> imageTexCoords;
        dynamic_array<uint8_t> rotated;
        dynamic_array<Vector2f> vertices;
        dynamic_array<uint16_t> indices;
        PPtr<Material> material;
        int32_t meshID = 0;
        uint32_t fence = 0;
        // What the device's expansion reads (points into the arrays above).
        BatchBillboardItem item;
    };
    struct Batch
    {
        uint32_t key = 0;
        int32_t materialIDs[2] = {0, 0};
        bool dirty[2] = {true, true};
        Entry* members[kMaxMembers] = {nullptr, nullptr, nullptr, nullptr};
        int MemberCount() const;
        int ImageCount(const Entry* except) const;
    };

    BillboardBatchManager();
    ~BillboardBatchManager();
    BillboardBatchManager(const BillboardBatchManager&) = delete;
    BillboardBatchManager& operator=(const BillboardBatchManager&) = delete;

    // Reference counting of entries (instance ID 0 does nothing).
    void AddBillboard(int32_t assetID);
    void ReleaseBillboard(int32_t assetID);
    // The batch material (rebuilt when dirty), the terrain's second one, the single-draw mesh;
    // null for assets without a batch.
    Material* GetBatchMaterial(int32_t assetID);
    Material* GetBatchMaterial2(int32_t assetID);
    Mesh* GetBillboardMesh(int32_t assetID) const;

    // One batched draw: BeginBatch finds the batch of a batch material (false: none), AddInstance
    // queues instances of its members, FlushBatch draws them as one dynamic batch.
    bool BeginBatch(Material* material, const VertexChannelBindings& channels);
    void AddInstance(int32_t assetID, const Vector3f& position, float scaleX, float scaleY, float angle,
                     float extra);
    void FlushBatch();

    // The camera callback: forgets unreferenced entries and refreshes the rest (unless the culling
    // mask is exactly 0x80000000), then fills the camera block.
    void OnCameraPreRender(const RenderCameraMatrices& camera);
    static void OnCameraPreRenderCallback(Camera& camera);
    // Re-reads every entry's asset: batches, checksums, meshes, quality flag.
    void Refresh();
    const MaterialPropertyBlock& GetCameraBlock() const { return *m_CameraBlock; }

    // Zeroes the batch properties of the material and answers its checksum.
    static uint32_t MaterialKey(Material& material);

    // Inspection (tests).
    size_t GetBatchCount() const { return m_Batches.size(); }
    const Entry* FindEntry(int32_t assetID) const;
    const std::vector<uint32_t>& GetPendingWords() const { return m_InstanceWords; }

private:
    bool AssignBatch(Entry& entry);
    void RemoveFromBatch(Entry& entry);
    void CreateBillboardMesh(Entry& entry);
    void DestroyBillboardMesh(Entry& entry);
    void BuildBatchMaterial(Batch& batch, int which);
    Material* GetBatchMaterialOf(int32_t assetID, int which);
    void CopyAssetData(Entry& entry, const BillboardAsset& asset);
    static uint32_t DataChecksum(const BillboardAsset& asset);
    static uint32_t GeometryChecksum(const BillboardAsset& asset);
    static bool CurrentFaceCameraFlag();

    std::map<int32_t, Entry> m_Entries;
    // Creation order, so the walk of batches is the same in every run.
    std::vector<Batch*> m_Batches;
    bool m_FaceCamera = false;
    Batch* m_CurrentBatch = nullptr;
    VertexChannelBindings m_CurrentChannels;
    std::vector<uint32_t> m_InstanceWords;
    int32_t m_TotalVertices = 0;
    int32_t m_TotalIndices = 0;
    std::unique_ptr<MaterialPropertyBlock> m_CameraBlock;
};

// The manager between InitializeBillboardBatchManager and CleanupBillboardBatchManager.
BillboardBatchManager& GetBillboardBatchManager();
BillboardBatchManager* GetBillboardBatchManagerPtr();
// Makes the manager and hooks its camera callback into the camera-render list (before the
// billboard renderers' registry refresh); the clean-up removes both and frees everything.
void InitializeBillboardBatchManager();
void CleanupBillboardBatchManager();
