// The screenshot's texture source: every live texture is listed with its instance ID, its bias is
// read, written and applied through the entry, an entry of a texture destroyed meanwhile answers
// defaults and is not listed again.
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotTextures.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Screenshot texture entries are checked against real Texture2D objects, with a device that only
// notes which textures had their sampling parameters set. The device installs itself on
// construction and puts the previous one back on destruction. Tests create textures through
// NewTexture, collect the entries, find their own by instance ID and compare what an entry reports
// or changes with the texture behind it.
class FilterRecordingGfxDevice : public GfxDevice
{
public:
    FilterRecordingGfxDevice() : m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr) { SetGfxDevice(this); }
    ~FilterRecordingGfxDevice() override { SetGfxDevice(m_Previous); }
    void SetTextureParams(TextureID texture, TextureDimension, int32_t, int32_t, int32_t, bool) override
    {
        m_Applied.push_back(texture);
    }
    std::vector<TextureID> m_Applied;

private:
    GfxDevice* m_Previous;
};

class ScreenshotTexturesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ObjectRegistryStaticInitialize();
        if (ClassInfoById(Texture::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        // The quality state is static and shared by all textures, so it is reset on both sides of
        // a test.
        Texture::ResetQualityState();
    }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        Texture::ResetQualityState();
    }
    Texture2D* NewTexture(bool mipMaps)
    {
        Object* made = ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        auto* texture = dynamic_cast<Texture2D*>(made);
        EXPECT_NE(texture, nullptr);
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, mipMaps ? kTextureCreateMipMaps : 0, 1, 0));
        m_Textures.push_back(texture);
        return texture;
    }
    // Collected lists may hold textures the test did not make, so entries are looked up by ID and
    // never by position; null means not listed.
    static ScreenshotTexture* Entry(const std::vector<ScreenshotTexture*>& entries, int32_t instanceID)
    {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](ScreenshotTexture* e) { return e->GetInstanceID() == instanceID; });
        return it != entries.end() ? *it : nullptr;
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it is the active
    // device for the whole life of the textures.
    FilterRecordingGfxDevice m_Device;
    std::vector<Texture2D*> m_Textures;
};

TEST_F(ScreenshotTexturesTest, ListsLiveTexturesAndReachesTheirSettings)
{
    Texture2D* mipmapped = NewTexture(true);
    Texture2D* flat = NewTexture(false);
    mipmapped->GetSettingsForEdit().m_MipBias = 0.5f;
    std::vector<ScreenshotTexture*> entries;
    CollectScreenshotTextures(entries);
    ScreenshotTexture* mipEntry = Entry(entries, mipmapped->GetInstanceID());
    ScreenshotTexture* flatEntry = Entry(entries, flat->GetInstanceID());
    ASSERT_NE(mipEntry, nullptr);
    ASSERT_NE(flatEntry, nullptr);
    EXPECT_TRUE(mipEntry->HasMipMaps());
    EXPECT_FALSE(flatEntry->HasMipMaps());
    EXPECT_EQ(mipEntry->GetDimension(), 2);
    EXPECT_FLOAT_EQ(mipEntry->GetMipMapBias(), 0.5f);
    mipEntry->SetMipMapBias(-1.5f);
    EXPECT_FLOAT_EQ(mipmapped->GetSettings().m_MipBias, -1.5f);
    // Creating the textures may already have set parameters; clearing here leaves only the call
    // made by ApplySettings to count.
    m_Device.m_Applied.clear();
    mipEntry->ApplySettings();
    ASSERT_EQ(m_Device.m_Applied.size(), 1u);
    EXPECT_EQ(m_Device.m_Applied[0], mipmapped->GetTextureID());
}

TEST_F(ScreenshotTexturesTest, AnEntryOfADestroyedTextureAnswersDefaults)
{
    Texture2D* texture = NewTexture(true);
    std::vector<ScreenshotTexture*> entries;
    CollectScreenshotTextures(entries);
    // The ID is saved now because the texture pointer must not be used once the object is
    // destroyed.
    const int32_t instanceID = texture->GetInstanceID();
    ScreenshotTexture* entry = Entry(entries, instanceID);
    ASSERT_NE(entry, nullptr);
    // The test destroys the texture itself, so it leaves the list first or TearDown would destroy
    // it a second time.
    m_Textures.clear();
    DestroySingleObject(texture);
    EXPECT_FALSE(entry->HasMipMaps());
    EXPECT_EQ(entry->GetDimension(), 0);
    // Writing through a dead entry has no result to compare; the test only needs it to return
    // normally.
    entry->SetMipMapBias(3.0f);
    m_Device.m_Applied.clear();
    entry->ApplySettings();
    EXPECT_TRUE(m_Device.m_Applied.empty());
    // The same vector is passed again, so the stale entry has to be gone from it after the second
    // collection.
    CollectScreenshotTextures(entries);
    EXPECT_EQ(Entry(entries, instanceID), nullptr);
}
} // namespace
