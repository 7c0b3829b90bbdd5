// Blits on several threads at once share only the one-time tables (known layouts, the luminance
// table, the direct byte layouts of the float paths); a first use from many threads must be safe.

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <thread>
#include <vector>

TEST(ImageBlitterThreadsTest, ConcurrentBlitsAgreeWithEachOther)
{
    constexpr int kThreads = 6;
    std::latch start(kThreads);
    std::vector<std::vector<uint8_t>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                Image source(8, 8, kTexFormatRGB565);
                for (size_t i = 0; i < source.GetImageDataSize(); ++i)
                    source.GetImageData()[i] = uint8_t(i * 13);
                start.arrive_and_wait();
                Image bytes(16, 16, kTexFormatBGRA32); // fixed routine and known layouts
                bytes.BlitImage(source, t % 2 ? kImageBlitNearest : kImageBlitCopy);
                Image alpha(8, 8, kTexFormatAlpha8); // generic converter and luminance table
                alpha.BlitImage(bytes, kImageBlitCopy);
                Image floats(4, 4, kTexFormatRGBAFloat); // float paths
                floats.BlitImage(source, kImageBlitBilinear);
                Image back(4, 4, kTexFormatRGBA32);
                back.BlitImage(floats, kImageBlitCopy);
                results[size_t(t)].assign(back.GetImageData(), back.GetImageData() + back.GetImageDataSize());
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(results[size_t(t)], results[0]) << t;
}
