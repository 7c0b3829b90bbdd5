// cUIImageFromResources: while its object is on, its raw image shows the texture at its resource
// path (made white first); switched off it lets the texture go and clears the image.
#include "Game/World/tests/WorldTestSupport.h"

#include "Game/UI/UIHelpers.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"

namespace UITest
{
namespace
{
// SetUp reads the previous manager from this slot and then fills it, and TearDown puts the
// previous one back, so the three calls must share one index.
constexpr int kImageTestResourceManagerIndex = 12;
}

// Each test gets its own ResourceManager, holding one texture under "ui/wallpaper", in place of
// the previous manager. The loaders ask for "UI/Wallpaper", so the tests also rely on the lookup
// ignoring case.
class UIImageFromResourcesTest : public WorldScriptTest
{
protected:
    void SetUp() override
    {
        WorldScriptTest::SetUp();
        m_PreviousResources = ManagerPtrByIndex(kImageTestResourceManagerIndex);
        m_Texture = static_cast<Texture2D*>(
            ::Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Texture->Reset();
        // The ID outlives the texture: once a test has unloaded it, m_Texture dangles, while a
        // lookup by ID simply finds nothing.
        m_TextureID = m_Texture->GetInstanceID();
        StoredBytes bytes(false);
        bytes.U32(1);
        bytes.Text("ui/wallpaper").Reference(m_TextureID, 0);
        bytes.U32(0);
        m_Resources = static_cast<ResourceManager*>(
            ::Object::Produce(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ReadStoredBytes(*m_Resources, bytes.Get(), false);
        SetManagerPtrByIndex(kImageTestResourceManagerIndex, m_Resources);
    }
    void TearDown() override
    {
        // The base goes first, while this test's manager is still installed. The slot is then
        // restored before m_Resources is destroyed, so it never points at a destroyed manager.
        WorldScriptTest::TearDown();
        SetManagerPtrByIndex(kImageTestResourceManagerIndex, m_PreviousResources);
        DestroySingleObject(m_Resources);
        // The first test unloads the texture and the second leaves it alive; the lookup serves
        // both without a double destroy.
        if (::Object* texture = FindObjectInMemory(m_TextureID))
            DestroySingleObject(texture);
    }
    // A switched-off object with its raw image (tinted) and the loader over "UI/Wallpaper".
    cUIImageFromResources* MakeLoader(::GameObject*& object, bool unloadAll)
    {
        object = &Made("Wallpaper");
        // Switched off before the loader is added, so that its fields are filled in before the
        // first enable reads them.
        object->Deactivate();
        m_Image = Add<OrvexEngine::UI::RawImage>(*object);
        // Neither white nor opaque, so the colour check after loading can only pass if the loader
        // changed it.
        m_Image->set_color(OrvexEngine::Color{0.5f, 0.25f, 0.0f, 0.5f});
        cUIImageFromResources* loader = Add<cUIImageFromResources>(*object);
        loader->m_RawImage = m_Image;
        loader->m_ResourcePath = Managed::StringNew("UI/Wallpaper");
        loader->m_CallUnloadAll = unloadAll;
        return loader;
    }

    ResourceManager* m_Resources = nullptr;
    ::Object* m_PreviousResources = nullptr;
    Texture2D* m_Texture = nullptr;
    int32_t m_TextureID = 0;
    OrvexEngine::UI::RawImage* m_Image = nullptr;
};

TEST_F(UIImageFromResourcesTest, SwitchedOnItShowsTheResourceAndSwitchedOffItLetsItGo)
{
    ::GameObject* object = nullptr;
    MakeLoader(object, false);
    EXPECT_FALSE(m_Image->get_texture());

    object->Activate();
    ASSERT_TRUE(m_Image->get_texture());
    EXPECT_EQ(m_Image->get_texture()->GetInstanceID(), m_TextureID);
    const OrvexEngine::Color white = m_Image->get_color();
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.a, 1.0f);

    object->Deactivate();
    EXPECT_FALSE(m_Image->get_texture());
    EXPECT_EQ(FindObjectInMemory(m_TextureID), nullptr) << "the texture was unloaded";
}

TEST_F(UIImageFromResourcesTest, WithoutAResourceOrWithTheSwitchesOffNothingChanges)
{
    ::GameObject* object = nullptr;
    cUIImageFromResources* loader = MakeLoader(object, false);
    loader->m_ResourcePath = Managed::StringNew("UI/Missing");
    object->Activate();
    EXPECT_FALSE(m_Image->get_texture());
    object->Deactivate();

    // Changed while the object is off, so the next Activate is the first to see both values.
    loader->m_ResourcePath = Managed::StringNew("UI/Wallpaper");
    loader->m_LoadOnEnable = false;
    object->Activate();
    EXPECT_FALSE(m_Image->get_texture()) << "no load on enable";
    // A direct call loads even though m_LoadOnEnable is false; the switch governs only the enable.
    loader->Load();
    ASSERT_TRUE(m_Image->get_texture());
    loader->m_UnloadOnDisable = false;
    object->Deactivate();
    EXPECT_TRUE(m_Image->get_texture()) << "no unload on disable";
    EXPECT_NE(FindObjectInMemory(m_TextureID), nullptr);
}
} // namespace UITest
