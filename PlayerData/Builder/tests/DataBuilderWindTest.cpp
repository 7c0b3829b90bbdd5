// Wind fixtures from the builder: a wind zone on a game object and a tree-wind asset whose nested
// parameters (curves by stem and index, branch levels, flags) are given by their stored names,
// written through the classes' own transfers and read back with every value where it belongs.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"

#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"
#include "Runtime/SceneLighting/WindZone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One build covers both classes. Each is checked for values the source gives and for values it
// leaves out, which must keep their defaults.
TEST(DataBuilderWindTest, WindZonesAndTreeWindAssetsBuildThroughTheirTransfers)
{
    EnsureDataBuilderClassesRegistered();
    // Objects refer to each other by name, even ahead of their definition: the game object lists T
    // and Z before they appear. Its component list pairs each with a class number, 4 for the
    // Transform and 182 for the WindZone. Array elements in the wind parameters are named by stem
    // and index, so Oscillation3_7 is row 3, column 7 and m_afWhip_4 is element 4.
    const char* source = R"({"objects": [
        {"name": "Wind", "class": "GameObject", "pathID": 1,
         "fields": {"m_Name": "Wind", "m_Component": [{"first": 4, "second": "T"}, {"first": 182, "second": "Z"}]}},
        {"name": "T", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "Wind"}},
        {"name": "Z", "class": "WindZone", "pathID": 3,
         "fields": {"m_GameObject": "Wind", "m_Mode": 1, "m_Radius": 12.5, "m_WindMain": 0.75,
                    "m_WindPulseFrequency": 0.5}},
        {"name": "Birch Wind", "class": "SpeedTreeWindAsset", "pathID": 4,
         "fields": {"m_Name": "Birch Wind",
                    "m_Wind": {"m_sParams": {"m_fStrengthResponse": 2, "Oscillation3_7": 0.375,
                                             "BranchLevel2": {"m_afWhip_4": -2.5, "m_fTwitch": 0.5},
                                             "LeafGroup1": {"m_afTwitchThrow_9": 4}},
                               "BranchWindAnchor1": 3.25, "BRANCH_DIRECTIONAL_2": true, "ROLLING": true}}}]})";
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(source, "wind.json", {}, bytes, error)) << error;
    LoadedFile loaded(bytes);
    ASSERT_TRUE(loaded.Ok());
    EXPECT_FALSE(loaded.AnyConverted());

    // The dynamic_cast gives null for a missing object and for one of another class, so the
    // assertion below covers both.
    auto* zone = dynamic_cast<WindZone*>(loaded.At(3));
    ASSERT_NE(zone, nullptr);
    // Mode 1 in the source has to be the spherical zone.
    EXPECT_EQ(zone->m_Mode, kWindZoneSpherical);
    EXPECT_EQ(zone->m_Radius, 12.5f);
    EXPECT_EQ(zone->m_WindMain, 0.75f);
    EXPECT_EQ(zone->m_WindTurbulence, 1.0f); // default kept
    EXPECT_EQ(zone->m_WindPulseFrequency, 0.5f);

    auto* asset = dynamic_cast<SpeedTreeWindAsset*>(loaded.At(4));
    ASSERT_NE(asset, nullptr);
    EXPECT_STREQ(asset->GetName(), "Birch Wind");
    const SpeedTreeWindSettings& settings = asset->GetWind().m_Settings;
    EXPECT_EQ(settings.m_sParams.m_fStrengthResponse, 2.0f);
    // Not given in the source, so it keeps its default of 2.5 although its neighbour
    // m_fStrengthResponse was set to 2.
    EXPECT_EQ(settings.m_sParams.m_fDirectionResponse, 2.5f);
    EXPECT_EQ(settings.m_sParams.m_afOscillation[3][7], 0.375f);
    EXPECT_EQ(settings.m_sParams.BranchLevel2.m_afWhip[4], -2.5f);
    EXPECT_EQ(settings.m_sParams.BranchLevel2.m_fTwitch, 0.5f);
    // The source sets m_fTwitch to 0.5 for level 2 only. Level 1 still holding its default of 0.75
    // shows that the level in the name picks the right record.
    EXPECT_EQ(settings.m_sParams.BranchLevel1.m_fTwitch, 0.75f);
    EXPECT_EQ(settings.m_sParams.LeafGroup1.m_afTwitchThrow[9], 4.0f);
    EXPECT_EQ(settings.BranchWindAnchor1, 3.25f);
    // Flags given by name are stored in one array indexed by the option constants; an option the
    // source does not mention stays false.
    EXPECT_TRUE(settings.m_abOptions[kWindOptionBranchDirectional2]);
    EXPECT_TRUE(settings.m_abOptions[kWindOptionRolling]);
    EXPECT_FALSE(settings.m_abOptions[kWindOptionGlobalWind]);
    // The stored block ends the object, and the hash is its CRC-32.
    const SerializedObjectEntry* entry = nullptr;
    // The table entry is needed for the object's place in the file, which the loaded asset is not
    // asked for.
    for (const SerializedObjectEntry& e : loaded.File().GetObjectTable())
        if (e.pathID == 4)
            entry = &e;
    ASSERT_NE(entry, nullptr);
    // The start and size give the offset just past the object, counted from the beginning of the
    // built bytes.
    const size_t end = size_t(entry->byteStart) + size_t(entry->byteSize);
    // Sizes are unsigned, so with a smaller end the subtraction below would wrap round and point
    // far outside the buffer.
    ASSERT_GE(end, 1376u);
    // The hash is recomputed from the last 1376 bytes of the object: with an end at 5000 it would
    // cover 3624 to 4999. A change in the block's stored size, or a field written after it, has to
    // be followed here.
    EXPECT_EQ(asset->GetWindHash(), Crc32Compute(bytes.data() + end - 1376, 1376));
}
} // namespace
