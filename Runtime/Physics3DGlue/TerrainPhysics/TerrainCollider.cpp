/*
 * Builds a static height-field shape from the terrain data and, while the world is playing, a
 * square grid of static actors that carry the tree colliders. Create tears everything down, makes
 * the terrain shape and then the trees; the order matters because tree shapes copy their filter
 * data, flags and offsets from the terrain shape. Terrain and tree actors share one pose taken
 * from the Transform's position alone, so rotation and scale have no effect on them. Cleanup
 * undoes both parts and also runs when the terrain data announces its destruction.
 */
#include "Runtime/Physics3DGlue/TerrainPhysics/TerrainCollider.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/TerrainModuleInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/Internal/ColliderKitMath.h"
#include "Runtime/Physics3DGlue/PhysicsHeightFieldHandle.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/SphereCollider.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/TerrainSystem/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ORVEX_IMPLEMENT_OBJECT_CLASS(TerrainCollider)

namespace
{
constexpr const char* kNoTrigger = "TerrainColliders can no longer act as triggers since Orvex 5.0";
constexpr const char* kNoActor = "Could not create tree colliders. Maybe there are more trees than PhysX can handle?";
constexpr const char* kNoShape = "Could not create tree colliders. Maybe there are more Trees than PhysX can handle?";
constexpr uint8_t kTreeShapeFlags = 0x0B; // simulation | scene query | visualization

// One usable collider of a tree prefab, with its pose relative to the prefab's root. The collider
// pointer is borrowed and used only during a single build.
struct TreeColliderRecord
{
    int32_t classID;
    Collider* collider;
    Matrix4x4f relativePose;
    int32_t layer;
};

void HandleTerrainChanged(Object* receiver, int, MessageData& data)
{
    static_cast<TerrainCollider*>(receiver)->TerrainChanged(int(data.data));
}

// The factor is the tree's own width and height scale, applied on top of the prefab collider's
// dimensions. The default case may assume a box because CreateTreeColliders lets only three
// collider classes through.
PxGeometryHolder TreeGeometry(const TreeColliderRecord& record, const Vector3f& factor)
{
    switch (record.classID)
    {
    case CapsuleCollider::kClassID:
    {
        const CapsuleCollider::ScaledDimensions d = static_cast<CapsuleCollider*>(record.collider)->GetScaledDimensions(factor);
        // The kit wants half the length of the cylindrical part: a cylinder of 3 becomes 1.5.
        return PxGeometryHolder::Capsule(d.radius, 0.5f * d.cylinder);
    }
    case SphereCollider::kClassID:
        return PxGeometryHolder::Sphere(static_cast<SphereCollider*>(record.collider)->GetScaledRadius(factor));
    default:
        return PxGeometryHolder::Box(ColliderKitMath::ToPxVec3(static_cast<BoxCollider*>(record.collider)->GetScaledHalfExtents(factor)));
    }
}

PxFilterData WithLayer(PxFilterData data, int32_t layer)
{
    // Only the low byte, which holds the layer, is replaced: 0x1205 with layer 9 becomes 0x1209.
    data.word0 = (data.word0 & ~0xFFu) | (uint32_t(layer) & 0xFFu);
    return data;
}
} // namespace

TerrainCollider::TerrainCollider(MemLabelIdentifier label, ObjectCreationMode mode) : Collider(label, mode) {}

TerrainCollider::~TerrainCollider() = default;

template <class TransferFunction> void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
}
ORVEX_IMPLEMENT_TRANSFER(TerrainCollider)

void TerrainCollider::InitializeClass()
{
    // Data saved under the former field name still loads into m_EnableTreeColliders.
    RegisterFieldRename("TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders");
    RegisterMessageHandler(kClassID, kTerrainChanged, &HandleTerrainChanged, kTerrainChanged.parameterClassId);
}

void TerrainCollider::PrepareForDestroy()
{
    // The heightmap's list must not keep a link to a collider that is going away.
    m_HeightmapLink.Unlink();
    Collider::PrepareForDestroy();
}

void TerrainCollider::SetIsTrigger(bool)
{
    // The requested value is dropped; the call only warns.
    WarningStringObject(kNoTrigger, GetInstanceID());
}

TerrainData* TerrainCollider::GetTerrainData() const
{
    return DereferenceAs<TerrainData>(m_TerrainData.GetInstanceID());
}

void TerrainCollider::SetTerrainData(TerrainData* terrainData)
{
    // Compared by instance ID, with null as 0, so setting the same data again does not rebuild
    // anything.
    const PPtr<TerrainData> data(terrainData != nullptr ? terrainData->GetInstanceID() : 0);
    if (data == m_TerrainData)
        return;
    m_TerrainData = data;
    // With null data this still removes the old shape, since Create cleans up before it looks at
    // the data.
    Create(nullptr);
}

void TerrainCollider::Create(Rigidbody* ignore)
{
    // Done before the checks, so each early return leaves the collider without shapes rather than
    // with stale ones.
    Cleanup();
    TerrainData* terrainData = GetTerrainData();
    ITerrainManager* terrains = GetTerrainManager();
    if (terrainData == nullptr || terrains == nullptr)
        return;
    Heightmap& heightmap = terrainData->GetHeightmap();
    PxHeightField* field = GetKitHeightField(terrains->GetPhysicsHeightField(heightmap));
    if (field == nullptr)
        return;
    const Vector3f& scale = heightmap.GetScale();
    PxHeightFieldGeometry geometry;
    geometry.heightField = field;
    // Spreads scale.y over 32766 sample steps: with scale.y 600, a sample of 16383 stands 300
    // high.
    geometry.heightScale = scale.y / 32766.0f;
    // Rows run along x and columns along z; swapping the two would distort a terrain whose x and z
    // spacing differ.
    geometry.rowScale = scale.x;
    geometry.columnScale = scale.z;
    geometry.heightFieldFlags = 0;
    FinalizeCreate(PxGeometryHolder::HeightField(geometry), ignore);
    if (m_Shape == nullptr)
        return;
    // Linked only once a shape exists; Cleanup takes the link out again.
    heightmap.AddCollider(m_HeightmapLink);
    if (m_EnableTreeColliders && IsWorldPlaying())
        CreateTreeColliders();
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    ReleaseTreeColliders();
    m_HeightmapLink.Unlink();
}

void TerrainCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    // Runs after the base class so that the position-only pose is the one that stays.
    if (m_Shape != nullptr)
        SetStaticActorPose();
}

void TerrainCollider::SetStaticActorPose()
{
    // Built from a position alone, so the rotation is identity.
    const PxTransform pose(ColliderKitMath::ToPxVec3(GetTransform().GetPosition()));
    if (m_Shape != nullptr && m_Shape->getActor() != nullptr)
        m_Shape->getActor()->setGlobalPose(pose, true);
    // Tree places are baked into the shapes' local poses, so moving the terrain moves the actors
    // without a rebuild. Grid cells that hold no tree stay null.
    for (PxRigidStatic* actor : m_TreeActors)
        if (actor != nullptr)
            actor->setGlobalPose(pose, true);
}

void TerrainCollider::TerrainChanged(int flags)
{
    // The shape refers to the height field of this data, so it has to go before the data does.
    // Other changes are ignored here.
    if (flags == kTerrainChangedWillBeDestroyed)
        Cleanup();
}

int TerrainCollider::TreeGridSize(size_t treeCount)
{
    // Aims at about 64 trees per cell, rounding the side up: 1000 trees give sqrt(15.625) = 3.95,
    // so 4, and a grid of 16 actors. No trees give 0.
    return int(std::sqrt(float(treeCount) * 0.015625f) + 0.99999994f);
}

int TerrainCollider::TreeGridCell(int gridSize, float x, float z)
{
    // Cells are numbered along x first, then z, from positions in the range 0 to 1. With a grid of
    // 4, x 0.6 and z 0.3 give 1 * 4 + 2 = 6. At x = z = 1 the sum is 20, which the clamp brings
    // back to 15.
    const int cell = int(float(gridSize) * z) * gridSize + int(float(gridSize) * x);
    return std::clamp(cell, 0, gridSize * gridSize - 1);
}

void TerrainCollider::ReleaseTreeColliders()
{
    // Releasing an actor also drops the shapes created on it, so the shapes are not tracked
    // separately.
    for (PxRigidStatic* actor : m_TreeActors)
        if (actor != nullptr)
            actor->release();
    m_TreeActors.clear();
    m_TreeActors.shrink_to_fit();
}

void TerrainCollider::CreateTreeColliders()
{
    TerrainData* terrainData = GetTerrainData();
    PxPhysics* physics = GetPhysicsSDK();
    // The terrain shape is required because every tree shape copies its settings.
    if (terrainData == nullptr || physics == nullptr || m_Shape == nullptr)
        return;
    TreeDatabase& trees = terrainData->GetTreeDatabase();

    // The usable colliders of each prototype, once per build.
    const std::vector<TreePrototype>& prototypes = trees.GetTreePrototypes();
    // Indexed like the prototypes, so a tree's index selects its colliders directly. A prototype
    // without a prefab keeps an empty entry.
    std::vector<std::vector<TreeColliderRecord>> records(prototypes.size());
    bool anyRecord = false;
    for (size_t p = 0; p < prototypes.size(); ++p)
    {
        auto* prefab = DereferenceAs<GameObject>(prototypes[p].prefab.GetInstanceID());
        if (prefab == nullptr)
            continue;
        Transform* root = prefab->QueryComponent<Transform>();
        dynamic_array<Component*> found(kMemTempAlloc);
        GetComponentsInChildrenAll(*prefab, Collider::kClassID, found);
        for (Component* component : found)
        {
            auto* collider = static_cast<Collider*>(component);
            GameObject* owner = collider->GetGameObjectPtr();
            // A prefab lives in a file, so the engine never counts it active: its own switches decide.
            if (!collider->GetEnabled() || owner == nullptr || !owner->IsSelfAndParentsActive())
                continue;
            const int classID = collider->GetClassID();
            if (classID != BoxCollider::kClassID && classID != SphereCollider::kClassID && classID != CapsuleCollider::kClassID)
            {
                char message[256];
                std::snprintf(message, sizeof(message), "TerrainCollider: %s is not supported on terrain at the moment.",
                              collider->GetClassName());
                WarningStringObject(message, prefab->GetInstanceID());
                continue;
            }
            TreeColliderRecord record{classID, collider, Matrix4x4f(), int32_t(owner->GetLayer())};
            // Without a pose relative to the root the collider cannot be placed on a tree, so it
            // is left out.
            if (root == nullptr || !collider->GetRelativePose(*root, record.relativePose))
                continue;
            records[p].push_back(record);
            anyRecord = true;
        }
    }
    // Stops before any actor is made when no prototype has a usable collider.
    if (!anyRecord)
        return;

    const std::vector<TreeInstance>& instances = trees.GetInstances();
    const int n = TreeGridSize(instances.size());
    m_TreeActors.assign(size_t(n) * size_t(n), nullptr);

    const PxTransform actorPose(ColliderKitMath::ToPxVec3(GetTransform().GetPosition()));
    PxMaterial* material = GetKitMaterial();
    // Without a material of its own the collider falls back to the first one the kit lists.
    if (material == nullptr)
        physics->getMaterials(&material, 1, 0);
    ITerrainManager* terrains = GetTerrainManager();
    if (material == nullptr || terrains == nullptr)
        return;
    // Tree positions are fractions of this size; multiplying by it gives the offset from the
    // terrain's origin.
    const Vector3f size = terrains->GetHeightmapSize(terrainData->GetHeightmap());
    PxScene* scene = GetPhysicsScene();
    const PxFilterData simulation = m_Shape->getSimulationFilterData();
    const PxFilterData query = m_Shape->getQueryFilterData();

    for (const TreeInstance& tree : instances)
    {
        // A reference into the grid, so an actor made below is stored in its cell and reused by
        // later trees there.
        PxRigidStatic*& actor = m_TreeActors[size_t(TreeGridCell(n, tree.position.x, tree.position.z))];
        if (actor == nullptr)
        {
            actor = physics->createRigidStatic(actorPose);
            if (actor == nullptr)
            {
                ErrorStringObject(kNoActor, GetInstanceID());
                // One failure discards all tree actors, so the terrain never keeps colliders for
                // only some of its trees. The height field itself stays.
                ReleaseTreeColliders();
                return;
            }
            actor->userData = nullptr;
            if (scene != nullptr)
                scene->addActor(*actor);
        }
        // An index that matches no prototype adds no shapes.
        if (tree.index < 0 || size_t(tree.index) >= records.size())
            continue;
        const Vector3f place(tree.position.x * size.x, tree.position.y * size.y, tree.position.z * size.z);
        // Width scales both x and z; height scales only y.
        const Vector3f factor(tree.widthScale, tree.heightScale, tree.widthScale);
        for (const TreeColliderRecord& record : records[size_t(tree.index)])
        {
            PxTransform local = ColliderKitMath::ToPxTransform(record.relativePose);
            // The collider's offset is scaled with the tree, then moved to the tree's place:
            // offset (0, 2, 0) at height scale 1.5 and place (100, 10, 50) ends at (100, 13, 50).
            local.p = PxVec3(local.p.x * factor.x + place.x, local.p.y * factor.y + place.y, local.p.z * factor.z + place.z);
            PxShape* shape = actor->createShape(TreeGeometry(record, factor), *material, PxTransform());
            if (shape == nullptr)
            {
                ErrorString(kNoShape);
                ReleaseTreeColliders();
                return;
            }
            shape->setFlags(kTreeShapeFlags);
            shape->setLocalPose(local);
            // Filtering follows the terrain shape except for the layer, which comes from the
            // prefab's own game object.
            shape->setSimulationFilterData(WithLayer(simulation, record.layer));
            shape->setQueryFilterData(WithLayer(query, record.layer));
            shape->setFlags(m_Shape->getFlags());
            shape->setContactOffset(m_Shape->getContactOffset());
            shape->setRestOffset(m_Shape->getRestOffset());
            // Tree shapes carry the same userData as the terrain shape, so code that reads it gets
            // the same result for a tree as for the ground.
            shape->userData = m_Shape->userData;
        }
    }
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 154.
const bool s_TerrainColliderProvided = []
{
    // InitializeClass is passed along as well, since this class has a field rename and a message
    // handler to register.
    ProvideEngineClassRegistration(ClassRegistration{TerrainCollider::kClassID, &TerrainCollider::RegisterClass,
                                                     &TerrainCollider::InitializeClass, nullptr, nullptr});
    return true;
}();
} // namespace
