// The built-in textures on the recording device: their pixels (attenuation, halo, dither masks,
// red's mip chain, the random rotation's own generator), the slots they are bound to with and
// without 3D textures, the default-texture table, one creation per process and the wait for a
// device; and the attenuation curve itself.
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/LightAttenuation.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/Texture3D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// A static behind a function, because the binder is a plain function pointer and cannot carry the
// fixture with it. It outlives each test, so SetUp empties it.
std::vector<std::pair<int, Texture*>>& BoundSlots()
{
    static std::vector<std::pair<int, Texture*>> slots;
    return slots;
}

// Keeps the calls in order, with repeats and null textures included, so that the tests can check
// the order and the count as well as the textures.
void RecordSlot(int slot, Texture* texture)
{
    BoundSlots().emplace_back(slot, texture);
}

// Gives each test fresh capabilities, an empty slot record and a new recording device, but creates
// no textures: a test first chooses the capabilities and then calls Create.
class BuiltinTexturesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureTestClasses();
        ResetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().npotSupport = 2;
        BoundSlots().clear();
        // Installed before any Create, since the slots are bound during creation and would
        // otherwise go unrecorded.
        SetBuiltinTexEnvBinder(&RecordSlot);
        m_Device = std::make_unique<TextureRecordingGfxDevice>();
    }
    void TearDown() override
    {
        // The textures go first, while the device that holds their uploads still exists.
        BuiltinTextures::DestroyForTests();
        SetBuiltinTexEnvBinder(nullptr);
        m_Device.reset();
        ResetGraphicsCaps();
    }
    // Sets the two capabilities before creating, because they decide the attenuation format and
    // whether volumes are made. The ASSERT leaves only this helper on failure, not the test that
    // called it.
    void Create(bool r16, bool volumes)
    {
        GetGraphicsCaps().supportsTextureFormat[kTexFormatR16] = r16;
        GetGraphicsCaps().has3DTextures = volumes;
        BuiltinTextures::Create();
        ASSERT_TRUE(BuiltinTextures::IsCreated());
    }
    // Points into the texture's own CPU data, so the result is valid only until DestroyForTests.
    // An unknown name gives null.
    static const uint8_t* Bytes(const char* name)
    {
        auto* texture = static_cast<Texture2D*>(FindBuiltinTexture(name));
        return texture != nullptr ? texture->GetTextureData()->GetData() : nullptr;
    }
    // Returns the first record for the slot. Null has two meanings: a slot bound to no texture
    // gives it quietly, while a slot never bound also fails the test.
    Texture* BoundTo(int slot) const
    {
        for (const auto& [bound, texture] : BoundSlots())
            if (bound == slot)
                return texture;
        ADD_FAILURE() << "slot " << slot << " was not bound";
        return nullptr;
    }

    std::unique_ptr<TextureRecordingGfxDevice> m_Device;
};

TEST_F(BuiltinTexturesTest, TheAttenuationCurveStartsAtOneAndEndsNearZeroInEitherFormat)
{
    struct Case
    {
        bool r16;
        int format;
        uint32_t first, last;
    };
    // Both formats store the same curve. Its last value is about 7 / 65535, or 0.0001, which R16
    // can still hold; scaled to 255 it is about 0.03 and becomes 0 in Alpha8.
    for (const Case& c : {Case{true, kTexFormatR16, 65535, 7}, Case{false, kTexFormatAlpha8, 255, 0}})
    {
        Create(c.r16, false);
        Texture2D* attenuation = GetAttenuationTexture();
        ASSERT_NE(attenuation, nullptr);
        EXPECT_EQ(attenuation->GetTextureFormat(), c.format);
        EXPECT_EQ(attenuation->GetSettings().m_WrapMode, 1);
        const uint8_t* bytes = attenuation->GetTextureData()->GetData();
        // Right for Alpha8, with one byte a texel. For R16 both values are replaced below by the
        // two-byte texels 0 and 1023, copied with memcpy so that no alignment is assumed.
        uint16_t first = bytes[0], last = bytes[1023];
        if (c.r16)
        {
            std::memcpy(&first, bytes, 2);
            std::memcpy(&last, bytes + 2 * 1023, 2);
        }
        EXPECT_EQ(first, c.first) << c.format;
        EXPECT_EQ(last, c.last) << c.format;
        // Create does nothing while the textures exist, so without this the second case would be
        // handed the R16 texture of the first.
        BuiltinTextures::DestroyForTests();
    }
}

TEST_F(BuiltinTexturesTest, TheHaloIsFullAtItsCentreAndEmptyAtItsCorners)
{
    Create(true, false);
    const uint8_t* halo = GetHaloTexture()->GetTextureData()->GetData();
    // The halo is 64 pixels wide with one byte each, so row 32, column 32 is byte 2080. The
    // corners are bytes 0, 63, 4032 and 4095.
    EXPECT_EQ(halo[32 * 64 + 32], 255);
    for (int corner : {0, 63, 63 * 64, 63 * 64 + 63})
        EXPECT_EQ(halo[corner], 0) << corner;
}

TEST_F(BuiltinTexturesTest, DitherBlocksSetOnePixelMorePastTheMiddleAndTheVolumeHoldsTheSameBytes)
{
    Create(true, true);
    const uint8_t* mask = Bytes("OrvexDitherMask2D");
    ASSERT_NE(mask, nullptr);
    // Counts the full pixels in one block of 16 consecutive bytes; block 8, for example, covers
    // bytes 128 to 143.
    auto setPixels = [mask](int block) {
        int count = 0;
        for (int j = 0; j < 16; ++j)
            count += mask[block * 16 + j] == 255;
        return count;
    };
    // The count equals the block number up to 7 and is one more from 8 on. That lets the scale
    // begin at an empty block and still end at a full one, 16 of 16, with only 16 blocks.
    for (const auto& [block, expected] : {std::pair{0, 0}, {7, 7}, {8, 9}, {15, 16}})
        EXPECT_EQ(setPixels(block), expected) << block;
    auto* volume = static_cast<Texture3D*>(FindBuiltinTexture("OrvexDitherMask3D"));
    ASSERT_NE(volume, nullptr);
    // 16 blocks of 16 bytes make the 256 compared here.
    EXPECT_EQ(std::memcmp(volume->GetData(), mask, 256), 0);
    EXPECT_EQ(volume->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(FindBuiltinTexture("OrvexDitherMask2D")->GetSettings().m_FilterMode, 0);
}

TEST_F(BuiltinTexturesTest, RedIsRedWithoutAlphaAtEveryMipLevel)
{
    Create(true, false);
    auto* red = static_cast<Texture2D*>(FindBuiltinTexture("OrvexRed"));
    ASSERT_NE(red, nullptr);
    // A 4 x 4 texture has levels of 4, 2 and 1 pixels a side.
    ASSERT_EQ(red->GetMipmapCount(), 3);
    for (int level = 0; level < 3; ++level)
    {
        std::vector<ColorRGBA32> pixels(16);
        ASSERT_TRUE(red->GetPixels32(level, pixels.data(), 16));
        // The buffer is sized for level 0, so for smaller levels only the first pixels are filled:
        // 16, 4 and 1 are checked.
        const int count = std::max(1, 4 >> level) * std::max(1, 4 >> level);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(pixels[i], ColorRGBA32(255, 0, 0, 0)) << level;
    }
}

TEST_F(BuiltinTexturesTest, TheRandomRotationDoesNotDependOnTheSharedGenerator)
{
    // A copy of the generator's state, put back after the second creation so that later tests draw
    // the numbers they would have drawn anyway.
    const RandomState saved = GetGlobalRandomState();
    SeedGlobalRandom(1);
    Create(true, false);
    // The bytes are copied, all 1024 of them, because the texture is destroyed before the second
    // table is made from a different seed.
    const std::vector<uint8_t> first(Bytes("OrvexRandomRotation"), Bytes("OrvexRandomRotation") + 16 * 16 * 4);
    BuiltinTextures::DestroyForTests();
    SeedGlobalRandom(987654321);
    Create(true, false);
    const std::vector<uint8_t> second(Bytes("OrvexRandomRotation"), Bytes("OrvexRandomRotation") + 16 * 16 * 4);
    GetGlobalRandomState() = saved;
    EXPECT_EQ(first, second);
    // A rotation table, not one colour: R and A carry the cosine, B and G the sine and its negation.
    bool varies = false;
    // Compares each later pixel with the first; one difference is enough.
    for (size_t i = 4; i < first.size(); i += 4)
        varies = varies || std::memcmp(first.data(), first.data() + i, 4) != 0;
    EXPECT_TRUE(varies);
    for (size_t i = 0; i < first.size(); i += 4)
    {
        EXPECT_EQ(first[i], first[i + 3]) << i;
        // A value and its negation, mapped to 0..255, mirror each other: 200 goes with 55.
        // Rounding each one separately can move the sum by one.
        EXPECT_NEAR(int(first[i + 1]) + int(first[i + 2]), 255, 1) << i;
    }
}

TEST_F(BuiltinTexturesTest, SlotsDefaultsAndVolumesFollowTheDevicesCapabilities)
{
    for (bool volumes : {false, true})
    {
        // Records from the previous round would be found first by BoundTo and would spoil the
        // count.
        BoundSlots().clear();
        Create(true, volumes);
        // Together with the loop below this shows that each slot is bound exactly once, in
        // ascending order, even when it has no texture to offer.
        ASSERT_EQ(BoundSlots().size(), size_t(kBuiltinTexEnvSlotCount)) << volumes;
        for (int slot = 0; slot < kBuiltinTexEnvSlotCount; ++slot)
            EXPECT_EQ(BoundSlots()[slot].first, slot);
        EXPECT_EQ(BoundTo(0), GetWhiteTexture());
        EXPECT_EQ(BoundTo(7), FindBuiltinTexture("OrvexNormalMap"));
        EXPECT_EQ(BoundTo(13), GetBlackTexture());
        EXPECT_EQ(BoundTo(16), FindBuiltinTexture("OrvexDitherMask2D"));
        EXPECT_EQ(BoundTo(19), GetBlackCubeTexture());
        // Without volumes slot 15 is still bound, to null. Had it been left out, BoundTo would
        // report a failure.
        EXPECT_EQ(BoundTo(15), volumes ? FindBuiltinTexture("OrvexDitherMask3D") : nullptr);
        EXPECT_EQ(FindBuiltinTexture("OrvexDefault3D") != nullptr, volumes);

        const TextureID default2D = FindBuiltinTexture("OrvexDefault2D")->GetTextureID();
        // An ID of 0 stands for no texture. Ruling it out here keeps the comparisons below from
        // passing on two missing textures.
        EXPECT_NE(default2D, 0u);
        // Index 5 shares the texture of index 2, and index 4 has the cube. Index 3 is filled only
        // when volumes exist, and index 1 has no default.
        EXPECT_EQ(GetDefaultTextureID(2), default2D);
        EXPECT_EQ(GetDefaultTextureID(5), default2D);
        EXPECT_EQ(GetDefaultTextureID(4), FindBuiltinTexture("OrvexDefaultCube")->GetTextureID());
        EXPECT_EQ(GetDefaultTextureID(3), volumes ? FindBuiltinTexture("OrvexDefault3D")->GetTextureID() : 0u);
        EXPECT_EQ(GetDefaultTextureID(1), 0u);
        EXPECT_EQ(GetBlackCubeTextureID(), GetBlackCubeTexture()->GetTextureID());
        EXPECT_EQ(GetBlackTexture()->GetHideFlags(), 61);
        EXPECT_STREQ(GetWhiteTexture()->GetName(), "OrvexWhite");
        BuiltinTextures::DestroyForTests();
    }
}

// Creation is guarded, so calling it again must not upload, replace a texture, change an ID or
// bind a slot a second time.
TEST_F(BuiltinTexturesTest, ASecondCreateChangesNothing)
{
    Create(true, false);
    const size_t uploads = m_Device->m_Uploads.size() + m_Device->m_CubeUploads.size();
    Texture2D* white = GetWhiteTexture();
    const TextureID whiteID = white->GetTextureID();
    BuiltinTextures::Create();
    EXPECT_EQ(m_Device->m_Uploads.size() + m_Device->m_CubeUploads.size(), uploads);
    EXPECT_EQ(GetWhiteTexture(), white);
    EXPECT_EQ(white->GetTextureID(), whiteID);
    EXPECT_EQ(BoundSlots().size(), size_t(kBuiltinTexEnvSlotCount));
}

// With no device, CreateAtGraphicsStart only registers Create on didInitializeGraphics. The test
// supplies a device and fires the callback itself, which must then build and upload the textures.
TEST_F(BuiltinTexturesTest, WithoutADeviceTheyWaitForTheEndOfTheGraphicsStart)
{
    m_Device.reset();
    BuiltinTextures::CreateAtGraphicsStart();
    EXPECT_FALSE(BuiltinTextures::IsCreated());
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    m_Device = std::make_unique<TextureRecordingGfxDevice>();
    GlobalCallbacks::Get().didInitializeGraphics.Invoke();
    // The callback list is global and would outlast this test, so a later Invoke in the same
    // process would create the textures again.
    GlobalCallbacks::Get().didInitializeGraphics.Unregister(&BuiltinTextures::Create);
    EXPECT_TRUE(BuiltinTextures::IsCreated());
    ASSERT_NE(GetWhiteTexture(), nullptr);
    EXPECT_FALSE(m_Device->m_Uploads.empty());
}

TEST(LightAttenuationTest, FallsFromOneAndFadesToZeroAtTheRange)
{
    struct Case
    {
        float d, expected;
    };
    // The expected values fit 1 / (1 + 25 d), multiplied beyond 0.64 by a fade that falls linearly
    // to 0 at 1. At 0.82 the divisor is 21.5 and the fade is (1 - 0.82) / 0.36 = 0.5.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{0.64f, 1.0f / 17.0f}, Case{0.82f, 0.5f / 21.5f}, Case{1.0f, 0.0f},
                          Case{2.0f, 0.0f}})
        EXPECT_NEAR(LightAttenuation(c.d), c.expected, 1e-6f) << c.d;
    // The loop allows a small error; at the end of the range the result has to be exactly zero.
    EXPECT_EQ(LightAttenuation(1.0f), 0.0f);
}
} // namespace
