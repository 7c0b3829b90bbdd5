// Replays the light-probe reader's committed fuzz corpus through the fuzzer's own entry, under the
// sanitizers of the normal test build. With ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the
// seeds: a valid tessellation, ones with a bad corner, neighbour or hull ray, cut short, in both
// byte orders.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/SceneLighting/fuzz/LightProbesFuzzEntries.cpp"

#include "PlayerData/Builder/LightProbeCells/LightProbeCells.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::filesystem::path LightProbesCorpusDirectory()
{
    // Two steps up from the test source lead to the SceneLighting directory. The path comes from
    // __FILE__, so the source tree must still be reachable under the compiled path when the test
    // runs.
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" /
           "LightProbesFuzzer";
}

// Serialises the probes in the chosen byte order and puts one byte in front that records it, 1 for
// swapped and 0 for native. A seed is therefore one byte longer than its stream.
std::vector<uint8_t> LightProbesSeedBytes(LightProbes& probes, bool swapped)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        probes.Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        probes.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    std::vector<uint8_t> bytes(writer.FileLength());
    // The writer keeps its output in blocks of fixed size, so byte i is found by dividing for the
    // block and taking the remainder within it.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] =
            writer
                .GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    bytes.insert(bytes.begin(), uint8_t(swapped ? 1 : 0));
    return bytes;
}

// Writes 20 files: five variants, each in two byte orders, each whole and cut to half its length.
void WriteLightProbesSeeds()
{
    LightProbeSource source;
    source.positions = {Vector3f(1, 1, 1), Vector3f(1, -1, -1), Vector3f(-1, 1, -1), Vector3f(-1, -1, 1),
                        Vector3f(0, 3, 0)};
    // The two tetrahedra share the face of probes 0, 2 and 3, so the seed has an inner neighbour
    // link as well as hull cells.
    source.tetrahedra = {{0, 1, 2, 3}, {0, 2, 3, 4}};
    // The division needs a probe away from the origin, which holds for all five.
    for (const Vector3f& p : source.positions)
        source.hullRays.push_back(p * (1.0f / Magnitude(p)));
    LightProbeData data;
    std::string error;
    ASSERT_TRUE(BuildLightProbeCells(source, data, error)) << error;
    data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(3, 4), 0, 5});
    data.m_NonTetrahedralizedProbeSetIndexMap.insert({Hash128(3, 4), 0});
    dynamic_array<SphericalHarmonicsL2> records;
    for (int i = 0; i < 4; ++i) // one short: the last probe reads as zero
    {
        SphericalHarmonicsL2 sh;
        for (int k = 0; k < SphericalHarmonicsL2::kFloats; ++k)
            sh.sh[k] = float(i) + 0.1f * float(k);
        records.push_back(sh);
    }
    struct Spoil
    {
        const char* name;
        void (*apply)(LightProbeData& data);
    };
    // Each entry damages one thing. With five probes, corner index 5 is the first one out of
    // range, and one hull ray is left where there were five.
    const Spoil spoils[] = {
        {"valid", [](LightProbeData&) {}},
        {"corner-past-probes",
         [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[1].indices[0] = 5; }},
        {"neighbour-negative",
         [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[4].neighbors[2] = -3; }},
        {"hull-rays-short",
         [](LightProbeData& d) { d.m_Tetrahedralization.m_HullRays.resize_uninitialized(1); }},
        {"nan-position", [](LightProbeData& d) { d.m_Positions[2].y = std::nanf(""); }},
    };
    std::filesystem::create_directories(LightProbesCorpusDirectory());
    for (const Spoil& spoil : spoils)
        for (bool swapped : {false, true})
        {
            // Each variant starts from a fresh copy of the valid data, so one entry's damage does
            // not carry over to the next.
            LightProbeData copy;
            copy.m_Tetrahedralization.m_Tetrahedra = data.m_Tetrahedralization.m_Tetrahedra;
            copy.m_Tetrahedralization.m_HullRays = data.m_Tetrahedralization.m_HullRays;
            copy.m_Positions = data.m_Positions;
            copy.m_ProbeSets = data.m_ProbeSets;
            copy.m_NonTetrahedralizedProbeSetIndexMap = data.m_NonTetrahedralizedProbeSetIndexMap;
            spoil.apply(copy);
            auto* probes = static_cast<LightProbes*>(
                ProduceObject(LightProbes::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            probes->SetData(copy, records);
            std::vector<uint8_t> bytes = LightProbesSeedBytes(*probes, swapped);
            DestroySingleObject(probes);
            const std::string name = std::string(spoil.name) + (swapped ? "-swapped" : "");
            std::ofstream(LightProbesCorpusDirectory() / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // The whole seed is already on disk, so the same buffer can be shortened for the cut
            // one.
            bytes.resize(bytes.size() / 2);
            std::ofstream(LightProbesCorpusDirectory() / (name + "-cut"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
}

TEST(LightProbesFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    InitializeLightProbesFuzzing(false);
    // A failed ASSERT in the seed writer returns only from that function; the replay below still
    // runs on whatever is in the directory.
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteLightProbesSeeds();
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(LightProbesCorpusDirectory()))
    {
        std::ifstream in(file.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        // Adds the file's name to a failure, which would otherwise not tell which seed caused it.
        SCOPED_TRACE(file.path().string());
        EXPECT_EQ(FuzzLightProbesOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    // An empty directory would pass without testing anything, so at least one file must have been
    // replayed.
    EXPECT_GT(replayed, 0);
}
} // namespace
