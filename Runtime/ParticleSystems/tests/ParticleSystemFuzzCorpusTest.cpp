// Replays the particle system reader's committed fuzz corpus through the fuzzer's own entry, under
// the sanitizers of the normal test build. With ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the
// seeds: a default system and one with every module on, whole and cut short, in both byte orders
// and both read modes.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/ParticleSystems/fuzz/ParticleSystemFuzzEntries.cpp"

#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/FuzzCorpusReplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ParticleFuzzCorpus
{
std::filesystem::path CorpusDirectory()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "ParticleSystemFuzzer";
}

struct Seed
{
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> SeedBytes(ParticleSystem& system, bool swapped, bool converting)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        system.Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        system.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    bytes.insert(bytes.begin(), uint8_t((swapped ? 1 : 0) | (converting ? 2 : 0)));
    return bytes;
}

void EnableEveryModule(ParticleSystem& system)
{
    system.GetShapeModule().enabled = true;
    system.GetEmissionModule().m_BurstCount = 2;
    system.GetSizeModule().enabled = true;
    system.GetRotationModule().enabled = true;
    system.GetColorModule().enabled = true;
    system.GetUVModule().enabled = true;
    system.GetVelocityModule().enabled = true;
    system.GetForceModule().enabled = true;
    system.GetExternalForcesModule().enabled = true;
    system.GetClampVelocityModule().enabled = true;
    system.GetSizeBySpeedModule().enabled = true;
    system.GetRotationBySpeedModule().enabled = true;
    system.GetColorBySpeedModule().enabled = true;
    system.GetCollisionModule().enabled = true;
    system.GetCollisionModule().type = 1;
    system.GetSubModule().enabled = true;
}

class ParticleSystemFuzzCorpusTest : public ParticleTest::ParticleWorld
{
protected:
    void WriteSeeds()
    {
        std::vector<Seed> seeds;
        for (bool full : {false, true})
        {
            // Not on a game object: the seeds name no object of the writing process.
            ParticleSystem& system = *static_cast<ParticleSystem*>(
                ProduceObject(ParticleSystem::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            if (full)
                EnableEveryModule(system);
            for (bool swapped : {false, true})
                for (bool converting : {false, true})
                {
                    const std::string name = std::string(full ? "full" : "default") + (swapped ? "-swapped" : "") +
                                             (converting ? "-converting" : "");
                    std::vector<uint8_t> bytes = SeedBytes(system, swapped, converting);
                    seeds.push_back(Seed{name, bytes});
                    bytes.resize(bytes.size() / 2);
                    seeds.push_back(Seed{name + "-cut", bytes});
                }
            DestroySingleObject(&system);
        }
        WriteFuzzCorpus(CorpusDirectory(), seeds);
    }
};

TEST_F(ParticleSystemFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    InitializeParticleSystemFuzzing(false);
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteSeeds();
    EXPECT_GT(ReplayFuzzCorpus(CorpusDirectory(), &FuzzParticleSystemOneInput), 0) << "no corpus in "
                                                                                   << CorpusDirectory();
}
} // namespace ParticleFuzzCorpus
