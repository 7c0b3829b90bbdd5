// The wind zone's stored form (six 4-byte fields after the behaviour, either byte order), its
// list (joining at the tail once, leaving cleanly), as the particle wind reads them, and the wind
// it answers: force with pulse and fall-off, direction, and the steady sums trees read.
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/SceneLighting/tests/LightTestSupport.h"
#include "Runtime/SceneLighting/tests/StoredFormTestSupport.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

class WindZoneTest : public LightTestBase
{
protected:
    WindZone* MakeZone()
    {
        auto* zone =
            static_cast<WindZone*>(Object::Produce(WindZone::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(zone);
        return zone;
    }
};

TEST_F(WindZoneTest, StoresItsSixFieldsInEitherByteOrder)
{
    EXPECT_FALSE(IsPlaceholderClass(WindZone::kClassID));
    WindZone* source = MakeZone();
    WindZone* empty = MakeZone();
    source->m_Mode = kWindZoneSpherical;
    source->m_Radius = 7.5f;
    source->m_WindMain = -2.0f;
    source->m_WindTurbulence = 0.25f;
    source->m_WindPulseMagnitude = 3.0f;
    source->m_WindPulseFrequency = 0.125f;
    const std::vector<uint8_t> native = StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*empty, *empty);
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        WindZone* read = MakeZone();
        const std::vector<uint8_t> bytes =
            swapped ? StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(*source, *read)
                    : StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*source, *read);
        EXPECT_EQ(bytes.size(), native.size());
        EXPECT_EQ(read->m_Mode, kWindZoneSpherical);
        EXPECT_EQ(read->m_Radius, 7.5f);
        EXPECT_EQ(read->m_WindMain, -2.0f);
        EXPECT_EQ(read->m_WindTurbulence, 0.25f);
        EXPECT_EQ(read->m_WindPulseMagnitude, 3.0f);
        EXPECT_EQ(read->m_WindPulseFrequency, 0.125f);
    }
    // The last 24 bytes are the six fields, mode first.
    WindZone* read = MakeZone();
    const std::vector<uint8_t> bytes = StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*source, *read);
    ASSERT_GE(bytes.size(), 24u);
    int32_t mode = 0;
    std::memcpy(&mode, bytes.data() + bytes.size() - 24, 4);
    EXPECT_EQ(mode, kWindZoneSpherical);
}

TEST_F(WindZoneTest, ZonesJoinAtTheTailOnceAndLeaveCleanly)
{
    WindZoneNode& head = GetWindZoneList();
    ASSERT_EQ(head.next, &head);
    WindZone* a = MakeZone();
    WindZone* b = MakeZone();
    EXPECT_EQ(a->GetListNode().owner, a);
    a->AddToManager();
    b->AddToManager();
    a->AddToManager(); // listed again: moves to the tail
    EXPECT_EQ(head.next->owner, b);
    EXPECT_EQ(head.next->next->owner, a);
    EXPECT_EQ(head.previous->owner, a);
    b->RemoveFromManager();
    b->RemoveFromManager();
    EXPECT_FALSE(b->GetListNode().IsListed());
    EXPECT_EQ(head.next->owner, a);
    EXPECT_EQ(head.next->next, &head);
    a->RemoveFromManager();
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.previous, &head);
}

namespace
{
constexpr float kDefaultPulse = 1.0f + 0.5f * (1.0f + 1.0f + 1.0f) * 0.333f; // t = 0, box at x = z = 0

const Quaternionf kNoRotation(0, 0, 0, 1);
// A quarter turn about +Y: forward (0, 0, 1) becomes (1, 0, 0).
const Quaternionf kQuarterTurnY(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));

AABB PointBox(const Vector3f& center)
{
    return AABB(center, Vector3f::zero);
}

void ExpectForce(const Vector4f& got, const Vector4f& expected)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(std::isnan(got[i])) << i;
        EXPECT_NEAR(got[i], expected[i], 1e-5f) << "component " << i;
    }
}
} // namespace

TEST_F(WindZoneTest, AnEmptyListGivesNoWind)
{
    ExpectForce(ComputeWindForce(GetWindZoneList(), PointBox(Vector3f::zero)), Vector4f(0, 0, 0, 0));
    const Vector3f sum = SumWindZoneVectors(PointBox(Vector3f::zero), kWindZoneDirectional);
    EXPECT_EQ(sum, Vector3f::zero);
}

TEST_F(WindZoneTest, ADefaultDirectionalZoneBlowsAlongItsForwardAxisWithThePulse)
{
    // Rotation, not position, sets the direction.
    WindZone* zone = MakeWindZone(kWindZoneDirectional, Vector3f(100, 5, -3), kQuarterTurnY);
    const AABB origin = PointBox(Vector3f::zero);
    ExpectForce(ComputeWindForce(GetWindZoneList(), origin), Vector4f(kDefaultPulse, 0, 0, kDefaultPulse));
    Vector4f direction;
    ASSERT_TRUE(zone->ComputeWindDirection(PointBox(Vector3f(-500, 0, 0)), direction));
    ExpectForce(direction, Vector4f(1, 0, 0, 1));
    EXPECT_NEAR(SumWindZoneVectors(origin, kWindZoneDirectional).x, 1.0f, 1e-6f);
    EXPECT_EQ(SumWindZoneVectors(origin, kWindZoneSpherical), Vector3f::zero);

    // No pulse: k exactly 1, at any time and place; the turbulence is carried in w.
    zone->m_WindPulseMagnitude = 0.0f;
    zone->m_WindTurbulence = 0.25f;
    ExpectForce(zone->ComputeWind(PointBox(Vector3f(7, 1, 9)), 123.0f), Vector4f(1, 0, 0, 0.25f));
    EXPECT_EQ(zone->ComputeWind(PointBox(Vector3f(7, 1, 9)), 123.0f).w, 0.25f);
    // The pulse's phase moves with time and with the box's x and z.
    zone->m_WindPulseMagnitude = 0.5f;
    const float t = 40.0f;
    const float p = t * 3.1415927f * 0.01f + 0.1f * 2.0f + 0.1f * 3.0f;
    const float k = 1.0f + 0.5f * (std::cos(p) + std::cos(0.375f * p) + std::cos(0.05f * p)) * 0.333f;
    ExpectForce(zone->ComputeWind(AABB(Vector3f(2, 50, 3), Vector3f(1, 1, 1)), t), Vector4f(k, 0, 0, 0.25f * k));

    // A second equal zone doubles the force.
    MakeWindZone(kWindZoneDirectional, Vector3f::zero, kQuarterTurnY)->m_WindTurbulence = 0.25f;
    const Vector4f one = zone->ComputeWind(origin, 0.0f);
    ExpectForce(ComputeWindForce(GetWindZoneList(), origin), one * 2.0f);
}

TEST_F(WindZoneTest, SphericalZonesReachWithinTheirRadiusAndFallOff)
{
    struct Case
    {
        const char* name;
        float radius;
        AABB box;
        bool reaches;
        float reach; // r
    };
    // The zone sits at (5, 0, 0); the wind blows from it towards the box's target point.
    const Case cases[] = {
        {"5 of radius 10", 10.0f, PointBox(Vector3f::zero), true, 0.75f},
        {"at the radius", 10.0f, PointBox(Vector3f(-5, 0, 0)), false, 0.0f},
        {"beyond it", 10.0f, PointBox(Vector3f(-20, 0, 0)), false, 0.0f},
        {"inside the box", 10.0f, AABB(Vector3f(4, 0, 0), Vector3f(2, 2, 2)), true, 1.0f},
        {"radius 0 outside", 0.0f, PointBox(Vector3f::zero), false, 0.0f},
        {"radius 0 inside", 0.0f, AABB(Vector3f(4, 0, 0), Vector3f(2, 2, 2)), false, 0.0f},
    };
    WindZone* zone = MakeWindZone(kWindZoneSpherical, Vector3f(5, 0, 0), kNoRotation);
    zone->m_WindMain = 2.0f;
    zone->m_WindTurbulence = 0.5f;
    zone->m_WindPulseMagnitude = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        zone->m_Radius = c.radius;
        Vector4f direction(9, 9, 9, 9);
        EXPECT_EQ(zone->ComputeWindDirection(c.box, direction), c.reaches);
        const Vector4f force = ComputeWindForce(GetWindZoneList(), c.box);
        const Vector3f sum = SumWindZoneVectors(c.box, kWindZoneSpherical);
        if (!c.reaches)
        {
            EXPECT_EQ(direction, Vector4f(9, 9, 9, 9)); // not written
            ExpectForce(force, Vector4f(0, 0, 0, 0));
            EXPECT_EQ(sum, Vector3f::zero);
            continue;
        }
        const Vector3f& center = c.box.GetCenter();
        const Vector3f target(center.x, center.y + 0.5f * c.box.GetExtent().y, center.z);
        const Vector3f d = Normalize(target - Vector3f(5, 0, 0));
        ExpectForce(direction, Vector4f(d.x, d.y, d.z, 2.0f));
        // Fall-off and turbulence scale together; the steady sum has neither.
        ExpectForce(force, Vector4f(d.x * 2.0f, d.y * 2.0f, d.z * 2.0f, 0.5f) * c.reach);
        EXPECT_NEAR(sum.x, d.x * 2.0f, 1e-5f);
        EXPECT_NEAR(sum.y, d.y * 2.0f, 1e-5f);
        EXPECT_EQ(SumWindZoneVectors(c.box, kWindZoneDirectional), Vector3f::zero);
    }
}

TEST_F(WindZoneTest, ASphericalZoneOnTheTargetPointGivesTurbulenceButNoDirection)
{
    // The box's target point, half its y extent above the centre, is the zone's own position:
    // the direction has no length, so the force's x, y, z are 0 rather than NaN.
    WindZone* zone = MakeWindZone(kWindZoneSpherical, Vector3f(1, 2.5f, 3), kNoRotation);
    zone->m_WindPulseMagnitude = 0.0f;
    zone->m_WindTurbulence = 0.75f;
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    ExpectForce(ComputeWindForce(GetWindZoneList(), box), Vector4f(0, 0, 0, 0.75f));
    Vector4f direction;
    ASSERT_TRUE(zone->ComputeWindDirection(box, direction));
    ExpectForce(direction, Vector4f(0, 0, 0, 1));
    EXPECT_EQ(SumWindZoneVectors(box, kWindZoneSpherical), Vector3f::zero);
}
