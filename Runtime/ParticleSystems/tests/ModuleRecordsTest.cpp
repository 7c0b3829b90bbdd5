// The stored forms of the particle values and module records, through every backend.
#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/MinMaxGradient.h"
#include "Runtime/ParticleSystems/Modules/EmissionModule.h"
#include "Runtime/ParticleSystems/Modules/InitialModule.h"
#include "Runtime/ParticleSystems/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystems/Modules/CollisionModule.h"
#include "Runtime/ParticleSystems/Modules/ColorModule.h"
#include "Runtime/ParticleSystems/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystems/Modules/ForceModule.h"
#include "Runtime/ParticleSystems/Modules/RotationModule.h"
#include "Runtime/ParticleSystems/Modules/ShapeModule.h"
#include "Runtime/ParticleSystems/Modules/SizeModule.h"
#include "Runtime/ParticleSystems/Modules/UVModule.h"
#include "Runtime/ParticleSystems/Modules/VelocityModule.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/ValueTypeRoundTripSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using ValueTypeRoundTrip::ReadKind;

// One way to carry a value through storage: a byte order together with a reader. The round-trip
// tests loop over the whole table, so a rule they check must hold for both readers in both orders.
// The name goes into the failure text, because a failing line inside the loop would not tell which
// combination broke.
struct Backend
{
    // Handed to the writer and the reader alike, so swapped bytes are always read back as swapped.
    bool swapped;
    ReadKind kind;
    const char* name;
};
const Backend kBackends[] = {
    {false, ReadKind::kStream, "stream"},
    {true, ReadKind::kStream, "swapped stream"},
    {false, ReadKind::kSafeRead, "safe read"},
    {true, ReadKind::kSafeRead, "swapped safe read"},
};

// Writes the value to bytes and reads them into a new object. The argument is a non-const
// reference because writing may change it: the check that follows the write can clamp the source.
// A test that trips the same object twice therefore starts the second time from corrected fields.
template <class T> T RoundTrip(T& value, const Backend& backend)
{
    const std::vector<uint8_t> bytes = ValueTypeRoundTrip::Write(value, backend.swapped);
    // Starts from the defaults, so a field that the transfer skips comes back as its default. Test
    // values have to differ from the defaults for such a loss to show.
    T out;
    ValueTypeRoundTrip::Read(bytes, out, backend.swapped, backend.kind);
    return out;
}

// Builds a curve whose key times and slopes are fixed while the three values vary. The middle key
// has different slopes on its two sides, so mixing up inSlope and outSlope would not go unnoticed.
AnimationCurve ThreeKeys(float a, float b, float c)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, a, 0.5f, -0.5f));
    curve.AddKey(Keyframe(0.4f, b, 1.0f, 2.0f));
    curve.AddKey(Keyframe(1.0f, c, -1.0f, 0.0f));
    // Sets a wrap mode deliberately, as SameCurve compares the wrap modes as well as the keys.
    curve.SetPostInfinity(kCurveWrapRepeat);
    return curve;
}

// Compares exactly, without a tolerance: storing a float and reading it back must not alter it,
// whatever the byte order.
bool SameCurve(const AnimationCurve& a, const AnimationCurve& b)
{
    // The key counts have to match before the loop runs, since it indexes both curves by the count
    // of the first.
    if (a.GetKeyCount() != b.GetKeyCount() || a.GetPreInfinity() != b.GetPreInfinity() ||
        a.GetPostInfinity() != b.GetPostInfinity())
        return false;
    for (int i = 0; i < a.GetKeyCount(); ++i)
    {
        const Keyframe& x = a.GetKey(i);
        const Keyframe& y = b.GetKey(i);
        if (x.time != y.time || x.value != y.value || x.inSlope != y.inSlope || x.outSlope != y.outSlope)
            return false;
    }
    return true;
}

// Leaves out the optimized flag and the fast curves. They are rebuilt from the compared fields on
// reading, and the curve test checks them separately.
bool SameValue(const MinMaxCurve& a, const MinMaxCurve& b)
{
    return a.scalar == b.scalar && a.minMaxState == b.minMaxState && SameCurve(a.maxCurve, b.maxCurve) &&
           SameCurve(a.minCurve, b.minCurve);
}

bool SameGradient(const Gradient& a, const Gradient& b)
{
    // Walks every slot up to kMaxKeys, not just those the key counts mark as used. Leftover keys
    // and times beyond the counts must survive storage too.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        if (!(a.m_Keys[i] == b.m_Keys[i]) || a.m_ColorTimes[i] != b.m_ColorTimes[i] ||
            a.m_AlphaTimes[i] != b.m_AlphaTimes[i])
            return false;
    return a.m_NumColorKeys == b.m_NumColorKeys && a.m_NumAlphaKeys == b.m_NumAlphaKeys;
}

bool SameValue(const MinMaxGradient& a, const MinMaxGradient& b)
{
    return SameGradient(a.maxGradient, b.maxGradient) && SameGradient(a.minGradient, b.minGradient) &&
           a.minColor == b.minColor && a.maxColor == b.maxColor && a.minMaxState == b.minMaxState;
}

// Gives a value in which every stored part matters: the state uses both curves, and the two curves
// have different key values, so exchanging maxCurve and minCurve would fail the comparison. The
// scalar is left to the caller, who may pass a negative one to provoke a clamp.
MinMaxCurve AnimatedValue(float scalar)
{
    MinMaxCurve value;
    value.scalar = scalar;
    value.minMaxState = kMinMaxCurveRandomBetweenCurves;
    value.maxCurve = ThreeKeys(1.0f, 2.0f, 3.0f);
    value.minCurve = ThreeKeys(-1.0f, 0.5f, 0.25f);
    return value;
}

// Uses a different number for each colour channel and fills different key slots in the two
// gradients. A swapped channel, gradient or colour then shows up as a mismatch.
MinMaxGradient ColourValue()
{
    MinMaxGradient value;
    value.maxGradient.m_Keys[0] = ColorRGBA32(1, 2, 3, 4);
    value.maxGradient.m_NumColorKeys = 3;
    // 65535 is the largest 16-bit time, so a signed or narrower transfer would damage it.
    value.maxGradient.m_ColorTimes[2] = 65535;
    value.maxGradient.m_ColorTimes[1] = 1000;
    value.minGradient.m_Keys[1] = ColorRGBA32(9, 8, 7, 6);
    value.minColor = ColorRGBA32(10, 20, 30, 40);
    value.maxColor = ColorRGBA32(50, 60, 70, 80);
    value.minMaxState = kMinMaxGradientRandomBetweenGradients;
    return value;
}

// Lists the direct children of a node in stored order, without descending into them. Types are
// appended to the given vector, never cleared first, so a caller who reuses the vector must empty
// it. A node without children gives an empty list.
std::vector<std::string> ChildNames(const TypeTreeIterator& node, std::vector<std::string>* types = nullptr)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        names.emplace_back(child.Name());
        if (types)
            types->emplace_back(child.Type());
    }
    return names;
}

TEST(ParticleValueRecords, CurvesRoundTripAndRebuildTheirFastForm)
{
    for (const Backend& backend : kBackends)
    {
        MinMaxCurve value = AnimatedValue(2.0f);
        // The value is not const because RoundTrip needs a reference it may write through.
        const MinMaxCurve out = RoundTrip(value, backend);
        EXPECT_TRUE(SameValue(out, value)) << backend.name;
        EXPECT_TRUE(out.optimized) << backend.name;
        // 0.4 is the time of the middle key, so the expected value is that key's own and no slope
        // enters into it. The result also shows that the scalar is already multiplied into the
        // fast curve.
        EXPECT_NEAR(out.fastMinCurve.Evaluate(0.4f), 1.0f, 1e-5f) << backend.name; // 2 x 0.5

        // Four keys do not fit the fast form: read as not optimized.
        MinMaxCurve general;
        general.minMaxState = kMinMaxCurveCurve;
        general.maxCurve = ThreeKeys(1.0f, 2.0f, 3.0f);
        general.maxCurve.AddKey(Keyframe(0.7f, 5.0f));
        EXPECT_FALSE(RoundTrip(general, backend).optimized) << backend.name;
    }
}

TEST(ParticleValueRecords, GradientsRoundTrip)
{
    for (const Backend& backend : kBackends)
    {
        MinMaxGradient value = ColourValue();
        EXPECT_TRUE(SameValue(RoundTrip(value, backend), value)) << backend.name;
    }
}

// Pins the names, their order and the type strings of the stored form. Data stored with a type
// tree is matched to fields through these names, so renaming one would leave existing data unread.
TEST(ParticleValueRecords, FieldNamesAndTypes)
{
    MinMaxCurve curve;
    TypeTree curveTree;
    GenerateTypeTree(curve, curveTree);
    std::vector<std::string> types;
    EXPECT_EQ(std::string(curveTree.Root().Type()), "MinMaxCurve");
    // This call also fills the types vector that the next check compares, so the two checks have
    // to stay in this order.
    EXPECT_EQ(ChildNames(curveTree.Root(), &types),
              (std::vector<std::string>{"scalar", "maxCurve", "minCurve", "minMaxState"}));
    EXPECT_EQ(types, (std::vector<std::string>{"float", "AnimationCurve", "AnimationCurve", "SInt16"}));

    MinMaxGradient gradient;
    TypeTree gradientTree;
    GenerateTypeTree(gradient, gradientTree);
    // Without this the list would hold the four curve types followed by the five gradient types.
    types.clear();
    EXPECT_EQ(ChildNames(gradientTree.Root(), &types),
              (std::vector<std::string>{"maxGradient", "minGradient", "minColor", "maxColor", "minMaxState"}));
    EXPECT_EQ(types, (std::vector<std::string>{"GradientNEW", "GradientNEW", "ColorRGBA", "ColorRGBA", "SInt16"}));
    // A colour is declared as a single packed integer below its own node. The byte-order test
    // shows that its bytes are nevertheless not reversed in swapped data.
    const TypeTreeIterator minColor = FindTypeTreeNodeByPath(gradientTree.Root(), "minColor");
    types.clear();
    EXPECT_EQ(ChildNames(minColor, &types), (std::vector<std::string>{"rgba"}));
    EXPECT_EQ(types, (std::vector<std::string>{"unsigned int"}));
}

// Checks the raw bytes instead of a round trip, because a colour reversed on both writing and
// reading would come back intact and hide the mistake.
TEST(ParticleValueRecords, GradientColoursKeepTheirByteOrderWhenSwapped)
{
    MinMaxGradient value = ColourValue();
    for (bool swapped : {false, true})
    {
        const std::vector<uint8_t> bytes = ValueTypeRoundTrip::Write(value, swapped);
        // Two 68-byte gradients, the two colours, the state, aligned.
        ASSERT_EQ(bytes.size(), 148u);
        // The colours start after the two gradients, at 2 x 68 = 136, and take four bytes each.
        // Red, green, blue and alpha stay in this order with and without swapping.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 136, bytes.begin() + 144),
                  (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70, 80}))
            << swapped;
        // The state is a 16-bit 3 and does follow the byte order: 3, 0 unswapped and 0, 3 swapped.
        // It ends at byte 146, and alignment to four bytes brings the total to 148.
        EXPECT_EQ(bytes[144], swapped ? 0 : 3);
        EXPECT_EQ(bytes[145], swapped ? 3 : 0);
    }
}

// Supplies the emission record for several tests, which rely on its details: three active bursts,
// a fourth inactive one with a negative time, and a rate with both curves filled.
EmissionModule StoredEmission()
{
    EmissionModule module;
    module.enabled = false;
    module.m_Type = EmissionModule::kTypeDistance;
    module.rate = AnimatedValue(4.0f);
    // 0x0102 has two different bytes, so its order can be seen in the stored data. 0xBEEF is above
    // 32767 and would turn negative if it passed through a signed 16-bit field.
    const uint16_t counts[4] = {1, 0x0102, 300, 0xBEEF};
    const float times[4] = {0.5f, 1.5f, 2.5f, -3.0f};
    for (int i = 0; i < 4; ++i)
    {
        module.burstCounts[i] = counts[i];
        module.burstTimes[i] = times[i];
    }
    // Makes indices 0 to 2 active. Index 3, with its time of -3, lies outside the count, and the
    // check on reading must leave it alone.
    module.m_BurstCount = 3;
    return module;
}

TEST(ParticleModuleRecords, EmissionRoundTrips)
{
    for (const Backend& backend : kBackends)
    {
        EmissionModule module = StoredEmission();
        const EmissionModule out = RoundTrip(module, backend);
        EXPECT_FALSE(out.enabled) << backend.name;
        EXPECT_EQ(out.m_Type, module.m_Type) << backend.name;
        EXPECT_TRUE(SameValue(out.rate, module.rate)) << backend.name;
        // Runs over all four slots although only three are active, because the record stores the
        // inactive one as well.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(out.burstCounts[i], module.burstCounts[i]) << backend.name;
            EXPECT_EQ(out.burstTimes[i], module.burstTimes[i]) << backend.name; // the inactive -3 too
        }
        EXPECT_EQ(out.m_BurstCount, 3) << backend.name;

        // A count above four is kept as stored.
        module.m_BurstCount = 7;
        EXPECT_EQ(RoundTrip(module, backend).m_BurstCount, 7) << backend.name;
    }
}

// Fixes the emission layout twice, first as names and types in the tree, then as byte offsets. The
// burst arrays are stored as separately named fields, the four counts together before the four
// times, with no padding between the 16-bit counts.
TEST(ParticleModuleRecords, EmissionLayoutHasPackedSixteenBitCounts)
{
    EmissionModule module = StoredEmission();
    TypeTree tree;
    GenerateTypeTree(module, tree);
    std::vector<std::string> types;
    EXPECT_EQ(ChildNames(tree.Root(), &types),
              (std::vector<std::string>{"enabled", "m_Type", "rate", "cnt0", "cnt1", "cnt2", "cnt3", "time0", "time1",
                                        "time2", "time3", "m_BurstCount"}));
    EXPECT_EQ(types, (std::vector<std::string>{"bool", "int", "MinMaxCurve", "UInt16", "UInt16", "UInt16", "UInt16",
                                               "float", "float", "float", "float", "UInt8"}));

    MinMaxCurve rate = module.rate;
    // The rate contains curves, whose size depends on their keys. Writing it alone measures it, so
    // the offsets below need no fixed number for it.
    const size_t rateSize = ValueTypeRoundTrip::Write(rate, false).size();
    for (bool swapped : {false, true})
    {
        const std::vector<uint8_t> bytes = ValueTypeRoundTrip::Write(module, swapped);
        // enabled + padding, m_Type, rate, four counts, four times, the count byte + padding.
        ASSERT_EQ(bytes.size(), 4 + 4 + rateSize + 8 + 16 + 4);
        // Offset of the first count: four bytes for the padded enabled flag, four for m_Type, then
        // the rate. From here cnt1 is at +2, cnt3 at +6, the times run from +8 to +23 and the
        // burst count is at +24.
        const size_t at = 8 + rateSize;
        const uint8_t cnt1[2] = {bytes[at + 2], bytes[at + 3]};
        EXPECT_EQ(cnt1[0], swapped ? 0x01 : 0x02) << swapped;
        EXPECT_EQ(cnt1[1], swapped ? 0x02 : 0x01) << swapped;
        EXPECT_EQ(bytes[at + 6], swapped ? 0xBE : 0xEF) << swapped;
        // A single byte reads the same in either order, so there is one expected value.
        EXPECT_EQ(bytes[at + 24], 3);
    }
}

TEST(ParticleModuleRecords, InitialRoundTripsAndIsAlwaysEnabled)
{
    for (const Backend& backend : kBackends)
    {
        InitialModule module;
        // Stored as false on purpose: the read must report the module as enabled anyway.
        module.enabled = false;
        module.startLifetime = AnimatedValue(3.0f);
        module.startSpeed = AnimatedValue(7.0f);
        module.startColor = ColourValue();
        module.startSize = AnimatedValue(0.5f);
        module.startRotation = AnimatedValue(-2.0f);
        module.gravityModifier = 0.5f;
        module.inheritVelocity = 0.25f;
        module.maxNumParticles = 77;
        const InitialModule out = RoundTrip(module, backend);
        EXPECT_TRUE(out.enabled) << backend.name;
        EXPECT_TRUE(SameValue(out.startLifetime, module.startLifetime)) << backend.name;
        EXPECT_TRUE(SameValue(out.startSpeed, module.startSpeed)) << backend.name;
        EXPECT_TRUE(SameValue(out.startColor, module.startColor)) << backend.name;
        EXPECT_TRUE(SameValue(out.startSize, module.startSize)) << backend.name;
        EXPECT_TRUE(SameValue(out.startRotation, module.startRotation)) << backend.name;
        EXPECT_EQ(out.gravityModifier, 0.5f) << backend.name;
        EXPECT_EQ(out.inheritVelocity, 0.25f) << backend.name;
        EXPECT_EQ(out.maxNumParticles, 77) << backend.name;
    }
}

// Values outside their range are written unchanged and must be corrected by the read. The expected
// results are compared exactly, since a clamped value is the limit itself.
TEST(ParticleModuleRecords, ReadsClampOutOfRangeValues)
{
    for (const Backend& backend : kBackends)
    {
        struct LifetimeCase
        {
            float stored;
            float read;
        };
        // Covers both ends of the lifetime: 0 is raised to 0.05 and 1e9 is lowered to 100000.
        for (const LifetimeCase& c : {LifetimeCase{0.0f, 0.05f}, LifetimeCase{1e9f, 100000.0f}})
        {
            InitialModule module;
            module.startLifetime.scalar = c.stored;
            module.startSize.scalar = -2.0f;
            module.maxNumParticles = -5;
            // The check after writing clamps the source only once its bytes are out.
            const std::vector<uint8_t> bytes = ValueTypeRoundTrip::Write(module, backend.swapped);
            // Reading into a second object keeps the result apart from the source, which may
            // itself have been clamped by now.
            InitialModule out;
            ValueTypeRoundTrip::Read(bytes, out, backend.swapped, backend.kind);
            EXPECT_EQ(out.startLifetime.scalar, c.read) << backend.name;
            EXPECT_EQ(out.startSize.scalar, 0.0f) << backend.name;
            EXPECT_EQ(out.maxNumParticles, 0) << backend.name;
        }

        ShapeModule shape;
        shape.radius = 0.0f;
        shape.angle = 120.0f;
        shape.arc = 400.0f;
        // An out-of-range type is brought back to kShapeLine, while the negative placement mode
        // below becomes 0.
        shape.type = 13;
        shape.placementMode = -1;
        const ShapeModule clamped = RoundTrip(shape, backend);
        EXPECT_EQ(clamped.radius, 0.01f) << backend.name;
        EXPECT_EQ(clamped.angle, 90.0f) << backend.name;
        EXPECT_EQ(clamped.arc, 360.0f) << backend.name;
        EXPECT_EQ(clamped.type, kShapeLine) << backend.name;
        EXPECT_EQ(clamped.placementMode, 0) << backend.name;
        // Tests the lower end of the angle, after 120 tested the upper. The other fields may have
        // been clamped by the first trip, which is harmless as only the angle is compared.
        shape.angle = -5.0f;
        EXPECT_EQ(RoundTrip(shape, backend).angle, 0.0f) << backend.name;

        EmissionModule emission = StoredEmission();
        emission.rate.scalar = -1.0f;
        // Index 1 is within the burst count of 3, so its negative time becomes 0. Index 3 is not,
        // and keeps the -3 it got in StoredEmission.
        emission.burstTimes[1] = -4.0f;
        const EmissionModule read = RoundTrip(emission, backend);
        EXPECT_EQ(read.rate.scalar, 0.0f) << backend.name;
        EXPECT_EQ(read.burstTimes[1], 0.0f) << backend.name;
        EXPECT_EQ(read.burstTimes[3], -3.0f) << backend.name;
    }
}

// Every value here lies inside its permitted range, so that the check on reading has nothing to
// correct and each field must return exactly.
TEST(ParticleModuleRecords, ShapeRoundTripsAndRemapsOnlyItsMesh)
{
    ShapeModule module;
    module.enabled = false;
    module.type = kShapeConeSurface;
    module.radius = 2.0f;
    module.angle = 30.0f;
    module.length = 3.0f;
    module.boxX = 1.5f;
    module.boxY = 2.5f;
    module.boxZ = 3.5f;
    module.arc = 180.0f;
    module.placementMode = 2;
    // Only the instance ID is stored and compared. No mesh with this ID has to exist.
    module.m_Mesh = PPtr<Mesh>(1234);
    module.randomDirection = true;
    for (const Backend& backend : kBackends)
    {
        const ShapeModule out = RoundTrip(module, backend);
        EXPECT_FALSE(out.enabled) << backend.name;
        EXPECT_EQ(out.type, kShapeConeSurface) << backend.name;
        EXPECT_EQ(out.radius, 2.0f) << backend.name;
        EXPECT_EQ(out.angle, 30.0f) << backend.name;
        EXPECT_EQ(out.length, 3.0f) << backend.name;
        EXPECT_EQ(out.boxX, 1.5f) << backend.name;
        EXPECT_EQ(out.boxY, 2.5f) << backend.name;
        EXPECT_EQ(out.boxZ, 3.5f) << backend.name;
        EXPECT_EQ(out.arc, 180.0f) << backend.name;
        EXPECT_EQ(out.placementMode, 2) << backend.name;
        EXPECT_EQ(out.m_Mesh.GetInstanceID(), 1234) << backend.name;
        EXPECT_TRUE(out.randomDirection) << backend.name;
    }

    TypeTree tree;
    GenerateTypeTree(module, tree);
    const TypeTreeIterator mesh = FindTypeTreeNodeByPath(tree.Root(), "m_Mesh");
    ASSERT_FALSE(mesh.IsNull());
    EXPECT_EQ(std::string(mesh.Type()), "PPtr<Mesh>");
    // Version 2 is what separates the present layout from the version 1 record that a later test
    // stores and reads.
    EXPECT_EQ(tree.Root().Node().m_Version, 2);

    // Notes each ID that a remapping pass shows it and answers with the ID plus 100, so the test
    // can tell both which references were visited and whether the answer was written back.
    struct Recorder : GenerateIDFunctor
    {
        SInt32 RemapInstanceID(SInt32 id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id + 100;
        }
        std::vector<SInt32> seen;
    };
    Recorder recorder;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&recorder);
    // Changes the module: the mesh ID goes from 1234 to 1234 + 100 = 1334. Checks that need the
    // old ID have to come before this call.
    module.Transfer(remap);
    // One entry means that the mesh is the record's only reference and is visited once.
    EXPECT_EQ(recorder.seen, (std::vector<SInt32>{1234}));
    EXPECT_EQ(module.m_Mesh.GetInstanceID(), 1334);

    // The other records hold no references.
    Recorder none;
    RemapPPtrTransfer visit(0, false);
    visit.SetGenerateIDFunctor(&none);
    EmissionModule emission;
    emission.Transfer(visit);
    InitialModule initial;
    initial.Transfer(visit);
    EXPECT_TRUE(none.seen.empty());
}

// The shape record as version 1 stored it (same fields).
struct ShapeModuleVersion1
{
    // Returns the name of the current type, so that the stored data presents itself as a
    // ShapeModule and not as a type of its own.
    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        // Marks the stored tree as version 1, by which a reader can recognise the older layout.
        transfer.SetVersion(1);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }
    bool enabled = true;
    int32_t type = kShapeConeBase;
    float radius = 1.0f;
    // Stored as false, so a true after reading can come only from the version upgrade and not from
    // the data.
    bool randomDirection = false;
};

// In version 1 data a cone base implied random directions, and the read has to set the flag for
// it. The sphere volume is the counter-example: its flag must stay false as stored, which shows
// that the upgrade depends on the type.
TEST(ParticleModuleRecords, VersionOneConeBaseReadsWithRandomDirection)
{
    for (bool swapped : {false, true})
        for (int32_t type : {kShapeConeBase, kShapeSphereVolume})
        {
            ShapeModuleVersion1 old;
            old.type = type;
            const SafeReadTest::StoredObject stored = SafeReadTest::Store(old, swapped);
            ShapeModule module;
            SafeReadTest::ReadInto(stored, module);
            EXPECT_EQ(module.type, type);
            EXPECT_EQ(module.randomDirection, type == kShapeConeBase) << type << " " << swapped;
        }
}

// An emission record stored without its rate.
struct EmissionWithoutRate
{
    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        // The member is called type here, but the stored name must be m_Type, because the reader
        // looks fields up by name.
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Align();
    }
    bool enabled = true;
    int32_t type = 1;
    // One burst makes index 0 active, so the check after reading covers its time although the
    // record does not contain it.
    uint8_t burstCount = 1;
};

// Fields missing from the data keep the value the object had before, but the check runs over the
// whole object, so kept values are corrected as well.
TEST(ParticleModuleRecords, SafeReadWithoutAFieldKeepsItAndStillChecks)
{
    EmissionWithoutRate old;
    const SafeReadTest::StoredObject stored = SafeReadTest::Store(old, false);
    EmissionModule module;
    module.rate = AnimatedValue(-3.0f);
    module.burstTimes[0] = -1.0f;
    // Copied before the read, since the module is read in place and its earlier state is gone
    // afterwards.
    const AnimationCurve keptCurve = module.rate.maxCurve;
    SafeReadTest::ReadInto(stored, module);
    EXPECT_EQ(module.m_Type, 1);
    EXPECT_EQ(module.m_BurstCount, 1);
    EXPECT_TRUE(SameCurve(module.rate.maxCurve, keptCurve));
    EXPECT_EQ(module.rate.scalar, 0.0f);   // kept, then checked
    EXPECT_EQ(module.burstTimes[0], 0.0f); // absent, active, checked
}

TEST(ParticleModuleRecords, OverLifetimeModulesStoreTheirFieldsInOrder)
{
    // Ties a module class to its expected field names. The function hides the class, so one table
    // and one loop serve modules with no common type here.
    struct Layout
    {
        const char* name;
        std::function<void(TypeTree&)> generate;
        std::vector<std::string> fields;
    };
    const Layout layouts[] = {
        {"velocity", [](TypeTree& t) { VelocityModule m; GenerateTypeTree(m, t); },
         {"enabled", "x", "y", "z", "inWorldSpace"}},
        {"force", [](TypeTree& t) { ForceModule m; GenerateTypeTree(m, t); },
         {"enabled", "x", "y", "z", "inWorldSpace", "randomizePerFrame"}},
        {"limit", [](TypeTree& t) { ClampVelocityModule m; GenerateTypeTree(m, t); },
         {"enabled", "x", "y", "z", "magnitude", "separateAxis", "inWorldSpace", "dampen"}},
        {"wind", [](TypeTree& t) { ExternalForcesModule m; GenerateTypeTree(m, t); }, {"enabled", "multiplier"}},
        {"size", [](TypeTree& t) { SizeModule m; GenerateTypeTree(m, t); }, {"enabled", "curve"}},
        {"size by speed", [](TypeTree& t) { SizeBySpeedModule m; GenerateTypeTree(m, t); },
         {"enabled", "curve", "range"}},
        {"rotation", [](TypeTree& t) { RotationModule m; GenerateTypeTree(m, t); }, {"enabled", "curve"}},
        {"rotation by speed", [](TypeTree& t) { RotationBySpeedModule m; GenerateTypeTree(m, t); },
         {"enabled", "curve", "range"}},
        {"colour", [](TypeTree& t) { ColorModule m; GenerateTypeTree(m, t); }, {"enabled", "gradient"}},
        {"colour by speed", [](TypeTree& t) { ColorBySpeedModule m; GenerateTypeTree(m, t); },
         {"enabled", "gradient", "range"}},
    };
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        TypeTree tree;
        layout.generate(tree);
        // Vectors compare element by element, so a changed order fails just as a missing or
        // additional field does.
        EXPECT_EQ(ChildNames(tree.Root()), layout.fields);
        const TypeTreeIterator range = FindTypeTreeNodeByPath(tree.Root(), "range");
        // Only the by-speed modules have a range. For the others the lookup gives a null node and
        // the checks on it are passed over.
        if (!range.IsNull())
        {
            EXPECT_EQ(std::string(range.Type()), "Vector2f");
            // Tests this one bit and leaves the other flags free to change.
            EXPECT_NE(range.Node().m_MetaFlag & 0x200000u, 0u);
            EXPECT_EQ(ChildNames(range), (std::vector<std::string>{"x", "y"}));
        }
    }
}

TEST(ParticleModuleRecords, OverLifetimeReadsCheckTheirValues)
{
    for (const Backend& backend : kBackends)
    {
        SCOPED_TRACE(backend.name);
        ClampVelocityModule limit;
        limit.enabled = true;
        limit.separateAxis = true;
        // Below the range and read as 0; further down 3 is read as 1, which covers the other end.
        // The negative magnitude becomes 0, while y, already valid, is untouched.
        limit.dampen = -0.5f;
        limit.magnitude.scalar = -2.0f;
        limit.y.scalar = 4.0f;
        ClampVelocityModule limitRead = RoundTrip(limit, backend);
        EXPECT_TRUE(limitRead.enabled && limitRead.separateAxis && !limitRead.inWorldSpace);
        EXPECT_EQ(limitRead.dampen, 0.0f);
        EXPECT_EQ(limitRead.magnitude.scalar, 0.0f);
        EXPECT_EQ(limitRead.y.scalar, 4.0f);
        limit.dampen = 3.0f;
        EXPECT_EQ(RoundTrip(limit, backend).dampen, 1.0f);

        struct RangeCase
        {
            Vector2f stored, read;
        };
        // For colour and size the upper end is kept and the lower one moves beneath it: (5, 5)
        // becomes (4.999, 5), and the reversed (8, 2) becomes (1.999, 2). The expected number is
        // calculated in float as 5 - 0.001, because a literal 4.999 might round differently.
        for (const RangeCase& c : {RangeCase{{5, 5}, {5.0f - 0.001f, 5}}, RangeCase{{8, 2}, {2.0f - 0.001f, 2}},
                                   RangeCase{{0, 1}, {0, 1}}})
        {
            ColorBySpeedModule colour;
            colour.range = c.stored;
            EXPECT_EQ(RoundTrip(colour, backend).range.x, c.read.x);
            EXPECT_EQ(RoundTrip(colour, backend).range.y, c.read.y);
            SizeBySpeedModule size;
            size.range = c.stored;
            EXPECT_EQ(RoundTrip(size, backend).range.x, c.read.x);
        }
        // Rotation corrects the other end: the lower value stays and the upper is raised above it,
        // so (5, 2) becomes (5, 5.001). The two rules must not be merged into one.
        for (const RangeCase& c : {RangeCase{{3, 3}, {3, 3.001f}}, RangeCase{{5, 2}, {5, 5.001f}},
                                   RangeCase{{0, 1}, {0, 1}}})
        {
            RotationBySpeedModule rotation;
            rotation.range = c.stored;
            const RotationBySpeedModule read = RoundTrip(rotation, backend);
            EXPECT_EQ(read.range.x, c.read.x);
            EXPECT_EQ(read.range.y, c.read.y);
        }

        ForceModule force;
        force.enabled = true;
        force.randomizePerFrame = true;
        // Forces may point either way, so a negative scalar is kept here, unlike in the limit
        // module. The wind multiplier below may be negative too.
        force.z.scalar = -3.5f;
        const ForceModule forceRead = RoundTrip(force, backend);
        EXPECT_TRUE(forceRead.randomizePerFrame && !forceRead.inWorldSpace && forceRead.enabled);
        EXPECT_EQ(forceRead.z.scalar, -3.5f);
        ExternalForcesModule wind;
        wind.multiplier = -1.0f;
        EXPECT_EQ(RoundTrip(wind, backend).multiplier, -1.0f);

        UVModule sheet;
        // Cycles are cut to a whole number, 2.7 to 2, and never fall below one: 0.5 at the end of
        // this test gives 1 and not 0.
        sheet.cycles = 2.7f;
        sheet.tilesX = 0;
        sheet.tilesY = 4;
        // Rows count from zero, so with four tiles in y the last valid row is 3, and 7 is brought
        // down to it.
        sheet.rowIndex = 7;
        sheet.animationType = 5;
        sheet.frameOverTime.scalar = 3.0f;
        const UVModule sheetRead = RoundTrip(sheet, backend);
        EXPECT_EQ(sheetRead.cycles, 2.0f);
        EXPECT_EQ(sheetRead.tilesX, 1);
        EXPECT_EQ(sheetRead.rowIndex, 3);
        EXPECT_EQ(sheetRead.animationType, 1);
        EXPECT_EQ(sheetRead.frameOverTime.scalar, 1.0f);
        sheet.cycles = 0.5f;
        EXPECT_EQ(RoundTrip(sheet, backend).cycles, 1.0f);
    }
}

TEST(ParticleModuleRecords, CollisionRoundTripsInItsLayout)
{
    TypeTree tree;
    CollisionModule layout;
    GenerateTypeTree(layout, tree);
    std::vector<std::string> types;
    EXPECT_EQ(ChildNames(tree.Root(), &types),
              (std::vector<std::string>{"enabled", "type", "plane0", "plane1", "plane2", "plane3", "plane4", "plane5",
                                        "dampen", "bounce", "energyLossOnCollision", "minKillSpeed", "particleRadius",
                                        "collidesWith", "quality", "voxelSize", "collisionMessages"}));
    // Index 2 is plane0 and index 13 is collidesWith in the list above. Inserting a field before
    // them shifts both indices.
    EXPECT_EQ(types[2], "PPtr<Transform>");
    EXPECT_EQ(types[13], "BitField");
    EXPECT_EQ(ChildNames(FindTypeTreeNodeByPath(tree.Root(), "collidesWith")), (std::vector<std::string>{"m_Bits"}));
    for (const Backend& backend : kBackends)
    {
        SCOPED_TRACE(backend.name);
        CollisionModule module;
        module.enabled = true;
        module.type = 1;
        module.dampen = 0.25f;
        module.bounce = 1.5f;
        module.energyLossOnCollision = 0.125f;
        module.minKillSpeed = 3.0f;
        module.particleRadius = 0.5f;
        // The four bytes of this mask do not read the same backwards, so swapping on only one side
        // would change it.
        module.collidesWith = BitField(0x00F0000Fu);
        module.quality = 2;
        module.voxelSize = 2.5f;
        module.collisionMessages = true;
        const CollisionModule read = RoundTrip(module, backend);
        EXPECT_TRUE(read.enabled && read.collisionMessages);
        EXPECT_EQ(read.type, 1);
        EXPECT_EQ(read.dampen, 0.25f);
        EXPECT_EQ(read.bounce, 1.5f);
        EXPECT_EQ(read.energyLossOnCollision, 0.125f);
        EXPECT_EQ(read.minKillSpeed, 3.0f);
        EXPECT_EQ(read.particleRadius, 0.5f);
        EXPECT_EQ(read.collidesWith.m_Bits, 0x00F0000Fu);
        EXPECT_EQ(read.quality, 2);
        EXPECT_EQ(read.voxelSize, 2.5f);
    }
}

TEST(ParticleModuleRecords, CollisionReadsClampItsValues)
{
    // The first five numbers are stored and the last five expected after reading, in the same
    // order: dampen, bounce, energy loss, radius, voxel size.
    struct Case
    {
        const char* name;
        float dampen, bounce, energyLoss, radius, voxelSize;
        float readDampen, readBounce, readEnergyLoss, readRadius, readVoxelSize;
    };
    // Comparisons with NaN are false, so a clamp written as plain comparisons can let it through.
    // The table expects it to be replaced, with the same results as values below the range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The voxel size differs from the others: 0 and -4 are replaced by 0.5, yet 0.001 is kept. So
    // 0.5 is a substitute for unusable values and not a lower limit, whereas 0.01 does bound the
    // radius from below.
    const Case cases[] = {
        {"above", 1.5f, 3.0f, 2.0f, 0.0f, 0.0f, 1.0f, 2.0f, 1.0f, 0.01f, 0.5f},
        {"below", -1.0f, -1.0f, -0.5f, -2.0f, -4.0f, 0.0f, 0.0f, 0.0f, 0.01f, 0.5f},
        {"not a number", nan, nan, nan, nan, nan, 0.0f, 0.0f, 0.0f, 0.01f, 0.5f},
        {"in range", 0.5f, 2.0f, 1.0f, 0.02f, 0.001f, 0.5f, 2.0f, 1.0f, 0.02f, 0.001f},
    };
    for (const Backend& backend : kBackends)
        for (const Case& c : cases)
        {
            // Names both the backend and the row, since the checks inside carry no text of their
            // own.
            SCOPED_TRACE(std::string(backend.name) + ", " + c.name);
            CollisionModule module;
            module.dampen = c.dampen;
            module.bounce = c.bounce;
            module.energyLossOnCollision = c.energyLoss;
            module.particleRadius = c.radius;
            module.voxelSize = c.voxelSize;
            const CollisionModule read = RoundTrip(module, backend);
            EXPECT_EQ(read.dampen, c.readDampen);
            EXPECT_EQ(read.bounce, c.readBounce);
            EXPECT_EQ(read.energyLossOnCollision, c.readEnergyLoss);
            EXPECT_EQ(read.particleRadius, c.readRadius);
            EXPECT_EQ(read.voxelSize, c.readVoxelSize);
        }
}
} // namespace
