// The temporary render-texture pool: names, reuse by exact description, the age limit of the
// collection, sizes taken from the current camera, the requests that give nothing, foreign
// releases and the clean-up.
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/tests/RenderTextureTestSupport.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Object.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// These tests drive a fresh pool through Get, which fixes the format and the third argument, so
// requests differ only in size, samples, flags and read-write mode. SetUp installs CameraRect as
// the camera hook and turns this flag off; a test that needs a camera turns it on before it calls
// Get. What the pool did is judged by its taken, free and created counts, by object lookups
// through instance IDs, and by what the recording device and the log collected.
bool s_HasCamera = false;

// Returning false leaves out unwritten and stands for having no current camera. Otherwise the
// rectangle starts at the origin and has unequal sides, so a mix-up of width and height would
// show.
bool CameraRect(int32_t out[4])
{
    if (!s_HasCamera)
        return false;
    out[0] = 0;
    out[1] = 0;
    out[2] = 1024;
    out[3] = 768;
    return true;
}

class TempBufferPoolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureTestClasses();
        s_HasCamera = false;
        RenderTargetHooks hooks;
        hooks.currentCameraPixelRect = &CameraRect;
        SetRenderTargetHooks(&hooks);
    }
    void TearDown() override
    {
        // The textures go while the hooks and the recording device still exist, because TearDown
        // runs before the fixture's members are destroyed.
        m_Pool.DestroyAll();
        SetRenderTargetHooks(nullptr);
    }
    RenderTexture* Get(int width, int height, int antiAliasing = 1, uint32_t flags = 0, int readWrite = 0)
    {
        return m_Pool.GetTempBuffer(width, height, 2, kRTFormatARGB32, flags, readWrite, antiAliasing);
    }
    // Looks the object up by ID, so a test can ask about a texture that may be gone without
    // touching its pointer. The ID has to be read while the texture still lives.
    static bool Alive(int32_t instanceID) { return FindObjectInMemory(instanceID) != nullptr; }

    // Members are destroyed in reverse order, so the pool goes first, while the device and the log
    // are still there.
    RenderTextureCaps m_Caps;
    RenderTextureRecordingDevice m_Device;
    RenderTextureLog m_Log;
    TempBufferPool m_Pool;
};

TEST_F(TempBufferPoolTest, EqualRequestsWithoutReleaseGetTwoNamedTextures)
{
    RenderTexture* a = Get(256, 256);
    RenderTexture* b = Get(256, 256);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // The number in the name counts up with each texture made, so two requests of equal size still
    // get different names.
    EXPECT_STREQ(a->GetName(), "TempBuffer 1 256x256");
    EXPECT_STREQ(b->GetName(), "TempBuffer 2 256x256");
    EXPECT_EQ(a->GetHideFlags(), 61);
    EXPECT_FALSE(a->IsCreated()); // surfaces come with the first activation
    EXPECT_EQ(m_Pool.GetTakenCount(), 2);
}

TEST_F(TempBufferPoolTest, AReturnedTextureIsTakenAgainByTheSameDescriptionOnly)
{
    RenderTexture* first = Get(256, 256);
    ASSERT_TRUE(first->Create());
    // A value other than the pool's own, so that the check for 1 after the reuse proves a reset.
    first->GetSettingsForEdit().m_FilterMode = 2;
    m_Pool.ReleaseTempBuffer(first);
    EXPECT_EQ(m_Pool.GetFreeCount(), 1);

    // With 4 samples instead of 1 the free texture doesn't match, so a new one is made and the
    // free one stays for the next request.
    RenderTexture* otherSamples = Get(256, 256, 4);
    EXPECT_NE(otherSamples, first);
    RenderTexture* again = Get(256, 256);
    EXPECT_EQ(again, first);
    EXPECT_EQ(m_Pool.GetFreeCount(), 0);
    // Its sampling settings start again from the pool's (clamped, no anisotropy); its surfaces stay.
    EXPECT_EQ(again->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(again->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(again->GetSettings().m_Aniso, 0);
    EXPECT_TRUE(again->IsCreated());
    // The first texture and the one with 4 samples; the reuse adds nothing to the count.
    EXPECT_EQ(m_Pool.GetCreatedCount(), 2);
}

TEST_F(TempBufferPoolTest, TheCollectionKeepsAReturnedTextureForFifteenFrames)
{
    RenderTexture* texture = Get(128, 128);
    const int32_t id = texture->GetInstanceID();
    m_Pool.ReleaseTempBuffer(texture);
    // Each call ages the free texture by one step. With a limit of 15 it survives calls 1 to 15
    // and goes in call 16, below.
    for (int frame = 0; frame < 15; ++frame)
    {
        m_Pool.GarbageCollect(15);
        ASSERT_TRUE(Alive(id)) << "collection " << frame + 1;
    }
    m_Pool.GarbageCollect(15);
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(m_Pool.GetFreeCount(), 0);
}

TEST_F(TempBufferPoolTest, CollectingWithZeroEmptiesTheFreeList)
{
    RenderTexture* a = Get(64, 64);
    RenderTexture* b = Get(32, 32);
    // Never released, so it shows that a collection leaves taken textures alone even with a limit
    // of zero.
    RenderTexture* taken = Get(16, 16);
    const int32_t ids[] = {a->GetInstanceID(), b->GetInstanceID()};
    m_Pool.ReleaseTempBuffer(a);
    m_Pool.ReleaseTempBuffer(b);
    m_Pool.GarbageCollect(0);
    EXPECT_FALSE(Alive(ids[0]));
    EXPECT_FALSE(Alive(ids[1]));
    EXPECT_TRUE(Alive(taken->GetInstanceID()));
    EXPECT_EQ(m_Pool.GetFreeCount(), 0);
}

TEST_F(TempBufferPoolTest, SidesOfZeroOrLessComeFromTheCurrentCamera)
{
    // One side of zero is enough to need the camera, although the other side is valid.
    EXPECT_EQ(Get(0, 256), nullptr); // no camera
    s_HasCamera = true;
    // A negative side divides the camera's size: 1024 / 2 = 512 and 768 / 2 = 384.
    RenderTexture* half = Get(-2, -2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetWidth(), 512);
    EXPECT_EQ(half->GetHeight(), 384);
    // As soon as one side is zero, the other isn't used as given: the height becomes the camera's
    // 768, not 256.
    RenderTexture* full = Get(0, 256);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetWidth(), 1024);
    EXPECT_EQ(full->GetHeight(), 768);
}

TEST_F(TempBufferPoolTest, ImpossibleRequestsGiveNothingWithoutAMessage)
{
    struct Case
    {
        int width, height, antiAliasing;
        uint32_t flags;
    };
    // With a camera present, the 0x0 case can't fail merely for want of one; its sides would come
    // out as 1024x768, which is no cube face.
    s_HasCamera = true;
    // The other cases are a square whose side is no power of two, a power-of-two size that isn't
    // square, and a sample count of 3.
    for (const Case& c : {Case{0, 0, 1, kTempBufferCubeMap}, Case{300, 300, 1, kTempBufferCubeMap},
                          Case{256, 128, 1, kTempBufferCubeMap}, Case{256, 256, 3, 0u}})
        EXPECT_EQ(Get(c.width, c.height, c.antiAliasing, c.flags), nullptr) << c.width << "x" << c.height;
    EXPECT_TRUE(m_Log.Errors().empty());
    EXPECT_EQ(m_Pool.GetCreatedCount(), 0);
    // A valid cube request succeeds, so the flag alone isn't what made the earlier ones fail.
    RenderTexture* cube = Get(256, 256, 1, kTempBufferCubeMap);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), int(kTexDimCUBE));
}

TEST_F(TempBufferPoolTest, ASecondReleaseIsReported)
{
    RenderTexture* texture = Get(64, 64);
    m_Pool.ReleaseTempBuffer(texture);
    EXPECT_TRUE(m_Log.Errors().empty());
    m_Pool.ReleaseTempBuffer(texture);
    EXPECT_EQ(m_Log.Errors(),
              std::vector<std::string>{"Attempting to release RenderTexture that were not gotten as a temp buffer"});
    // The texture is still listed once; a second entry would let two later requests receive the
    // same texture.
    EXPECT_EQ(m_Pool.GetFreeCount(), 1);
    // Releasing null is silently ignored, so the error count stays at 1.
    m_Pool.ReleaseTempBuffer(nullptr);
    EXPECT_EQ(m_Log.Errors().size(), 1u);
}

TEST_F(TempBufferPoolTest, AReusedDiscardableTextureDropsItsContents)
{
    RenderTexture* texture = Get(64, 64, 1, kTempBufferContentsDiscardable);
    // A newly made texture isn't marked; the mark and the discards come with the reuse.
    EXPECT_FALSE(texture->m_ContentsDiscardable);
    // Get makes no surfaces, so without this call there would be nothing to discard.
    ASSERT_TRUE(texture->Create());
    m_Pool.ReleaseTempBuffer(texture);
    ASSERT_EQ(Get(64, 64, 1, kTempBufferContentsDiscardable), texture);
    EXPECT_TRUE(texture->m_ContentsDiscardable);
    EXPECT_EQ(m_Device.m_Discards.size(), 2u); // colour and depth
}

TEST_F(TempBufferPoolTest, GammaSpaceSRGBRequestsFindTheirTextures)
{
    RenderTexture* texture = Get(64, 64, 1, 0, kRTReadWriteSRGB);
    m_Pool.ReleaseTempBuffer(texture);
    EXPECT_EQ(Get(64, 64, 1, 0, kRTReadWriteSRGB), texture);
    // The second request was matched with the released texture. A lookup that compared the sRGB
    // mode in another form than the pool keeps would make a second one.
    EXPECT_EQ(m_Pool.GetCreatedCount(), 1);
}

TEST_F(TempBufferPoolTest, DestroyAllDestroysTakenAndFreeTextures)
{
    RenderTexture* taken = Get(64, 64);
    RenderTexture* free = Get(32, 32);
    const int32_t ids[] = {taken->GetInstanceID(), free->GetInstanceID()};
    // Only the taken texture gets surfaces, so the zero checks on the device below depend on it
    // being released too.
    ASSERT_TRUE(taken->Create());
    m_Pool.ReleaseTempBuffer(free);
    // TearDown calls this again, so it must also work on an emptied pool.
    m_Pool.DestroyAll();
    EXPECT_FALSE(Alive(ids[0]));
    EXPECT_FALSE(Alive(ids[1]));
    EXPECT_EQ(m_Pool.GetTakenCount() + m_Pool.GetFreeCount(), 0);
    EXPECT_EQ(m_Device.m_LiveSurfaces, 0);
    EXPECT_EQ(m_Device.GetRenderTextureMemory(), 0);
}

TEST_F(TempBufferPoolTest, ATextureDestroyedElsewhereIsSkippedAndCollected)
{
    RenderTexture* texture = Get(64, 64);
    m_Pool.ReleaseTempBuffer(texture);
    // The pool isn't told, so its free list still holds an entry for a texture that no longer
    // exists.
    DestroySingleObject(texture);
    RenderTexture* fresh = Get(64, 64);
    ASSERT_NE(fresh, nullptr);
    // The new object may get the old address, so the count, not a pointer comparison, proves that
    // a second texture was made.
    EXPECT_EQ(m_Pool.GetCreatedCount(), 2);
    m_Pool.GarbageCollect(0);
    EXPECT_EQ(m_Pool.GetFreeCount(), 0);
}
} // namespace
