// The RenderTexture and Screen internal calls: temporary textures through the pool (depth bits to
// depth formats, the returned wrapper, releases), the size and format getters, and the screen's
// requests with the full-screen request made only on a change.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Wrapper = ScriptingObjectPtr;
using GetTemporaryCall = Wrapper(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

// Exercises the registered RenderTexture and Screen calls against the real temporary buffer pool
// and a new ScreenManager for each test. SetUp installs hooks that map the RenderTexture class ID
// to its script class, and collects logged messages in a list. The tests resolve each call by
// name, pass it wrappers or plain numbers and then read the native side to see the effect.
// TearDown takes the log callback, the pool, the screen manager and the hooks away again.
ScriptingImagePtr g_EngineImage = nullptr;
// At file level because the log callback captures nothing; SetUp empties it for each test.
std::vector<std::string> g_Errors;

// Knows only the one class these tests wrap and answers null for any other ID.
ScriptingClassPtr ClassForClassID(int classID)
{
    return classID == RenderTexture::kClassID ? Managed::ClassOf<OrvexEngine::RenderTexture>() : nullptr;
}

class RenderTextureInternalCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static initialiser runs once per process, however many tests use the fixture. It
        // also fills g_EngineImage, which the engineImage hook returns.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_EngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterRenderTextureInternalCalls();
        RegisterScreenInternalCalls();
        // The braces zero every hook that is not assigned below.
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &ClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_EngineImage; };
        SetScriptingManagerHooks(&hooks);
        SetScreenManager(new ScreenManager());
        g_Errors.clear();
        SetLogCallback([](const std::string& message, const std::string&, int) { g_Errors.push_back(message); },
                       false);
    }
    void TearDown() override
    {
        // Removed first, so that messages from the teardown itself are not collected.
        SetLogCallback(nullptr, false);
        // The textures are destroyed while the pool that tracks them still exists.
        GetTempBufferPool().DestroyAll();
        DeleteTempBufferPool();
        SetScreenManager(nullptr);
        SetScriptingManagerHooks(nullptr);
    }
    // The cast is unchecked, so the wrapper has to belong to a RenderTexture.
    static RenderTexture* Native(Wrapper wrapper)
    {
        return static_cast<RenderTexture*>(GetCachedNativePointer(wrapper));
    }
};

TEST_F(RenderTextureInternalCallsTest, TemporaryTexturesComeFromThePool)
{
    auto* getTemporary = ResolveInternalCall<GetTemporaryCall>("OrvexEngine.RenderTexture::GetTemporary");
    struct Case
    {
        int depthBits, depthFormat;
    };
    // The values sit around the steps: negative and zero bits both give format 0, a single bit is
    // already enough for format 1, as is 16, and 24 gives format 2.
    for (const Case& c : {Case{-8, 0}, Case{0, 0}, Case{1, 1}, Case{16, 1}, Case{24, 2}})
    {
        Wrapper wrapper = getTemporary(128, 64, c.depthBits, kRTFormatARGB32, 0, 1);
        ASSERT_NE(wrapper, nullptr) << c.depthBits;
        RenderTexture* texture = Native(wrapper);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDepthFormat(), c.depthFormat) << c.depthBits;
        EXPECT_EQ(ResolveInternalCall<int32_t(Wrapper)>("OrvexEngine.RenderTexture::Internal_GetWidth")(wrapper), 128);
        EXPECT_EQ(ResolveInternalCall<int32_t(Wrapper)>("OrvexEngine.RenderTexture::Internal_GetHeight")(wrapper), 64);
        EXPECT_EQ(ResolveInternalCall<int32_t(Wrapper)>("OrvexEngine.RenderTexture::get_format")(wrapper),
                  int32_t(kRTFormatARGB32));
        ResolveInternalCall<void(Wrapper)>("OrvexEngine.RenderTexture::ReleaseTemporary")(wrapper);
    }
    // Five requests leave three textures because each was released before the next: -8 and 0
    // shared one, 1 and 16 shared another, and 24 had its own.
    EXPECT_EQ(GetTempBufferPool().GetFreeCount(), 3);
    // The scripts' requests are discardable: a texture taken again says so.
    Wrapper again = getTemporary(128, 64, 24, kRTFormatARGB32, 0, 1);
    EXPECT_TRUE(Native(again)->m_ContentsDiscardable);
    // A last argument of 3 is refused with null, where 1 was accepted for the same size and
    // format.
    EXPECT_EQ(getTemporary(128, 64, 24, kRTFormatARGB32, 0, 3), nullptr);

    // Releasing null is quietly ignored, as the empty error list shows.
    ResolveInternalCall<void(Wrapper)>("OrvexEngine.RenderTexture::ReleaseTemporary")(nullptr);
    EXPECT_TRUE(g_Errors.empty());
    ResolveInternalCall<void(Wrapper)>("OrvexEngine.RenderTexture::ReleaseTemporary")(again);
    // The first release returned the texture to the pool, so it no longer counts as taken and the
    // second one logs the error. Comparing the whole list also shows that the first was silent.
    ResolveInternalCall<void(Wrapper)>("OrvexEngine.RenderTexture::ReleaseTemporary")(again);
    EXPECT_EQ(g_Errors,
              std::vector<std::string>{"Attempting to release RenderTexture that were not gotten as a temp buffer"});
}

TEST_F(RenderTextureInternalCallsTest, ScreenCallsGoToTheScreenManager)
{
    ScreenManager& screen = GetScreenManager();
    screen.SetSize(640, 960);
    EXPECT_EQ(ResolveInternalCall<int32_t()>("OrvexEngine.Screen::get_width")(), 640);
    EXPECT_EQ(ResolveInternalCall<int32_t()>("OrvexEngine.Screen::get_height")(), 960);
    EXPECT_FLOAT_EQ(ResolveInternalCall<float()>("OrvexEngine.Screen::get_dpi")(), 0.0f);
    EXPECT_FALSE(ResolveInternalCall<bool()>("OrvexEngine.Screen::get_fullScreen")());

    ResolveInternalCall<void(int32_t, int32_t, bool, int32_t)>("OrvexEngine.Screen::SetResolution")(320, 480, true, 30);
    EXPECT_EQ(screen.GetRequestedWidth(), 320);
    EXPECT_EQ(screen.GetRequestedHeight(), 480);
    EXPECT_EQ(screen.GetRequestedFullScreen(), 1);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 30);
    // Handles the pending request and clears it, so the -1 below, meaning no request, is not a
    // leftover.
    screen.UpdateResolution();

    auto* setFullScreen = ResolveInternalCall<void(bool)>("OrvexEngine.Screen::set_fullScreen");
    setFullScreen(false); // equal to the current state: nothing requested
    EXPECT_EQ(screen.GetRequestedFullScreen(), -1);
    setFullScreen(true);
    EXPECT_EQ(screen.GetRequestedFullScreen(), 1);
    // False was skipped above, but now a request for full screen is pending, so it is a change and
    // is recorded as 0.
    setFullScreen(false);
    EXPECT_EQ(screen.GetRequestedFullScreen(), 0);
}
} // namespace
