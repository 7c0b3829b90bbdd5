// Replays the controller reader's committed fuzz corpus through the fuzzer's own entry, under the
// sanitizers of the normal test build. The seeds are the player-data builder's controllers (its
// sample data test rewrites them with ORVEX_WRITE_FUZZ_CORPUS set), whole and cut short, in both
// byte orders; inputs the fuzzer once broke the reader with stay here.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/AnimatorStateMachines/fuzz/AnimatorControllerFuzzEntries.cpp"

#include "Runtime/AnimatorStateMachines/tests/ControllerTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/FuzzCorpusReplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::filesystem::path ControllerCorpusDirectory()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "AnimatorControllerFuzzer";
}

TEST(AnimatorControllerFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    AnimatorTest::EnsureClassesRegistered();
    InitializeAnimatorControllerFuzzing(false);
    EXPECT_GT(ReplayFuzzCorpus(ControllerCorpusDirectory(), &FuzzAnimatorControllerOneInput), 0)
        << "no corpus in " << ControllerCorpusDirectory();
}

// With ORVEX_WRITE_FUZZ_CORPUS set, the test fixture (every record kind) joins the builder's seeds,
// whole and cut half-way, in both byte orders.
TEST(AnimatorControllerFuzzCorpusTest, TheFixtureSeedsTheControllerFuzzer)
{
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") == nullptr)
        GTEST_SKIP() << "the corpus is rewritten only on request";
    ControllerTest::ControllerHolder controller;
    ControllerTest::FillFixtureConstant(*controller);
    for (bool swapped : {false, true})
    {
        std::vector<uint8_t> bytes{uint8_t(swapped ? 1 : 0)};
        const std::vector<uint8_t> object = ControllerTest::WriteController(*controller, swapped);
        bytes.insert(bytes.end(), object.begin(), object.end());
        const std::string name = swapped ? "Fixture-swapped" : "Fixture";
        std::ofstream(ControllerCorpusDirectory() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::ofstream(ControllerCorpusDirectory() / (name + "-cut"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size() / 2));
    }
}

// The builder's whole seeds are controllers that read back entire, with a constant.
TEST(AnimatorControllerFuzzCorpusTest, WholeSeedsHoldConstants)
{
    AnimatorTest::EnsureClassesRegistered();
    int whole = 0;
    for (const auto& file : std::filesystem::directory_iterator(ControllerCorpusDirectory()))
    {
        const std::string name = file.path().filename().string();
        if (name.find("cut") != std::string::npos || name.rfind("crash-", 0) == 0)
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1u);
        ControllerTest::ControllerHolder controller;
        const std::vector<uint8_t> object(bytes.begin() + 1, bytes.end());
        EXPECT_EQ(ControllerTest::ReadController(*controller, object, (bytes[0] & 1u) != 0), object.size()) << name;
        const mecanim::ControllerConstant* constant = controller->GetControllerConstant();
        ASSERT_NE(constant, nullptr) << name;
        EXPECT_FALSE(constant->m_LayerArray.empty()) << name;
        ++whole;
    }
    EXPECT_GT(whole, 0);
}
} // namespace
