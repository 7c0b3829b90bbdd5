// The committed corpus of the tile fuzzer replays cleanly (under the sanitizers here). With
// ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the seeds from the writer: quads, a BV tree, detail
// vertices, the other byte order, beside a neighbour, cut short and with a spoiled index.

#include "Runtime/NavigationMesh/Core/fuzz/NavMeshTileFuzzEntries.cpp"

#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Replays each file of the fuzzer's seed folder through the fuzz entry, and loads the plain seeds
// into a mesh to compare the status. A seed is one selector byte followed by the tile bytes, so
// code that feeds a seed straight to the mesh must drop the first byte. The folder is found from
// this source file's path at build time, so the source tree has to be present where it was
// compiled.
std::filesystem::path NavCorpusFolder()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "NavMeshTileFuzzer";
}

// A file that cannot be opened gives an empty vector rather than an error, so callers check the
// size or the number of files.
std::vector<uint8_t> ReadNavSeed(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Overwrites a seed of the same name; the selector goes first.
void WriteNavSeed(const std::string& name, uint8_t selector, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(NavCorpusFolder() / name, std::ios::binary);
    out.put(char(selector));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Three by three squares, the first with one detail vertex inside it. Index 4 in the triangles
// names that vertex, after the corners 0 to 3.
std::vector<unsigned char> DetailTile(bool swapped)
{
    NavMeshTileWriter writer(0, 0, 10.0f);
    NavAddGrid(writer, 0, 0, 10.0f, 3, 0.5f);
    NavTileWriterPolygon& first = writer.polygon(0);
    first.detailVerts = {{1.5f, 0.75f, 1.5f}};
    first.detailTris = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    writer.setBVTree(true, 6.0f);
    writer.setOtherByteOrder(swapped);
    return writer.write();
}

void WriteNavSeeds()
{
    std::filesystem::create_directories(NavCorpusFolder());
    WriteNavSeed("Quads", 0, NavGridTile(0, 0, 10.0f, 2, false));
    WriteNavSeed("BVTree", 0, NavGridTile(0, 0, 10.0f, 4, true));
    WriteNavSeed("DetailVertices", 0, DetailTile(false));
    WriteNavSeed("OtherByteOrder", 1, DetailTile(true));
    WriteNavSeed("BesideNeighbour", 2, NavGridTile(0, 0, 10.0f, 2, true));
    std::vector<unsigned char> cut = DetailTile(false);
    // The header survives, but its counts ask for more bytes than are left.
    cut.resize(cut.size() / 2);
    WriteNavSeed("Cut", 0, cut);
    std::vector<unsigned char> spoiled = NavGridTile(0, 0, 10.0f, 2, false);
    // 72 header bytes, nine vertices of 12 bytes and 12 bytes of vertex indices lead to offset
    // 192. The tile has four polygons, far fewer than 127.
    spoiled[72 + 9 * 12 + 12] = 0x7f; // the first polygon's first neighbour code
    WriteNavSeed("SpoiledNeighbour", 0, spoiled);
}

TEST(NavMeshTileFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    // Writes into the source tree, before the replay, so the new seeds are the ones replayed.
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteNavSeeds();
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NavCorpusFolder()))
    {
        const std::vector<uint8_t> bytes = ReadNavSeed(entry.path());
        // Names the seed in a failure message, as the folder is listed in no fixed order.
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(FuzzNavMeshTileOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    // WriteNavSeeds produces seven files; further ones may be added freely.
    EXPECT_GE(replayed, 7) << "no corpus in " << NavCorpusFolder();
}

// The whole seeds load and the damaged ones are refused, so the corpus covers both sides.
TEST(NavMeshTileFuzzCorpusTest, SeedsLoadOrAreRefusedAsNamed)
{
    // These seeds all have selector 0. The two with another selector are left out, because here
    // the selector is dropped and the tile goes to an empty mesh as it is.
    const std::pair<const char*, NavStatus> seeds[] = {{"Quads", kNavSuccess},
                                                       {"BVTree", kNavSuccess},
                                                       {"DetailVertices", kNavSuccess},
                                                       {"Cut", kNavFailure},
                                                       {"SpoiledNeighbour", kNavFailure | kNavInvalidParam}};
    NavCountingAllocator allocator;
    for (const auto& [name, expected] : seeds)
    {
        const std::vector<uint8_t> bytes = ReadNavSeed(NavCorpusFolder() / name);
        // Also catches a missing file, and keeps the iterator past the selector valid.
        ASSERT_GT(bytes.size(), 1u) << name;
        // A new mesh for each seed, destroyed before the live blocks are counted.
        NavMeshTestMesh fixture;
        NavStatus status = 0;
        fixture.add(std::vector<unsigned char>(bytes.begin() + 1, bytes.end()), 0, &status);
        EXPECT_EQ(status, expected) << name;
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0);
}
} // namespace
