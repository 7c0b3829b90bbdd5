// The scripts' GUIContent as the GUI natives see it: its text viewed in place, its image as the
// instance ID of a live texture, nothing for a wrapper whose texture went.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
ScriptingImagePtr g_GUIContentEngineImage = nullptr;

ScriptingClassPtr GUIContentTestClassForClassID(int classID)
{
    return classID == Texture2D::kClassID ? Managed::ClassOf<OrvexEngine::Texture2D>() : nullptr;
}

class GUIContentConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_GUIContentEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &GUIContentTestClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_GUIContentEngineImage; };
        SetScriptingManagerHooks(&hooks);
    }
    void TearDown() override { SetScriptingManagerHooks(nullptr); }
};

TEST_F(GUIContentConversionTest, TheTextIsAViewOfTheScriptStringAndTheImageItsTexture)
{
    OrvexEngine::GUIContent* content = OrvexEngine::GUIContent::New(Managed::StringNew("Play"));
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(texture);
    ASSERT_NE(wrapper, nullptr);
    content->m_Image = reinterpret_cast<OrvexEngine::Texture*>(wrapper);

    const GUIContent& native = GUIContent::TempFromManaged(content);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(native.m_Text.text), size_t(native.m_Text.length)),
              u"Play");
    EXPECT_FALSE(native.m_Text.owns);
    EXPECT_EQ(reinterpret_cast<const void*>(native.m_Text.text), reinterpret_cast<const void*>(content->m_Text->Chars()));
    EXPECT_EQ(native.m_Image, texture->GetInstanceID());

    // The texture goes: the wrapper stays, the image does not.
    DestroyObjectChecked(texture, false);
    EXPECT_EQ(GUIContent::TempFromManaged(content).m_Image, 0);

    // A null text and no image: empty content, no warning needed.
    content->m_Text = nullptr;
    content->m_Image = nullptr;
    const GUIContent& empty = GUIContent::TempFromManaged(content);
    EXPECT_EQ(empty.m_Text.length, 0);
    EXPECT_EQ(empty.m_Text.text, nullptr);
    EXPECT_EQ(empty.m_Image, 0);
}

// The shared content is reused by every conversion: a content whose text changed since the last
// call shows the new text, and a buffer a caller copied into the shared content is given up.
TEST_F(GUIContentConversionTest, EachConversionReadsTheContentAgain)
{
    OrvexEngine::GUIContent* content = OrvexEngine::GUIContent::New(Managed::StringNew("Play"));
    const GUIContent& first = GUIContent::TempFromManaged(content);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(first.m_Text.text), size_t(first.m_Text.length)),
              u"Play");

    content->m_Text = Managed::StringNew("Quit game");
    const GUIContent& second = GUIContent::TempFromManaged(content);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(second.m_Text.text), size_t(second.m_Text.length)),
              u"Quit game");

    GUIContent& shared = GUIContent::TempFromManaged(content);
    const uint16_t units[] = {u'a', u'b'};
    shared.m_Text.CopyString(units, 2);
    ASSERT_TRUE(shared.m_Text.owns);
    content->m_Text = Managed::StringNew("");
    const GUIContent& third = GUIContent::TempFromManaged(content);
    EXPECT_FALSE(third.m_Text.owns);
    EXPECT_EQ(third.m_Text.length, 0);
    EXPECT_EQ(reinterpret_cast<const void*>(third.m_Text.text), reinterpret_cast<const void*>(content->m_Text->Chars()));
}
} // namespace
