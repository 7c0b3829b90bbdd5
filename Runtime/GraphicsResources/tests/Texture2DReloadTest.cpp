// A texture that dropped its CPU data after upload (not readable) is read again from its stored
// file when the device asks for its textures back: its pixels reach the device again and the
// sampling settings changed at run time, not the stored ones, are what the device keeps.
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// One list for the callback and the test. It lives as long as the process, so SetUp has to empty
// it for each case.
std::vector<std::string>& ReloadErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Keeps errors alone, because the test demands an empty list after each reload and other log
// output must not fail it.
void RecordReloadError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        ReloadErrors().push_back(message);
}

// The texture's bytes as a player-data file stores them.
std::vector<UInt8> StoredTexture2DBytes(Texture2D& texture)
{
    // The order matters: the writer is bound to the block cache before the transfer and completed
    // before the length is asked for, so buffered bytes are counted too.
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    StreamWriteTransfer writer(kReadWriteFromSerializedFile);
    writer.SetupWrite(blocks);
    texture.TransferStreamWrite(writer);
    writer.CompleteWriting();
    std::vector<UInt8> bytes(blocks.FileLength());
    // The cache keeps its bytes in blocks of equal size, so the quotient picks the block and the
    // remainder the place in it: byte kBlockSize is place 0 of block 1.
    for (size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = blocks.GetBlocks()[at / BlockMemoryCacheWriter::kBlockSize]
                                      [at % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// The last sampling settings the device was given for one texture; filter -1 when none.
RecordedTextureParams LastParamsFor(const TextureRecordingGfxDevice& device, TextureID texture)
{
    // Each match overwrites the one before, so the latest call wins. A texture that was given no
    // settings keeps the filter of -1, which matches no case.
    RecordedTextureParams last{texture, 0, -1, -1, -1, false};
    for (const RecordedTextureParams& params : device.m_Params)
        if (params.texture == texture)
            last = params;
    return last;
}

// The stored and the run-time filter must differ within a case, or the test could not tell which
// of them the device ended up with.
struct ReloadCase
{
    const char* name;
    int npotSupport;
    int edge; // RGBA32, square
    bool mips;
    int storedFilter;
    int runTimeFilter;
    size_t uploadsPerLoad; // 2 when the device also gets a padded unscaled copy
};

class Texture2DReloadFromDiskTest : public testing::TestWithParam<ReloadCase>
{
protected:
    // Builds from the bottom up: a private directory, the file system, the current directory that
    // relative names start from, then the manager that loads by such names. The two flags remember
    // what was created here, so that TearDown leaves alone what already existed.
    void SetUp() override
    {
        EnsureTextureTestClasses();
        ReloadErrors().clear();
        SetLogCallback(&RecordReloadError, false);
        // A writable array, because mkdtemp replaces the trailing X characters in place with the
        // name it chose.
        char pattern[] = "/tmp/orvex-texture-reload-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        m_OwnsFileSystem = GetFileSystem() == nullptr;
        if (m_OwnsFileSystem)
            CreateFileSystemRegistry();
        SetCurrentDirectory(m_Root);
        m_OwnsManager = GetPersistentManagerInstance() == nullptr;
        if (m_OwnsManager)
            CreatePersistentManager();
    }
    // Undoes SetUp in reverse. The texture goes before the manager that loaded it, and the current
    // directory is reset while the file system still exists.
    void TearDown() override
    {
        if (m_Texture != nullptr)
            DestroySingleObject(m_Texture);
        if (m_OwnsManager)
            DestroyPersistentManager();
        SetCurrentDirectory("");
        if (m_OwnsFileSystem)
            DestroyFileSystemRegistry();
        std::filesystem::remove_all(m_Root);
        SetLogCallback(nullptr, false);
        Texture::ResetQualityState();
    }

    // "textures.assets" with one non-readable texture of a byte pattern; answers its pixels.
    std::vector<uint8_t> WriteStoredTexture(const ReloadCase& c)
    {
        Texture2D* made = static_cast<Texture2D*>(
            ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        made->Reset();
        made->SetName("Stone");
        EXPECT_TRUE(
            made->InitTexture(c.edge, c.edge, kTexFormatRGBA32, c.mips ? kTextureCreateMipMaps : 0, 1, 0));
        SharedTextureData* data = made->GetTextureData();
        // The i / 7 part makes the step between bytes uneven. Values wrap at 256: byte 20 is 260 +
        // 2 = 262, stored as 6.
        for (int32_t i = 0; i < data->GetImageSize(); ++i)
            data->GetData()[i] = uint8_t(i * 13 + i / 7);
        // Copied out now, because the texture is destroyed before the function returns.
        const std::vector<uint8_t> pixels(data->GetData(), data->GetData() + data->GetImageSize());
        // Set before the bytes are taken, so the flag and the stored filter end up in the file.
        made->SetIsReadable(false);
        made->SetFilterMode(c.storedFilter);
        SerializedFileWriter writer(15, false);
        writer.AddType(Texture2D::kClassID);
        // Object 1 in this file; the test asks the manager for the same number.
        writer.AddObject(1, SInt16(Texture2D::kClassID), StoredTexture2DBytes(*made));
        // With the original gone, the pixels the device receives later can come from the file
        // alone.
        DestroySingleObject(made);
        std::string error;
        EXPECT_TRUE(writer.WriteToFile(m_Root + "/textures.assets", nullptr, &error)) << error;
        return pixels;
    }

    TextureRecordingGfxDevice m_Device;
    std::string m_Root;
    bool m_OwnsFileSystem = false;
    bool m_OwnsManager = false;
    // Stays null until the test has loaded the texture, so TearDown can cope with a test that
    // stopped early.
    Texture2D* m_Texture = nullptr;
};

TEST_P(Texture2DReloadFromDiskTest, ReadsItsFileAgainAndKeepsTheRunTimeFilter)
{
    const ReloadCase& c = GetParam();
    ScriptedGraphicsCaps caps(c.npotSupport, 4096);
    const std::vector<uint8_t> pixels = WriteStoredTexture(c);
    PersistentManager& persistent = GetPersistentManager();
    const int32_t id = persistent.GetInstanceIDFromPathAndFileID("textures.assets", 1);
    m_Texture = static_cast<Texture2D*>(persistent.LoadObjectForPPtr(id));
    ASSERT_NE(m_Texture, nullptr);
    ASSERT_EQ(m_Texture->GetClassID(), Texture2D::kClassID);

    // Loading uploaded it and, not readable, it let its CPU data go.
    ASSERT_EQ(m_Device.m_Uploads.size(), c.uploadsPerLoad);
    EXPECT_EQ(m_Device.m_Uploads[0].texture, m_Texture->GetTextureID());
    // When a padded copy is sent as well, nothing is claimed about the bytes of the first upload
    // here; the reload is later compared with what this load sent.
    if (c.uploadsPerLoad == 1)
    {
        EXPECT_TRUE(m_Device.m_Uploads[0].data == pixels) << "the stored pixels as they are";
    }
    EXPECT_EQ(m_Texture->GetTextureData(), nullptr);
    EXPECT_FALSE(m_Texture->IsReadable());
    // A copy, since the device's own list is cleared before the reload and this is what the reload
    // is measured against.
    const std::vector<RecordedUpload> loaded = m_Device.m_Uploads;
    std::vector<TextureID> deviceTextures;
    for (const RecordedUpload& upload : loaded)
        deviceTextures.push_back(upload.texture);

    m_Texture->SetFilterMode(c.runTimeFilter);
    m_Device.m_Uploads.clear();
    // Also drops the settings recorded by the SetFilterMode call above, so the filter checked
    // below must have been sent during the reload.
    m_Device.m_Params.clear();
    m_Device.m_Deleted.clear();

    // A lost device asks for every texture again.
    ReloadDeviceResources(4);

    EXPECT_EQ(FindObjectInMemory(id), m_Texture) << "the same object was read again";
    // Sorted on both sides, because the order of deletion does not matter. Each device texture
    // must be deleted exactly once, the padded one included.
    std::vector<TextureID> deleted = m_Device.m_Deleted;
    std::sort(deleted.begin(), deleted.end());
    std::vector<TextureID> expectedDeleted = deviceTextures;
    std::sort(expectedDeleted.begin(), expectedDeleted.end());
    EXPECT_EQ(deleted, expectedDeleted);
    // Uploads are compared in order, unlike the deletions: the reload has to repeat the first load
    // step by step and under the same texture IDs.
    ASSERT_EQ(m_Device.m_Uploads.size(), loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_Device.m_Uploads[i].texture, loaded[i].texture);
        EXPECT_EQ(m_Device.m_Uploads[i].width, loaded[i].width);
        EXPECT_EQ(m_Device.m_Uploads[i].height, loaded[i].height);
        EXPECT_EQ(m_Device.m_Uploads[i].mipCount, loaded[i].mipCount);
        EXPECT_EQ(m_Device.m_Uploads[i].flags, 3u) << "a new device texture, not readable";
        EXPECT_TRUE(m_Device.m_Uploads[i].data == loaded[i].data) << "the stored pixels, not a fill";
    }
    // The device may see the stored settings with the awake step's upload; the run-time ones come
    // last, for the padded texture too.
    for (TextureID texture : deviceTextures)
    {
        SCOPED_TRACE(texture);
        EXPECT_EQ(LastParamsFor(m_Device, texture).filter, c.runTimeFilter);
    }
    EXPECT_EQ(m_Texture->GetSettings().m_FilterMode, c.runTimeFilter);
    EXPECT_TRUE(m_Texture->IsUploaded());
    EXPECT_EQ(m_Texture->GetTextureData(), nullptr)
        << "still not readable: the next reload reads the file again";
    // The message is built just when the check fails, so the index is not used on an empty list.
    EXPECT_TRUE(ReloadErrors().empty()) << ReloadErrors()[0];

    // And again: the second reload also goes to the file.
    m_Device.m_Uploads.clear();
    m_Device.m_Params.clear();
    // The CPU data was null after the first reload, so these pixels cannot be left over in memory.
    ReloadDeviceResources(4);
    ASSERT_EQ(m_Device.m_Uploads.size(), loaded.size());
    EXPECT_TRUE(m_Device.m_Uploads[0].data == loaded[0].data);
    EXPECT_EQ(LastParamsFor(m_Device, m_Texture->GetTextureID()).filter, c.runTimeFilter);
    EXPECT_TRUE(ReloadErrors().empty()) << ReloadErrors()[0];
}

// One upload for 4 x 4, two for 6 x 6, whose edge is not a power of two. The filters change in
// opposite directions (0 to 2 and 2 to 0), so a fixed filter value could not pass both cases. The
// names become part of the test names, where gtest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Texture2DReloadFromDiskTest,
                         testing::Values(ReloadCase{"AsStoredPointToTrilinear", 2, 4, false, 0, 2, 1},
                                         ReloadCase{"PaddedCopyTrilinearToPoint", 1, 6, true, 2, 0, 2}),
                         [](const testing::TestParamInfo<ReloadCase>& info)
                         { return std::string(info.param.name); });
} // namespace
