// The occlusion module over the kit, through the scene settings and the renderer scene: two rooms
// along the view joined by one portal, a near object in the camera's room and a far one behind the
// portal. Closing the portal hides the far room's object, boxes and lights.
#include "Runtime/SceneLighting/UmbraModule.h"
#include "Platform/OcclusionKit/OckWriter.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Renderers/SceneSettings.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/SceneLighting/LightCulling.h"
#include "Runtime/SceneLighting/tests/StoredFormTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Filled by the log callback and emptied in SetUp, so a test that checks the size sees its own
// messages. A plain function pointer carries no state, which is why this sits at file scope.
std::vector<std::string> s_UmbraTestLog;

void RecordUmbraTestLog(const std::string& message, const std::string&, int)
{
    s_UmbraTestLog.push_back(message);
}

// Takes two opposite corners, lowest first, unlike Around below, which takes a centre and a half
// size.
OckBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return OckBox{{x0, y0, z0}, {x1, y1, z1}};
}

// Room 0 holds the camera (z -10 .. 5), room 1 lies behind it (z -40 .. -10); portal 0 joins them
// (user number 2: two objects, then the portal).
std::vector<uint8_t> TwoRoomBlob()
{
    // The rooms share the plane z = -10, where the portal sits. Both objects lie on the view axis,
    // the near one at z -6 .. -4 and the far one at z -26 .. -24, so with the portal open nothing
    // but distance separates them.
    OckSource source;
    source.cells.resize(2);
    source.cells[0].box = Box(-10, -10, -10, 10, 10, 5);
    source.cells[1].box = Box(-10, -10, -40, 10, 10, -10);
    OckObjectSource nearObject;
    nearObject.index = 0;
    nearObject.box = Box(-1, -1, -6, 1, 1, -4);
    OckObjectSource farObject;
    farObject.index = 1;
    farObject.box = Box(-1, -1, -26, 1, 1, -24);
    source.objects = {nearObject, farObject};
    source.portals = {OckPortalSource{2, 0, 1}};
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(OckWriteData(source, blob, error)) << error;
    return blob;
}

// AABB takes a centre and half sizes: Around(0, 0, -5, 1) spans z -6 .. -4.
AABB Around(float x, float y, float z, float half)
{
    return AABB(Vector3f(x, y, z), Vector3f(half, half, half));
}

MinMaxAABB MinMaxAround(float x, float y, float z, float half)
{
    return MinMaxAABB(Around(x, y, z, half));
}

// Copies just the first size entries, so indices left behind in the storage after a cull do not
// take part in a comparison.
std::vector<int32_t> Listed(const IndexList& list)
{
    return std::vector<int32_t>(list.indices, list.indices + list.size);
}

} // namespace

class UmbraModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // gtest builds a new fixture for each test, but the class registration must run once per
        // process, and before the first object is produced.
        static bool s_Registered = false;
        if (!s_Registered)
        {
            s_Registered = true;
            ObjectRegistryStaticInitialize();
            RegisterBuildClasses();
            RegisterAllClasses();
            RegisterAllClassesAndMessages();
        }
        s_UmbraTestLog.clear();
        SetLogCallback(&RecordUmbraTestLog, true);
        // The module exists before the settings load data through it, and TearDown destroys it
        // last, after the settings and the scene have let go of that data.
        CreateUmbraModule();
        m_Umbra = GetUmbraModule();
        ASSERT_NE(m_Umbra, nullptr);

        m_Settings = static_cast<SceneSettings*>(
            ProduceObject(SceneSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexSceneSettings, m_Settings);
        // The component names form a variable argument list, and the nullptr ends it.
        m_PortalObject = CreateGameObject("Portal", 1, 0, "Transform", "OcclusionPortal", nullptr);
        m_Portal = m_PortalObject->QueryComponent<OcclusionPortal>();
        ASSERT_NE(m_Portal, nullptr);
        // Two renderers the scene does not hold (their static nodes stay empty), then the portal.
        m_Settings->GetPVSObjectsArray().resize_initialized(2, PPtr<Renderer>());
        // The portal is named by instance ID in slot 0 of the list, which is the index it is
        // expected to report after loading.
        m_Settings->GetPVSPortalsArray().push_back(PPtr<OcclusionPortal>(m_Portal->GetInstanceID()));

        // A camera at the origin looking along -z.
        Matrix4x4f projection;
        // With the camera at the origin and no rotation, the projection alone serves as world to
        // clip. At 60 degrees and aspect 1 the view is about 14.4 units high on either side of the
        // axis at z = -25, so the far object is well inside the frustum.
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        m_Parameters.worldToClipMatrix = projection;
        ExtractProjectionPlanes(projection, m_Parameters.cullingPlanes);
        m_Parameters.cullingPlaneCount = 6;
    }

    void TearDown() override
    {
        if (m_PortalObject != nullptr)
            DestroyObjectChecked(m_PortalObject, true);
        DestroyObjectChecked(m_Settings, true);
        // With the settings gone, this recompute makes the scene drop its static objects. The zero
        // count below shows that nothing carries over into the next test.
        GetRendererScene().RecomputeStaticMappingIfNeeded();
        EXPECT_EQ(GetRendererScene().GetStaticObjectCount(), 0);
        DestroyUmbraModule();
        SetLogCallback(nullptr, true);
    }

    // Loads the blob as a scene load does, and lets the scene take it as the next camera would.
    void LoadScene(const std::vector<uint8_t>& blob)
    {
        // The tests pass temporary blobs, so nothing may point into the caller's bytes once this
        // returns. The recompute comes last: the static count and gate state that the tests read
        // from the scene depend on it.
        m_Settings->SetOcclusionData(blob.data(), blob.size());
        m_Settings->AfterLoad(0);
        m_Portal->AfterLoad(0);
        GetRendererScene().RecomputeStaticMappingIfNeeded();
    }

    // The camera's query into the results' own buffer, merged into visible list 0.
    std::vector<int32_t> VisibleStatics(CullResults& results)
    {
        RendererScene& scene = GetRendererScene();
        // Fetched again on each call, since a scene load between calls can replace both pointers.
        m_Parameters.occlusionData = scene.GetOcclusionData();
        m_Parameters.portalData = scene.GetGateState();
        // The list needs room for every static object, as with the portal open the merge keeps
        // them all.
        CreateIndexList(results.visibleLists[kStaticRenderers], scene.GetStaticObjectCount());
        if (results.occlusionQueryData == nullptr)
            results.occlusionQueryData =
                m_Umbra->CreateVisibilityBuffer(scene.GetOcclusionData(), nullptr, kMemCulling);
        results.useOcclusionCulling = true;
        EXPECT_FALSE(m_Umbra->QueryStaticVisibility(results.occlusionQueryData, m_Parameters, nullptr, 0, 1));
        // The merge takes an array of buffers, and one query gives an array of one. The buffer
        // stays in the results afterwards, so tests can hand its visibility to the box and light
        // culling; the results must outlive those calls.
        OcclusionVisibilityBuffer* buffers[1] = {results.occlusionQueryData};
        m_Umbra->MergeVisibility(results, scene.GetOcclusionData(), buffers, 1);
        return Listed(results.visibleLists[kStaticRenderers]);
    }

    IUmbra* m_Umbra = nullptr;
    SceneSettings* m_Settings = nullptr;
    GameObject* m_PortalObject = nullptr;
    OcclusionPortal* m_Portal = nullptr;
    // SetUp fills the matrix and planes; the occlusion data and gate state are filled in later,
    // after a scene is loaded.
    SceneCullingParameters m_Parameters;
};

TEST_F(UmbraModuleTest, AClosedPortalHidesTheFarObjectAndAnOpenOneShowsIt)
{
    LoadScene(TwoRoomBlob());
    RendererScene& scene = GetRendererScene();
    ASSERT_EQ(scene.GetStaticObjectCount(), 2);
    ASSERT_NE(scene.GetGateState(), nullptr);
    EXPECT_EQ(m_Portal->GetPortalIndex(), 0);
    {
        CullResults results;
        EXPECT_EQ(VisibleStatics(results), (std::vector<int32_t>{0, 1}));
    }
    // The camera and both boxes stay as they are, so the gate alone can account for the far object
    // leaving the list. No reload or recompute is needed for the change to show.
    m_Portal->SetOpen(false);
    {
        CullResults results;
        EXPECT_EQ(VisibleStatics(results), (std::vector<int32_t>{0}));
    }
    m_Portal->SetOpen(true);
    {
        CullResults results;
        EXPECT_EQ(VisibleStatics(results), (std::vector<int32_t>{0, 1}));
    }
    EXPECT_TRUE(s_UmbraTestLog.empty());
}

TEST_F(UmbraModuleTest, DeactivatingAClosedPortalsGameObjectOpensItsGate)
{
    LoadScene(TwoRoomBlob());
    m_Portal->SetOpen(false);
    {
        CullResults results;
        ASSERT_EQ(VisibleStatics(results), (std::vector<int32_t>{0}));
    }
    // Deactivating must undo the SetOpen(false) above: the component reports open again and the
    // far object returns, without a call to SetOpen(true).
    m_PortalObject->Deactivate();
    EXPECT_TRUE(m_Portal->IsOpen());
    CullResults results;
    EXPECT_EQ(VisibleStatics(results), (std::vector<int32_t>{0, 1}));
}

TEST_F(UmbraModuleTest, AMissingPortalReferenceKeepsIndexMinusOneAndTheGateClosed)
{
    // Cleared before LoadScene, because the portal gets its index while the scene loads. The blob
    // still holds its gate, which now has no component to drive it.
    m_Settings->GetPVSPortalsArray()[0] = PPtr<OcclusionPortal>(0);
    LoadScene(TwoRoomBlob());
    EXPECT_EQ(m_Portal->GetPortalIndex(), -1);
    m_Portal->SetOpen(true); // changes no gate
    CullResults results;
    EXPECT_EQ(VisibleStatics(results), (std::vector<int32_t>{0})) << "an unclaimed gate starts closed";
}

TEST_F(UmbraModuleTest, APortalIndexAtThePortalCountIsRefusedWithTheMessage)
{
    LoadScene(TwoRoomBlob());
    // Called on the scene directly, as the component would pass its own index, 0. The data has one
    // portal, so 1 is the first index out of range. The refused call must leave gate 0 open, hence
    // both objects below.
    GetRendererScene().SetPortalOpen(1, false);
    ASSERT_EQ(s_UmbraTestLog.size(), 1u);
    EXPECT_EQ(s_UmbraTestLog[0], "Invalid portal index");
    CullResults results;
    EXPECT_EQ(VisibleStatics(results), (std::vector<int32_t>{0, 1}));
}

TEST_F(UmbraModuleTest, DeprecatedCutAndFlippedBlobsAreRefusedAndTheSceneRunsWithoutData)
{
    std::vector<uint8_t> deprecated = TwoRoomBlob();
    // Overwrites the leading four bytes and nothing else; the length stays right, so the refusal
    // comes from the tag.
    std::memcpy(deprecated.data(), "OCK1", 4);
    LoadScene(deprecated);
    EXPECT_EQ(m_Settings->GetOcclusionData(), nullptr);
    EXPECT_EQ(GetRendererScene().GetStaticObjectCount(), 0);
    ASSERT_EQ(s_UmbraTestLog.size(), 1u);
    EXPECT_EQ(
        s_UmbraTestLog[0],
        "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");

    const std::vector<uint8_t> blob = TwoRoomBlob();
    // Tries the lengths 0, 3, 6 and so on, always short of the full blob, so each one must be
    // refused. The log is not checked past this point, so messages from these loads do not matter.
    for (size_t size = 0; size < blob.size(); size += 3)
        EXPECT_EQ(m_Umbra->LoadOcclusionData(blob.data(), size), nullptr) << size;
    // Any flipped byte loads consistent data or nothing; it never reads outside the blob.
    for (size_t at = 0; at < blob.size(); ++at)
    {
        std::vector<uint8_t> flipped = blob;
        // XOR with a nonzero mask always changes the byte: 0x02 becomes 0xA7. Starting from a new
        // copy each time keeps the damage to one byte.
        flipped[at] ^= 0xA5;
        if (OcclusionData* data = m_Umbra->LoadOcclusionData(flipped.data(), flipped.size()))
        {
            // A changed byte may still leave loadable data, but it must not claim more objects
            // than the two that were written. Data loaded directly from the module belongs to this
            // loop, which has to unload it.
            EXPECT_LE(m_Umbra->GetStaticObjectCount(data), 2) << at;
            m_Umbra->UnloadOcclusionData(data);
        }
    }
    // Loading succeeds again with good bytes.
    LoadScene(blob);
    EXPECT_EQ(GetRendererScene().GetStaticObjectCount(), 2);
    EXPECT_EQ(m_Umbra->GetOcclusionDataSize(m_Settings->GetOcclusionData()), blob.size());
    EXPECT_EQ(std::memcmp(m_Settings->GetOcclusionData(), blob.data(), blob.size()), 0)
        << "the handle holds the blob";
}

TEST_F(UmbraModuleTest, DynamicBoxesInAHiddenRoomAreCulledAndOnesOutsideEveryRoomKept)
{
    LoadScene(TwoRoomBlob());
    m_Portal->SetOpen(false);
    CullResults results;
    // The returned list is not needed; the call is made to fill the query buffer that the box
    // culling reads below.
    VisibleStatics(results);
    // In the camera's room, in the hidden room, outside every room but in view, behind the camera.
    const AABB boxes[4] = {Around(0, 0, -5, 1), Around(0, 0, -25, 1), Around(0, 18, -40, 1),
                           Around(0, 0, 30, 1)};
    // The list wraps this array without owning it, and the culling packs the kept indices to its
    // front.
    int32_t storage[4] = {0, 1, 2, 3};
    IndexList list;
    list.indices = storage;
    list.size = 4;
    list.reservedSize = 4;
    m_Umbra->CullDynamicBoxes(boxes, m_Umbra->GetVisibility(results.occlusionQueryData), list);
    // Box 2 spans y 17 .. 19, above the rooms' top at y = 10, yet at z = -40 the view reaches
    // about y = 23, so it is kept. Box 3 is outside the rooms too, but lies behind the camera and
    // goes. Box 1 is in view and is dropped because its room is hidden.
    EXPECT_EQ(Listed(list), (std::vector<int32_t>{0, 2}));
}

TEST_F(UmbraModuleTest, CullLightsDropsALightInAHiddenRoomAndPutsShadowedLightsFirst)
{
    LoadScene(TwoRoomBlob());
    m_Portal->SetOpen(false);
    CullResults results;
    VisibleStatics(results);
    const Sphere spheres[4] = {{Vector3f(0, 0, -5), 1.0f},
                               {Vector3f(2, 0, -6), 1.0f},
                               {Vector3f(0, 0, -25), 2.0f},
                               {Vector3f(-2, 0, -4), 1.0f}};
    // Light 2 casts shadows but sits in the hidden room, so the flag must not save it.
    const uint8_t shadowed[4] = {0, 1, 1, 1};
    int32_t visible[4] = {0, 1, 2, 3};
    OcclusionLightCullingRange range;
    range.spheres = spheres;
    range.shadowFlags = shadowed;
    range.visible = visible;
    range.visibleCount = 4;
    range.useOcclusion = true;
    range.visibility = m_Umbra->GetVisibility(results.occlusionQueryData);
    m_Umbra->CullLights(range);
    ASSERT_EQ(range.visibleCount, 3);
    // Lights 0, 1 and 3 survive. The shadowed ones, 1 and 3, move to the front in their old order,
    // and the unshadowed 0 follows.
    EXPECT_EQ(std::vector<int32_t>(visible, visible + 3), (std::vector<int32_t>{1, 3, 0}));

    // Results that do not use occlusion leave the range alone.
    int32_t untouched[4] = {0, 1, 2, 3};
    // A new array, because the first call has already reordered the other one.
    range.visible = untouched;
    range.visibleCount = 4;
    range.useOcclusion = false;
    m_Umbra->CullLights(range);
    EXPECT_EQ(range.visibleCount, 4);

    // The light culling job hands its range over when the results use occlusion.
    LightCullingLists lists;
    JobFence fence;
    ExtractProjectionPlanes(m_Parameters.worldToClipMatrix, m_Parameters.cullingPlanes);
    ScheduleLightCullingJob(fence, JobFence(), m_Parameters, spheres, shadowed, 4, lists, &results);
    // The job reads the local arrays and writes the lists, so it must finish before they are
    // compared or go out of scope.
    fence.Sync();
    EXPECT_EQ(std::vector<int32_t>(lists.visible.begin(), lists.visible.end()),
              (std::vector<int32_t>{1, 3, 0}));
}

TEST_F(UmbraModuleTest, ShadowCastersAreKeptWhenTheirSweepAlongTheLightReachesAVisibleRoom)
{
    LoadScene(TwoRoomBlob());
    m_Portal->SetOpen(false);
    RendererScene& scene = GetRendererScene();
    // Set by hand, as this test does not go through VisibleStatics.
    m_Parameters.occlusionData = scene.GetOcclusionData();
    m_Parameters.portalData = scene.GetGateState();
    // In the seen room; in the hidden room; in the hidden room again.
    const MinMaxAABB boxes[3] = {MinMaxAround(0, 0, -5, 1), MinMaxAround(0, 0, -25, 1),
                                 MinMaxAround(0, 0, -20, 1)};
    OcclusionQueryWorkspace* workspace = m_Umbra->CreateQueryWorkspace();
    ASSERT_NE(workspace, nullptr);
    // The query lives in the workspace's memory and has no lifetime of its own; it is released
    // through the workspace pointer at the end.
    auto* query = reinterpret_cast<OcclusionShadowCasterQuery*>(workspace);
    // The -1 entries are no valid index, so they show which slots a cull left unwritten.
    int32_t output[3] = {-1, -1, -1};
    // The light direction is not in the job but in the query it points to. Each QueryShadowCasters
    // call therefore changes what the same job returns, and must come before the cull.
    OcclusionShadowCasterJob job;
    job.parameters = &m_Parameters;
    job.query = query;
    job.listIndex = kDynamicRenderers;
    job.output = output;
    job.boxes = boxes;

    // Light travelling away from the camera: the hidden room's casters throw their shadows deeper in.
    m_Umbra->QueryShadowCasters(query, Vector3f(0, 0, -1), m_Parameters, nullptr, nullptr, 0);
    // The arguments after the job are the first index and the count, and the result is the number
    // kept. Swept along -z, the casters at -25 and -20 move away from the seen room, which ends at
    // z = -10.
    ASSERT_EQ(m_Umbra->CullStaticShadowCasters(job, 0, 3), 1);
    EXPECT_EQ(output[0], 0);
    // A later chunk writes from its own first index on.
    EXPECT_EQ(m_Umbra->CullStaticShadowCasters(job, 1, 2), 0);
    // Light travelling towards the camera: the far casters' shadows reach the seen room.
    m_Umbra->QueryShadowCasters(query, Vector3f(0, 0, 1), m_Parameters, nullptr, nullptr, 0);
    // Swept along +z, the box at z -21 .. -19 crosses z = -10 into the camera's room, and so does
    // the one at -26 .. -24.
    ASSERT_EQ(m_Umbra->CullStaticShadowCasters(job, 0, 3), 3);
    EXPECT_EQ(std::vector<int32_t>(output, output + 3), (std::vector<int32_t>{0, 1, 2}));
    // Resetting slot 0 shows that a chunk starting at 1 leaves it alone. The result of 2 counts
    // kept casters; it is not an end position in the output.
    output[0] = -1;
    ASSERT_EQ(m_Umbra->CullStaticShadowCasters(job, 1, 2), 2);
    EXPECT_EQ(std::vector<int32_t>(output, output + 3), (std::vector<int32_t>{-1, 1, 2}));

    // The static list goes by the data's own object boxes (the near one seen, the far one hidden).
    OcclusionShadowCasterJob statics = job;
    statics.listIndex = kStaticRenderers;
    statics.boxes = nullptr;
    m_Umbra->QueryShadowCasters(query, Vector3f(0, 0, -1), m_Parameters, nullptr, nullptr, 0);
    ASSERT_EQ(m_Umbra->CullStaticShadowCasters(statics, 0, 2), 1);
    EXPECT_EQ(output[0], 0);
    m_Umbra->QueryShadowCasters(query, Vector3f(0, 0, 1), m_Parameters, nullptr, nullptr, 0);
    EXPECT_EQ(m_Umbra->CullStaticShadowCasters(statics, 0, 2), 2);

    // Sideways light inside the hidden room: its shadow falls on a seen receiver that reaches through
    // the wall, and only the receiver keeps the caster.
    const MinMaxAABB sideways[2] = {MinMaxAABB(Vector3f(-2, -1, -12), Vector3f(2, 1, -8)),
                                    MinMaxAround(-6, 0, -11, 0.5f)};
    // Receivers are given as indices into the box array, here box 0, which spans z -12 .. -8 and
    // so straddles the wall at -10. The caster, box 1, spans x -6.5 .. -5.5 and z -11.5 .. -10.5,
    // wholly in the hidden room.
    const int32_t receiver[1] = {0};
    job.boxes = sideways;
    m_Umbra->QueryShadowCasters(query, Vector3f(1, 0, 0), m_Parameters, nullptr, nullptr, 0);
    // Moving along x, the caster keeps its z below -10 and never enters the seen room. With no
    // receivers given, nothing keeps it.
    EXPECT_EQ(m_Umbra->CullStaticShadowCasters(job, 1, 1), 0);
    m_Umbra->QueryShadowCasters(query, Vector3f(1, 0, 0), m_Parameters, sideways, receiver, 1);
    // The sweep along +x reaches the receiver at x = -2, and their y and z ranges overlap, so the
    // caster stays. Along -x it moves off from -5.5 and never meets it.
    ASSERT_EQ(m_Umbra->CullStaticShadowCasters(job, 1, 1), 1);
    EXPECT_EQ(output[1], 1);
    m_Umbra->QueryShadowCasters(query, Vector3f(-1, 0, 0), m_Parameters, sideways, receiver, 1);
    EXPECT_EQ(m_Umbra->CullStaticShadowCasters(job, 1, 1), 0) << "its shadow goes the other way";

    // Without data the query decides nothing, and nothing is dropped.
    SceneCullingParameters noData = m_Parameters;
    noData.occlusionData = nullptr;
    // Back to the three-box array: the cull below covers three casters, and the sideways array
    // holds two.
    job.boxes = boxes;
    m_Umbra->QueryShadowCasters(query, Vector3f(0, 0, -1), noData, nullptr, nullptr, 0);
    EXPECT_EQ(m_Umbra->CullStaticShadowCasters(job, 0, 3), 3);
    m_Umbra->DestroyQueryWorkspace(workspace);
}

TEST_F(UmbraModuleTest, TheSettingsWriteTheirBlobAndReferencesAndReadThemBack)
{
    const std::vector<uint8_t> blob = TwoRoomBlob();
    m_Settings->SetOcclusionData(blob.data(), blob.size());
    // This second object is not set as the scene settings manager, so the test destroys it itself
    // at the end.
    auto* read = static_cast<SceneSettings*>(
        ProduceObject(SceneSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*m_Settings, *read);
    ASSERT_NE(read->GetOcclusionData(), nullptr);
    EXPECT_NE(read->GetOcclusionData(), m_Settings->GetOcclusionData()) << "its own copy";
    ASSERT_EQ(m_Umbra->GetOcclusionDataSize(read->GetOcclusionData()), blob.size());
    EXPECT_EQ(std::memcmp(read->GetOcclusionData(), blob.data(), blob.size()), 0);
    ASSERT_EQ(read->GetPVSPortalsArray().size(), 1u);
    // References travel as instance IDs, so the copy names the same live portal. The two empty
    // renderer references keep their places as well.
    EXPECT_EQ(read->GetPVSPortalsArray()[0].GetInstanceID(), m_Portal->GetInstanceID());
    EXPECT_EQ(read->GetPVSObjectsArray().size(), 2u);
    EXPECT_TRUE(read->HasSceneData());

    // Settings without data write an empty blob, and reading it drops what was loaded.
    auto* empty = static_cast<SceneSettings*>(
        ProduceObject(SceneSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Reads into the settings that still hold the blob from the first trip, so the null handle
    // below proves that an empty blob replaces old data rather than leaving it.
    StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*empty, *read);
    EXPECT_EQ(read->GetOcclusionData(), nullptr);
    EXPECT_FALSE(read->HasSceneData());
    DestroyObjectChecked(empty, true);
    DestroyObjectChecked(read, true);
}
