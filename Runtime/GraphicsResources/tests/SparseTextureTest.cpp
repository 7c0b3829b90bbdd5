// SparseTexture: the class table's line makes the real class; a stored description loads, answers
// its sizes and levels, never touches the device through unload and reload, and bad stored values
// are refused.
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SparseTexture.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A function-local static is built on first use, so the list exists whenever the callback runs.
std::vector<std::string>& SparseErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

void RecordSparseError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        SparseErrors().push_back(message);
}

// The stored form after the empty name's length: width, height, mip count, format, colour space,
// then the four settings.
struct StoredSparse
{
    // Stored copies this struct byte for byte, so the order of the fields is the stored order and
    // must not change. Nine fields of four bytes make 36 bytes without padding.
    int32_t width, height, mipCount, format, colorSpace;
    int32_t filter, aniso;
    float mipBias;
    int32_t wrap;
};

class SparseTextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureTestClasses();
        // Cleared before the callback is set, so each test counts only its own errors.
        SparseErrors().clear();
        SetLogCallback(&RecordSparseError, false);
        m_Sparse = MakeSparse();
    }
    void TearDown() override
    {
        DestroySingleObject(m_Sparse);
        SetLogCallback(nullptr, false);
    }
    static SparseTexture* MakeSparse()
    {
        Object* made = ProduceObject(SparseTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        // A dynamic_cast, because the object's real type is what is being checked; a static_cast
        // would accept a placeholder as well.
        auto* sparse = dynamic_cast<SparseTexture*>(made);
        EXPECT_NE(sparse, nullptr) << "the class table's line 171 made a placeholder";
        sparse->Reset();
        return sparse;
    }
    static std::vector<uint8_t> WriteSparse(SparseTexture& sparse)
    {
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        sparse.TransferStreamWrite(transfer);
        // Writing has to be completed before the length and the blocks are read.
        transfer.CompleteWriting();
        std::vector<uint8_t> bytes(writer.FileLength());
        // The writer keeps its bytes in blocks of kBlockSize, so byte i is found in block i /
        // kBlockSize at offset i % kBlockSize.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
        return bytes;
    }
    static void ReadSparse(SparseTexture& sparse, const std::vector<uint8_t>& bytes)
    {
        // The reader wants a pointer to writable memory, so it gets a copy, passed as one block as
        // long as the data. The copy must live until EndRead.
        std::vector<uint8_t> copy(bytes);
        uint8_t* block = copy.data();
        MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
        StreamReadTransfer transfer(0);
        transfer.SetupRead(cacher, 0, bytes.size());
        sparse.TransferStreamRead(transfer);
        // Every byte must be consumed. This holds for refused data too, because the refusal tests
        // read through this function.
        EXPECT_EQ(transfer.EndRead(), bytes.size());
    }
    static std::vector<uint8_t> Stored(const StoredSparse& fields)
    {
        // The four leading zero bytes are the length of the empty name; with the 36 bytes of
        // fields the stored form has 40.
        std::vector<uint8_t> bytes(4 + sizeof(StoredSparse), 0);
        std::memcpy(bytes.data() + 4, &fields, sizeof(fields));
        return bytes;
    }
    TextureRecordingGfxDevice m_Device;
    SparseTexture* m_Sparse = nullptr;
};

// An empty description still counts one level, so HasMipMap must be false at a count of 1. There
// are no pixels, so ExtractImage has to fail.
TEST_F(SparseTextureTest, NewDescriptionHasTheStartValues)
{
    EXPECT_EQ(m_Sparse->GetClassID(), 171);
    EXPECT_EQ(m_Sparse->GetDimension(), int(kTexDim2D));
    EXPECT_EQ(m_Sparse->GetDataWidth(), 0);
    EXPECT_EQ(m_Sparse->CountMipmaps(), 1);
    EXPECT_FALSE(m_Sparse->HasMipMap());
    EXPECT_EQ(m_Sparse->GetFormat(), kTexFormatARGB32);
    ImageReference out;
    EXPECT_FALSE(m_Sparse->ExtractImage(&out, 0));
}

TEST_F(SparseTextureTest, LoadsAnswersItsSizesAndWritesTheSameBytes)
{
    // Ten levels are the full chain of a 512 wide texture, from 512 down to 1.
    const std::vector<uint8_t> bytes = Stored({512, 256, 10, kTexFormatRGBA32, 1, 2, 4, 0.5f, 1});
    ReadSparse(*m_Sparse, bytes);
    EXPECT_TRUE(SparseErrors().empty());
    EXPECT_EQ(m_Sparse->GetDataWidth(), 512);
    EXPECT_EQ(m_Sparse->GetDataHeight(), 256);
    EXPECT_EQ(m_Sparse->GetGLWidth(), 512);
    EXPECT_EQ(m_Sparse->CountMipmaps(), 10);
    EXPECT_TRUE(m_Sparse->HasMipMap());
    EXPECT_EQ(m_Sparse->GetFormat(), kTexFormatRGBA32);
    EXPECT_EQ(m_Sparse->GetStoredColorSpace(), 1);
    EXPECT_EQ(m_Sparse->GetSettings().m_FilterMode, 2);
    EXPECT_FLOAT_EQ(m_Sparse->GetSettings().m_MipBias, 0.5f);
    // Comparing all bytes also covers the fields that have no check of their own above, such as
    // the anisotropy and the wrap mode.
    EXPECT_EQ(WriteSparse(*m_Sparse), bytes);
}

// Runs through load, upload, reload of all textures and unload, and expects neither an upload nor
// a delete on the device. The width read at the end shows that unloading keeps the description.
TEST_F(SparseTextureTest, UnloadAndReloadNeverTouchTheDevice)
{
    ReadSparse(*m_Sparse, Stored({64, 64, 7, kTexFormatRGBA32, 0, 1, 1, 0.0f, 0}));
    m_Sparse->AfterLoad(0);
    m_Sparse->UploadToGfxDevice();
    Texture::ReloadAll(true, true, true, false);
    m_Sparse->UnloadFromGfxDevice(true);
    EXPECT_FALSE(m_Sparse->HasDeviceTexture());
    EXPECT_TRUE(m_Device.m_Uploads.empty());
    EXPECT_TRUE(m_Device.m_Deleted.empty());
    EXPECT_EQ(m_Sparse->GetDataWidth(), 64);
}

struct BadSparseCase
{
    const char* name;
    StoredSparse fields;
};

class SparseTextureRefusalTest : public SparseTextureTest, public testing::WithParamInterface<BadSparseCase>
{
};

// One bad field refuses the whole description: sizes and level count are back at their start
// values, even where the stored width was fine. Exactly one error is logged, and the empty quotes
// in it are the empty name.
TEST_P(SparseTextureRefusalTest, BadStoredValuesAreRefusedWithTheName)
{
    ReadSparse(*m_Sparse, Stored(GetParam().fields));
    ASSERT_EQ(SparseErrors().size(), 1u);
    EXPECT_NE(SparseErrors()[0].find("SparseTexture '' has corrupt stored data"), std::string::npos);
    EXPECT_EQ(m_Sparse->GetDataWidth(), 0);
    EXPECT_EQ(m_Sparse->GetDataHeight(), 0);
    EXPECT_EQ(m_Sparse->CountMipmaps(), 1);
}

// Each row spoils a single field and keeps the others valid, so a failure points at one check.
// Forty levels are too many because a 64 x 64 texture has only 7, from 64 down to 1.
INSTANTIATE_TEST_SUITE_P(
    Fields, SparseTextureRefusalTest,
    testing::Values(BadSparseCase{"NegativeWidth", {-4, 64, 1, kTexFormatRGBA32, 0, 1, 1, 0.0f, 0}},
                    BadSparseCase{"HeightPastTheLimit", {64, 16385, 1, kTexFormatRGBA32, 0, 1, 1, 0.0f, 0}},
                    BadSparseCase{"NoLevels", {64, 64, 0, kTexFormatRGBA32, 0, 1, 1, 0.0f, 0}},
                    BadSparseCase{"TooManyLevels", {64, 64, 40, kTexFormatRGBA32, 0, 1, 1, 0.0f, 0}},
                    BadSparseCase{"UnknownFormat", {64, 64, 1, 23, 0, 1, 1, 0.0f, 0}}),
    [](const testing::TestParamInfo<BadSparseCase>& info) { return std::string(info.param.name); });
} // namespace
