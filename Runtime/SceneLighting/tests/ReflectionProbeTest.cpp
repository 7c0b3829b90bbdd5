// Reflection probes on the recording device: the stored fields' consistency rules, the context's
// per-probe records, the per-renderer blend and the realtime job scheduler.

#include "Runtime/SceneLighting/ReflectionProbe.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/StatefulRecordingGfxDevice.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/TextureDecodeValues.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/SceneLighting/CubemapConvolution.h"
#include "Runtime/SceneLighting/ReflectionProbeBlending.h"
#include "Runtime/SceneLighting/ReflectionProbeRendering.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"
#include "Runtime/SceneLighting/tests/LightCullingTestSupport.h"
#include "Runtime/SceneLighting/tests/ReflectionProbeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs reflection probes against a recording graphics device and checks what the probe context
// makes of them. The fixture swaps in its own device, caps and a fresh context, and tests build
// probes that join that context when their game object is activated. From there one group of tests
// calls UpdateProbeData and reads the cube records or the blend chosen for a renderer's box, while
// another calls Update frame by frame and reads the job queues. Device, context, log callback and
// quality manager are process-wide, so TearDown has to undo what SetUp and InstallQuality
// installed, in an order that keeps the device alive until the last texture is gone.
std::vector<std::string>& ProbeTestMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Has no object to write to, since the log takes a plain function pointer; that is why the
// messages live in a function-local static that SetUp empties.
void CaptureProbeTestLog(const std::string& message, const std::string&, int)
{
    ProbeTestMessages().push_back(message);
}

// Takes a centre and half sizes, not two corners: extents of 1, 1, 1 give a box of 2 x 2 x 2 with
// volume 8, the number the weights below are measured against.
AABB ProbeTestBox(float cx, float cy, float cz, float ex, float ey, float ez)
{
    return AABB(Vector3f(cx, cy, cz), Vector3f(ex, ey, ez));
}

class ReflectionProbeTest : public ::testing::Test
{
protected:
    // The classes must be registered before the first object is produced, and the device and caps
    // must be in place before a probe can make its render textures.
    void SetUp() override
    {
        EnsureReflectionProbeTestClasses();
        // Null when no device was installed before; TearDown hands the same value back either way.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<StatefulRecordingGfxDevice>();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        m_Device->StartCallLog(); // surfaces that know their size
        EnableCubeRenderTargetCaps();
        // Create keeps a context that already exists, so without the Destroy a test would start
        // with the probes, queues and default reflection of an earlier one. Destroy does nothing
        // when there is no context.
        ReflectionProbes::Destroy();
        ReflectionProbes::Create();
        // Emptied before the callback goes in, so index 0 is the first message logged after this
        // set-up.
        ProbeTestMessages().clear();
        SetLogCallback(&CaptureProbeTestLog, true);
    }

    // Game objects go first, while the context they registered with still exists; then the pool's
    // textures, which are reachable only through the context; then the context itself.
    void TearDown() override
    {
        SetLogCallback(nullptr, true);
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        m_GameObjects.clear();
        // The context never frees the pool's textures; the test does.
        for (const ReflectionProbeTargetPair* pair : GetReflectionProbes().GetTargetPool())
        {
            DestroySingleObject(pair->first);
            DestroySingleObject(pair->second);
        }
        ReflectionProbes::Destroy();
        ReleaseCubeConvolutionMaterials();
        // Set only by tests that called InstallQuality. The manager table is cleared before the
        // object dies so that it never holds a pointer to a destroyed one.
        if (m_Quality != nullptr)
        {
            SetManagerPtrByIndex(kManagerIndexQualitySettings, nullptr);
            DestroySingleObject(m_Quality);
        }
        // The fixture's device is freed after TearDown returns, so both global device pointers
        // must be off it by then.
        SetRealGfxDevice(nullptr);
        SetGfxDevice(m_PreviousDevice);
        ResetGraphicsCaps();
    }

    // A probe on a new active game object at the position, set up by `configure` before it joins.
    ReflectionProbe* MakeProbe(const Vector3f& position, void (*configure)(ReflectionProbe&) = nullptr)
    {
        // The component list is variadic and ends at the nullptr.
        GameObject* gameObject = CreateGameObject("Probe", 0, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        std::string error;
        auto* probe = static_cast<ReflectionProbe*>(
            AddComponentChecked(*gameObject, ReflectionProbe::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(probe, nullptr) << error;
        // Puts the fields at their defaults first, so `configure` needs to name only what differs.
        probe->Reset();
        if (configure != nullptr)
            configure(*probe);
        // Comes after `configure` because joining already acts on the settings: a realtime probe
        // with refresh mode 0 queues its first render here, while refresh mode 2 queues none.
        gameObject->Activate();
        return probe;
    }

    // Writes the flag into each quality level, so the outcome does not depend on which level is
    // current. The fixture keeps the object and destroys it in TearDown.
    void InstallQuality(bool realtimeProbes)
    {
        m_Quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Quality->Reset();
        for (QualitySetting& level : m_Quality->GetLevels())
            level.realtimeReflectionProbes = realtimeProbes;
        SetManagerPtrByIndex(kManagerIndexQualitySettings, m_Quality);
    }

    // The context's two queues as (probe, kind, mask) in run order.
    struct QueuedJob
    {
        const ReflectionProbe* probe;
        // 0 renders cube faces, 1 works on a mip level, 2 finishes the render; a probe's jobs are
        // queued in that order.
        uint32_t kind;
        // One bit per cube face, so 63 (binary 111111) is the whole cube and 4 is the third face
        // alone.
        uint32_t mask;
        // Lets whole job lists be compared with EXPECT_EQ, which checks order and length as well
        // as content.
        bool operator==(const QueuedJob& o) const
        {
            return probe == o.probe && kind == o.kind && mask == o.mask;
        }
    };
    // Copies the queue's present state; a list taken before an Update does not follow later
    // changes.
    static std::vector<QueuedJob> TimeSliced()
    {
        std::vector<QueuedJob> jobs;
        for (const ReflectionProbeJob& job : GetReflectionProbes().GetTimeSlicedJobs())
            jobs.push_back({job.probe, job.kind, job.faceMask});
        return jobs;
    }

    // Declared as the concrete type for StartCallLog; the global device pointers refer to it
    // without owning it.
    std::unique_ptr<StatefulRecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    // Destroyed in TearDown. A test that creates a game object by hand must add it here too.
    std::vector<GameObject*> m_GameObjects;
    QualitySettings* m_Quality = nullptr;
};

// --- Stored fields ---------------------------------------------------------------------------------

TEST_F(ReflectionProbeTest, ConsistencyKeepsThePlanesApartAndTheValuesInRange)
{
    struct Case
    {
        const char* name;
        void (*set)(ReflectionProbe&);
        // Returns float for integer fields as well, so that one table and one comparison serve
        // them all.
        float (*read)(const ReflectionProbe&);
        float expected;
    };
    // Near 0 is lifted to 0.01. A far plane of 0.01 ends at 0.30001, just beyond the default near
    // plane, instead of keeping its value. Resolution stops at 2 and intensity at 0.
    const Case cases[] = {
        {"near 0", [](ReflectionProbe& p) { p.SetNearClip(0.0f); },
         [](const ReflectionProbe& p) { return p.GetNearClip(); }, 0.01f},
        {"far below near", [](ReflectionProbe& p) { p.SetFarClip(0.01f); },
         [](const ReflectionProbe& p) { return p.GetFarClip(); }, 0.30001f},
        {"resolution 1", [](ReflectionProbe& p) { p.SetResolution(1); },
         [](const ReflectionProbe& p) { return float(p.GetResolution()); }, 2.0f},
        {"negative intensity", [](ReflectionProbe& p) { p.SetIntensityMultiplier(-3.0f); },
         [](const ReflectionProbe& p) { return p.GetIntensityMultiplier(); }, 0.0f},
    };
    ReflectionProbe* probe = MakeProbe(Vector3f(0.0f, 0.0f, 0.0f));
    for (const Case& c : cases)
    {
        // Each case needs the defaults back: the near plane of 0.01 left by the first would
        // otherwise move the far plane the second expects.
        probe->Reset();
        c.set(*probe);
        probe->CheckConsistency();
        // The tolerance of 1e-6 is ten times finer than the 0.00001 gap between the planes, so a
        // far plane equal to the near one would fail.
        EXPECT_NEAR(c.read(*probe), c.expected, 1e-6f) << c.name;
    }
}

TEST_F(ReflectionProbeTest, OldStoredIntensityIsConvertedFromLinearSpace)
{
    // Between the two ends the sRGB curve applies: 1.055 x 0.5^(1/2.4) - 0.055 = 0.73536.
    EXPECT_NEAR(ReflectionProbeLinearToGammaIntensity(0.5f), 0.73536f, 1e-5f);
    // Above 1 a plain power of 1/2.2 takes over, here about 1.370.
    EXPECT_NEAR(ReflectionProbeLinearToGammaIntensity(2.0f), std::pow(2.0f, 1.0f / 2.2f), 1e-6f);
    // Near zero the curve is a straight line: 0.001 x 12.92 = 0.01292.
    EXPECT_NEAR(ReflectionProbeLinearToGammaIntensity(0.001f), 0.01292f, 1e-7f);
    // A negative value ends at exactly 0, since a fractional power of it would not be a number.
    EXPECT_EQ(ReflectionProbeLinearToGammaIntensity(-1.0f), 0.0f);
}

// --- Probe records -------------------------------------------------------------------------------

TEST_F(ReflectionProbeTest, RecordsHoldCubeProbesOnlyWithPositiveExtents)
{
    // A size with negative components must still give a box with positive half sizes: (-4, 6, -8)
    // becomes extents (2, 3, 4).
    ReflectionProbe* cube = MakeProbe(Vector3f(1.0f, 2.0f, 3.0f),
                                      [](ReflectionProbe& p)
                                      {
                                          p.SetBoxSize(Vector3f(-4.0f, 6.0f, -8.0f));
                                          p.SetBoxOffset(Vector3f(0.0f, 1.0f, 0.0f));
                                          p.SetImportance(5);
                                          p.SetBoxProjection(true);
                                      });
    // Types other than the default one stay in the probe list but get no cube record; that holds
    // for the 5 below as well as for 1.
    ReflectionProbe* card = MakeProbe(Vector3f(0.0f, 0.0f, 0.0f), [](ReflectionProbe& p) { p.SetType(1); });
    ReflectionProbe* odd = MakeProbe(Vector3f(0.0f, 0.0f, 0.0f), [](ReflectionProbe& p) { p.SetType(5); });
    ReflectionProbes& probes = GetReflectionProbes();
    // Builds the bounds and records that the checks read, and gives each probe its data index.
    probes.UpdateProbeData();

    EXPECT_EQ(probes.GetProbes().size(), 3u);
    // Fatal on failure, because the lines below index element 0.
    ASSERT_EQ(probes.GetCubeBounds().size(), 1u);
    EXPECT_EQ(cube->GetDataIndex(), 0);
    // -1 marks a probe without a cube record, so the index must be tested before it is used to
    // look one up.
    EXPECT_EQ(card->GetDataIndex(), -1);
    EXPECT_EQ(odd->GetDataIndex(), -1);
    const AABB& box = probes.GetCubeBounds()[0];
    // The box centre is position plus offset: (1, 2, 3) + (0, 1, 0) = (1, 3, 3).
    EXPECT_EQ(box.GetCenter(), Vector3f(1.0f, 3.0f, 3.0f));
    EXPECT_EQ(box.GetExtent(), Vector3f(2.0f, 3.0f, 4.0f));
    const ReflectionProbeCubeRecord& record = probes.GetCubeRecords()[0];
    EXPECT_EQ(record.importance, 5);
    EXPECT_EQ(record.boxProjection, 1.0f);
    // The record keeps the probe's own position next to the box, without the offset that moved the
    // box centre to y = 3.
    EXPECT_EQ(record.probePosition, Vector3f(1.0f, 2.0f, 3.0f));
    // A baked probe without its texture reflects black with the plain decode.
    EXPECT_EQ(record.texture, GetBlackCubeTextureID());
}

TEST_F(ReflectionProbeTest, UnknownModeLogsAndReflectsBlack)
{
    // The mode is stored as given; the message appears by the time the records have been built.
    ReflectionProbe* probe = MakeProbe(Vector3f(0.0f, 0.0f, 0.0f), [](ReflectionProbe& p) { p.SetMode(7); });
    GetReflectionProbes().UpdateProbeData();
    ASSERT_FALSE(ProbeTestMessages().empty());
    EXPECT_EQ(ProbeTestMessages()[0], "Unknown probe mode: 7");
    // The probe itself answers null, and the record replaces that with the black cube, so a
    // renderer still gets a texture to bind.
    EXPECT_EQ(probe->GetTexture(), nullptr);
    EXPECT_EQ(GetReflectionProbes().GetCubeRecords()[0].texture, GetBlackCubeTextureID());
}

TEST_F(ReflectionProbeTest, NoDefaultReflectionGivesTheBlackCubeWithThePlainDecode)
{
    ReflectionProbes& probes = GetReflectionProbes();
    // ID 0 stands for no default reflection. The intensity of 3 is there to show up in the decode
    // values if it were applied.
    probes.SetDefaultReflection(0, 3.0f);
    ReflectionProbeBlendData data;
    probes.GetDefaultProbeData(data);
    Vector4f plain;
    // The reference values are computed with an intensity of 1, so a decode scaled by 3 would
    // differ from them.
    GetTextureHDRDecodeValues(plain, 0, 0, 1.0f);
    for (const ReflectionProbeBlendEntry& entry : data.probes)
    {
        EXPECT_EQ(entry.texture, GetBlackCubeTextureID());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(entry.decodeValues[i], plain[i]) << i; // the intensity does not scale it
        // An infinite box puts no limit on where the default reflection applies.
        EXPECT_EQ(entry.boxExtents.x, std::numeric_limits<float>::infinity());
    }
    EXPECT_EQ(data.blendFactor, 0.0f);
}

// --- Blending ------------------------------------------------------------------------------------

TEST_F(ReflectionProbeTest, BlendHelpers)
{
    // Touching boxes weigh the minimum and still count.
    EXPECT_FLOAT_EQ(ProbeOverlapVolume(ProbeTestBox(0, 0, 0, 1, 1, 1), ProbeTestBox(2, 0, 0, 1, 1, 1)),
                    0.00001f);
    // A gap of 0.5 along x gives -1, which keeps a miss apart from a mere touch with its small
    // positive weight.
    EXPECT_EQ(ProbeOverlapVolume(ProbeTestBox(0, 0, 0, 1, 1, 1), ProbeTestBox(2.5f, 0, 0, 1, 1, 1)), -1.0f);
    // x overlaps from 0 to 1 and y and z over their full 2, so the volume is 1 x 2 x 2 = 4.
    EXPECT_FLOAT_EQ(ProbeOverlapVolume(ProbeTestBox(0, 0, 0, 1, 1, 1), ProbeTestBox(1, 0, 0, 1, 1, 1)), 4.0f);

    const AABB renderer = ProbeTestBox(0, 0, 0, 1, 1, 1); // volume 8
    const AABB outer = ProbeTestBox(0, 0, 0, 10, 10, 10);
    // Spans -0.5 to 1.5 along x, so it covers 1.5 x 2 x 2 = 6 of the renderer's 8; the weights of
    // 6 and 8 passed below are these overlaps. The factor returned is the share of the first
    // probe.
    const AABB inner = ProbeTestBox(0.5f, 0, 0, 1, 1, 1);
    // Equal importance, box 1 inside box 0: 1 - w1 / V.
    EXPECT_FLOAT_EQ(ProbeBlendFactor(1, outer, 1, inner, 8.0f, 6.0f, renderer, 1), 1.0f - 6.0f / 8.0f);
    // Box 0 inside box 1: w0 / V; the higher importance decides before the boxes.
    EXPECT_FLOAT_EQ(ProbeBlendFactor(1, inner, 1, outer, 6.0f, 8.0f, renderer, 1), 6.0f / 8.0f);
    // The same 6 / 8 results here, but now because the first probe is the more important one and
    // its own coverage counts.
    EXPECT_FLOAT_EQ(ProbeBlendFactor(2, inner, 1, outer, 6.0f, 8.0f, renderer, 1), 6.0f / 8.0f);
    // The second probe is more important and covers the whole renderer, so the first is left with
    // 1 - 8 / 8 = 0.
    EXPECT_FLOAT_EQ(ProbeBlendFactor(1, inner, 2, outer, 6.0f, 8.0f, renderer, 1), 0.0f);
    // An empty box with importance -1 and weight 0 takes the place of a missing second probe.
    const AABB zero = ProbeTestBox(0, 0, 0, 0, 0, 0);
    // Usage 2 blends a lone probe with the default reflection by coverage, 4 / 8. Usage 1 on the
    // next line does not and gives the probe the full factor.
    EXPECT_FLOAT_EQ(ProbeBlendFactor(1, outer, -1, zero, 4.0f, 0.0f, renderer, 2), 0.5f);
    EXPECT_FLOAT_EQ(ProbeBlendFactor(1, outer, -1, zero, 4.0f, 0.0f, renderer, 1), 1.0f);
}

TEST_F(ReflectionProbeTest, RenderersBlendTheirTwoBestProbes)
{
    // Probe 0: a big box at the origin; probe 1: a small box inside it around x = 4.
    ReflectionProbe* big = MakeProbe(Vector3f(0.0f, 0.0f, 0.0f),
                                     [](ReflectionProbe& p) { p.SetBoxSize(Vector3f(20.0f, 20.0f, 20.0f)); });
    // Created second, so it is cube index 1 in the table; the big probe is index 0.
    ReflectionProbe* small = MakeProbe(Vector3f(4.0f, 0.0f, 0.0f),
                                       [](ReflectionProbe& p)
                                       {
                                           p.SetBoxSize(Vector3f(2.0f, 2.0f, 2.0f));
                                           p.SetBoxProjection(true);
                                       });
    ReflectionProbes& probes = GetReflectionProbes();
    probes.UpdateProbeData();
    // Fetched once as the reference for entries that should fall back to the default reflection.
    ReflectionProbeBlendData defaults;
    probes.GetDefaultProbeData(defaults);

    struct Case
    {
        const char* name;
        AABB bounds;
        int32_t usage;
        float factor;
        int entry0; // cube index, -1 the default entry
        int entry1;
    };
    // In the half-covered case the renderer spans x from -11 to -9 and the big box begins at -10,
    // so 1 x 2 x 2 = 4 of its 8 units lie inside. In the equal-weights case both boxes hold the
    // whole renderer, of volume 1; the small box's centre is nearer, and as the inner box it
    // weighs 1 / 1.
    const Case cases[] = {
        {"outside, usage 1", ProbeTestBox(50, 0, 0, 1, 1, 1), 1, 1.0f, -1, -1},
        {"outside, usage 2", ProbeTestBox(50, 0, 0, 1, 1, 1), 2, 1.0f, -1, -1},
        {"outside, usage 3", ProbeTestBox(50, 0, 0, 1, 1, 1), 3, 1.0f, -1, -1},
        // Half of the renderer in the big box, the small one out of reach.
        {"usage 2, half covered", ProbeTestBox(-10, 5, 5, 1, 1, 1), 2, 0.5f, 0, -1},
        {"usage 1, one probe", ProbeTestBox(-10, 5, 5, 1, 1, 1), 1, 1.0f, 0, -1},
        // Equal importance: the big box holds all 8 of the renderer's volume, the small one (inside
        // it) 4, so the big one goes first and weighs 1 - 4 / 8.
        {"two probes, inner box", ProbeTestBox(5, 0, 0, 1, 1, 1), 1, 0.5f, 0, 1},
        {"usage 3, two probes", ProbeTestBox(5, 0, 0, 1, 1, 1), 3, 1.0f, 0, 1},
        // Equal weights: the box centre nearer the renderer first.
        {"equal weights", ProbeTestBox(4.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f), 1, 1.0f, 1, 0},
    };
    for (const Case& c : cases)
    {
        // A new result for each case, so an entry left unwritten cannot pass with the values of
        // the case before.
        ReflectionProbeBlendData out;
        out.Clear();
        probes.BlendProbesForRenderer(c.bounds, nullptr, c.usage, out);
        EXPECT_FLOAT_EQ(out.blendFactor, c.factor) << c.name;
        const int entries[2] = {c.entry0, c.entry1};
        for (int j = 0; j < 2; ++j)
        {
            // A default entry must match byte for byte; a probe entry is recognised by its
            // position, which differs between the two probes. Box fields are not compared there,
            // since box projection may enlarge the box.
            if (entries[j] < 0)
                EXPECT_EQ(std::memcmp(&out.probes[j], &defaults.probes[j], sizeof(ReflectionProbeBlendEntry)),
                          0)
                    << c.name << " entry " << j;
            else
                EXPECT_EQ(out.probes[j].probePosition,
                          probes.GetCubeRecords()[size_t(entries[j])].probePosition)
                    << c.name << " entry " << j;
        }
    }
    (void)big;
    (void)small;
}

// Weights a step of 0.002 apart count as equal and go by distance, two steps apart by weight, so the
// ordering of these boxes runs in circles. Level data can make this; with more than 16 candidates a
// sort that trusts the ordering may step outside the candidates (run under AddressSanitizer).
TEST_F(ReflectionProbeTest, CandidatesWhoseOrderRunsInACircleStayInsideTheArray)
{
    // (weight in steps of 0.002 over 0.0001, distance of the box centre from the renderer's centre)
    struct Box
    {
        // Steps one apart count as equal weight, two or more apart do not.
        int steps;
        float distance;
    };
    // The first, second and fourth boxes already form a circle. 4 steps at distance 8 goes before
    // 5 steps at 19, being nearer at equal weight; 3 steps at 1 goes before 4 steps at 8 likewise;
    // yet 5 steps goes before 3 by weight. The table's 20 entries exceed the 16 mentioned above.
    static const Box kBoxes[] = {{5, 19}, {4, 8},  {7, 13}, {3, 1},  {7, 12}, {0, 9},  {4, 3},
                                 {5, 0},  {6, 1},  {2, 16}, {6, 13}, {2, 4},  {3, 16}, {2, 12},
                                 {5, 14}, {2, 16}, {7, 3},  {1, 13}, {7, 6},  {0, 10}};
    constexpr int kProbes = int(std::size(kBoxes));
    for (const Box& box : kBoxes)
    {
        // Static because MakeProbe takes a plain function pointer, to which a lambda with captures
        // does not convert. MakeProbe calls it before returning, so each probe sees its own side
        // length.
        static float s_Side;
        // The cube root turns the wanted weight into a side length: 5 steps make a volume of
        // 0.0101 and a side of about 0.216.
        s_Side = std::cbrt(0.0001f + 0.002f * float(box.steps));
        MakeProbe(Vector3f(box.distance, 0.0f, 0.0f),
                  [](ReflectionProbe& p) { p.SetBoxSize(Vector3f(s_Side, s_Side, s_Side)); });
    }
    ReflectionProbes& probes = GetReflectionProbes();
    probes.UpdateProbeData();
    // A probe missing from the records would quietly shrink the candidate list, so the count is
    // checked before the blend.
    ASSERT_EQ(probes.GetCubeRecords().size(), size_t(kProbes));

    ReflectionProbeBlendData out;
    out.Clear();
    // The renderer reaches 100 units each way and the farthest box centre lies at 19, so every box
    // is fully inside and its weight is its whole volume.
    probes.BlendProbesForRenderer(ProbeTestBox(0, 0, 0, 100, 100, 100), nullptr, 1, out);
    // Two different probes of the level, the second not going before the first by the ordering.
    int found[2] = {-1, -1};
    // There is no break, so where centres coincide (three boxes sit at distance 16) the last match
    // counts. Two entries are therefore different only if their positions differ.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < kProbes; ++i)
            if (out.probes[j].probePosition == probes.GetCubeRecords()[size_t(i)].probePosition)
                found[j] = i;
    EXPECT_GE(found[0], 0);
    EXPECT_GE(found[1], 0);
    EXPECT_NE(found[0], found[1]);
    // With no true order there is no single right pair or factor; what can be required is two
    // distinct probes and a factor from 0 to 1.
    EXPECT_GE(out.blendFactor, 0.0f);
    EXPECT_LE(out.blendFactor, 1.0f);
}

// Orderings that are no ordering at all: the sort compares nothing but the candidates (or the one it
// moves) and leaves them a permutation. The candidates sit between guard entries that the
// comparator records and refuses, so a sort that steps outside shows it without harm.
TEST_F(ReflectionProbeTest, TheCandidateSortComparesOnlyCandidatesWhateverTheOrderingAnswers)
{
    // No candidate can have this index, as they run from 0 to 39.
    constexpr uint32_t kGuard = 0xFFFFFFFFu;
    constexpr size_t kCount = 40, kGuards = 4;
    struct Case
    {
        const char* name;
        bool (*less)(const ProbeCandidate&, const ProbeCandidate&);
    };
    // Both break the rule that nothing goes before itself. For the second, index 2 against itself
    // gives 2 x 7 + 2 x 3 = 20, in which the bit for 4 is set.
    const Case cases[] = {
        {"always before", [](const ProbeCandidate&, const ProbeCandidate&) { return true; }},
        {"before by index bits", [](const ProbeCandidate& x, const ProbeCandidate& y)
         { return ((x.cubeIndex * 7u + y.cubeIndex * 3u) & 4u) != 0; }},
    };
    for (const Case& c : cases)
    {
        ProbeCandidate storage[kGuards + kCount + kGuards];
        // The whole array is filled with guards first and the middle is then overwritten, leaving
        // four on either side.
        for (ProbeCandidate& guard : storage)
            guard = {kGuard, 0.0f, 0};
        ProbeCandidate* candidates = storage + kGuards;
        for (size_t i = 0; i < kCount; ++i)
            candidates[i] = {uint32_t(i), 1.0f, 0};
        // Statics let the comparator reach the ordering under test and the counter without
        // captures; both are set anew for each case.
        static bool (*s_Less)(const ProbeCandidate&, const ProbeCandidate&);
        static int s_Outside;
        s_Less = c.less;
        s_Outside = 0;
        SortProbeCandidatesBy(candidates, kCount,
                              [](const ProbeCandidate& x, const ProbeCandidate& y)
                              {
                                  // Tested before the ordering is asked, so that a guard never
                                  // reaches it and is counted instead.
                                  if (x.cubeIndex == kGuard || y.cubeIndex == kGuard)
                                  {
                                      ++s_Outside;
                                      return false;
                                  }
                                  return s_Less(x, y);
                              });
        EXPECT_EQ(s_Outside, 0) << c.name;
        std::vector<uint32_t> indices;
        for (size_t i = 0; i < kCount; ++i)
            indices.push_back(candidates[i].cubeIndex);
        // Once sorted, the indices must read 0 to 39, which shows that no candidate was lost or
        // duplicated.
        std::sort(indices.begin(), indices.end());
        for (size_t i = 0; i < kCount; ++i)
            EXPECT_EQ(indices[i], uint32_t(i)) << c.name;
        // The counter notices reads beyond the candidates through comparisons; this notices
        // writes.
        for (size_t i = 0; i < kGuards; ++i)
        {
            EXPECT_EQ(storage[i].cubeIndex, kGuard) << c.name;
            EXPECT_EQ(storage[kGuards + kCount + i].cubeIndex, kGuard) << c.name;
        }
    }
}

// Where the ordering holds, the sort gives it: importance, then clearly larger weight, then distance.
TEST_F(ReflectionProbeTest, SortedCandidatesFollowImportanceWeightAndDistance)
{
    const AABB cubes[] = {ProbeTestBox(5, 0, 0, 1, 1, 1), ProbeTestBox(1, 0, 0, 1, 1, 1),
                          ProbeTestBox(3, 0, 0, 1, 1, 1), ProbeTestBox(9, 0, 0, 1, 1, 1)};
    // Cube index, weight, importance. Seen from the origin the boxes lie at distances 5, 1, 3 and
    // 9, so candidate 3 is both the farthest and the lightest and can come first only by
    // importance.
    ProbeCandidate candidates[] = {{0, 1.0f, 1}, {1, 1.0f, 1}, {2, 4.0f, 1}, {3, 0.5f, 2}};
    SortProbeCandidates(candidates, 4, cubes, Vector3f(0, 0, 0));
    EXPECT_EQ(candidates[0].cubeIndex, 3u); // the higher importance
    EXPECT_EQ(candidates[1].cubeIndex, 2u); // the larger weight
    EXPECT_EQ(candidates[2].cubeIndex, 1u); // equal weights: the nearer box
    EXPECT_EQ(candidates[3].cubeIndex, 0u);
}

TEST_F(ReflectionProbeTest, UsageZeroAnchorsAndBoxProjection)
{
    ReflectionProbe* far = MakeProbe(Vector3f(100.0f, 0.0f, 0.0f),
                                     [](ReflectionProbe& p)
                                     {
                                         p.SetBoxSize(Vector3f(2.0f, 2.0f, 2.0f));
                                         p.SetBoxProjection(true);
                                     });
    ReflectionProbes& probes = GetReflectionProbes();
    probes.UpdateProbeData();
    ReflectionProbeBlendData defaults;
    probes.GetDefaultProbeData(defaults);

    // An anchor on the probe selects it although the renderer is far outside its box, and box
    // projection grows the box to hold the renderer.
    ReflectionProbeBlendData out;
    const AABB renderer = ProbeTestBox(0, 0, 0, 1, 1, 1);
    // The union runs along x from the renderer's -1 to the probe box's 101, hence centre 50 and
    // half size 51. Along y both span -1 to 1 and nothing grows.
    probes.BlendProbesForRenderer(renderer, far->QueryComponent<Transform>(), 1, out);
    EXPECT_EQ(out.blendFactor, 1.0f);
    EXPECT_EQ(out.probes[0].probePosition, Vector3f(100.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(out.probes[0].boxCenter.x, 50.0f);
    EXPECT_FLOAT_EQ(out.probes[0].boxExtents.x, 51.0f);
    EXPECT_FLOAT_EQ(out.probes[0].boxExtents.y, 1.0f);
    // An anchor that carries a probe chooses that one alone; the second entry stays the default.
    EXPECT_EQ(std::memcmp(&out.probes[1], &defaults.probes[1], sizeof(ReflectionProbeBlendEntry)), 0);

    // An anchor without a probe moves the bounds' centre to it.
    GameObject* anchorObject = CreateGameObject("Anchor", 1, 0, "Transform", nullptr);
    m_GameObjects.push_back(anchorObject);
    anchorObject->QueryComponent<Transform>()->SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
    // With its centre moved to x = 100 the renderer fills the probe's box, so the probe is found
    // by overlap.
    probes.BlendProbesForRenderer(renderer, anchorObject->QueryComponent<Transform>(), 3, out);
    EXPECT_EQ(out.probes[0].probePosition, Vector3f(100.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(out.probes[0].boxExtents.x, 1.0f); // the renderer now lies inside: no growth
}

// --- Scheduler -----------------------------------------------------------------------------------

TEST_F(ReflectionProbeTest, EveryFrameProbesTakeTurnsThroughTheSlicedQueue)
{
    InstallQuality(true);
    // The probes join with refresh mode 2 and are switched to 1 afterwards, so the queue starts
    // empty instead of holding renders from activation.
    auto everyFrame = [](ReflectionProbe& p)
    {
        p.SetMode(kReflectionProbeRealtime);
        p.SetRefreshMode(2); // no render at load: the every-frame requests alone
        p.SetResolution(16);
        p.SetHDR(false);
    };
    ReflectionProbe* a = MakeProbe(Vector3f(0.0f, 0.0f, 0.0f), everyFrame);
    ReflectionProbe* b = MakeProbe(Vector3f(5.0f, 0.0f, 0.0f), everyFrame);
    a->SetRefreshMode(1);
    b->SetRefreshMode(1);
    ReflectionProbes& probes = GetReflectionProbes();

    // Both probes are requested in this one call, three jobs each, and the first of the six runs
    // at once, which leaves five.
    probes.Update();
    // A's faces ran; A's mip 1 and finish, then B's three wait.
    const std::vector<QueuedJob> afterFirst = {{a, 1, 63}, {a, 2, 63}, {b, 0, 63}, {b, 1, 63}, {b, 2, 63}};
    EXPECT_EQ(TimeSliced(), afterFirst);
    // A's mip job. A is still pending, so it is not requested a second time.
    probes.Update();
    probes.Update(); // A's finish
    EXPECT_FALSE(a->IsRenderPending());
    EXPECT_TRUE(b->IsRenderPending());
    probes.Update(); // A is requested again, behind B's jobs; B's faces run
    // B's faces are gone from the front, and A's new three jobs stand behind B's remaining two, so
    // neither probe can starve the other.
    const std::vector<QueuedJob> afterFourth = {{b, 1, 63}, {b, 2, 63}, {a, 0, 63}, {a, 1, 63}, {a, 2, 63}};
    EXPECT_EQ(TimeSliced(), afterFourth);

    // Removing a queued probe drops exactly its jobs and frees its pair.
    b->GetGameObject().Deactivate(0);
    const std::vector<QueuedJob> withoutB = {{a, 0, 63}, {a, 1, 63}, {a, 2, 63}};
    EXPECT_EQ(TimeSliced(), withoutB);
    EXPECT_FALSE(b->IsRenderPending());
    EXPECT_EQ(b->GetTargetPair(), nullptr);
    // A may still hold a pair for its queued jobs; a busy pair belonging to anyone else would be
    // lost to later renders.
    for (const ReflectionProbeTargetPair* pair : probes.GetTargetPool())
        EXPECT_TRUE(pair->free || pair == a->GetTargetPair());
}

// The faces render as engine-internal render-texture use (as the skybox sees the probe counter),
// and both counts are back to zero afterwards, also when nothing could render.
TEST_F(ReflectionProbeTest, CubeFacesRenderAsInternalRenderTextureUse)
{
    // Static, like the two values below, because the hooks are lambdas without captures.
    static TestLightingCamera s_Camera;
    // Starts at -1, which no count gives, so a hook that was not called cannot pass for one that
    // saw 0.
    static int s_UseDuring = -1;
    static int s_DepthDuring = -1;
    ReflectionProbeRenderHooks hooks;
    hooks.createProbeCamera = [] { return static_cast<LightingCamera*>(&s_Camera); };
    hooks.setupCamera = [](LightingCamera&, const ReflectionProbeCameraSetup&) {};
    hooks.renderToCubemap = [](LightingCamera&, RenderTexture&, uint32_t)
    {
        // Both counts are sampled inside the hook, since they are raised only while the faces are
        // being rendered.
        s_UseDuring = GetInternalRenderTextureUse();
        s_DepthDuring = GetReflectionProbeRenderDepth();
        return true;
    };
    SetReflectionProbeRenderHooks(&hooks);
    ReflectionProbe* probe = MakeProbe(Vector3f(0.0f, 0.0f, 0.0f));
    RenderTexture* texture = probe->CreateRealtimeTexture();
    ASSERT_NE(texture, nullptr);
    // The use count is compared with its own starting value, while the render depth is expected to
    // be exactly 1 inside and 0 outside.
    const int before = GetInternalRenderTextureUse();
    RenderProbeCubeFaces(*probe, *texture, 63, false);
    EXPECT_EQ(s_UseDuring, before + 1);
    EXPECT_EQ(s_DepthDuring, 1);
    EXPECT_EQ(GetInternalRenderTextureUse(), before);
    EXPECT_EQ(GetReflectionProbeRenderDepth(), 0);

    // Without a render hook the function returns early, and the count must still come back down.
    hooks.renderToCubemap = nullptr;
    SetReflectionProbeRenderHooks(&hooks);
    RenderProbeCubeFaces(*probe, *texture, 63, false);
    EXPECT_EQ(GetInternalRenderTextureUse(), before) << "an early return lowers it too";
    // Taken out before the local hooks object goes out of scope.
    SetReflectionProbeRenderHooks(nullptr);
    // The texture made by CreateRealtimeTexture is this test's to destroy.
    DestroySingleObject(texture);
}

TEST_F(ReflectionProbeTest, SlicingOneRendersOneFacePerFrame)
{
    InstallQuality(true);
    ReflectionProbe* probe = MakeProbe(Vector3f(0.0f, 0.0f, 0.0f),
                                       [](ReflectionProbe& p)
                                       {
                                           p.SetMode(kReflectionProbeRealtime);
                                           p.SetRefreshMode(2);
                                           p.SetResolution(16);
                                           p.SetHDR(false);
                                       });
    ReflectionProbes& probes = GetReflectionProbes();
    // Slicing 1 queues one job per face. Refresh mode 2 queued nothing at activation, so this is
    // the only render under way.
    probe->RequestRender(1);
    std::vector<uint32_t> masks;
    for (int frame = 0; frame < 6; ++frame)
    {
        // Read before Update, which runs the front job and removes it.
        masks.push_back(probes.GetTimeSlicedJobs().front().faceMask);
        EXPECT_EQ(probes.GetTimeSlicedJobs().front().kind, 0u);
        probes.Update();
    }
    EXPECT_EQ(masks, (std::vector<uint32_t>{1, 2, 4, 8, 16, 32}));
    // Of eight jobs the six faces have run; the mip job and the finish remain.
    EXPECT_EQ(probes.GetTimeSlicedJobs().size(), 2u);
    // A request while one is under way changes nothing.
    probe->RequestRender(1);
    EXPECT_EQ(probes.GetTimeSlicedJobs().size(), 2u);
}

TEST_F(ReflectionProbeTest, JobsWaitWhileTheQualityLevelHasRealtimeProbesOff)
{
    InstallQuality(false);
    ReflectionProbe* probe = MakeProbe(Vector3f(0.0f, 0.0f, 0.0f),
                                       [](ReflectionProbe& p)
                                       {
                                           p.SetMode(kReflectionProbeRealtime);
                                           p.SetRefreshMode(0);
                                           p.SetResolution(16);
                                           p.SetHDR(false);
                                       });
    // The after-load step queued the first full render.
    ReflectionProbes& probes = GetReflectionProbes();
    // Refresh mode 0 puts its load render in the immediate queue, not in the time-sliced one.
    ASSERT_EQ(probes.GetImmediateJobs().size(), 1u);
    probes.Update();
    probes.Update();
    EXPECT_EQ(probes.GetImmediateJobs().size(), 1u);
    // The probe stays pending rather than being dropped, and it shows the black cube until a
    // render has finished.
    EXPECT_TRUE(probe->IsRenderPending());
    EXPECT_EQ(probe->GetTexture(), GetBlackCubeTexture());
}

TEST_F(ReflectionProbeTest, AFinishWithoutTheCopyShaderKeepsReflectingBlack)
{
    // No "Hidden/CubeBlend" is loaded here: the copy into the probe's texture cannot draw.
    InstallQuality(true);
    ReflectionProbe* probe = MakeProbe(Vector3f(0.0f, 0.0f, 0.0f),
                                       [](ReflectionProbe& p)
                                       {
                                           p.SetMode(kReflectionProbeRealtime);
                                           p.SetRefreshMode(0);
                                           p.SetResolution(16);
                                           p.SetHDR(false);
                                       });
    ReflectionProbes& probes = GetReflectionProbes();
    // The immediate queue is not spread over frames: this one call takes the render through to its
    // finish.
    probes.Update();
    EXPECT_FALSE(probe->IsRenderPending());
    // Pending ends although the copy failed; this separate flag is what keeps the unfilled texture
    // from being shown.
    EXPECT_FALSE(probe->IsRealtimeTextureValid());
    EXPECT_EQ(probe->GetTargetPair(), nullptr);
    // The pair is given back but stays in the pool, marked free for the next render.
    ASSERT_EQ(probes.GetTargetPool().size(), 1u);
    EXPECT_TRUE(probes.GetTargetPool()[0]->free);
    EXPECT_EQ(probe->GetTexture(), GetBlackCubeTexture());
    // The record built for blending agrees with what the probe itself returns.
    EXPECT_EQ(probes.GetCubeRecords()[0].texture, GetBlackCubeTextureID());
}
} // namespace
