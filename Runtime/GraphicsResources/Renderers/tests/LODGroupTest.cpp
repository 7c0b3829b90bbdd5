/*
 * Tests how LOD groups turn screen heights into switching distances, and how those distances
 * become a mask and a fade for each camera. The LODManagerTest cases use their own LODGroupManager
 * and groups on no game object, so they check selection without a scene. The LODSceneFixture cases
 * use the global manager: activating a game object registers its group, which writes a LOD mask
 * and a group index into the scene node of each of its renderers. Index 0 stands for no entry and
 * -1 for a group that isn't registered, and many checks rest on that difference.
 */
#include "Runtime/GraphicsResources/Renderers/tests/LODTestSupport.h"

#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <cmath>

namespace
{
// The field of view is in degrees. Selection scales the distance by 2 tan(fov / 2), so at 60
// degrees 5 units count as about 5.77.
LODCameraRecord PerspectiveLODCamera(float fieldOfView, const Vector3f& position)
{
    LODCameraRecord camera;
    camera.orthographic = 0;
    camera.position = position;
    camera.fieldOfView = fieldOfView;
    return camera;
}

// An orthographic camera selects by m = 2 x size, whatever the distance.
LODCameraRecord OrthographicLODCamera(float m)
{
    LODCameraRecord camera;
    camera.orthographic = 1;
    camera.position = Vector3f(0, 0, 0);
    camera.orthoSize = m * 0.5f;
    return camera;
}

// Runs selection on a private manager. Select leaves its results in the two arrays, indexed by
// manager entry.
class LODManagerTest : public LODSceneFixture
{
protected:
    // A group on no game object, with LODs of the given heights (fade mode and width for all).
    LODGroup& MakeDetachedGroup(std::initializer_list<float> heights, int fadeMode = kLODFadeModeNone,
                                float fadeWidth = 0.0f)
    {
        LODGroup& group = static_cast<LODGroup&>(MakeComponent(LODGroup::kClassID));
        LODGroup::LODArray lods;
        for (float height : heights)
        {
            LOD lod;
            lod.screenRelativeHeight = height;
            lod.fadeMode = fadeMode;
            lod.fadeTransitionWidth = fadeWidth;
            lods.push_back(lod);
        }
        group.SetLODs(lods);
        return group;
    }

    // Call it after the groups are added, since the arrays take their size from the entry count.
    // The odd fill values show which entries ComputeLODMasks wrote: a slot still holding 0xEE or
    // -7 was left alone.
    void Select(LODGroupManager& manager, const LODCameraRecord& camera)
    {
        m_Masks.assign(manager.GetEntryCount(), 0xEE);
        m_Fades.assign(manager.GetEntryCount(), -7.0f);
        manager.ComputeLODMasks(camera, m_Masks.data(), m_Fades.data());
    }

    std::vector<uint8_t> m_Masks;
    std::vector<float> m_Fades;
};
} // namespace

TEST_F(LODManagerTest, EntryDistancesAreWorldSizeOverHeight)
{
    LODGroupManager manager(kMemRenderer);
    // A new manager already holds entry 0, which stands for no group, so the first added group
    // gets index 1.
    EXPECT_EQ(manager.GetEntryCount(), 1u);
    EXPECT_GE(manager.GetID(), 1);
    LODGroup& group = MakeDetachedGroup({0.6f, 0.3f, 0.1f});
    const int index = manager.AddLODGroup(group, Vector3f(1, 2, 3), 1.0f);
    EXPECT_EQ(index, 1);
    const LODGroupEntry& entry = manager.GetEntry(1);
    EXPECT_EQ(entry.lodCount, 3);
    // World size 1 divided by the height: 1 / 0.6, 1 / 0.3 and 1 / 0.1. The last distance, 10, is
    // also stored squared as the culling limit.
    EXPECT_NEAR(entry.lodDistances[0], 1.667f, 1e-3f);
    EXPECT_NEAR(entry.lodDistances[1], 3.333f, 1e-3f);
    EXPECT_NEAR(entry.lodDistances[2], 10.0f, 1e-4f);
    EXPECT_NEAR(entry.maxDistanceSqr, 100.0f, 1e-3f);
    EXPECT_EQ(entry.lodGroup, &group);
    EXPECT_EQ(entry.forcedLODMask, 0);
}

TEST_F(LODManagerTest, SelectionPicksTheFirstLODWhoseDistanceIsNotReached)
{
    struct SelectionCase
    {
        const char* name;
        bool orthographic;
        float distance; // along z (perspective) or m (orthographic)
        float bias;
        int maximumLevel;
        // The result keeps the low eight bits: 0x105 comes out as 0x05.
        int forcedMask;
        // Bit i stands for LOD i; 0 means the group is culled.
        uint8_t mask;
    };
    // m = distance x 2 tan(30 deg) = distance x 1.1547.
    const SelectionCase cases[] = {
        {"fov 60 at 5 units is LOD 2", false, 5.0f, 1.0f, 0, 0, 0b100},
        {"close up is LOD 0", false, 0.1f, 1.0f, 0, 0, 0b001},
        {"maximum level 1 never selects LOD 0", false, 0.1f, 1.0f, 1, 0, 0b010},
        {"maximum level past the LODs culls", false, 0.1f, 1.0f, 3, 0, 0},
        {"beyond the last distance is culled", false, 9.0f, 1.0f, 0, 0, 0},
        {"bias 2 doubles the reach", false, 5.0f, 2.0f, 0, 0, 0b010},
        {"a forced mask wins", false, 5.0f, 1.0f, 0, 0x105, 0x05},
        {"orthographic m 2 is LOD 1", true, 2.0f, 1.0f, 0, 0, 0b010},
        {"orthographic past every distance", true, 12.0f, 1.0f, 0, 0, 0},
    };
    // The limits are 1.667, 3.333 and 10. Five units give 5.77, which falls in LOD 2; nine give
    // 10.39, past the end. A bias of 2 halves 5.77 to 2.89, which falls in LOD 1.
    for (const SelectionCase& test : cases)
    {
        LODGroupManager manager(kMemRenderer);
        LODGroup& group = MakeDetachedGroup({0.6f, 0.3f, 0.1f});
        manager.AddLODGroup(group, Vector3f(0, 0, 0), 1.0f);
        // The entry exists only after AddLODGroup, so the forced mask is written into it here.
        manager.GetEntry(1).forcedLODMask = test.forcedMask;
        manager.m_LODBias = test.bias;
        manager.m_MaximumLODLevel = test.maximumLevel;
        const LODCameraRecord camera = test.orthographic ? OrthographicLODCamera(test.distance)
                                                         : PerspectiveLODCamera(60.0f, Vector3f(0, 0, test.distance));
        Select(manager, camera);
        EXPECT_EQ(m_Masks[1], test.mask) << test.name;
        EXPECT_EQ(m_Fades[1], 0.0f) << test.name;
        EXPECT_EQ(m_Fades[0], 0.0f) << test.name;
        EXPECT_EQ(m_Masks[0], 0xEE) << test.name; // left to the caller
    }
}

TEST_F(LODManagerTest, CrossFadeSelectsTwoLODsAndSplitsTheFadeBetweenTheirRenderers)
{
    LODGroupManager manager(kMemRenderer);
    // Both LODs get a fade width of 0.25, a share of the height range above each LOD.
    LODGroup& group = MakeDetachedGroup({0.6f, 0.3f}, kLODFadeModeCrossFade, 0.25f);
    manager.AddLODGroup(group, Vector3f(0, 0, 0), 1.0f);
    const LODGroupEntry& entry = manager.GetEntry(1);
    // 1.667 - 1 / (0.6 + 0.4 x 0.25)
    EXPECT_NEAR(entry.lodFadeValues[0], 0.238f, 1e-3f);

    // The LOD 0 band runs from 1 / 0.7 = 1.429 to 1.667. At 1.6 the fade left is (1.667 - 1.6) /
    // 0.238 = 0.28, and it reaches 0 at the switching distance.
    Select(manager, OrthographicLODCamera(1.6f));
    EXPECT_EQ(m_Masks[1], 0b11);
    EXPECT_NEAR(m_Fades[1], 0.28f, 5e-3f);
    // A renderer in the lower LOD keeps the group's fade, one in the higher gets 1 minus it, and
    // one in both doesn't fade, as it is drawn on either side of the switch.
    const float lod0 = LODGroupManager::ComputeLODFade(1, 0b01, m_Masks.data(), m_Fades.data());
    const float lod1 = LODGroupManager::ComputeLODFade(1, 0b10, m_Masks.data(), m_Fades.data());
    const float both = LODGroupManager::ComputeLODFade(1, 0b11, m_Masks.data(), m_Fades.data());
    EXPECT_NEAR(lod0, 0.28f, 5e-3f);
    EXPECT_NEAR(lod1, 0.72f, 5e-3f);
    EXPECT_EQ(both, 0.0f);

    // Outside the fade band only LOD 0 draws, without fade.
    Select(manager, OrthographicLODCamera(1.0f));
    EXPECT_EQ(m_Masks[1], 0b01);
    EXPECT_EQ(m_Fades[1], 0.0f);
}

TEST_F(LODManagerTest, FadeByPositionRunsAcrossTheBand)
{
    LODGroupManager manager(kMemRenderer);
    LODGroup& group = MakeDetachedGroup({0.5f, 0.25f}, kLODFadeModeByPosition);
    manager.AddLODGroup(group, Vector3f(0, 0, 0), 1.0f);
    // In this mode the entry holds -1 in place of the width of a cross-fade band.
    EXPECT_EQ(manager.GetEntry(1).lodFadeValues[1], -1.0f);
    // LOD 1 spans 2 .. 4: m = 3 is half way.
    Select(manager, OrthographicLODCamera(3.0f));
    EXPECT_EQ(m_Masks[1], 0b10);
    EXPECT_NEAR(m_Fades[1], 0.5f, 1e-5f);
    // LOD 0 of an orthographic camera starts at 0.
    Select(manager, OrthographicLODCamera(1.0f));
    EXPECT_EQ(m_Masks[1], 0b01);
    EXPECT_NEAR(m_Fades[1], 0.5f, 1e-5f);
}

TEST_F(LODManagerTest, LODFadeOfOneRendererFollowsTheGroupResult)
{
    struct FadeCase
    {
        uint8_t groupMask;
        float groupFade;
        uint32_t rendererMask;
        float fade;
    };
    // The sign tells the two kinds of fade apart: negative when the group selected one LOD,
    // positive when two LODs share the fade. In the last case the renderer is outside the single
    // LOD, so it gets the negated complement, 0.3 - 1 = -0.7.
    const FadeCase cases[] = {
        {0b001, 0.5f, 0b001, -0.499f}, // a single-LOD fade never answers exactly one half
        {0b001, 1.0f, 0b001, -0.999f},
        {0b001, 0.25f, 0b001, -0.25f},
        {0b001, -0.3f, 0b001, 0.0f},
        {0b001, 0.4f, 0, 0.0f},         // not under LOD control
        {0b110, 0.3f, 0b010, 0.3f},     // the lower of two LODs keeps the fade
        {0b110, 0.3f, 0b100, 0.7f},     // the higher gets its complement
        {0b110, 0.5f, 0b100, 0.499f},
        {0b110, 0.3f, 0b110, 0.0f},     // in both: no fade
        {0b010, 0.3f, 0b100, -0.7f},    // a single LOD the renderer is not in
    };
    for (const FadeCase& test : cases)
    {
        // Slot 0 is the entry for no group; the group under test is at index 1.
        const uint8_t masks[2] = {0, test.groupMask};
        const float fades[2] = {0.0f, test.groupFade};
        EXPECT_NEAR(LODGroupManager::ComputeLODFade(1, test.rendererMask, masks, fades), test.fade, 1e-6f)
            << int(test.groupMask) << " " << test.groupFade << " " << test.rendererMask;
    }
}

TEST_F(LODSceneFixture, RendererListedInTwoLODsGetsBothBitsAndUnregisteringClearsTheNode)
{
    GameObject& gameObject = MakeLODObject();
    LODTestRenderer& shared = AddTestRenderer(gameObject);
    LODTestRenderer& coarse = AddTestRenderer(gameObject);
    // The shared renderer is in LODs 0 and 2, so its mask is 0b101; the coarse one is in LOD 1
    // alone.
    LODGroup& group = AddLODGroup(gameObject, {0.6f, 0.3f, 0.1f}, {{&shared}, {&coarse}, {&shared}});
    ActivateLODObject(gameObject);

    ASSERT_GE(group.GetManagerIndex(), 1);
    EXPECT_EQ(shared.GetLODGroup(), static_cast<IRendererLODGroup*>(&group));
    EXPECT_EQ(NodeOf(shared).lodMask, 0b101u);
    EXPECT_EQ(NodeOf(coarse).lodMask, 0b010u);
    EXPECT_EQ(NodeOf(shared).lodGroupIndex, group.GetManagerIndex());
    EXPECT_EQ(NodeOf(shared).lodIndexTable, 0);
    // Three listings, but the shared renderer is kept once.
    EXPECT_EQ(group.GetRenderers().size(), 2u);

    // Unregistering has to undo both sides: the renderer's pointer to the group and the mask and
    // index in its scene node.
    group.UnregisterFromManager();
    EXPECT_EQ(group.GetManagerIndex(), -1);
    EXPECT_EQ(shared.GetLODGroup(), nullptr);
    EXPECT_EQ(NodeOf(shared).lodMask, 0u);
    EXPECT_EQ(NodeOf(shared).lodGroupIndex, 0);
    EXPECT_TRUE(group.GetRenderers().empty());
}

TEST_F(LODSceneFixture, DisabledGroupHasNoEntryButItsRenderersKeepTheirMasks)
{
    GameObject& gameObject = MakeLODObject();
    LODTestRenderer& renderer = AddTestRenderer(gameObject);
    LODGroup& group = AddLODGroup(gameObject, {0.6f, 0.3f}, {{}, {&renderer}});
    // Disabled before activation, so that registration already sees the group as disabled.
    group.SetEnabled(false);
    const size_t entriesBefore = GetLODGroupManager().GetEntryCount();
    ActivateLODObject(gameObject);

    // Index 0 means registered without a manager entry. The group still owns its renderers and
    // sets their masks, but no selection is made for it.
    EXPECT_EQ(group.GetManagerIndex(), 0);
    EXPECT_EQ(GetLODGroupManager().GetEntryCount(), entriesBefore);
    EXPECT_EQ(NodeOf(renderer).lodGroupIndex, 0);
    EXPECT_EQ(NodeOf(renderer).lodMask, 0b10u);

    // Deactivation takes the group from 0 to -1 and releases the renderers, although there was no
    // entry to remove.
    gameObject.Deactivate(0);
    EXPECT_EQ(group.GetManagerIndex(), -1);
    EXPECT_EQ(renderer.GetLODGroup(), nullptr);
}

TEST_F(LODSceneFixture, RendererOfTwoGroupsStaysWithTheFirstAndIsReported)
{
    GameObject& first = MakeLODObject("First");
    LODTestRenderer& renderer = AddTestRenderer(first);
    LODGroup& firstGroup = AddLODGroup(first, {0.5f}, {{&renderer}});
    ActivateLODObject(first);

    GameObject& second = MakeLODObject("Second");
    LODGroup& secondGroup = AddLODGroup(second, {0.5f}, {{&renderer}});
    // The order of activation decides the owner: the first group already holds the renderer when
    // this one registers, so this one skips it.
    ActivateLODObject(second);

    EXPECT_EQ(renderer.GetLODGroup(), static_cast<IRendererLODGroup*>(&firstGroup));
    EXPECT_TRUE(secondGroup.GetRenderers().empty());
    // The first name is that of the renderer's game object; the two in brackets are the new group
    // and the present owner.
    EXPECT_EQ(CountLogged("Renderer 'First' is registered with more than one LODGroup ('Second' and 'First')."), 1);
    bool withContext = false;
    // The message must also carry the renderer's instance ID as its context, so the log is
    // searched for an entry with that ID.
    for (const SceneTest::LoggedEntry& entry : SceneTest::Logged())
        withContext = withContext || entry.instanceID == renderer.GetInstanceID();
    EXPECT_TRUE(withContext);
}

TEST_F(LODSceneFixture, WorldSizeUsesTheLargestAbsoluteScale)
{
    GameObject& gameObject = MakeLODObject();
    LODGroup& group = AddLODGroup(gameObject, {0.5f});
    group.SetSize(3.0f);
    // The largest magnitude is |-5| = 5, and the size 3 x 5 gives 15. A signed maximum would pick
    // 2.
    gameObject.GetTransform().SetLocalScale(Vector3f(2.0f, -5.0f, 1.0f));
    EXPECT_FLOAT_EQ(group.GetWorldSpaceScale(), 5.0f);
    EXPECT_FLOAT_EQ(group.GetWorldSpaceSize(), 15.0f);
}

TEST_F(LODSceneFixture, RemovingAnEntryMovesTheLastOneWithItsRendererNodes)
{
    LODGroupManager& manager = GetLODGroupManager();
    // The global manager can hold entries already, so all indices below count from this base.
    const int base = int(manager.GetEntryCount());
    std::vector<LODGroup*> groups;
    std::vector<Renderer*> renderers;
    for (int i = 0; i < 5; ++i)
    {
        GameObject& gameObject = MakeLODObject();
        LODTestRenderer& renderer = AddTestRenderer(gameObject);
        groups.push_back(&AddLODGroup(gameObject, {0.5f, 0.2f}, {{}, {&renderer}}));
        renderers.push_back(&renderer);
        ActivateLODObject(gameObject);
        ASSERT_EQ(groups.back()->GetManagerIndex(), base + i);
    }
    // Copied before the removal, because the slot at base + 4 is gone afterwards.
    const Vector3f lastPoint = manager.GetEntry(size_t(base + 4)).worldReferencePoint;

    // Removal fills the gap at base + 3 with the last entry. The moved group and its renderers'
    // nodes store that index, so both must be updated, or they would go on using the old slot.
    groups[3]->UnregisterFromManager();
    EXPECT_EQ(int(manager.GetEntryCount()), base + 4);
    EXPECT_EQ(groups[4]->GetManagerIndex(), base + 3);
    EXPECT_EQ(manager.GetEntry(size_t(base + 3)).lodGroup, groups[4]);
    EXPECT_EQ(manager.GetEntry(size_t(base + 3)).worldReferencePoint.x, lastPoint.x);
    EXPECT_EQ(NodeOf(*renderers[4]).lodGroupIndex, base + 3);
    EXPECT_EQ(NodeOf(*renderers[4]).lodMask, 0b10u);
    EXPECT_EQ(NodeOf(*renderers[3]).lodGroupIndex, 0);
}

// The player's loader runs no consistency pass: a stored group of ten LODs must still fit the
// manager's eight-entry arrays.
TEST_F(LODSceneFixture, StoredGroupOfTenLODsKeepsEightAfterLoad)
{
    GameObject& gameObject = MakeLODObject();
    LODTestRenderer& renderer = AddTestRenderer(gameObject);
    LODGroup& group = AddLODGroup(gameObject, {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.05f},
                                  {{}, {}, {}, {}, {}, {}, {}, {&renderer}, {&renderer}, {&renderer}});
    ActivateLODObject(gameObject);

    // LODs 8 and 9 are cut off. The renderer was listed in LODs 7, 8 and 9, so bit 7, 0x80, is all
    // that remains of its mask.
    EXPECT_EQ(group.GetLODs().size(), 8u);
    ASSERT_GE(group.GetManagerIndex(), 1);
    const LODGroupEntry& entry = GetLODGroupManager().GetEntry(size_t(group.GetManagerIndex()));
    EXPECT_EQ(entry.lodCount, 8);
    EXPECT_NEAR(entry.maxDistanceSqr, 25.0f, 1e-3f); // 1 / 0.2, squared
    EXPECT_EQ(NodeOf(renderer).lodMask, 0x80u);
}

TEST_F(LODSceneFixture, TransformChangeWithoutScaleMovesOnlyTheReferencePoint)
{
    GameObject& gameObject = MakeLODObject();
    LODGroup& group = AddLODGroup(gameObject, {0.5f, 0.25f});
    group.SetLocalReferencePoint(Vector3f(0, 1, 0));
    ActivateLODObject(gameObject);
    const size_t index = size_t(group.GetManagerIndex());
    // A reference into the manager's entries, read again after each change. Removing a group can
    // move entries, so hold one only while the set of groups stays the same.
    LODGroupEntry& entry = GetLODGroupManager().GetEntry(index);
    EXPECT_FLOAT_EQ(entry.worldReferencePoint.y, 1.0f);

    // Distances stay as they were until a scale change arrives.
    group.SetSize(2.0f);
    gameObject.GetTransform().SetPosition(Vector3f(3, 0, 0));
    // A change value of 1 refreshes the reference point alone, so the limit of LOD 1 is still 1 /
    // 0.25 = 4 despite the new size.
    group.OnTransformChanged(1);
    EXPECT_FLOAT_EQ(entry.worldReferencePoint.x, 3.0f);
    EXPECT_FLOAT_EQ(entry.worldReferencePoint.y, 1.0f);
    EXPECT_FLOAT_EQ(entry.lodDistances[1], 4.0f);

    // The value 8 reports a scale change and recomputes the distances from the current size: 2 /
    // 0.25 = 8.
    group.OnTransformChanged(8);
    EXPECT_FLOAT_EQ(entry.lodDistances[1], 8.0f);
}

TEST_F(LODSceneFixture, ResetWithContextMakesThreeLODs)
{
    LODGroup& group = static_cast<LODGroup&>(MakeComponent(LODGroup::kClassID));
    EXPECT_FLOAT_EQ(group.GetSize(), 1.0f);
    EXPECT_TRUE(group.GetLODs().empty());
    // Fills in the LODs without registering the group, so the manager index stays -1.
    group.ResetWithContext();
    ASSERT_EQ(group.GetLODs().size(), 3u);
    EXPECT_FLOAT_EQ(group.GetLODs()[0].screenRelativeHeight, 0.6f);
    EXPECT_FLOAT_EQ(group.GetLODs()[2].screenRelativeHeight, 0.1f);
    EXPECT_EQ(group.GetManagerIndex(), -1);
}

TEST_F(LODSceneFixture, LocalBoundsAreMeasuredInTheGroupsOwnSpace)
{
    // A group below a moved parent, a renderer below the group: the box is in the group's space,
    // not its parent's.
    GameObject& parent = MakeLODObject("Parent");
    // These offsets give the leaf a different x in each space: 11 in the world, 1 in the parent's
    // space and 0 in the group's. The check on x therefore tells which space was used.
    parent.GetComponent<Transform>().SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    GameObject& groupObject = MakeLODObject("Group");
    groupObject.GetComponent<Transform>().SetParent(&parent.GetComponent<Transform>(), kParentKeepLocal);
    groupObject.GetComponent<Transform>().SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    GameObject& leaf = MakeLODObject("Leaf");
    leaf.GetComponent<Transform>().SetParent(&groupObject.GetComponent<Transform>(), kParentKeepLocal);
    leaf.GetComponent<Transform>().SetLocalPosition(Vector3f(0.0f, 2.0f, 3.0f));
    LODTestRenderer& renderer = AddTestRenderer(leaf);
    // Nothing is activated here: the bounds come from the renderer list and the transforms,
    // without a manager entry.
    LODGroup& group = AddLODGroup(groupObject, {0.5f, 0.1f}, {{&renderer}, {}});

    MinMaxAABB box;
    group.CalculateLocalBounds(box);
    EXPECT_NEAR(box.m_Min.x, 0.0f, 1e-5f);
    EXPECT_NEAR(box.m_Min.y, 2.0f, 1e-5f);
    EXPECT_NEAR(box.m_Max.z, 3.0f, 1e-5f);

    // Without a resolving renderer the box stays empty.
    GameObject& lonely = MakeLODObject("Lonely");
    LODGroup& empty = AddLODGroup(lonely, {0.5f});
    MinMaxAABB none;
    empty.CalculateLocalBounds(none);
    // An empty box has its minimum at plus infinity and its maximum at minus infinity, so the
    // first point added would replace both.
    EXPECT_TRUE(std::isinf(none.m_Min.x) && none.m_Min.x > 0.0f);
    EXPECT_TRUE(std::isinf(none.m_Max.x) && none.m_Max.x < 0.0f);
}
