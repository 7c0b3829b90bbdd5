// The hand-over of textures read on the loading thread to the main thread: what the main thread
// uploads, a texture destroyed while queued, and the list held during large uploads so that the
// loader waits.
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
Texture2D* MakeQueuedTestTexture(int edge)
{
    EnsureTextureTestClasses();
    Texture2D* texture =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(edge, edge, kTexFormatRGBA32, 0, 1, 0));
    return texture;
}

// What the loading thread does after reading each texture.
void QueueOnALoadingThread(const std::vector<Texture2D*>& textures)
{
    std::thread loader([&] {
        for (Texture2D* texture : textures)
            texture->AfterLoadOnLoadingThread();
    });
    loader.join();
}

class Texture2DPendingUploadTest : public testing::Test
{
protected:
    void SetUp() override { Texture2D::UploadPendingTextures(); } // nothing left from another test
    TextureRecordingGfxDevice m_Device;
    ScriptedGraphicsCaps m_Caps{2, 4096};
};

TEST_F(Texture2DPendingUploadTest, TheMainThreadUploadsWhatTheLoaderQueuedSkippingDestroyedOnes)
{
    Texture2D* kept = MakeQueuedTestTexture(4);
    Texture2D* destroyed = MakeQueuedTestTexture(4);
    QueueOnALoadingThread({destroyed, kept});
    EXPECT_TRUE(m_Device.m_Uploads.empty()) << "nothing is uploaded on the loading thread";
    DestroySingleObject(destroyed);
    Texture2D::UploadPendingTextures();
    ASSERT_EQ(m_Device.m_Uploads.size(), 1u);
    EXPECT_EQ(m_Device.m_Uploads[0].texture, kept->GetTextureID());
    EXPECT_TRUE(kept->IsUploaded());
    // Its awake step does not upload it again.
    kept->AfterLoad(2);
    EXPECT_EQ(m_Device.m_Uploads.size(), 1u);
    Texture2D::UploadPendingTextures();
    EXPECT_EQ(m_Device.m_Uploads.size(), 1u) << "the list was emptied";
    DestroySingleObject(kept);
}

struct PendingSizeCase
{
    const char* name;
    int edge; // RGBA32, one texture
    bool loaderWaits;
};

class Texture2DPendingUploadSizeTest : public Texture2DPendingUploadTest,
                                       public testing::WithParamInterface<PendingSizeCase>
{
};

TEST_P(Texture2DPendingUploadSizeTest, AboveHalfAMegabyteTheLoaderWaits)
{
    Texture2D* texture = MakeQueuedTestTexture(GetParam().edge);
    QueueOnALoadingThread({texture});
    bool listFree = false;
    m_Device.m_DuringUpload = [&] {
        // Asked from another thread: the list is recursive for the main thread itself.
        std::thread probe([&] { listFree = Texture2D::IsPendingUploadListFree(); });
        probe.join();
    };
    Texture2D::UploadPendingTextures();
    m_Device.m_DuringUpload = nullptr;
    ASSERT_EQ(m_Device.m_Uploads.size(), 1u);
    EXPECT_EQ(listFree, !GetParam().loaderWaits);
    EXPECT_TRUE(Texture2D::IsPendingUploadListFree());
    DestroySingleObject(texture);
}

// 362 x 362 x 4 bytes is 524176, at most 512 KiB; 363 x 363 x 4 is 527076.
INSTANTIATE_TEST_SUITE_P(Cases, Texture2DPendingUploadSizeTest,
                         testing::Values(PendingSizeCase{"AtMost512KiB", 362, false},
                                         PendingSizeCase{"Above512KiB", 363, true}),
                         [](const testing::TestParamInfo<PendingSizeCase>& info) { return std::string(info.param.name); });
} // namespace
