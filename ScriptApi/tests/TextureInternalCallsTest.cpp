/*
 * Runs the Texture and Texture2D internal calls the way scripts reach them: by name, through
 * ResolveInternalCall, with a managed wrapper as self. The fixture registers classes and calls,
 * installs manager hooks and a log callback, and undoes the last two after the test. Tests create
 * textures through Internal_Create and compare what the calls answer with the native Texture2D
 * cached in the wrapper. Refusals arrive as managed exceptions, which CatchRaise turns into a
 * class name and message to compare.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using TextureWrapper = ScriptingObjectPtr;
using CreateCall = void(TextureWrapper, int32_t, int32_t, int32_t, bool, bool, intptr_t);

// Looks the call up again on each use. The caller spells out the whole signature, and it has to
// match the registered one, because the returned pointer is called directly.
template <typename Signature> Signature* TextureCall(const char* name)
{
    return ResolveInternalCall<Signature>(name);
}

// Filled once by SetUp. It is a global because the engineImage hook is a lambda without captures
// and cannot carry the image itself.
ScriptingImagePtr g_TextureEngineImage = nullptr;

ScriptingClassPtr TextureClassForClassID(int classID)
{
    return classID == Texture2D::kClassID ? Managed::ClassOf<OrvexEngine::Texture2D>() : nullptr;
}

std::vector<std::string>& TextureCallErrors()
{
    // Static, since the log callback is a plain function pointer with no state of its own. The
    // list outlives a test, so SetUp has to empty it.
    static std::vector<std::string> errors;
    return errors;
}

void RecordTextureCallLog(const std::string& message, const std::string&, int)
{
    TextureCallErrors().push_back(message);
}

class TextureInternalCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The initialiser of a static local runs once per process, so the classes are registered
        // for the first test alone, while the calls, hooks and log callback below are set for
        // every test.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_TextureEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterTextureInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &TextureClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_TextureEngineImage; };
        SetScriptingManagerHooks(&hooks);
        TextureCallErrors().clear();
        SetLogCallback(&RecordTextureCallLog, true);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, true);
        // A wrapper without a native pointer, such as one whose creation raised, is skipped. The
        // hooks are removed after the loop, so they are still in place while objects are
        // destroyed.
        for (TextureWrapper wrapper : m_Wrappers)
            if (Object* texture = static_cast<Object*>(GetCachedNativePointer(wrapper)))
                DestroyObjectChecked(texture, false);
        SetScriptingManagerHooks(nullptr);
    }

    // A texture made by the script-side constructor, with its wrapper.
    TextureWrapper NewTexture(int32_t width, int32_t height, int32_t format, bool mipmap, bool linear)
    {
        TextureWrapper wrapper = ScriptingObjectNew(Managed::ClassOf<OrvexEngine::Texture2D>());
        m_Wrappers.push_back(wrapper);
        TextureCall<CreateCall>("OrvexEngine.Texture2D::Internal_Create")(wrapper, width, height, format, mipmap,
                                                                          linear, 0);
        return wrapper;
    }
    // The cast is unchecked, so it holds only for wrappers bound to a Texture2D; an unbound one
    // gives null.
    static Texture2D* Native(TextureWrapper wrapper) { return static_cast<Texture2D*>(GetCachedNativePointer(wrapper)); }

    std::vector<TextureWrapper> m_Wrappers;
};

TEST_F(TextureInternalCallsTest, CreateBindsATextureTheTextureCallsRead)
{
    TextureWrapper wrapper = NewTexture(64, 32, kTexFormatRGBA32, true, false);
    Texture2D* texture = Native(wrapper);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetClassID(), Texture2D::kClassID);
    EXPECT_NE(texture->GetInstanceID(), 0);
    EXPECT_EQ(FindObjectInMemory(texture->GetInstanceID()), texture);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_EQ(texture->GetStoredColorSpace(), 1); // not linear: sRGB texels
    EXPECT_EQ(TextureCall<int32_t(TextureWrapper)>("OrvexEngine.Texture::Internal_GetWidth")(wrapper), 64);
    EXPECT_EQ(TextureCall<int32_t(TextureWrapper)>("OrvexEngine.Texture::Internal_GetHeight")(wrapper), 32);
    TextureCall<void(TextureWrapper, int32_t)>("OrvexEngine.Texture::set_filterMode")(wrapper, 0);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);

    // Both flags are the reverse of the first texture's: true/false there, false/true here. If
    // mipmap and linear were swapped on the way in, the checks on either texture would fail.
    TextureWrapper linear = NewTexture(4, 4, kTexFormatAlpha8, false, true);
    EXPECT_EQ(Native(linear)->GetStoredColorSpace(), 0);
    EXPECT_FALSE(Native(linear)->HasMipMap());
    EXPECT_TRUE(TextureCallErrors().empty());
}

struct RefusedCreation
{
    const char* name;
    int32_t width, height, format;
};

class TextureRefusedCreateTest : public TextureInternalCallsTest,
                                 public ::testing::WithParamInterface<RefusedCreation>
{
};

TEST_P(TextureRefusedCreateTest, RaisesAndLeavesNoObject)
{
    const RefusedCreation& c = GetParam();
    const size_t liveBefore = GetLiveObjectCount();
    // Made directly and not through NewTexture, so TearDown does not know this wrapper. The checks
    // below require that it stays unbound.
    TextureWrapper wrapper = ScriptingObjectNew(Managed::ClassOf<OrvexEngine::Texture2D>());
    const Raised raised = CatchRaise([&] {
        TextureCall<CreateCall>("OrvexEngine.Texture2D::Internal_Create")(wrapper, c.width, c.height, c.format, false,
                                                                          false, 0);
    });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(raised.className, "OrvexException");
    EXPECT_EQ(raised.message, "Failed to create texture because of invalid parameters.");
    EXPECT_EQ(GetCachedNativePointer(wrapper), nullptr);
    EXPECT_EQ(GetLiveObjectCount(), liveBefore);
}

// Each case spoils one parameter and keeps the others at values accepted elsewhere: the Apply test
// creates a 4 by 4 RGBA32 texture without error. A refusal can therefore be put down to the
// spoiled value.
INSTANTIATE_TEST_SUITE_P(Parameters, TextureRefusedCreateTest,
                         ::testing::Values(RefusedCreation{"TooWide", 16385, 4, kTexFormatRGBA32},
                                           RefusedCreation{"NegativeHeight", 4, -1, kTexFormatRGBA32},
                                           RefusedCreation{"Format23", 4, 4, 23},
                                           RefusedCreation{"Format37", 4, 4, 37}),
                         [](const ::testing::TestParamInfo<RefusedCreation>& info) { return std::string(info.param.name); });

TEST_F(TextureInternalCallsTest, ApplyOfAnUnreadableTextureRaisesWithItsName)
{
    TextureWrapper wrapper = NewTexture(4, 4, kTexFormatRGBA32, false, false);
    Texture2D* texture = Native(wrapper);
    texture->SetName("hud");
    auto* apply = TextureCall<void(TextureWrapper, bool, bool)>("OrvexEngine.Texture2D::Apply");
    // The last argument gives up readability: after (false, true) the texture is neither readable
    // nor reloadable. This call must itself succeed, since the texture is still readable when it
    // starts.
    EXPECT_FALSE(CatchRaise([&] { apply(wrapper, false, true); }).raised);
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_TRUE(texture->IsUnreloadable());

    // Passes false for that argument, so the exception comes from the state the first call left.
    // The message quotes the name set above.
    const Raised raised = CatchRaise([&] { apply(wrapper, true, false); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(raised.className, "OrvexException");
    EXPECT_EQ(raised.message, "Texture 'hud' is not readable, the texture memory can not be accessed from scripts. "
                              "You can make the texture readable in the Texture Import Settings.");
}

TEST_F(TextureInternalCallsTest, ANullWrapperRaisesNullReference)
{
    const Raised width = CatchRaise([] { TextureCall<int32_t(TextureWrapper)>("OrvexEngine.Texture::Internal_GetWidth")(nullptr); });
    EXPECT_EQ(width.className, "NullReferenceException");
    const Raised apply =
        CatchRaise([] { TextureCall<void(TextureWrapper, bool, bool)>("OrvexEngine.Texture2D::Apply")(nullptr, false, false); });
    EXPECT_EQ(apply.className, "NullReferenceException");
}
} // namespace
