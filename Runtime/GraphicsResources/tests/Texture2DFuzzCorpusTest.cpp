// Replays the Texture2D reader's committed fuzz corpus through the fuzzer's own entry, under the
// sanitizers of the normal test build. With ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the
// seeds: textures of several formats, whole and cut short, in both byte orders.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/GraphicsResources/fuzz/Texture2DFuzzEntries.cpp"

#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// The test feeds each file of the corpus directory to the fuzzer's entry function and expects 0
// back. The directory is found relative to this source file's path, so it doesn't depend on the
// working directory. When asked to, the test first serializes small textures into that directory,
// and the same run then replays them with the rest.
std::filesystem::path Texture2DCorpusDirectory()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "Texture2DFuzzer";
}

// Serializes the texture into memory and puts one byte in front that tells the byte order: 1 for
// swapped, 0 for native. The texture itself isn't kept or destroyed here.
std::vector<uint8_t> Texture2DSeedBytes(Texture2D& texture, bool swapped)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        texture.Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        texture.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    // The length is taken only after CompleteWriting has finished the stream in either branch.
    std::vector<uint8_t> bytes(writer.FileLength());
    // The writer keeps its data in separate blocks of equal size, so each byte is found by block
    // number and offset: the byte at index kBlockSize is the first of block 1.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    bytes.insert(bytes.begin(), uint8_t(swapped ? 1 : 0));
    return bytes;
}

void WriteTexture2DSeeds()
{
    struct Kind
    {
        const char* name;
        int width, height, format, flags;
    };
    // The sizes include awkward ones: 6x6 isn't a multiple of ETC2's 4x4 blocks, so it takes 2x2
    // of them, and 5x3 has odd sides.
    const Kind kinds[] = {{"rgba32-mips", 16, 16, kTexFormatRGBA32, kTextureCreateMipMaps},
                          {"rgb565", 8, 4, kTexFormatRGB565, 0},
                          {"etc2", 6, 6, kTexFormatETC2_RGB, 0},
                          {"pvrtc4", 8, 8, kTexFormatPVRTC_RGB4, 0},
                          {"alpha8", 5, 3, kTexFormatAlpha8, 0}};
    std::filesystem::create_directories(Texture2DCorpusDirectory());
    for (const Kind& kind : kinds)
        for (bool swapped : {false, true})
        {
            Texture2D* texture =
                static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            texture->Reset();
            // A failure leaves only this function, so the caller still goes on to the replay.
            ASSERT_TRUE(texture->InitTexture(kind.width, kind.height, kind.format, kind.flags, 1, 0));
            std::vector<uint8_t> bytes = Texture2DSeedBytes(*texture, swapped);
            DestroySingleObject(texture);
            const std::string name = std::string(kind.name) + (swapped ? "-swapped" : "");
            // The stream is a temporary, so the file is closed at the end of the statement.
            std::ofstream(Texture2DCorpusDirectory() / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // Half the length, rounded down, ends the data early but keeps the leading byte. Five
            // kinds, two byte orders and whole or cut make 20 files.
            bytes.resize(bytes.size() / 2);
            std::ofstream(Texture2DCorpusDirectory() / (name + "-cut"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
}

TEST(Texture2DFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    InitializeTexture2DFuzzing(false);
    // Only the variable's presence counts, not its value.
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteTexture2DSeeds();
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(Texture2DCorpusDirectory()))
    {
        std::ifstream in(file.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Adds the file's path to a failure message, since all files share one check.
        SCOPED_TRACE(file.path().string());
        EXPECT_EQ(FuzzTexture2DOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    // An empty directory would otherwise pass without testing anything.
    EXPECT_GT(replayed, 0);
}
} // namespace
