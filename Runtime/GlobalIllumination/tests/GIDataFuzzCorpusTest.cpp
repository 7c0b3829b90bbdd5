// The committed corpus of the GI readers' fuzzer replays cleanly (under the sanitizers here). With
// ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the seeds from the GI kit's writer: each kind whole,
// and cut, negative-length and oversize forms.

#include "Runtime/GlobalIllumination/fuzz/GIDataFuzzEntries.cpp"

#include "Runtime/GlobalIllumination/tests/GITestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Built from the path of this source file, so the working directory does not matter, but the
// source tree must be present where the test runs.
std::filesystem::path GICorpusFolder()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "GIDataFuzzer";
}

// A seed is one kind byte, one mask byte and then the raw data. Binary mode keeps bytes that look
// like line ends from being changed.
void WriteGISeed(const std::string& name, uint8_t kind, uint8_t mask, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(GICorpusFolder() / name, std::ios::binary);
    out.put(char(kind));
    out.put(char(mask));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Makes a valid object whose blocks differ in type, length and content: block 0 has type 1 and
// four bytes of 0, block 1 has type 2 and five bytes of 1.
GIKitObjectSource SeedObject(GIKitObjectKind kind)
{
    GIKitObjectSource source;
    source.kind = kind;
    source.fixedPart = GIKitGuidFixedPart(Geo::GeoGuid{1, 2}, GIKitFixedSize(kind));
    for (int i = 0; i < GIKitBlockCount(kind); ++i)
    {
        GIKitBlockSource block;
        block.type = uint16_t(i + 1);
        block.content.assign(size_t(4 + i), uint8_t(i));
        source.blocks.push_back(block);
    }
    return source;
}

void WriteGISeeds()
{
    std::filesystem::create_directories(GICorpusFolder());
    // The position in this array is the kind byte written to the seed, so the order matters. Kinds
    // 4 to 6 are written by hand after the loop.
    const std::pair<const char*, GIKitObjectKind> kinds[] = {{"iws", GIKitObjectKind::InputWorkspace},
                                                            {"rsc", GIKitObjectKind::RadSystemCore},
                                                            {"taw", GIKitObjectKind::AlbedoMaterialData},
                                                            {"rpc", GIKitObjectKind::RadProbeSetCore}};
    for (uint8_t i = 0; i < 4; ++i)
    {
        const std::vector<uint8_t> whole = GIKitWriteObject(SeedObject(kinds[i].second));
        WriteGISeed(std::string(kinds[i].first), i, 0xFF, whole);
        // Drops the last three bytes while the stored lengths stay the same, so the data ends too
        // early.
        WriteGISeed(std::string(kinds[i].first) + "-cut", i, 0xFF,
                    std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() - 3)));
        GIKitObjectSource negative = SeedObject(kinds[i].second);
        // The content stays as it was and only the stored length becomes negative. Block 1 must
        // exist for every kind in the array.
        negative.blocks[1].overrideLength = true;
        negative.blocks[1].length = -64;
        WriteGISeed(std::string(kinds[i].first) + "-negative", i, 0x00, GIKitWriteObject(negative));
    }
    WriteGISeed("vis", 4, 0, GIKitWriteVisibility({1, 2, 3, 4, 5, 6, 7, 8}));
    // Declares a length far beyond the two bytes that follow it.
    WriteGISeed("vis-oversize", 4, 0, {0xFF, 0xFF, 0xFF, 0x7F, 1, 2});
    WriteGISeed("rnt", 5, 0, GIKitWriteNormalTexture(2, 2, {1, 2, 3, 4}));
    // 0x10000 times 0x10000 is 2^32, which wraps to 0 in 32 bits, so a size computed that way
    // would seem to fit the single byte given.
    WriteGISeed("rnt-overflow", 5, 0, GIKitWriteNormalTexture(0x10000, 0x10000, {1}));
    WriteGISeed("ecm", 6, 0, GIKitWriteChartMap(2, 1, {0, 1}));
    // Two negative sides multiply to a positive 16, so a check of the product alone would not
    // notice them.
    WriteGISeed("ecm-negative", 6, 0, GIKitWriteChartMap(-4, -4, {0, 1}));
}

// A file that cannot be opened gives an empty vector, which is then replayed as empty input.
std::vector<uint8_t> ReadGISeed(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
} // namespace

TEST(GIDataFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    // Runs before the folder is listed, so new seeds are replayed in the same run. Files with
    // other names are left in place.
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteGISeeds();
    // One allocator spans the whole replay, so a block leaked by any input shows up in the count
    // after the loop.
    GICountingAllocator allocator;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GICorpusFolder()))
    {
        const std::vector<uint8_t> bytes = ReadGISeed(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(FuzzGIDataOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    // Without this an empty folder would pass, as the loop would have checked nothing.
    EXPECT_GT(replayed, 0) << "no corpus in " << GICorpusFolder();
    EXPECT_EQ(allocator.LiveBlocks(), 0);
}
