// Replays the mesh reader's committed fuzz corpus through the fuzzer's own entry, under the
// sanitizers of the normal test build. The seeds are the player-data builder's meshes (its sample
// data test rewrites them with ORVEX_WRITE_FUZZ_CORPUS set), whole and cut short, in both read
// modes.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/MeshRendering/fuzz/MeshFuzzEntries.cpp"

#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/FuzzCorpusReplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::filesystem::path MeshCorpusDirectory()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "MeshFuzzer";
}

TEST(MeshFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    InitializeMeshFuzzing(false);
    EXPECT_GT(ReplayFuzzCorpus(MeshCorpusDirectory(), &FuzzMeshOneInput), 0) << "no corpus in " << MeshCorpusDirectory();
}

// The builder's whole seeds are meshes: each reads back with vertices and triangles.
TEST(MeshFuzzCorpusTest, WholeSeedsHoldMeshes)
{
    InitializeMeshFuzzing(false);
    int whole = 0;
    for (const auto& file : std::filesystem::directory_iterator(MeshCorpusDirectory()))
    {
        const std::string name = file.path().filename().string();
        // Cut seeds end half-way; crash inputs are what the fuzzer found.
        if (name.find("cut") != std::string::npos || name.rfind("crash-", 0) == 0)
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1u);
        MeshTest::MeshHolder mesh;
        const std::vector<uint8_t> object(bytes.begin() + 1, bytes.end());
        EXPECT_EQ(MeshTest::ReadObject(*mesh, object, false, (bytes[0] & 2u) ? kIsCloningObject : 0u), object.size())
            << name;
        EXPECT_GT(mesh->GetVertexCount(), 0u) << name;
        EXPECT_GT(mesh->GetIndexCount(), 0u) << name;
        ++whole;
    }
    EXPECT_GE(whole, 3);
}
} // namespace
