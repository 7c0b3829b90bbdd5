// The player booting the sample data through Metal on the recording Metal layer (--metal-layer),
// a child process of the real program: every frame acquires a drawable, presents it, commits one
// command buffer whose completion reports that frame's number, and the layer finds no
// validation error.

#include "Classes/tests/PlayerProcessTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
TEST(MetalPlayerBootTest, TheSampleRunsThirtyFramesThroughTheMetalSurface)
{
    char pattern[] = "/tmp/orvex_metal_boot_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path bundle = root / "bundle";
    const PlayerRunResult built = RunDataBuilder(ORVEX_SAMPLE_SOURCES, bundle);
    ASSERT_EQ(built.status, 0) << built.output;
    const fs::path device = root / "device.txt";
    WriteSmallDeviceSettings(device);
    const PlayerRunResult run =
        RunHeadlessPlayer(bundle, root / "output", "-frames 30 --metal-layer -device " + ShellQuote(device.string()));
    fs::remove_all(root);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Initializing Metal device caps"), std::string::npos) << run.output;

    const size_t at = run.output.find("Metal frames: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    unsigned frames = 0;
    int drawables = -1, presented = -1, committed = -1, completed = -1, mismatches = -1, errors = -1;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at,
                          "Metal frames: %u, drawables: %d, presented: %d, committed: %d, completed: %d, "
                          "completion mismatches: %d, validation errors: %d",
                          &frames, &drawables, &presented, &committed, &completed, &mismatches, &errors),
              7)
        << run.output.substr(at, 200);
    EXPECT_GE(frames, 30u);
    // Every prepared frame got its drawable; the last one ends in the engine's quit, before its
    // present and commit.
    EXPECT_EQ(drawables, static_cast<int>(frames));
    EXPECT_GE(presented, 30);
    EXPECT_EQ(presented, committed);
    EXPECT_EQ(completed, committed);
    EXPECT_LE(static_cast<int>(frames) - committed, 1);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(errors, 0);
}
} // namespace
