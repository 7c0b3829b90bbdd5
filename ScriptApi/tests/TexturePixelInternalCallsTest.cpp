// Texture2D's pixel calls as scripts reach them: the bilinear sample through the hidden result,
// the readability exception before the screen-reading switch, the security exception, and the
// white texture's wrapper (null until the built-ins exist).
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/ScreenReadingAllowed.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using Wrapper = ScriptingObjectPtr;

ScriptingImagePtr g_PixelEngineImage = nullptr;

ScriptingClassPtr PixelClassForClassID(int classID)
{
    return classID == Texture2D::kClassID ? Managed::ClassOf<OrvexEngine::Texture2D>() : nullptr;
}

class TexturePixelInternalCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_PixelEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        // NewTexture resolves Internal_Create, which this first set registers; the pixel calls
        // under test come from the second.
        RegisterTextureInternalCalls();
        RegisterTexturePixelInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &PixelClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_PixelEngineImage; };
        SetScriptingManagerHooks(&hooks);
    }
    void TearDown() override
    {
        // The switch is global and one test turns it off. Restoring it here also covers a test
        // that stops early, so later tests do not inherit the refusal.
        SetScreenReadingAllowed(true);
        for (Wrapper wrapper : m_Wrappers)
            if (Object* texture = static_cast<Object*>(GetCachedNativePointer(wrapper)))
                DestroyObjectChecked(texture, false);
        SetScriptingManagerHooks(nullptr);
    }
    // Creates without mipmaps and with linear off. The wrapper is stored before the call, so
    // TearDown visits it even when creation raises, and then skips it for having no native
    // pointer.
    Wrapper NewTexture(int32_t width, int32_t height, int32_t format)
    {
        Wrapper wrapper = ScriptingObjectNew(Managed::ClassOf<OrvexEngine::Texture2D>());
        m_Wrappers.push_back(wrapper);
        ResolveInternalCall<void(Wrapper, int32_t, int32_t, int32_t, bool, bool, intptr_t)>(
            "OrvexEngine.Texture2D::Internal_Create")(wrapper, width, height, format, false, false, 0);
        return wrapper;
    }
    static Texture2D* Native(Wrapper wrapper) { return static_cast<Texture2D*>(GetCachedNativePointer(wrapper)); }

    std::vector<Wrapper> m_Wrappers;
};

using ReadPixelsCall = void(Wrapper, OrvexEngine::Rect*, int32_t, int32_t, bool);

TEST_F(TexturePixelInternalCallsTest, GetPixelBilinearAnswersThroughTheHiddenResult)
{
    Wrapper wrapper = NewTexture(2, 2, kTexFormatRGBA32);
    uint8_t* texels = Native(wrapper)->GetTextureData()->GetData();
    // Clears all 2 * 2 * 4 = 16 bytes, so the one byte set next is the only source of a non-zero
    // channel.
    std::fill(texels, texels + 16, uint8_t(0));
    texels[4] = 255; // texel (1, 0) red
    ColorRGBAf result;
    // The colour comes back through a pointer placed before the wrapper, so the signature returns
    // void. At u = 0.25 in a texture two texels wide the sample sits at 0.25 * 2 = 0.5, halfway
    // from black texel 0 to red texel 1: 0.5 * 0 + 0.5 * 1 = 0.5. With v = 0 the second row has no
    // share.
    ResolveInternalCall<void(ColorRGBAf*, Wrapper, float, float)>("OrvexEngine.Texture2D::GetPixelBilinear")(
        &result, wrapper, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(result.r, 0.5f);
    EXPECT_FLOAT_EQ(result.a, 0.0f);
}

TEST_F(TexturePixelInternalCallsTest, ReadPixelsRaisesForUnreadableTexturesFirstThenForScreenReading)
{
    Wrapper wrapper = NewTexture(4, 4, kTexFormatRGB24);
    Native(wrapper)->SetName("shot");
    auto* readPixels = ResolveInternalCall<ReadPixelsCall>("OrvexEngine.Texture2D::INTERNAL_CALL_ReadPixels");
    OrvexEngine::Rect rect(0, 0, 4, 4);
    // Both reasons to refuse hold for the first call, so getting OrvexException shows that
    // readability is tested first. Making the texture readable then leaves the switch as the
    // remaining reason, and the same call raises SecurityException.
    SetScreenReadingAllowed(false);
    Native(wrapper)->SetIsReadable(false);
    const Raised unreadable = CatchRaise([&] { readPixels(wrapper, &rect, 0, 0, false); });
    EXPECT_EQ(unreadable.className, "OrvexException");
    EXPECT_EQ(unreadable.message, "Texture 'shot' is not readable, the texture memory can not be accessed from "
                                  "scripts. You can make the texture readable in the Texture Import Settings.");
    Native(wrapper)->SetIsReadable(true);
    const Raised refused = CatchRaise([&] { readPixels(wrapper, &rect, 0, 0, false); });
    EXPECT_EQ(refused.className, "SecurityException");
    EXPECT_EQ(refused.message, "Reading from the screen is not allowed when you have used a downloaded texture "
                               "without proper crossdomain.xml authorization");
}

TEST_F(TexturePixelInternalCallsTest, TheWhiteTextureIsNullBeforeTheBuiltinsExist)
{
    // Takes no wrapper, so null here is an answer and not a refusal. It holds only while nothing
    // earlier in the process has created the built-in textures, so test order matters once a test
    // does.
    EXPECT_EQ(ResolveInternalCall<Wrapper()>("OrvexEngine.Texture2D::get_whiteTexture")(), nullptr);
}
} // namespace
