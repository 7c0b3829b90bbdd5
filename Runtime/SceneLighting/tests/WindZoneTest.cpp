// The wind zone's stored form (six 4-byte fields after the behaviour, either byte order) and its
// list (joining at the tail once, leaving cleanly), as the particle wind reads them.
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/SceneLighting/tests/LightTestSupport.h"
#include "Runtime/SceneLighting/tests/StoredFormTestSupport.h"

#include "Runtime/ObjectModel/EngineClassTable.h"

#include <gtest/gtest.h>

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
