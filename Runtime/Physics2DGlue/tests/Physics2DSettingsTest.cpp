// The 2D settings and material: defaults, the consistency clamps, the tunables record, the layer
// matrix (its error, its padding after Reset and after a load of a shorter stored matrix), and
// the gravity a load applies to the world's bodies.
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"

#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/PhysicsMaterial2D.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
// CountLogged is given this text to find the error, so it has to stay identical to the message
// that the settings log.
const char* const kLayerError = "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31";

// The settings' streamed form read back into another manager.
void StreamSettingsInto(Physics2DSettings& from, Physics2DSettings& to)
{
    // The writer keeps its output in fixed-size blocks, while the reader below is given one block
    // that spans the whole stream, so the bytes are joined in between.
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer write(0u);
    write.SetupWrite(writer);
    from.TransferStreamWrite(write);
    write.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    // Byte i lies in block i / kBlockSize at offset i % kBlockSize; the first byte after a full
    // block is therefore offset 0 of the next one.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    // The cacher is handed a pointer into the vector, so bytes must neither be resized nor go out
    // of scope before the read ends.
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), bytes.size());
    StreamReadTransfer read(0u);
    read.SetupRead(cacher, 0, bytes.size());
    to.TransferStreamRead(read);
    // Reading has to consume exactly what was written. A field transferred on one side but not on
    // the other would shift this count.
    EXPECT_EQ(read.EndRead(), bytes.size());
}

// One row of the clamp table: set puts a value out of range, and get reads it back as a float so
// that integer and float settings can share one expected column.
struct SettingsClampCase
{
    const char* name;
    std::function<void(Physics2DSettings&)> set;
    std::function<float(const Physics2DSettings&)> get;
    float expected;
};

class Physics2DSettingsTest : public Physics2DFixture
{
protected:
    // Makes separate settings that are not registered as the manager, so a test can alter them
    // without touching m_Settings. The object goes into m_Extra, which owns it until TearDown;
    // callers must not destroy it themselves.
    Physics2DSettings& NewSettings()
    {
        auto* settings = static_cast<Physics2DSettings*>(
            Object::Produce(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Extra.push_back(settings);
        return *settings;
    }
    // The extra objects go first and the base tear-down runs last, because m_Settings belongs to
    // the base fixture and is still needed in between. Tests that call AfterLoad on extra settings
    // overwrite the shared tunables record, which is why it is rewritten here.
    void TearDown() override
    {
        for (Object* object : m_Extra)
            DestroySingleObject(object);
        m_Extra.clear();
        // Later tests read the record of the fixture's own settings.
        m_Settings->ApplyTunables();
        Physics2DFixture::TearDown();
    }
    std::vector<Object*> m_Extra;
};
} // namespace

TEST_F(Physics2DSettingsTest, NewSettingsHoldTheDefaultsAndEveryLayerPairCollides)
{
    Physics2DSettings& settings = NewSettings();
    EXPECT_EQ(settings.GetVelocityIterations(), 8);
    EXPECT_EQ(settings.GetPositionIterations(), 3);
    EXPECT_EQ(settings.GetGravity(), Vector2f(0.0f, -9.81f));
    EXPECT_TRUE(settings.GetRaycastsHitTriggers());
    EXPECT_TRUE(settings.GetRaycastsStartInColliders());
    EXPECT_FALSE(settings.GetChangeStopsCallbacks());
    // This is an ASSERT because the loop below indexes 32 rows and would run past a shorter array.
    ASSERT_EQ(settings.GetLayerCollisionMatrix().size(), 32u);
    for (int a = 0; a < 32; ++a)
    {
        // A set bit means that the pair collides, so a row of ones ignores nothing.
        EXPECT_EQ(settings.GetLayerCollisionMatrix()[size_t(a)], 0xFFFFFFFFu);
        for (int b = 0; b < 32; ++b)
            EXPECT_FALSE(settings.GetIgnoreLayerCollision(a, b)) << a << ", " << b;
    }
    EXPECT_TRUE(SceneTest::Logged().empty());
}

// The type tree matches the stored form: "m_Gravity" carries the meta flag 0x200000 (its x and y
// inherit it), the fields beside it do not.
TEST_F(Physics2DSettingsTest, TheTypeTreeFlagsTheGravityAsStored)
{
    Physics2DSettings& settings = NewSettings();
    TypeTree tree;
    // The tree is generated from the object itself, so it reflects the flags that the transfer
    // code passes for each field.
    GenerateTypeTree(static_cast<Object&>(settings), tree, 0);
    const TypeTreeIterator gravity = FindTypeTreeNodeByPath(tree.Root(), "m_Gravity");
    ASSERT_FALSE(gravity.IsNull());
    EXPECT_STREQ(gravity.Type(), "Vector2f");
    EXPECT_EQ(gravity.Node().m_MetaFlag & 0x200000u, 0x200000u);
    const TypeTreeIterator x = gravity.FirstChild();
    ASSERT_FALSE(x.IsNull());
    EXPECT_STREQ(x.Name(), "x");
    EXPECT_STREQ(x.Type(), "float");
    const TypeTreeIterator material = FindTypeTreeNodeByPath(tree.Root(), "m_DefaultMaterial");
    ASSERT_FALSE(material.IsNull());
    // The neighbouring field serves as the contrast: without it, a flag wrongly set on the whole
    // tree would pass the gravity check.
    EXPECT_EQ(material.Node().m_MetaFlag & 0x200000u, 0u);
}

TEST_F(Physics2DSettingsTest, CheckConsistencyClampsEachSetting)
{
    // The cases cover both ends: values below the minimum rise to 1 or 0.0001, and values above
    // the maximum fall to 1 or 1000000.
    const SettingsClampCase cases[] = {
        {"velocity iterations 0", [](Physics2DSettings& s) { s.SetVelocityIterations(0); },
         [](const Physics2DSettings& s) { return float(s.GetVelocityIterations()); }, 1.0f},
        {"position iterations -5", [](Physics2DSettings& s) { s.SetPositionIterations(-5); },
         [](const Physics2DSettings& s) { return float(s.GetPositionIterations()); }, 1.0f},
        {"penetration 5", [](Physics2DSettings& s) { s.m_MinPenetrationForPenalty = 5.0f; },
         [](const Physics2DSettings& s) { return s.m_MinPenetrationForPenalty; }, 1.0f},
        {"time to sleep 0", [](Physics2DSettings& s) { s.m_TimeToSleep = 0.0f; },
         [](const Physics2DSettings& s) { return s.m_TimeToSleep; }, 0.0001f},
        {"translation 1e9", [](Physics2DSettings& s) { s.m_MaxTranslationSpeed = 1e9f; },
         [](const Physics2DSettings& s) { return s.m_MaxTranslationSpeed; }, 1000000.0f},
        {"rotation -3", [](Physics2DSettings& s) { s.m_MaxRotationSpeed = -3.0f; },
         [](const Physics2DSettings& s) { return s.m_MaxRotationSpeed; }, 0.0001f},
    };
    for (const SettingsClampCase& c : cases)
    {
        // Fresh settings for each case keep one out-of-range value from affecting the next.
        Physics2DSettings& settings = NewSettings();
        c.set(settings);
        settings.CheckConsistency();
        // Exact equality is right here, as a clamp returns the bound itself and does no arithmetic
        // on it.
        EXPECT_EQ(c.get(settings), c.expected) << c.name;
    }
}

TEST_F(Physics2DSettingsTest, AfterLoadWritesTheTunablesInTheLibrarysUnits)
{
    Physics2DSettings& settings = NewSettings();
    settings.m_MinPenetrationForPenalty = 0.03f;
    settings.m_VelocityThreshold = 2.5f;
    // AfterLoad copies these settings into the shared record, although they are not the registered
    // manager.
    settings.AfterLoad(0);
    const Physics2DTunables& t = GetPhysics2DTunables();
    // Angles are stored in degrees and recorded in radians: 360 degrees gives 6.2831855, whose
    // square is about 39.478. In the same way the sleep tolerance is 2 degrees and the correction
    // 8 degrees.
    EXPECT_FLOAT_EQ(t.maxRotation, 6.2831855f);
    EXPECT_NEAR(t.maxRotationSquared, 39.478f, 0.001f);
    EXPECT_NEAR(t.angularSleepTolerance, 0.034906585f, 1e-8f);
    EXPECT_FLOAT_EQ(t.maxAngularCorrection, 8.0f * 0.017453292f);
    // The record holds the square of the limit, so a maximum of 100 appears as 10000.
    EXPECT_FLOAT_EQ(t.maxTranslationSquared, 10000.0f);
    EXPECT_FLOAT_EQ(t.velocityThreshold, 2.5f);
    // The skin radius a newly built polygon takes.
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    Box2DAdapter::ApplySkinRadius(box);
    // The polygon takes the 0.03 set as the minimum penetration above, replacing the radius that
    // Box2D gave it.
    EXPECT_FLOAT_EQ(box.m_radius, 0.03f);
    // A circle's m_radius is its real size and not a skin, so the same call must leave it alone;
    // otherwise a circle of 0.7 would shrink to 0.03.
    b2CircleShape circle;
    circle.m_radius = 0.7f;
    Box2DAdapter::ApplySkinRadius(circle);
    EXPECT_FLOAT_EQ(circle.m_radius, 0.7f);
}

TEST_F(Physics2DSettingsTest, LoadingAppliesTheVelocityThresholdToExistingFixtures)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f));
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    // Box2D keeps the restitution threshold in each fixture, so a fixture made before the load
    // would go on using the old value unless the load visits it.
    b2Fixture* fixture = body.GetBody()->CreateFixture(&box, 1.0f);
    m_Settings->m_VelocityThreshold = 3.0f;
    m_Settings->AfterLoad(0);
    EXPECT_FLOAT_EQ(fixture->GetRestitutionThreshold(), 3.0f);
    // The fixture was made directly on the Box2D body, with no collider component behind it to
    // remove it, so the test does so.
    body.GetBody()->DestroyFixture(fixture);
}

TEST_F(Physics2DSettingsTest, LayerMatrixReadsOnlyTheFirstLayersRow)
{
    Physics2DSettings& settings = NewSettings();
    // Clearing bit 5 of row 3 makes layer 3 ignore layer 5. The swapped query reads bit 3 of row
    // 5, which is still set.
    settings.GetLayerCollisionMatrix()[3] &= ~(1u << 5);
    EXPECT_TRUE(settings.GetIgnoreLayerCollision(3, 5));
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(5, 3));
    // The last row and the highest bit test the upper edge of the range. The literal is unsigned
    // so that a shift by 31 is well defined.
    settings.GetLayerCollisionMatrix()[31] &= ~(1u << 31);
    EXPECT_TRUE(settings.GetIgnoreLayerCollision(31, 31));
    EXPECT_TRUE(SceneTest::Logged().empty());
}

TEST_F(Physics2DSettingsTest, LayersOutsideTheRangeLogAndCollide)
{
    Physics2DSettings& settings = NewSettings();
    // Each argument is tried just past both ends of 0 to 31 while the other stays valid, so both
    // are shown to be checked.
    const int pairs[][2] = {{32, 0}, {0, 32}, {-1, 0}, {0, -1}};
    for (const auto& pair : pairs)
        EXPECT_FALSE(settings.GetIgnoreLayerCollision(pair[0], pair[1])) << pair[0] << ", " << pair[1];
    // One message for each of the four queries: a bad layer is reported every time and not just
    // once.
    EXPECT_EQ(CountLogged(kLayerError), 4);
}

TEST_F(Physics2DSettingsTest, ResetKeepsExistingRowsAndPadsOrCutsToThirtyTwo)
{
    Physics2DSettings& custom = NewSettings();
    // Each row gets its own number, so a row that Reset moved or refilled would show.
    for (size_t i = 0; i < 32; ++i)
        custom.GetLayerCollisionMatrix()[i] = UInt32(i);
    // A changed ordinary setting proves that Reset does restore defaults (9 goes back to 0.5) and
    // leaves just the matrix rows alone.
    custom.m_TimeToSleep = 9.0f;
    custom.Reset();
    EXPECT_FLOAT_EQ(custom.m_TimeToSleep, 0.5f);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(custom.GetLayerCollisionMatrix()[i], UInt32(i));

    Physics2DSettings& shortMatrix = NewSettings();
    // Shrinking to 4 rows and filling them with zeros makes the kept rows easy to tell from the
    // padding, which is all ones.
    shortMatrix.GetLayerCollisionMatrix().resize_uninitialized(4);
    std::fill(shortMatrix.GetLayerCollisionMatrix().begin(), shortMatrix.GetLayerCollisionMatrix().end(), 0u);
    shortMatrix.Reset();
    ASSERT_EQ(shortMatrix.GetLayerCollisionMatrix().size(), 32u);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(shortMatrix.GetLayerCollisionMatrix()[i], i < 4 ? 0u : 0xFFFFFFFFu) << i;

    Physics2DSettings& longMatrix = NewSettings();
    // The 8 rows beyond the 32nd must be dropped.
    longMatrix.GetLayerCollisionMatrix().resize_initialized(40, 7u);
    longMatrix.Reset();
    EXPECT_EQ(longMatrix.GetLayerCollisionMatrix().size(), 32u);
}

TEST_F(Physics2DSettingsTest, AStoredShortMatrixIsPaddedWhenRead)
{
    Physics2DSettings& stored = NewSettings();
    // Four zero rows stand for a stored matrix that is shorter than the 32 rows the lookups index.
    stored.GetLayerCollisionMatrix().resize_uninitialized(4);
    std::fill(stored.GetLayerCollisionMatrix().begin(), stored.GetLayerCollisionMatrix().end(), 0u);
    stored.SetGravity(Vector2f(1.0f, -2.0f));
    stored.m_LinearSleepTolerance = 0.25f;
    Physics2DSettings& loaded = NewSettings();
    StreamSettingsInto(stored, loaded);
    ASSERT_EQ(loaded.GetLayerCollisionMatrix().size(), 32u);
    // Row 2 was stored as zero, so its bit 20 is clear and the pair is ignored. This shows that
    // the stored rows were read and not replaced by the defaults.
    EXPECT_TRUE(loaded.GetIgnoreLayerCollision(2, 20));
    // Row 20 was never stored: it collides with everything, and is read without leaving the array.
    EXPECT_FALSE(loaded.GetIgnoreLayerCollision(20, 20));
    // Values other than the matrix must arrive intact too, so the padding has not disturbed the
    // rest of the read.
    EXPECT_EQ(loaded.GetGravity(), Vector2f(1.0f, -2.0f));
    EXPECT_FLOAT_EQ(loaded.m_LinearSleepTolerance, 0.25f);
    EXPECT_TRUE(SceneTest::Logged().empty());
}

TEST_F(Physics2DSettingsTest, MaterialDefaultsAndClamps)
{
    auto* material = static_cast<PhysicsMaterial2D*>(
        Object::Produce(PhysicsMaterial2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Extra.push_back(material);
    material->Reset();
    EXPECT_FLOAT_EQ(material->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 0.0f);
    // The values lie beyond opposite ends: friction rises from -1 to 0 and bounciness falls from
    // 200000 to 100000.
    material->SetFriction(-1.0f);
    material->SetBounciness(200000.0f);
    material->CheckConsistency();
    EXPECT_FLOAT_EQ(material->GetFriction(), 0.0f);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 100000.0f);
}

TEST_F(Physics2DSettingsTest, LoadedGravityWakesOnlySleepingDynamicBodiesThatFeelIt)
{
    Rigidbody2D& dynamic = MakeSleepingBody("Dynamic", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D& weightless =
        MakeSleepingBody("Weightless", Vector3f(2.0f, 0.0f, 0.0f), [](Rigidbody2D& body) { body.SetGravityScale(0.0f); });
    Rigidbody2D& kinematic =
        MakeSleepingBody("Kinematic", Vector3f(4.0f, 0.0f, 0.0f), [](Rigidbody2D& body) { body.SetIsKinematic(true); });
    // The bodies must be asleep beforehand, or the checks on waking would prove nothing.
    ASSERT_TRUE(dynamic.IsSleeping());
    ASSERT_TRUE(weightless.IsSleeping());
    ASSERT_TRUE(kinematic.IsSleeping());

    // Zero gravity is applied to the world but wakes nobody, as it would not set a resting body
    // moving.
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    m_Settings->AfterLoad(0);
    EXPECT_EQ(GetWorld()->GetGravity(), b2Vec2(0.0f, 0.0f));
    EXPECT_TRUE(dynamic.IsSleeping());

    // Now gravity pulls, and just the first body wakes. The second has a gravity scale of 0 and
    // the third is kinematic, so neither would move and waking them would only cost solver time.
    m_Settings->SetGravity(Vector2f(0.0f, -1.0f));
    m_Settings->AfterLoad(0);
    EXPECT_EQ(GetWorld()->GetGravity(), b2Vec2(0.0f, -1.0f));
    EXPECT_FALSE(dynamic.IsSleeping());
    EXPECT_TRUE(weightless.IsSleeping());
    EXPECT_TRUE(kinematic.IsSleeping());
}
