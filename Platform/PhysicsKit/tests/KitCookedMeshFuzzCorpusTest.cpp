// The committed corpus of the cooked-mesh reader's fuzzer replays cleanly (under the sanitizers
// here). With ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the seeds from the kit's own cooker: a
// ramp's triangles and hull, whole, cut short and with a spoiled count.

#include "Platform/PhysicsKit/fuzz/CookedMeshFuzzEntries.cpp"

#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::filesystem::path CookedCorpusFolder()
{
    // Goes from this source file up to the kit's folder, so the corpus is read and written in the
    // source tree, which must be present where the test runs.
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "CookedMeshFuzzer";
}

class CorpusByteStream : public PxOutputStream
{
public:
    uint32_t write(const void* source, uint32_t count) override
    {
        const auto* bytes = static_cast<const uint8_t*>(source);
        data.insert(data.end(), bytes, bytes + count);
        return count;
    }
    std::vector<uint8_t> data;
};

// Writes the layout the fuzz entry reads, with the selector in front of the cooked bytes. An
// existing seed of the same name is overwritten.
void WriteSeed(const std::string& name, uint8_t selector, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(CookedCorpusFolder() / name, std::ios::binary);
    out.put(char(selector));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteCookedSeeds()
{
    KitTestContext kit;
    PxCooking* cooking = PxCreateCooking(PX_PHYSICS_VERSION, *kit.foundation, PxCookingParams(PxTolerancesScale()));
    // A failed ASSERT leaves just this function; the calling test goes on to replay whatever the
    // folder holds.
    ASSERT_NE(cooking, nullptr);
    // A ramp: a wedge of six corners.
    const PxVec3 points[] = {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {-1, 1, 1}, {1, 1, 1}};
    // Two triangles each for the bottom, the upright side at z = 1 and the slope, then one for
    // each end: 8 in all, a closed surface.
    const uint32_t triangles[] = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4, 0, 4, 5, 0, 5, 1, 0, 2, 4, 1, 5, 3};
    PxTriangleMeshDesc mesh;
    mesh.points = points;
    mesh.pointCount = 6;
    mesh.triangles = triangles;
    mesh.triangleCount = 8;
    CorpusByteStream triangleBytes;
    ASSERT_TRUE(cooking->cookTriangleMesh(mesh, triangleBytes));
    PxConvexMeshDesc hull;
    hull.points = points;
    hull.pointCount = 6;
    hull.flags = PxConvexFlag::eCOMPUTE_CONVEX;
    CorpusByteStream hullBytes;
    ASSERT_TRUE(cooking->cookConvexMesh(hull, hullBytes));
    cooking->release();

    // The folder must exist before WriteSeed, because std::ofstream does not create missing
    // directories.
    std::filesystem::create_directories(CookedCorpusFolder());
    for (const auto& [name, selector, bytes] : {std::tuple{std::string("RampTriangles"), uint8_t(0), triangleBytes.data},
                                                std::tuple{std::string("RampHull"), uint8_t(1), hullBytes.data}})
    {
        WriteSeed(name, selector, bytes);
        // Half of the bytes, so the stream runs out while the mesh is being read.
        WriteSeed(name + "-cut", selector, std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
        // A copy, because the cooked bytes are const here; the count in it no longer fits the data
        // that follows.
        std::vector<uint8_t> spoiled = bytes;
        spoiled[8] = 0xff; // the vertex count
        WriteSeed(name + "-count", selector, spoiled);
    }
}

TEST(KitCookedMeshFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    // Setting the variable to any value is enough. The seeds are written before the replay, so the
    // same run also checks the new ones.
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteCookedSeeds();
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CookedCorpusFolder()))
    {
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        // The entry returns 0 for refused input too. A bad index shows as an abort, which ends the
        // whole test program.
        EXPECT_EQ(FuzzCookedMeshOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    // Without this, an empty folder would pass with nothing replayed.
    EXPECT_GT(replayed, 0) << "no corpus in " << CookedCorpusFolder();
}

// The whole seeds are meshes the reader accepts.
TEST(KitCookedMeshFuzzCorpusTest, WholeSeedsAreAccepted)
{
    KitTestContext kit;
    for (const char* name : {"RampTriangles", "RampHull"})
    {
        std::ifstream file(CookedCorpusFolder() / name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1u) << name;
        // This class sits in the unnamed namespace of the fuzz entry's source and is visible here
        // because that .cpp is included above. For the same reason that source must not be linked
        // in as well, or the entry function would be defined twice.
        CookedFuzzStream stream(bytes.data() + 1, bytes.size() - 1);
        // The two calls return different pointer types; casting one to the shared base gives the
        // conditional a common type.
        PxMeshBase* mesh = bytes[0] & 1 ? static_cast<PxMeshBase*>(kit.physics->createConvexMesh(stream))
                                        : kit.physics->createTriangleMesh(stream);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->getNbVertices(), 6u) << name;
        mesh->release();
    }
}
} // namespace
