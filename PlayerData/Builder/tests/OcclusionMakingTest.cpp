// A SceneSettings source's "make" writes its occlusion data: the kit loads what the JSON describes
// (cells, objects, portals numbered after the object array), and malformed sources are refused
// with the place named.

#include "PlayerData/Builder/Internal/OcclusionMaking.h"
#include "Platform/OcclusionKit/OcclusionKit.h"
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/Internal/JsonValue.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Parses a "make" and optional fields, passes them to MakeSceneSettingsFields and checks the
// "m_PVSData" blob by loading it into the occlusion kit and running visibility queries. Data
// returned by OckLoadData is given back with OckReleaseData, while gate states and query areas are
// buffers that the tests size by asking the kit. Refused sources are compared with their full
// messages in a table. The last test takes the same path through the whole file builder and finds
// the blob again in the written bytes.
JsonValue ParseOcclusionJson(const std::string& text)
{
    JsonValue value;
    std::string error;
    EXPECT_TRUE(JsonValue::Parse(text, value, error)) << error;
    return value;
}

// Two rooms along z with a far box behind the portal between them.
const char* const kOcclusionTwoRooms = R"({"occlusion": {
    "cells": [ {"center": [0, 5, -5], "size": [20, 10, 10]}, {"center": [0, 5, 10], "size": [20, 10, 20]} ],
    "objects": [ {"renderer": 0, "center": [0, 1, 12], "size": [2, 2, 2]} ],
    "portals": [ {"portal": 0, "cells": [0, 1]} ] }})";

// The matrix is stored by columns, so m[11] and m[15] make clip w the distance ahead of the
// camera, and m[14] makes clip z that distance less 0.2. At 0.1 ahead, z is -0.1 and w is 0.1,
// which is the near plane. For a camera at -8 and a point at 12, z is 19.8 and w is 20; z stays
// below w at any distance, so nothing is cut off far away.
OckCamera OcclusionCameraAt(float z)
{
    // Looking along +z with a 90-degree frustum from z + 0.1 on, without a far side.
    OckCamera camera;
    float* m = camera.worldToClip;
    m[0] = 1;
    m[5] = 1;
    m[10] = 1;
    m[11] = 1;
    m[14] = -z - 0.2f;
    m[15] = -z;
    camera.position = {0, 1, z};
    return camera;
}

TEST(OcclusionMakingTest, SceneSettingsFieldsCarryABlobTheKitLoads)
{
    const JsonValue make = ParseOcclusionJson(kOcclusionTwoRooms);
    // Two names are listed although the occlusion data has one object, so a portal number based on
    // the data's own object count would come out as 1 and not 2.
    const JsonValue fields = ParseOcclusionJson(
        R"({"m_PVSObjectsArray": ["Far Box", "Other"], "m_PVSPortalsArray": ["Wall Portal"]})");
    JsonValue made;
    std::string why;
    ASSERT_TRUE(MakeSceneSettingsFields(make, &fields, made, why)) << why;
    ASSERT_NE(made.Find("m_PVSObjectsArray"), nullptr) << "the given fields stay";
    const JsonValue* blob = made.Find("m_PVSData");
    ASSERT_TRUE(blob != nullptr && blob->IsString());
    // "m_PVSData" sorts before "m_PVSObjectsArray", so the new member belongs at the front and
    // cannot simply be appended.
    EXPECT_EQ(made.Members().front().first, "m_PVSData") << "members stay in name order";

    // The blob is binary data held in a string and may contain zero bytes, so its size is passed
    // along.
    OckData* data = OckLoadData(blob->AsString().data(), blob->AsString().size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(OckGetCellCount(*data), 2);
    EXPECT_EQ(OckGetStaticObjectCount(*data), 1);
    EXPECT_EQ(OckGetObjectIndex(*data, 0), 0);
    // User numbers follow the object array: its length plus the portal's place.
    EXPECT_EQ(OckGetPortalUserNumber(*data, 0), 2);

    // A gate state of all zeros means closed portals, so the first query runs with the wall shut.
    std::vector<uint8_t> gates(OckGetGateStateSize(*data), 0);
    std::vector<unsigned char> area(OckGetStaticQueryAreaSize(*data, 0));
    // z = -8 is inside the first room, which spans -10 to 0. The box around z = 12 is in the
    // second, which spans 0 to 20.
    const OckCamera camera = OcclusionCameraAt(-8);
    const OckVisibility* closed = OckQueryStatic(*data, camera, gates.data(), 0, 1, area.data(), area.size());
    ASSERT_NE(closed, nullptr);
    // The object lists no "cells", so its box must have put it in the second room. Had it landed
    // in the camera's room, it would be seen with the portal closed.
    EXPECT_EQ(OckGetVisibleObjectCount(*closed), 0) << "the object's cell came from its box";
    // Only this gate changes between the two queries, so the box appearing is due to the portal.
    // The first result is read before the second query gets the same area.
    OckSetGate(*data, gates.data(), 0, true);
    const OckVisibility* open = OckQueryStatic(*data, camera, gates.data(), 0, 1, area.data(), area.size());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(OckGetVisibleObjectCount(*open), 1);
    OckReleaseData(data);

    // Without fields the object array is empty, so user numbers start at 0.
    ASSERT_TRUE(MakeSceneSettingsFields(make, nullptr, made, why)) << why;
    data = OckLoadData(made.Find("m_PVSData")->AsString().data(), made.Find("m_PVSData")->AsString().size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(OckGetPortalUserNumber(*data, 0), 0);
    OckReleaseData(data);
}

TEST(OcclusionMakingTest, VisibleListsAndExplicitCellsAreKept)
{
    // The cells span z from -1 to 1 and from 3 to 5, so they do not touch, and there is no portal.
    // Cell 0 gives an empty "visible" list, which is not the same as leaving it out as cell 1
    // does.
    const JsonValue make = ParseOcclusionJson(R"({"occlusion": {
        "bounds": {"center": [0, 0, 0], "size": [100, 100, 100]},
        "cells": [ {"center": [0, 0, 0], "size": [2, 2, 2], "visible": []},
                   {"center": [0, 0, 4], "size": [2, 2, 2]} ],
        "objects": [ {"renderer": 5, "center": [0, 0, 4], "size": [1, 1, 1], "cells": [1]} ] }})");
    JsonValue made;
    std::string why;
    ASSERT_TRUE(MakeSceneSettingsFields(make, nullptr, made, why)) << why;
    // This refers to the string inside "made", so "made" has to stay unchanged while the blob is
    // in use.
    const std::string& blob = made.Find("m_PVSData")->AsString();
    OckData* data = OckLoadData(blob.data(), blob.size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(OckGetObjectIndex(*data, 0), 5);
    // A size of 100 around 0 reaches 50 on each side. The explicit bounds are kept although the
    // cells fill far less.
    EXPECT_EQ(OckGetBounds(*data).max.x, 50.0f);
    std::vector<unsigned char> area(OckGetStaticQueryAreaSize(*data, 0));
    // Cell 0 sees only itself, so the object in cell 1 stays hidden from it without any portal.
    const OckVisibility* v =
        OckQueryStatic(*data, OcclusionCameraAt(-0.5f), nullptr, 0, 1, area.data(), area.size());
    ASSERT_NE(v, nullptr);
    // A cell counts as visible from itself even when its list is empty.
    EXPECT_EQ(OckGetVisibleCellCount(*v), 1);
    // The object stands straight ahead of the camera and within its view, so it is the list that
    // hides it, not the frustum.
    EXPECT_EQ(OckGetVisibleObjectCount(*v), 0);
    OckReleaseData(data);
}

struct OcclusionErrorCase
{
    const char* make;
    const char* fields;
    const char* message;
};

// The messages name the place by index, as in cells[0].center, because sources have no other
// handle for an entry. An empty "cells" list on an object is refused, while leaving the list out
// is accepted and uses the box. The last two cases have a valid "make" and fail on the fields
// alone.
const OcclusionErrorCase kOcclusionErrorCases[] = {
    {R"({"occlusion": {}, "more": 1})", "{}", "a SceneSettings' \"make\" is {\"occlusion\": {...}}"},
    {R"({"occlusion": {"cels": []}})", "{}", "\"occlusion\": the data: unknown member \"cels\""},
    {R"({"occlusion": {"cells": {}}})", "{}", "\"occlusion\": \"cells\" must be an array"},
    {R"({"occlusion": {"cells": [{"center": [0, 0], "size": [1, 1, 1]}]}})", "{}",
     "\"occlusion\": cells[0].center must be [x, y, z]"},
    {R"({"occlusion": {"cells": [{"center": [0, 0, 0], "size": [1, -1, 1]}]}})", "{}",
     "\"occlusion\": cells[0].size must not be negative"},
    {R"({"occlusion": {"cells": [{"center": [0, 0, 0], "size": [1, 1, 1], "visible": [3]}]}})", "{}",
     "\"occlusion\": cell 0: visible cell 3 does not exist"},
    {R"({"occlusion": {"objects": [{"renderer": -1, "center": [0, 0, 0], "size": [1, 1, 1]}]}})", "{}",
     "\"occlusion\": objects[0].renderer must be an integer from 0"},
    {R"({"occlusion": {"objects": [{"renderer": 0, "center": [0, 0, 0], "size": [1, 1, 1], "cells": []}]}})",
     "{}", "\"occlusion\": objects[0].cells is empty (leave it out for the cells the box touches)"},
    {R"({"occlusion": {"cells": [{"center": [0, 0, 0], "size": [1, 1, 1]}], "portals": [{"portal": 0, "cells": [0]}]}})",
     "{}", "\"occlusion\": portals[0].cells must name two cells"},
    {R"({"occlusion": {"cells": [{"center": [0, 0, 0], "size": [1, 1, 1]}], "portals": [{"portal": 0, "cells": [0, 0]}]}})",
     "{}", "\"occlusion\": portal 0: joins a cell to itself"},
    {R"({"occlusion": {}})", R"({"m_PVSData": "x"})",
     "\"m_PVSData\" is made by \"make\"; leave it out of the fields"},
    {R"({"occlusion": {}})", R"({"m_PVSObjectsArray": 3})", "\"m_PVSObjectsArray\" must be an array"},
};

TEST(OcclusionMakingTest, MalformedSourcesAreRefusedWithThePlace)
{
    for (const OcclusionErrorCase& c : kOcclusionErrorCases)
    {
        const JsonValue make = ParseOcclusionJson(c.make);
        const JsonValue fields = ParseOcclusionJson(c.fields);
        JsonValue made;
        std::string why;
        EXPECT_FALSE(MakeSceneSettingsFields(make, &fields, made, why)) << c.make;
        // The whole message is compared, so a change of wording in the maker must be made in the
        // table too.
        EXPECT_EQ(why, c.message) << c.make;
    }
}

// Through the whole build: the scene settings' "m_PVSData" in the written file is the blob, and
// the file reads back.
TEST(OcclusionMakingTest, BuiltSceneSettingsCarryTheBlob)
{
    EnsureDataBuilderClassesRegistered();
    // The object array holds a single null. Empty entries still count towards its length, so the
    // portal's number is 1.
    const std::string source =
        std::string(R"({ "file": "level", "objects": [
        { "class": "SceneSettings", "pathID": 1, "make": )") +
        kOcclusionTwoRooms +
        R"(, "fields": { "m_PVSObjectsArray": [null], "m_PVSPortalsArray": [null] } } ] })";
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(source, "level.json", {}, bytes, error)) << error;
    LoadedFile loaded(bytes);
    ASSERT_TRUE(loaded.Ok());
    // The characters are listed one by one, which leaves no terminating zero to be searched for.
    const char magic[] = {'O', 'C', 'K', '2'};
    const auto at = std::search(bytes.begin(), bytes.end(), magic, magic + 4);
    ASSERT_NE(at, bytes.end());
    const size_t offset = size_t(at - bytes.begin());
    // The size field is in bytes 4 to 7 of the blob, so those must exist before they are read.
    ASSERT_LE(offset + 8, bytes.size());
    // The size is stored with its lowest byte first: bytes 10 02 00 00 in hex give 16 + 512 = 528.
    // It counts from the magic, which is why the same offset starts the load.
    const size_t size = size_t(bytes[offset + 4]) | size_t(bytes[offset + 5]) << 8 |
                        size_t(bytes[offset + 6]) << 16 | size_t(bytes[offset + 7]) << 24;
    ASSERT_LE(offset + size, bytes.size());
    OckData* data = OckLoadData(bytes.data() + offset, size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(OckGetPortalUserNumber(*data, 0), 1);
    OckReleaseData(data);

    const std::string given = std::string(R"({ "objects": [ { "class": "SceneSettings", "make": )") +
                              kOcclusionTwoRooms + R"(, "fields": { "m_PVSData": [1, 2] } } ] })";
    EXPECT_FALSE(BuildSerializedFileFromJson(given, "level.json", {}, bytes, error));
    // The builder puts the object's index in front of the maker's own message. The error table
    // gives "m_PVSData" as a text and this source gives it as a list; both are refused.
    EXPECT_NE(error.find("objects[0]: \"m_PVSData\" is made by \"make\""), std::string::npos) << error;
}
} // namespace
