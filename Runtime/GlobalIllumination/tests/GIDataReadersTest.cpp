/*
 * Writes GI objects with the kit, damages some of them, and runs the readers over the bytes as
 * real files. Each test goes through the fixture's ReadBytes, which stores the bytes, opens a
 * stream and passes it to the reader. Good input must give the chosen blocks with the right
 * length, type and alignment, while damaged input must give null. A counting allocator is shared
 * by the whole test, and teardown demands that nothing is left live, so every object read must be
 * released before the test ends.
 */
#include "Runtime/GlobalIllumination/GIDataReaders.h"
#include "Runtime/GlobalIllumination/OrvexGeoStream.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

using namespace Enlighten;

namespace
{
GIKitBlockSource Block(uint16_t type, std::vector<uint8_t> content, uint16_t platform = 0)
{
    GIKitBlockSource block;
    block.type = type;
    block.platformIndex = platform;
    block.content = std::move(content);
    return block;
}

// Six numbered blocks of 3 + i bytes each.
GIKitObjectSource NumberedObject(GIKitObjectKind kind)
{
    GIKitObjectSource source;
    source.kind = kind;
    source.fixedPart = GIKitGuidFixedPart(Geo::GeoGuid{0x11, 0x22}, GIKitFixedSize(kind));
    // Every property tells the blocks apart: block 3, for example, has type 13, platform index 3
    // and six bytes of value 4. A block read from the wrong place would show at once.
    for (int i = 0; i < GIKitBlockCount(kind); ++i)
        source.blocks.push_back(Block(uint16_t(10 + i), std::vector<uint8_t>(size_t(3 + i), uint8_t(i + 1)), uint16_t(i)));
    return source;
}

// The count to keep must not exceed the size, because resize would then append zeros instead of
// cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// The fixture owns the allocator, the temporary folder and, when it had to create one, the
// registry.
class GIDataReadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystemRegistry();
            m_OwnsRegistry = true;
        }
    }
    void TearDown() override
    {
        // Also covers reads that gave null: whatever a failed reader had allocated must be freed
        // by then.
        EXPECT_EQ(m_Allocator.LiveBlocks(), 0);
        if (m_OwnsRegistry)
            DestroyFileSystemRegistry();
    }

    // Runs the reader over the bytes as a file; `tell` receives the stream position afterwards.
    template <typename Read> auto ReadBytes(const std::vector<uint8_t>& bytes, Read read, uint64_t* tell = nullptr)
    {
        // The same file name is used on each call, so a later read in one test replaces the
        // earlier bytes.
        m_Folder.Write("object", bytes);
        FileAccessor accessor;
        // A fatal assertion cannot be used here, since it returns without a value and this
        // function has one to return.
        EXPECT_TRUE(accessor.Open(m_Folder.Path() + "/object", kFilePermissionRead, 3));
        OrvexGeoStream stream(&accessor);
        auto result = read(stream);
        // Must be taken before returning, because the stream and its accessor end with this
        // function.
        if (tell != nullptr)
            *tell = stream.Tell();
        return result;
    }

    GICountingAllocator m_Allocator;
    GITempFolder m_Folder;
    bool m_OwnsRegistry = false;
};
} // namespace

TEST_F(GIDataReadersTest, WrongVersionGivesNullWithNothingAllocated)
{
    GIKitObjectSource source = NumberedObject(GIKitObjectKind::RadSystemCore);
    source.version = 31;
    EXPECT_EQ(ReadBytes(GIKitWriteObject(source), [](OrvexGeoStream& s) { return ReadRadSystemCore(s, 0); }), nullptr);
    // The second half keeps the object and spoils the magic instead of the version.
    source.version = 0;
    source.magic = 0x12345678;
    EXPECT_EQ(ReadBytes(GIKitWriteObject(source), [](OrvexGeoStream& s) { return ReadRadSystemCore(s, 0); }), nullptr);
    // Both objects must be refused on their header alone, before memory is asked for.
    EXPECT_EQ(m_Allocator.Allocations(), 0);
}

TEST_F(GIDataReadersTest, InputWorkspaceMaskFourKeepsBlocksZeroAndThree)
{
    const GIKitObjectSource source = NumberedObject(GIKitObjectKind::InputWorkspace);
    const std::vector<uint8_t> bytes = GIKitWriteObject(source);
    uint64_t tell = 0;
    InputWorkspace* workspace =
        ReadBytes(bytes, [](OrvexGeoStream& s) { return ReadInputWorkspace(s, 4); }, &tell);
    ASSERT_NE(workspace, nullptr);
    // Blocks 4 and 5 are skipped under this mask, yet the stream must end at the end of the file,
    // so skipping has to move past their content.
    EXPECT_EQ(tell, bytes.size());
    EXPECT_EQ(GetInputWorkspaceGuid(*workspace), (Geo::GeoGuid{0x11, 0x22}));
    // With mask 4, blocks 0 and 3 are kept. Their expected values follow from the numbering: block
    // 3 has length 6, type 13 and first byte 4.
    for (int i : {0, 3})
    {
        const DataBlock& block = workspace->m_Blocks[i];
        ASSERT_NE(block.m_DataStart, nullptr) << i;
        EXPECT_EQ(block.m_Length, 3 + i);
        EXPECT_EQ(block.m_Type, 10 + i);
        EXPECT_EQ(block.m_PlatformIndex, i);
        EXPECT_EQ(static_cast<uint8_t*>(block.m_DataStart)[0], i + 1);
        // Block data must start on a 16-byte boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.m_DataStart) % 16, 0u);
    }
    for (int i : {1, 2, 4, 5})
    {
        // A skipped block stays wholly zero. Its type is not filled in either, although the file
        // holds 11 for block 1.
        EXPECT_EQ(workspace->m_Blocks[i].m_DataStart, nullptr);
        EXPECT_EQ(workspace->m_Blocks[i].m_Length, 0);
        EXPECT_EQ(workspace->m_Blocks[i].m_Type, 0);
    }
    ReleaseGIInputWorkspace(workspace);
    // Labels are recorded in call order, so this checks the last free and the next line the first
    // allocation.
    EXPECT_EQ(m_Allocator.freeLabels.back(), "InputWorkspace inputWorkspace");
    EXPECT_EQ(m_Allocator.allocationLabels.front(), "InputWorkspace");
}

TEST_F(GIDataReadersTest, InputWorkspaceCutInsideASkippedBlockStillReads)
{
    const GIKitObjectSource source = NumberedObject(GIKitObjectKind::InputWorkspace);
    const std::vector<uint8_t> bytes = GIKitWriteObject(source);
    // The missing two bytes belong to block 5, which mask 4 skips. Content that is never read may
    // be incomplete.
    InputWorkspace* workspace = ReadBytes(Cut(bytes, bytes.size() - 2), [](OrvexGeoStream& s) {
        return ReadInputWorkspace(s, 4);
    });
    ASSERT_NE(workspace, nullptr);
    ReleaseGIInputWorkspace(workspace);
}

TEST_F(GIDataReadersTest, ProbeSetMaskBitsFollowTheirOwnOrder)
{
    const GIKitObjectSource source = NumberedObject(GIKitObjectKind::RadProbeSetCore);
    const std::vector<uint8_t> bytes = GIKitWriteObject(source);
    RadProbeSetCore* all = ReadBytes(bytes, [](OrvexGeoStream& s) { return ReadRadProbeSetCore(s, 0xFFFFFFFFu); });
    ASSERT_NE(all, nullptr);
    for (const DataBlock& block : all->m_Blocks)
        EXPECT_NE(block.m_DataStart, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(all) % 16, 0u);
    ReleaseGIProbeSetCore(all);

    // Bit 0x08 selects block 1 and no other, so a bit's position in the mask does not give the
    // block's index for this kind.
    RadProbeSetCore* entire = ReadBytes(bytes, [](OrvexGeoStream& s) { return ReadRadProbeSetCore(s, 0x08); });
    ASSERT_NE(entire, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(entire->m_Blocks[i].m_DataStart != nullptr, i == 1) << i;
    ReleaseGIProbeSetCore(entire);
}

// Here mask 1 makes the last block a wanted one, so a single missing byte fails the read, unlike
// the skipped block of the input workspace above.
TEST_F(GIDataReadersTest, AlbedoDataCutInsideItsLastBlockGivesNull)
{
    const GIKitObjectSource source = NumberedObject(GIKitObjectKind::AlbedoMaterialData);
    const std::vector<uint8_t> bytes = GIKitWriteObject(source);
    EXPECT_EQ(ReadBytes(Cut(bytes, bytes.size() - 1),
                        [](OrvexGeoStream& s) { return ReadTextureAlbedoWorkspaceMaterialData(s, 1); }),
              nullptr);
}

TEST_F(GIDataReadersTest, EmptyBlockGivesNullDataAndTheNextBlockFollows)
{
    GIKitObjectSource source = NumberedObject(GIKitObjectKind::RadSystemCore);
    source.blocks[0].content.clear();
    RadSystemCore* core = ReadBytes(GIKitWriteObject(source), [](OrvexGeoStream& s) { return ReadRadSystemCore(s, 3); });
    ASSERT_NE(core, nullptr);
    // An empty block has null data and length 0, like a skipped one, but it keeps its type. Block
    // 1 then has to read as type 11 with 3 + 1 = 4 bytes, which shows that the stream did not lose
    // its place.
    EXPECT_EQ(core->m_Blocks[0].m_DataStart, nullptr);
    EXPECT_EQ(core->m_Blocks[0].m_Length, 0);
    EXPECT_EQ(core->m_Blocks[0].m_Type, 10);
    EXPECT_EQ(core->m_Blocks[1].m_Type, 11);
    EXPECT_EQ(core->m_Blocks[1].m_Length, 4);
    ReleaseGISystemCore(core);
}

// Damaged lengths are refused before they seek or allocate.
struct LengthCase
{
    const char* name;
    // Index of the block whose stored length is replaced. Its content keeps its real size.
    int block;
    int32_t length;
    uint32_t mask;
};

// The fixture is already a gtest Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class GIDataReadersLengthTest : public GIDataReadersTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(GIDataReadersLengthTest, BadBlockLengthGivesNullAndFreesEverything)
{
    GIKitObjectSource source = NumberedObject(GIKitObjectKind::InputWorkspace);
    source.blocks[size_t(GetParam().block)].overrideLength = true;
    source.blocks[size_t(GetParam().block)].length = GetParam().length;
    const uint32_t mask = GetParam().mask;
    EXPECT_EQ(ReadBytes(GIKitWriteObject(source), [mask](OrvexGeoStream& s) { return ReadInputWorkspace(s, mask); }),
              nullptr);
    // Only the object itself and the blocks before the damaged one were ever allocated.
    EXPECT_LE(m_Allocator.Allocations(), 1 + GetParam().block);
}

// The cases cover both paths under mask 4. A negative length on a skipped block would move the
// stream backwards, and on a kept block it would be a bad allocation size. 0x7FFFFFF0 lies so near
// the 32-bit limit that adding 16 overflows it, while 4000 is an ordinary size that the file
// cannot supply.
INSTANTIATE_TEST_SUITE_P(Lengths, GIDataReadersLengthTest,
                         ::testing::Values(LengthCase{"NegativeKept", 0, -5, 4}, LengthCase{"NegativeSkipped", 1, -100, 4},
                                           LengthCase{"OversizeKept", 3, 0x7FFFFFF0, 4},
                                           LengthCase{"BeyondTheFileKept", 0, 4000, 4}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GIDataReadersTest, VisibilityDataNeedsAllItsBytes)
{
    const std::vector<uint8_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
    PrecomputedVisibilityData* data =
        ReadBytes(GIKitWriteVisibility(eight), [](OrvexGeoStream& s) { return ReadPrecomputedVisibilityData(s); });
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, eight.data(), 8), 0);
    ReleaseGIVisibilityData(data);
    EXPECT_EQ(m_Allocator.allocationLabels.back(), "visLength 16");
    EXPECT_EQ(m_Allocator.freeLabels.back(), "visibilityData");

    // Remembers the count after the good read. Both bad inputs below must leave it unchanged, so
    // the length is checked against the file before allocating.
    const int allocations = m_Allocator.Allocations();
    // Keeps the four length bytes and five of the eight data bytes, so the stored length claims
    // three more than the file has.
    EXPECT_EQ(ReadBytes(Cut(GIKitWriteVisibility(eight), 4 + 5),
                        [](OrvexGeoStream& s) { return ReadPrecomputedVisibilityData(s); }),
              nullptr);
    std::vector<uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2};
    EXPECT_EQ(ReadBytes(negative, [](OrvexGeoStream& s) { return ReadPrecomputedVisibilityData(s); }), nullptr);
    EXPECT_EQ(m_Allocator.Allocations(), allocations);
}

TEST_F(GIDataReadersTest, PlatformNames)
{
    RadSystemCore core;
    ConstructRadSystemCore(&core);
    // The platform name comes from the index in block 0. Index 5 gives "neo", while 9 has no
    // platform name and gives "nil".
    core.m_Blocks[0].m_PlatformIndex = 5;
    EXPECT_STREQ(GetGIObjectPlatformName(&core), "neo");
    core.m_Blocks[0].m_PlatformIndex = 9;
    EXPECT_STREQ(GetGIObjectPlatformName(&core), "nil");
    // A null object gives "ref" and is not read. The casts are needed because a bare nullptr would
    // not tell the overloads apart.
    EXPECT_STREQ(GetGIObjectPlatformName(static_cast<const RadSystemCore*>(nullptr)), "ref");
    EXPECT_STREQ(GetGIObjectPlatformName(static_cast<const InputWorkspace*>(nullptr)), "ref");
    EXPECT_STREQ(GetGIPlatformName(1), "sse");
}
