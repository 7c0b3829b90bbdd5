#pragma once
// A player's screenshot read back for pixel probes: an RGBA frame, top row first, as the PNG
// holds it, read with libpng's simplified reader whatever its colour type.

#include "Classes/tests/PlayerProcessTestSupport.h"

#include <png.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace PngFrameTest
{
struct RgbaFrame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    std::array<int, 3> At(int x, int y) const
    {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }
};

// False when the file is missing or not a PNG.
inline bool ReadPng(const std::filesystem::path& path, RgbaFrame& frame)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    frame.width = int(image.width);
    frame.height = int(image.height);
    frame.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, frame.rgba.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    return true;
}

// "(r, g, b)".
inline std::string ColorText(const std::array<int, 3>& color)
{
    return "(" + std::to_string(color[0]) + ", " + std::to_string(color[1]) + ", " +
           std::to_string(color[2]) + ")";
}

// The pixels of `frame` in which some channel differs from `expected`'s by more than `tolerance`
// (frames of one size), the rows from `skipTop` up to `skipBottom` (from the top) left out; the
// first five are named in `firstFew`.
struct PixelsBeyond
{
    long count = 0;
    std::string firstFew;
};

inline PixelsBeyond CountPixelsBeyond(const RgbaFrame& frame, const RgbaFrame& expected, int tolerance,
                                      int skipTop = 0, int skipBottom = 0)
{
    PixelsBeyond beyond;
    for (int y = 0; y < frame.height && y < expected.height; ++y)
    {
        if (y >= skipTop && y < skipBottom)
            continue;
        for (int x = 0; x < frame.width && x < expected.width; ++x)
        {
            const std::array<int, 3> got = frame.At(x, y), want = expected.At(x, y);
            bool near = true;
            for (size_t c = 0; c < 3; ++c)
                near = near && std::abs(got[c] - want[c]) <= tolerance;
            if (!near && beyond.count++ < 5)
                beyond.firstFew += "  (" + std::to_string(x) + ", " + std::to_string(y) + "): " + ColorText(got) +
                                   " against " + ColorText(want) + "\n";
        }
    }
    return beyond;
}

// Reads the golden image at `golden` into `expected`; with ORVEX_UPDATE_GOLDEN_IMAGES=1 in the
// environment `shot` is first written there as the new golden image (look at it before committing
// it). False when there is none to read.
inline bool ReadGoldenImage(const std::filesystem::path& shot, const std::filesystem::path& golden, RgbaFrame& expected)
{
    const char* update = std::getenv("ORVEX_UPDATE_GOLDEN_IMAGES");
    if (update != nullptr && std::string(update) == "1")
    {
        std::error_code error;
        std::filesystem::create_directories(golden.parent_path(), error);
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing, error);
    }
    return ReadPng(golden, expected);
}

// Runs the headless player on `bundle` with `options` (which name the screenshot `shotName`) and
// reads the shot from `output`; the problem's text, or "" once the frame is read.
inline std::string RunPlayerToFrame(const std::filesystem::path& bundle, const std::filesystem::path& output,
                                    const std::string& options, const char* shotName, RgbaFrame& frame)
{
    const PlayerRunResult run = RunHeadlessPlayer(bundle, output, options);
    if (run.status != 0 || !ReadPng(output / shotName, frame))
        return "the player's run gave no screenshot (status " + std::to_string(run.status) + "):\n" +
               run.output;
    return "";
}

// Builds `sources` into `root`/"bundle" and runs the player there on a phone of 80 x 120 points at
// scale 2 (a 160 x 240 frame) with `options`, which name the screenshot `shotName`; the shot lands
// in `root`/"output". The problem's text, or "" once the frame is read.
inline std::string BuildAndRunOnSmallPhone(const std::filesystem::path& root, const std::filesystem::path& sources,
                                           const std::string& options, const char* shotName, RgbaFrame& frame)
{
    const std::filesystem::path bundle = root / "bundle";
    const PlayerRunResult built = RunDataBuilder(sources, bundle);
    if (built.status != 0)
        return "the data builder failed:\n" + built.output;
    const std::filesystem::path device = root / "device.txt";
    std::ofstream(device, std::ios::binary) << "screenWidth = 80\nscreenHeight = 120\nscreenScale = 2\n";
    return RunPlayerToFrame(bundle, root / "output", "-device " + ShellQuote(device.string()) + " " + options,
                            shotName, frame);
}

// Copies a frame beside the test program as `name`, for a look at what went wrong; its path.
inline std::filesystem::path KeepFrame(const std::filesystem::path& shot, const char* name)
{
    const std::filesystem::path kept = std::filesystem::absolute(name);
    std::error_code error;
    std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing, error);
    return kept;
}
} // namespace PngFrameTest
