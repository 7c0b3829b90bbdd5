// Terrain colliders: the height-field shape a terrain gets and where it stands, what rebuilds and
// drops it, the trigger rule, the tree grid and the tree shapes copied from the prototypes, and
// the module that gives a terrain game object its collider.
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"

#include "Platform/PhysicsKit/PxHeightField.h"
#include "Platform/PhysicsKit/PxQuery.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/MeshCollider.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/SphereCollider.h"
#include "Runtime/Physics3DGlue/TerrainPhysics/TerrainCollider.h"
#include "Runtime/Physics3DGlue/TerrainPhysics/TerrainPhysicsModule.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TerrainManager.h"

#include <cmath>
#include <set>

namespace
{
// Has to follow the text that TerrainCollider::SetIsTrigger logs, because the trigger test counts
// messages by it.
constexpr const char* kTriggerWarning = "TerrainColliders can no longer act as triggers since Orvex 5.0";

// Adds to the collider fixture what a terrain needs around it: a physics module, an installed
// terrain manager, and a list of the terrain data to destroy at the end.
class TerrainColliderTest : public ColliderFixture
{
protected:
    // A physics module that is already installed is used as it is. Only one created here is marked
    // as the fixture's own, so TearDown leaves a foreign module alone.
    void SetUp() override
    {
        ColliderFixture::SetUp();
        if (GetPhysicsModule() == nullptr)
        {
            CreatePhysicsModule();
            m_OwnPhysicsModule = true;
        }
        m_Terrains = std::make_unique<TerrainManager>();
        SetTerrainManager(m_Terrains.get());
    }

    // Goes through the activated objects from the newest to the oldest and skips those that a test
    // has already destroyed.
    void TearDown() override
    {
        // The colliders go before their data, the data (and its height field) before the kit.
        for (auto it = m_ActivatedObjects.rbegin(); it != m_ActivatedObjects.rend(); ++it)
            if (LiveObject(*it) != nullptr)
                static_cast<GameObject*>(PPtrDereference(*it))->Deactivate(0);
        m_ActivatedObjects.clear();
        for (TerrainData* data : m_Data)
            DestroySingleObject(data);
        m_Data.clear();
        // The global pointer is cleared before the manager it points to is freed.
        SetTerrainManager(nullptr);
        m_Terrains.reset();
        if (m_OwnPhysicsModule)
            DestroyPhysicsModule();
        ColliderFixture::TearDown();
    }

    // 33 x 33 samples of 0 at the scale; one sample raised to the full height when asked.
    TerrainData& MakeTerrainData(const Vector3f& scale, int raisedX = -1, int raisedZ = -1)
    {
        auto* data = static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        data->Reset();
        Heightmap& map = data->GetHeightmap();
        // One level gives 16 * 2 + 1 = 33 samples a side. The patch arrays below must match it: 4
        // patches on the fine level and 1 on the coarse one make 5 errors, and a minimum and a
        // maximum for each patch make 10 heights.
        map.SetResolution(33, 33, 1);
        map.SetScale(scale);
        map.GetHeights().assign(33 * 33, int16_t(0));
        // Samples are stored with x as the slow index, so (3, 7) is element 3 * 33 + 7 = 106. The
        // value 32766 stands for the full height, scale.y. A negative raisedX leaves the terrain
        // flat.
        if (raisedX >= 0)
            map.GetHeights()[size_t(raisedX) * 33 + size_t(raisedZ)] = 32766;
        map.GetPrecomputedError().assign(5, 0.0f);
        map.GetMinMaxPatchHeights().assign(10, 0.0f);
        map.SetLayoutValid(true);
        m_Data.push_back(data);
        return *data;
    }

    // Position and data are set before the object is activated, so a test gets back a collider
    // that is already built at its final place. The data must come from MakeTerrainData, which
    // keeps it until TearDown.
    TerrainCollider& MakeTerrain(TerrainData& data, const Vector3f& position)
    {
        GameObject& gameObject = MakeGameObject("Terrain");
        gameObject.GetComponent<Transform>().SetPosition(position);
        auto& collider = AddTo<TerrainCollider>(gameObject);
        collider.SetTerrainData(&data);
        ActivateObject(gameObject);
        return collider;
    }

    // The height a ray straight down meets at (x, z), or NaN.
    static float HeightAt(float x, float z)
    {
        // The ray starts at y = 100 and is 200 long, so it finds surfaces between 100 and -100. It
        // sees dynamic actors as well as static ones, so a body above the terrain would be
        // measured instead of the ground.
        PxRaycastBuffer hits;
        const bool hit = PxSceneQuery::raycast(*GetPhysicsScene(), PxVec3(x, 100.0f, z), PxVec3(0, -1, 0), 200.0f, hits,
                                               PxHitFlag::ePOSITION,
                                               PxQueryFilterData(PxFilterData(), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC), nullptr);
        // NaN makes a missed ray fail any EXPECT_NEAR, whereas a number such as 0 could pass for
        // flat ground.
        return hit && hits.hasBlock ? hits.block.position.y : std::nanf("");
    }

    // A tree prefab: a box on the root, and under it a sphere, a capsule, a mesh collider, a
    // disabled box and a box on an inactive child.
    GameObject& MakeTreePrefab(uint32_t layer)
    {
        GameObject& root = MakeGameObject("Tree");
        root.SetLayer(layer);
        AddTo<BoxCollider>(root).SetSize(Vector3f(1, 4, 1));
        GameObject& crown = MakeGameObject("Crown");
        crown.GetComponent<Transform>().SetParent(&root.GetComponent<Transform>());
        crown.GetComponent<Transform>().SetLocalPosition(Vector3f(0, 3, 0));
        crown.SetLayer(layer);
        AddTo<SphereCollider>(crown);
        AddTo<CapsuleCollider>(crown);
        AddTo<MeshCollider>(crown);
        // This box differs from the root's in being disabled, so a copy of it would show up as an
        // extra shape in the count.
        AddTo<BoxCollider>(crown).SetEnabled(false);
        GameObject& hidden = MakeGameObject("Hidden");
        hidden.GetComponent<Transform>().SetParent(&root.GetComponent<Transform>());
        AddTo<BoxCollider>(hidden);
        // Only the root and the crown are switched on here. The third object is left out on
        // purpose: its box is enabled, and only the inactive game object keeps it from being
        // copied.
        root.SetActiveInternal(true);
        crown.SetActiveInternal(true);
        return root;
    }

    // Replaces the prototypes by the single prefab and the instances by count trees. It has to run
    // before the collider is built, because the tree actors are made from this database at that
    // time.
    static void AddTrees(TerrainData& data, GameObject& prefab, int count)
    {
        TreePrototype prototype;
        prototype.prefab = PPtr<GameObject>(prefab.GetInstanceID());
        data.GetTreeDatabase().GetTreePrototypes().assign(1, prototype);
        auto& instances = data.GetTreeDatabase().GetInstances();
        instances.clear();
        for (int i = 0; i < count; ++i)
        {
            TreeInstance tree;
            // Normalised positions on an 8 x 8 lattice, x running fastest: tree 9 stands at
            // (0.135, 0.135). From tree 64 on the positions repeat. The 0.01 keeps trees off the
            // cell borders, so 64 trees split into 16 for each cell of a 2 x 2 grid.
            tree.position = Vector3f(float(i % 8) / 8.0f + 0.01f, 0.0f, float(i / 8 % 8) / 8.0f + 0.01f);
            tree.widthScale = 1.0f;
            // Differs from the width scale, so that a mix-up of the two would show in the size of
            // the copied box.
            tree.heightScale = 2.0f;
            instances.push_back(tree);
        }
    }

    static uint32_t ShapeCount(const PxRigidActor& actor) { return actor.getNbShapes(); }

    std::unique_ptr<TerrainManager> m_Terrains;
    // Owned by the fixture: TearDown destroys these after the game objects whose colliders use
    // them.
    std::vector<TerrainData*> m_Data;
    // True only if SetUp created the physics module, which TearDown then has to destroy.
    bool m_OwnPhysicsModule = false;
};
} // namespace

// Uses three different scale factors and a raised sample off the diagonal, so that swapped axes,
// or rows taken for columns, cannot go unnoticed.
TEST_F(TerrainColliderTest, HeightFieldTakesTheHeightmapScaleAndStandsAtTheTerrainPosition)
{
    const Vector3f scale(2.0f, 6.0f, 3.0f);
    TerrainData& data = MakeTerrainData(scale, 3, 7);
    TerrainCollider& collider = MakeTerrain(data, Vector3f(10.0f, 1.0f, -5.0f));
    ASSERT_NE(collider.GetShape(), nullptr);
    PxHeightFieldGeometry geometry;
    ASSERT_TRUE(collider.GetShape()->getHeightFieldGeometry(geometry));
    // A stored 32766 times 6 / 32766 gives back the full height of 6.
    EXPECT_FLOAT_EQ(geometry.heightScale, scale.y / 32766.0f);
    EXPECT_FLOAT_EQ(geometry.rowScale, scale.x);
    EXPECT_FLOAT_EQ(geometry.columnScale, scale.z);
    EXPECT_EQ(geometry.heightFieldFlags, 0);
    EXPECT_EQ(geometry.heightField->getNbRows(), 33u);
    EXPECT_TRUE(collider.IsLinkedToHeightmap());
    EXPECT_EQ(collider.GetActorData(), nullptr);

    // Sample (3, 7) lies at x = 10 + 3 * 2 = 16 and z = -5 + 7 * 3 = 16, and its surface at 1 + 6
    // = 7. The two rays after it meet flat ground at the terrain's own height, 1.
    EXPECT_NEAR(HeightAt(10.0f + 3 * scale.x, -5.0f + 7 * scale.z), 1.0f + scale.y, 1e-3f);
    EXPECT_NEAR(HeightAt(10.0f + 20 * scale.x, -5.0f + 20 * scale.z), 1.0f, 1e-3f);
    EXPECT_NEAR(HeightAt(10.0f + 0.5f, -5.0f + 0.5f), 1.0f, 1e-3f);

    // Rotation and scale change nothing; a move carries the shape along.
    Transform& transform = collider.GetTransform();
    // The same ray must meet the same peak after this. A shape that followed the rotation or the
    // scale would have moved it away.
    transform.SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.7f, 0.0f)));
    transform.SetLocalScale(Vector3f(3.0f, 0.5f, 2.0f));
    EXPECT_NEAR(HeightAt(10.0f + 3 * scale.x, -5.0f + 7 * scale.z), 1.0f + scale.y, 1e-3f);
    transform.SetPosition(Vector3f(20.0f, 2.0f, 0.0f));
    // After the move the peak is at x = 20 + 6 = 26, z = 21 and height 2 + 6 = 8.
    EXPECT_NEAR(HeightAt(20.0f + 3 * scale.x, 7 * scale.z), 2.0f + scale.y, 1e-3f);
    const PxTransform pose = collider.GetShape()->getActor()->getGlobalPose();
    // A unit quaternion with w = 1 is the identity, although the Transform is still rotated.
    EXPECT_FLOAT_EQ(pose.q.w, 1.0f);
}

// Covers two ways to end up without a shape: activation before any data is set, and data that
// arrives while no physics module is installed. Neither may log anything.
TEST_F(TerrainColliderTest, NoDataOrNoPhysicsModuleLeavesItWithoutShapeSilently)
{
    GameObject& gameObject = MakeGameObject("Terrain");
    auto& collider = AddTo<TerrainCollider>(gameObject);
    ActivateObject(gameObject);
    EXPECT_EQ(collider.GetShape(), nullptr);

    TerrainData& data = MakeTerrainData(Vector3f(1, 1, 1));
    IPhysics* module = GetPhysicsModule();
    // The module is taken away for the one call only and put back before the checks, so that
    // teardown finds it installed again.
    SetPhysicsModule(nullptr);
    collider.SetTerrainData(&data);
    SetPhysicsModule(module);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_FALSE(collider.IsLinkedToHeightmap());
    EXPECT_TRUE(SceneTest::Logged().empty());
}

// The messages go through the game object instead of calling TerrainChanged, so the test also
// covers the registration of the handler.
TEST_F(TerrainColliderTest, DataGoingAwayDropsTheShapeAndOtherChangesKeepIt)
{
    TerrainData& data = MakeTerrainData(Vector3f(1, 1, 1));
    TerrainCollider& collider = MakeTerrain(data, Vector3f(0, 0, 0));
    ASSERT_NE(collider.GetShape(), nullptr);
    MessageData changed;
    changed.data = 8;
    collider.GetGameObjectPtr()->SendMessage(kTerrainChanged, changed);
    EXPECT_NE(collider.GetShape(), nullptr);
    // The value with bit 256 and another bit set must keep the shape; 256 by itself drops it. The
    // handler therefore has to look at the whole value, not at the one bit.
    changed.data = 256 | 8;
    collider.GetGameObjectPtr()->SendMessage(kTerrainChanged, changed);
    EXPECT_NE(collider.GetShape(), nullptr);
    changed.data = 256;
    collider.GetGameObjectPtr()->SendMessage(kTerrainChanged, changed);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_FALSE(collider.IsLinkedToHeightmap());
}

TEST_F(TerrainColliderTest, ReappliedDataRebuildsEveryLinkedColliderOnItsNewField)
{
    TerrainData& data = MakeTerrainData(Vector3f(1, 2, 1));
    TerrainCollider& first = MakeTerrain(data, Vector3f(0, 0, 0));
    TerrainCollider& second = MakeTerrain(data, Vector3f(50, 0, 0));
    // A collider that lost its shape is out of the list: the data does not bring it back.
    TerrainCollider& idle = MakeTerrain(data, Vector3f(100, 0, 0));
    ASSERT_NE(idle.GetShape(), nullptr);
    // This collider was built last, so its shape has the newest serial number, from which the
    // shapes of the rebuild are counted further down.
    const uint64_t lastSerial = idle.GetShape()->getSerial();
    // Called directly on this collider, so that the two others, which share the data, keep their
    // shapes and links.
    idle.TerrainChanged(256);
    ASSERT_NE(first.GetShape(), nullptr);
    ASSERT_NE(second.GetShape(), nullptr);
    ASSERT_EQ(idle.GetShape(), nullptr);
    PxHeightFieldGeometry before;
    first.GetShape()->getHeightFieldGeometry(before);

    data.GetHeightmap().GetHeights()[size_t(5) * 33 + 5] = 32766;
    // Loading the heightmap again is what makes it rebuild its linked colliders; the changed
    // sample alone does not reach their shapes.
    data.GetHeightmap().AfterLoad();
    ASSERT_NE(first.GetShape(), nullptr);
    ASSERT_NE(second.GetShape(), nullptr);
    // One new shape each: the walk does not meet a re-linked collider again.
    const std::set<uint64_t> rebuilt{first.GetShape()->getSerial(), second.GetShape()->getSerial()};
    // Two rebuilds use up exactly the next two serial numbers. If a collider were rebuilt twice,
    // one number would be higher. The set leaves open which of the two comes first.
    EXPECT_EQ(rebuilt, (std::set<uint64_t>{lastSerial + 1, lastSerial + 2}));
    EXPECT_TRUE(first.IsLinkedToHeightmap() && second.IsLinkedToHeightmap());
    EXPECT_EQ(idle.GetShape(), nullptr);
    EXPECT_NEAR(HeightAt(5.0f, 5.0f), 2.0f, 1e-3f);
    // The second terrain stands at x = 50, so its sample (5, 5) is met at x = 55. Both heights are
    // the full scale of 2.
    EXPECT_NEAR(HeightAt(55.0f, 5.0f), 2.0f, 1e-3f);
}

TEST_F(TerrainColliderTest, TriggerFlagWarnsEitherWayAndReadsFalse)
{
    TerrainData& data = MakeTerrainData(Vector3f(1, 1, 1));
    TerrainCollider& collider = MakeTerrain(data, Vector3f(0, 0, 0));
    for (bool trigger : {true, false})
    {
        // Cleared for each value, so that the count of 1 belongs to this call alone.
        SceneTest::Logged().clear();
        collider.SetIsTrigger(trigger);
        EXPECT_EQ(CountLogged(kTriggerWarning), 1) << trigger;
        EXPECT_FALSE(collider.GetIsTrigger());
        // The getter returns a constant, so the flag on the kit's shape is checked as well.
        EXPECT_EQ(collider.GetShape()->getFlags() & PxShapeFlag::eTRIGGER_SHAPE, 0);
    }
}

// Needs no fixture, since both functions are static and work on plain numbers.
TEST(TerrainColliderGridTest, GridSizeAndCellFollowTheTreeCount)
{
    struct Case
    {
        size_t trees;
        int grid;
    };
    // The sizes follow the truncated root of trees / 64, plus one: 63 gives 0 + 1 = 1, 64 gives 1
    // + 1 = 2 and 256 gives 2 + 1 = 3. No trees is a case of its own with 0.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{63, 1}, Case{64, 2}, Case{65, 2}, Case{256, 3}, Case{257, 3}})
        EXPECT_EQ(TerrainCollider::TreeGridSize(c.trees), c.grid) << c.trees;
    // The cell is row z times the grid side plus column x. A position of 1.0 would fall into
    // column 2 of a grid of 2 and is clamped to 1, hence 1 * 2 + 1 = 3.
    EXPECT_EQ(TerrainCollider::TreeGridCell(2, 1.0f, 1.0f), 3);
    EXPECT_EQ(TerrainCollider::TreeGridCell(3, 1.0f, 1.0f), 8);
    // 0.5 * 3 = 1.5 is cut to 1. On x that is cell 1, on z it is row 1 and so cell 3.
    EXPECT_EQ(TerrainCollider::TreeGridCell(3, 0.5f, 0.0f), 1);
    EXPECT_EQ(TerrainCollider::TreeGridCell(3, 0.0f, 0.5f), 3);
    // Trees outside the terrain on the low side go into the first cell instead of giving a
    // negative index.
    EXPECT_EQ(TerrainCollider::TreeGridCell(2, -0.5f, -0.5f), 0);
}

TEST_F(TerrainColliderTest, TreesGetTheirPrototypesPrimitiveCollidersInGridCells)
{
    GameObject& prefab = MakeTreePrefab(9);
    TerrainData& data = MakeTerrainData(Vector3f(2, 10, 2));
    AddTrees(data, prefab, 64);
    // Cleared before the terrain is built, so that the count covers exactly one build.
    SceneTest::Logged().clear();
    TerrainCollider& collider = MakeTerrain(data, Vector3f(0, 0, 0));
    ASSERT_NE(collider.GetShape(), nullptr);
    // One warning for 64 trees: the unsupported collider is reported for the prototype, not for
    // its instances.
    EXPECT_EQ(CountLogged("TerrainCollider: MeshCollider is not supported on terrain at the moment."), 1);
    const std::vector<PxRigidStatic*>& actors = collider.GetTreeActors();
    ASSERT_EQ(actors.size(), 4u);
    uint32_t shapes = 0;
    for (PxRigidStatic* actor : actors)
    {
        ASSERT_NE(actor, nullptr);
        shapes += ShapeCount(*actor);
        PxShape* shape = nullptr;
        // Fetches one shape from index 0, so the checks below look at a sample from each actor,
        // not at all 48 of its shapes.
        actor->getShapes(&shape, 1, 0);
        // Tree shapes report the terrain collider and filter by the prototype's layer.
        EXPECT_EQ(shape->userData, collider.GetShape()->userData);
        // The low byte of word0 carries the layer, here the 9 given to the prefab and not the
        // layer of the terrain.
        EXPECT_EQ(shape->getSimulationFilterData().word0 & 0xFFu, 9u);
        EXPECT_EQ(shape->getQueryFilterData().word1, collider.GetShape()->getQueryFilterData().word1);
        EXPECT_EQ(shape->getFlags(), collider.GetShape()->getFlags());
    }
    // Box, sphere and capsule per tree; the mesh, the disabled box and the inactive child add nothing.
    EXPECT_EQ(shapes, 64u * 3u);

    // A tree's box stands on it, its height scaled by the instance: 1 x 4 x 1 times (1, 2, 1).
    PxShape* box = nullptr;
    // Relies on order: cell 0 starts with tree 0, and the collider on the prefab's root comes
    // before those of the crown.
    actors[0]->getShapes(&box, 1, 0);
    PxBoxGeometry geometry;
    ASSERT_TRUE(box->getBoxGeometry(geometry));
    EXPECT_FLOAT_EQ(geometry.halfExtents.y, 4.0f);
    // 33 samples at a scale of 2 span 32 * 2 = 64 units, so the first tree's normalised 0.01
    // becomes 0.64, measured from the terrain's corner.
    EXPECT_NEAR(box->getLocalPose().p.x, 0.01f * 64.0f, 1e-4f);

    // Moving the terrain moves the tree actors; rebuilding warns once more.
    collider.GetTransform().SetPosition(Vector3f(5, 1, 0));
    for (PxRigidStatic* actor : actors)
        EXPECT_FLOAT_EQ(actor->getGlobalPose().p.x, 5.0f);
    SceneTest::Logged().clear();
    collider.ReCreate();
    EXPECT_EQ(CountLogged("TerrainCollider: MeshCollider is not supported on terrain at the moment."), 1);
    EXPECT_EQ(collider.GetTreeActors().size(), 4u);
    // The list itself must be empty afterwards, not filled with null entries, because its size
    // stands for the number of grid cells.
    collider.Cleanup();
    EXPECT_TRUE(collider.GetTreeActors().empty());
}

TEST_F(TerrainColliderTest, TreeCountsPickTheGridAndNoTreesNoActors)
{
    GameObject& prefab = MakeTreePrefab(0);
    struct Case
    {
        int trees;
        size_t cells;
    };
    // The size of the list counts grid cells, not trees: 256 trees give a grid side of 3 and so 9
    // entries.
    for (const Case& c : {Case{0, 0}, Case{63, 1}, Case{256, 9}})
    {
        TerrainData& data = MakeTerrainData(Vector3f(1, 1, 1));
        AddTrees(data, prefab, c.trees);
        TerrainCollider& collider = MakeTerrain(data, Vector3f(0, 0, 0));
        EXPECT_EQ(collider.GetTreeActors().size(), c.cells) << c.trees;
    }
    // Without the flag no tree actor is made.
    TerrainData& data = MakeTerrainData(Vector3f(1, 1, 1));
    AddTrees(data, prefab, 10);
    GameObject& gameObject = MakeGameObject("Terrain");
    auto& collider = AddTo<TerrainCollider>(gameObject);
    // Set before the data and the activation, because the setter only stores the flag and does not
    // rebuild the collider.
    collider.SetEnableTreeColliders(false);
    collider.SetTerrainData(&data);
    ActivateObject(gameObject);
    EXPECT_NE(collider.GetShape(), nullptr);
    EXPECT_TRUE(collider.GetTreeActors().empty());
}

TEST_F(TerrainColliderTest, BodyDroppedOnTheTerrainRestsOnItsSurface)
{
    TerrainData& data = MakeTerrainData(Vector3f(1, 4, 1));
    // The terrain is 32 units wide, so the offset of -16 centres it under the box. Its samples are
    // 0, which puts the surface at the terrain's own y of 0.5.
    MakeTerrain(data, Vector3f(-16, 0.5f, -16));
    GameObject& box = MakeGameObject("Box");
    box.GetComponent<Transform>().SetPosition(Vector3f(0.25f, 3.0f, 0.25f));
    AddTo<Rigidbody>(box);
    AddTo<BoxCollider>(box).SetSize(Vector3f(1, 1, 1));
    ActivateObject(box);
    // 150 steps of 0.02 make 3 seconds, enough to fall from 3.0 and come to rest.
    for (int i = 0; i < 150; ++i)
    {
        GetPhysicsScene()->simulate(0.02f);
        GetPhysicsScene()->fetchResults(true);
    }
    // The box has a half height of 0.5 and rests on the surface at 0.5, so its centre ends at 1.0.
    EXPECT_NEAR(box.GetComponent<Rigidbody>().GetActor()->getGlobalPose().p.y, 1.0f, 0.05f);
}

TEST_F(TerrainColliderTest, ModuleAddsACollider)
{
    TerrainData& data = MakeTerrainData(Vector3f(1, 1, 1));
    GameObject& gameObject = MakeGameObject("Terrain");
    // Activated first, so the module adds the collider to a game object that is already live and
    // the shape has to appear without a further activation.
    ActivateObject(gameObject);
    TerrainPhysicsModule module;
    module.AddTerrainCollider(gameObject, &data);
    auto* collider = gameObject.QueryComponent<TerrainCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->GetTerrainData(), &data);
    EXPECT_NE(collider->GetShape(), nullptr);
    // The component was made by the module, not the fixture: it goes with the game object.
    gameObject.Deactivate(0);
}

TEST_F(TerrainColliderTest, TreeFlagStoredUnderItsEarlierNameLoads)
{
    auto* stored = static_cast<TerrainCollider*>(Object::Produce(TerrainCollider::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The opposite of the default, so that a flag lost on the way would read true after loading.
    stored->SetEnableTreeColliders(false);
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer write(0);
    write.SetupWrite(writer);
    stored->TransferStreamWrite(write);
    write.CompleteWriting();
    // The written data plus one spare byte, which the copy loop leaves at zero.
    std::vector<uint8_t> bytes(writer.FileLength() + 1);
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];

    // The tree of the older data names the flag "m_CreateTreeColliders".
    TypeTree tree;
    // Describes the layout of the bytes just written. The names are held in this tree, so renaming
    // a node is enough to turn the bytes into older data.
    TypeTreeTransfer typeTransfer(tree, 0, stored, sizeof(TerrainCollider));
    stored->TransferTypeTree(typeTransfer);
    bool renamed = false;
    for (TypeTreeIterator it = tree.Root().FirstChild(); !it.IsNull(); it = it.NextSibling())
        if (std::string(it.Name()) == "m_EnableTreeColliders")
        {
            tree.SetName(it, "m_CreateTreeColliders");
            renamed = true;
        }
    // Without a renamed node the load would match the current name and prove nothing about the old
    // one.
    ASSERT_TRUE(renamed);

    auto* loaded = static_cast<TerrainCollider*>(Object::Produce(TerrainCollider::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(loaded->GetEnableTreeColliders());
    uint8_t* block = bytes.data();
    // The whole buffer is passed as a single block that is one byte larger than the data, so the
    // read does not cross a block border.
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 1, bytes.size());
    SafeReadTransfer read;
    read.SetupReadObject(cacher, tree.Root(), 0, bytes.size() - 1, 0);
    loaded->TransferSafeRead(read);
    read.EndReadObject();
    EXPECT_FALSE(loaded->GetEnableTreeColliders());
    // Both objects were produced by hand and are in none of the fixture's lists, so the test
    // destroys them itself.
    DestroySingleObject(loaded);
    DestroySingleObject(stored);
}
