// Replays the clip reader's committed fuzz corpus through the fuzzer's own entry, under the
// sanitizers of the normal test build. The seeds are the player-data builder's clips (its sample
// data test rewrites them with ORVEX_WRITE_FUZZ_CORPUS set), whole and cut short, in both read
// modes; inputs the fuzzer once broke the reader with stay here.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/AnimationData/fuzz/AnimationClipFuzzEntries.cpp"

#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/FuzzCorpusReplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::filesystem::path ClipCorpusDirectory()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "AnimationClipFuzzer";
}

TEST(AnimationClipFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    ClipTest::EnsureClassesRegistered(); // the program's classes, the test probe among them
    InitializeAnimationClipFuzzing(false);
    EXPECT_GT(ReplayFuzzCorpus(ClipCorpusDirectory(), &FuzzAnimationClipOneInput), 0)
        << "no corpus in " << ClipCorpusDirectory();
}

// The builder's whole seeds are clips that read back entire, with keys or a muscle clip.
TEST(AnimationClipFuzzCorpusTest, WholeSeedsHoldClips)
{
    ClipTest::EnsureClassesRegistered(); // the program's classes, the test probe among them
    InitializeAnimationClipFuzzing(false);
    int whole = 0;
    for (const auto& file : std::filesystem::directory_iterator(ClipCorpusDirectory()))
    {
        const std::string name = file.path().filename().string();
        // Cut seeds end half-way; crash inputs are what the fuzzer found.
        if (name.find("cut") != std::string::npos || name.rfind("crash-", 0) == 0)
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1u);
        std::vector<uint8_t> object(bytes.begin() + 1, bytes.end());
        const size_t length = object.size();
        object.resize(length + 1);
        uint8_t* block = object.data();
        MemoryCacherReadBlocks cacher(&block, length, object.size());
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        StreamReadTransfer reader((bytes[0] & 2u) ? kIsCloningObject : 0u);
        reader.SetupRead(cacher, 0, length);
        clip->TransferStreamRead(reader);
        EXPECT_EQ(size_t(reader.EndRead()), length) << name;
        clip->AfterLoad(0);
        EXPECT_TRUE(!clip->m_RotationCurves.empty() || clip->GetMuscleClip() != nullptr) << name;
        DestroySingleObject(clip);
        ++whole;
    }
    EXPECT_GE(whole, 2);
}
} // namespace
