// Loading, checking and writing blobs: what the writer stores comes back; deprecated, empty, cut,
// flipped and inconsistent blobs are refused without reading past them.

#include "Platform/OcclusionKit/Internal/OckFormat.h"
#include "Platform/OcclusionKit/tests/OckTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Lets a spoiled blob get past the checksum comparison, so that a refusal has to come from the
// checks behind it. Call it after the last edit, since a later write leaves the stored value
// stale. The blob must reach past the four bytes at kChecksumOffset; nothing here checks that.
void RewriteChecksum(std::vector<uint8_t>& blob)
{
    const uint32_t crc = ock::BlobChecksum(blob.data(), blob.size());
    for (int i = 0; i < 4; ++i)
        blob[ock::kChecksumOffset + size_t(i)] = uint8_t(crc >> (8 * i));
}

// Stores the value lowest byte first, so 0x41200000 goes in as 00 00 20 41. It overwrites four
// bytes and never grows the blob, so offset + 4 must not exceed the blob's size.
void PutU32(std::vector<uint8_t>& blob, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        blob[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// Runs one load and releases the result, checking on the way that a data pointer comes back
// exactly when the status is kLoaded.
OckLoadStatus LoadStatus(const std::vector<uint8_t>& blob)
{
    // Starts as kLoaded so that a refusal which left the status untouched would clash with the
    // null pointer in the check below.
    OckLoadStatus status = OckLoadStatus::kLoaded;
    OckData* data = OckLoadData(blob.data(), blob.size(), &status);
    EXPECT_EQ(data != nullptr, status == OckLoadStatus::kLoaded);
    OckReleaseData(data);
    return status;
}

TEST(OckDataTest, WrittenBlobLoadsWithWhatWasWritten)
{
    const std::vector<uint8_t> blob = OckWriteOrFail(OckTwoCellSource());
    OckData* data = OckLoadData(blob.data(), blob.size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(OckGetDataSize(*data), blob.size());
    EXPECT_EQ(std::memcmp(OckGetDataBytes(*data), blob.data(), blob.size()), 0);
    EXPECT_EQ(OckGetStaticObjectCount(*data), 2);
    EXPECT_EQ(OckGetCellCount(*data), 2);
    EXPECT_EQ(OckGetPortalCount(*data), 1);
    EXPECT_EQ(OckGetObjectIndex(*data, 1), 1);
    // With two objects, 2 is the first index past the end; both it and -1 answer -1.
    EXPECT_EQ(OckGetObjectIndex(*data, 2), -1);
    EXPECT_EQ(OckGetObjectIndex(*data, -1), -1);
    EXPECT_EQ(OckGetPortalUserNumber(*data, 0), 2);
    EXPECT_EQ(OckGetPortalUserNumber(*data, 1), -1);
    OckBox box;
    ASSERT_TRUE(OckGetObjectBox(*data, 1, &box));
    EXPECT_EQ(box.min.z, 9.0f);
    EXPECT_FALSE(OckGetObjectBox(*data, 2, &box));
    // Without bounds of its own the data spans its cells and objects.
    const OckBox bounds = OckGetBounds(*data);
    EXPECT_EQ(bounds.min.z, -10.0f);
    EXPECT_EQ(bounds.max.z, 20.0f);
    OckReleaseData(data);
    // Releasing null has to work: LoadStatus and the OckTestData destructor do it after a refused
    // load.
    OckReleaseData(nullptr);
}

TEST(OckDataTest, GatesOpenAndCloseOnlyTheDataPortals)
{
    // The fixture's portal and nine more make ten, with indices 0 to 9. That is more than one byte
    // has bits, while the expected state is 4 bytes. Index 9 is the last valid one and 10 the
    // first that must be refused.
    OckSource source = OckTwoCellSource();
    for (int i = 0; i < 9; ++i)
        source.portals.push_back({3 + i, 0, 1});
    const std::vector<uint8_t> blob = OckWriteOrFail(source);
    OckData* data = OckLoadData(blob.data(), blob.size());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(OckGetGateStateSize(*data), 4u);
    std::vector<uint8_t> gates(OckGetGateStateSize(*data), 0);
    EXPECT_FALSE(OckIsGateOpen(*data, gates.data(), 9)) << "a zeroed state closes every portal";
    EXPECT_TRUE(OckSetGate(*data, gates.data(), 9, true));
    EXPECT_TRUE(OckIsGateOpen(*data, gates.data(), 9));
    // The neighbouring gate must stay closed when 9 is opened.
    EXPECT_FALSE(OckIsGateOpen(*data, gates.data(), 8));
    EXPECT_TRUE(OckSetGate(*data, gates.data(), 9, false));
    EXPECT_FALSE(OckIsGateOpen(*data, gates.data(), 9));
    // Kept to show that a refused index changes no gate at all.
    const std::vector<uint8_t> before = gates;
    EXPECT_FALSE(OckSetGate(*data, gates.data(), 10, true));
    EXPECT_FALSE(OckSetGate(*data, gates.data(), -1, true));
    EXPECT_EQ(gates, before);
    EXPECT_TRUE(OckIsGateOpen(*data, nullptr, 0)) << "no gate state leaves portals open";
    OckReleaseData(data);

    // A source with nothing in it still writes a blob that loads; without portals its gate state
    // takes no bytes.
    const std::vector<uint8_t> noPortals = OckWriteOrFail(OckSource{});
    data = OckLoadData(noPortals.data(), noPortals.size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(OckGetGateStateSize(*data), 0u);
    OckReleaseData(data);
}

TEST(OckDataTest, EmptyAndDeprecatedBlobsAreRefused)
{
    EXPECT_EQ(LoadStatus({}), OckLoadStatus::kEmpty);
    OckLoadStatus status = OckLoadStatus::kLoaded;
    // A null pointer counts as empty even when a size of 10 comes with it.
    EXPECT_EQ(OckLoadData(nullptr, 10, &status), nullptr);
    EXPECT_EQ(status, OckLoadStatus::kEmpty);
    // The old magic must be recognised from four bytes alone, and below in a whole blob whose
    // checksum was not rewritten, so it has to be tested ahead of the size and the checksum. Three
    // bytes are too few to tell and give kCorrupt.
    EXPECT_EQ(LoadStatus({'O', 'C', 'K', '1'}), OckLoadStatus::kDeprecated);
    std::vector<uint8_t> old = OckWriteOrFail(OckTwoCellSource());
    old[3] = '1';
    EXPECT_EQ(LoadStatus(old), OckLoadStatus::kDeprecated);
    EXPECT_EQ(LoadStatus({'O', 'C', 'K'}), OckLoadStatus::kCorrupt);
    EXPECT_EQ(LoadStatus(std::vector<uint8_t>(64, 0)), OckLoadStatus::kCorrupt);
}

// Each shorter prefix and each single flipped bit of a good blob is refused.
TEST(OckDataTest, CutAndFlippedBlobsAreRefused)
{
    const std::vector<uint8_t> blob = OckWriteOrFail(OckTwoCellSource());
    // Starts at 1 because a length of 0 is reported as kEmpty, not kCorrupt.
    for (size_t length = 1; length < blob.size(); ++length)
    {
        // Its own allocation, so that AddressSanitizer sees any read past the end.
        const std::vector<uint8_t> cut(blob.begin(), blob.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(LoadStatus(cut), OckLoadStatus::kCorrupt) << "cut to " << length;
    }
    // Covers the header, the tables and the checksum field itself: 188 bytes make 1504 flips. Any
    // refusal passes here, whereas the cuts above must give kCorrupt exactly.
    for (size_t bit = 0; bit < blob.size() * 8; ++bit)
    {
        std::vector<uint8_t> flipped = blob;
        flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
        const OckLoadStatus status = LoadStatus(flipped);
        EXPECT_NE(status, OckLoadStatus::kLoaded) << "bit " << bit;
    }
    // One byte too many is refused too: the blob still states its old size.
    std::vector<uint8_t> longer = blob;
    longer.push_back(0);
    EXPECT_EQ(LoadStatus(longer), OckLoadStatus::kCorrupt);
}

// Damage behind a checksum that matches it: the structural checks refuse it on their own.
struct SpoiledBlobCase
{
    const char* name;
    // A plain function pointer, so the table's lambdas cannot capture anything. Each edits its own
    // copy of the blob and leaves the checksum to the test.
    void (*spoil)(std::vector<uint8_t>& blob);
};

// Offsets in the two-cell blob: cells at 48, objects at 96 (32 + 4 bytes each with their one cell),
// the portal at 168, the rows at 180.
const SpoiledBlobCase kSpoiledBlobCases[] = {
    {"object count beyond the bytes", [](std::vector<uint8_t>& b) { PutU32(b, 12, 0x00FFFFFF); }},
    {"cell count beyond the limit", [](std::vector<uint8_t>& b) { PutU32(b, 16, 0xFFFFFFFF); }},
    {"portal count one more", [](std::vector<uint8_t>& b) { PutU32(b, 20, 2); }},
    {"object cell list longer than the blob",
     [](std::vector<uint8_t>& b) { PutU32(b, 96 + 28, 0x40000000); }},
    {"object in a cell that does not exist", [](std::vector<uint8_t>& b) { PutU32(b, 96 + 32, 2); }},
    {"object index above int32", [](std::vector<uint8_t>& b) { PutU32(b, 96, 0x80000000); }},
    {"object box inverted",
     [](std::vector<uint8_t>& b)
     {
         // Object 0 spans x from -1 to 1, so a minimum of 10 lies above its maximum.
         PutU32(b, 96 + 4, 0x41200000); /* min.x 10 */
     }},
    {"cell box not a number", [](std::vector<uint8_t>& b) { PutU32(b, 48, 0x7FC00000); }},
    {"portal joins a cell to itself", [](std::vector<uint8_t>& b) { PutU32(b, 168 + 8, 0); }},
    {"portal to a missing cell", [](std::vector<uint8_t>& b) { PutU32(b, 168 + 4, 7); }},
    {"visible-set bit beyond the cells", [](std::vector<uint8_t>& b) { PutU32(b, 180, 0x7); }},
    {"byte size larger than the blob", [](std::vector<uint8_t>& b) { PutU32(b, 4, uint32_t(b.size() + 4)); }},
    {"trailing bytes",
     [](std::vector<uint8_t>& b)
     {
         // The stated size grows together with the blob, from 188 to 192, so the two agree. The
         // refusal must then come from the four bytes that no table accounts for.
         b.resize(b.size() + 4, 0);
         PutU32(b, 4, uint32_t(b.size()));
     }},
};

TEST(OckDataTest, SpoiledBlobsWithMatchingChecksumsAreRefused)
{
    const std::vector<uint8_t> blob = OckWriteOrFail(OckTwoCellSource());
    // 48 bytes of header, 2 * 24 of cells, 2 * 36 of objects, 12 for the portal and 2 * 4 of rows
    // make 188. Stops the test on a mismatch, because the cases would otherwise spoil the wrong
    // fields.
    ASSERT_EQ(blob.size(), 188u) << "the offsets below assume the two-cell layout";
    for (const SpoiledBlobCase& c : kSpoiledBlobCases)
    {
        std::vector<uint8_t> spoiled = blob;
        c.spoil(spoiled);
        // Must follow the spoiling; before it, the checksum alone would explain the refusal.
        RewriteChecksum(spoiled);
        EXPECT_EQ(LoadStatus(spoiled), OckLoadStatus::kCorrupt) << c.name;
    }
}

struct WriterErrorCase
{
    const char* name;
    void (*spoil)(OckSource& source);
    // Compared as a whole, so rewording an error in the writer means changing it here too.
    const char* message;
};

// Each case breaks one thing in an otherwise valid two-cell source, so only one error can be
// reported. The first sets a visible-cell list while leaving seesAllCells at its default: the list
// is checked all the same.
const WriterErrorCase kWriterErrorCases[] = {
    {"visible cell", [](OckSource& s) { s.cells[0].visibleCells = {5}; },
     "cell 0: visible cell 5 does not exist"},
    {"object cell", [](OckSource& s) { s.objects[1].cells = {2}; }, "object 1: cell 2 does not exist"},
    {"object index", [](OckSource& s) { s.objects[0].index = -1; }, "object 0: negative index"},
    {"inverted box", [](OckSource& s) { s.cells[1].box.min.y = 11; },
     "cell 1: the box is not finite with min <= max"},
    {"infinite box", [](OckSource& s) { s.objects[0].box.max.x = INFINITY; },
     "object 0: the box is not finite with min <= max"},
    {"portal to itself", [](OckSource& s) { s.portals[0].cellB = 0; }, "portal 0: joins a cell to itself"},
    {"portal cell", [](OckSource& s) { s.portals[0].cellA = -1; }, "portal 0: a cell does not exist"},
    {"portal user number", [](OckSource& s) { s.portals[0].userNumber = -3; },
     "portal 0: negative user number"},
};

TEST(OckDataTest, WriterRefusesInconsistentSources)
{
    for (const WriterErrorCase& c : kWriterErrorCases)
    {
        OckSource source = OckTwoCellSource();
        c.spoil(source);
        // Filled beforehand so that clearing the output on failure would show up as well as
        // writing to it.
        std::vector<uint8_t> blob = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(OckWriteData(source, blob, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_EQ(blob, (std::vector<uint8_t>{1, 2, 3})) << c.name << ": the output is left as it was";
    }
}

// An object written without cells lies in every cell its box touches.
TEST(OckDataTest, ObjectWithoutCellsGetsTheCellsItsBoxTouches)
{
    // The added box runs from z -1 to 1 across the wall at z = 0, so the writer must put it in
    // both cells. The visible lists below name it 2, its position among the objects, not 7, its
    // own index number.
    OckSource source = OckTwoCellSource();
    source.objects.push_back({7, OckTestBox(-1, -1, -1, 1, 1, 1), {}});
    source.portals[0].userNumber = 3;
    OckTestData fixture(source);
    ASSERT_NE(fixture.data, nullptr);
    // Seen from cell 0 with the portal closed, the straddling object shows, the far one does not.
    OckSetGate(*fixture.data, fixture.gates.data(), 0, false);
    EXPECT_EQ(fixture.VisibleObjects(OckCameraLookingForward({0, 0, -9})), (std::vector<int>{0, 2}));
    // Seen from cell 1 it shows too.
    EXPECT_EQ(fixture.VisibleObjects(OckCameraLookingForward({0, 0, 0.5f})), (std::vector<int>{1, 2}));
}
} // namespace
