// OrvexEngine.Texture2D's image-file natives over textures made by the script-side constructor:
// LoadImage's bytes and its compress flag, the encoders' byte arrays, the JPEG quality clamp, the
// readability refusal and a failed encode's null.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Texture2DImageFileInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Kept at namespace scope because the hook that returns it is a lambda without captures. SetUp
// fills it on its first run.
ScriptingImagePtr g_ImageFileEngineImage = nullptr;

// Texture2D is the only native class these tests need a script class for; any other ID gets null.
ScriptingClassPtr ImageFileClassForClassID(int classID)
{
    return classID == Texture2D::kClassID ? Managed::ClassOf<OrvexEngine::Texture2D>() : nullptr;
}

// Outlives a single test, so SetUp clears it before the log callback is installed.
std::vector<std::string>& ImageFileCallErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

void RecordImageFileCallLog(const std::string& message, const std::string&, int)
{
    ImageFileCallErrors().push_back(message);
}

ScriptingArrayPtr ByteArray(const uint8_t* bytes, size_t size)
{
    ScriptingArrayPtr array = ScriptingArrayNew(Managed::Corlib().m_Byte, int(size));
    // An empty array may come with a null source, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (size != 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, 1), bytes, size);
    return array;
}

// Copies the managed bytes into a vector, so that two encodes can be compared by content. The
// array must not be null, so a test whose encode may fail checks that first.
std::vector<uint8_t> BytesOfArray(ScriptingArrayPtr array)
{
    const auto* first = static_cast<const uint8_t*>(ScriptingArrayElementAddress(array, 0, 1));
    return std::vector<uint8_t>(first, first + ScriptingArrayLength(array));
}

// A 6 x 4 PNG of one colour, from the engine's encoder.
std::vector<uint8_t> SmallPNG()
{
    // The sides differ from each other and from the 2 x 2 textures it is loaded into, so swapped
    // or unchanged dimensions would show.
    Image image(6, 4, kTexFormatRGB24);
    std::memset(image.GetImageData(), 90, image.GetImageDataSize());
    dynamic_array<uint8_t> png;
    // EXPECT is used because an ASSERT returns without a value and so cannot stand in a function
    // that returns one.
    EXPECT_TRUE(EncodeImageToPNG(image, png));
    return std::vector<uint8_t>(png.begin(), png.end());
}

class Texture2DImageFileCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            // The engine's image is found through one of its registered classes, so this has to
            // follow both registration calls.
            g_ImageFileEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterTextureInternalCalls();
        RegisterTexture2DImageFileInternalCalls();
        // Hooks not assigned below stay null.
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &ImageFileClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_ImageFileEngineImage; };
        SetScriptingManagerHooks(&hooks);
        ImageFileCallErrors().clear();
        SetLogCallback(&RecordImageFileCallLog, true);
        SetPrintConsoleHook(&QuietConsole);
    }
    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        SetLogCallback(nullptr, true);
        // Natives are destroyed while the manager hooks are still set. A wrapper without a native,
        // because creation never gave it one or it is already gone, is skipped.
        for (ScriptingObjectPtr wrapper : m_Wrappers)
            if (Object* texture = static_cast<Object*>(GetCachedNativePointer(wrapper)))
                DestroyObjectChecked(texture, false);
        SetScriptingManagerHooks(nullptr);
    }

    ScriptingObjectPtr NewTexture(int32_t width, int32_t height, int32_t format)
    {
        ScriptingObjectPtr wrapper = ScriptingObjectNew(Managed::ClassOf<OrvexEngine::Texture2D>());
        // Recorded before the native is created, so TearDown sees the wrapper whatever happens in
        // the call below.
        m_Wrappers.push_back(wrapper);
        // The native is found by its registered name, as script code reaches it, and ties the new
        // texture to the wrapper; Native reads it back from there.
        ResolveInternalCall<void(ScriptingObjectPtr, int32_t, int32_t, int32_t, bool, bool, intptr_t)>(
            "OrvexEngine.Texture2D::Internal_Create")(wrapper, width, height, format, false, false, 0);
        return wrapper;
    }
    // Gives null as long as the wrapper has no native texture, so call it only after NewTexture
    // has succeeded.
    static Texture2D* Native(ScriptingObjectPtr wrapper)
    {
        return static_cast<Texture2D*>(GetCachedNativePointer(wrapper));
    }

    // Every wrapper handed out by NewTexture, for TearDown to destroy the textures behind them.
    std::vector<ScriptingObjectPtr> m_Wrappers;
};

TEST_F(Texture2DImageFileCallsTest, EveryNameResolvesToItsNative)
{
    // Comparing addresses catches a name registered for the wrong function as well as a missing
    // one. The extra parentheses keep the commas in the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ(&Texture2D_LoadImage, (ResolveInternalCall<bool(ScriptingObjectPtr, ScriptingArrayPtr)>(
                                        "OrvexEngine.Texture2D::LoadImage(System.Byte[])")));
    EXPECT_EQ(&Texture2D_EncodeToPNG,
              ResolveInternalCall<ScriptingArrayPtr(ScriptingObjectPtr)>("OrvexEngine.Texture2D::EncodeToPNG()"));
    EXPECT_EQ(&Texture2D_EncodeToJPG, (ResolveInternalCall<ScriptingArrayPtr(ScriptingObjectPtr, int32_t)>(
                                          "OrvexEngine.Texture2D::EncodeToJPG(System.Int32)")));
}

TEST_F(Texture2DImageFileCallsTest, LoadImageTakesTheImagesSizeAndAnswersSuccess)
{
    const std::vector<uint8_t> png = SmallPNG();
    for (int32_t format : {kTexFormatRGBA32, kTexFormatDXT5}) // DXT5 asks to compress
    {
        SCOPED_TRACE(format);
        ScriptingObjectPtr wrapper = NewTexture(2, 2, format);
        EXPECT_TRUE(Texture2D_LoadImage(wrapper, ByteArray(png.data(), png.size())));
        // The image's 6 x 4 replaces the 2 x 2 the texture was created with.
        EXPECT_EQ(Native(wrapper)->GetDataWidth(), 6);
        EXPECT_EQ(Native(wrapper)->GetDataHeight(), 4);
        // The format the texture was created with does not survive the load: both cases end as
        // ARGB32, including the one that started as DXT5.
        EXPECT_EQ(Native(wrapper)->GetTextureFormat(), kTexFormatARGB32);
    }
    // no bytes: the placeholder, and false
    ScriptingObjectPtr empty = NewTexture(2, 2, kTexFormatRGBA32);
    // An empty array and a null one are treated alike: false, with no raise.
    EXPECT_FALSE(Texture2D_LoadImage(empty, ByteArray(nullptr, 0)));
    EXPECT_FALSE(Texture2D_LoadImage(empty, nullptr));
    // The texture does not keep its 2 x 2 size after a failed load; the placeholder is 8 wide.
    EXPECT_EQ(Native(empty)->GetDataWidth(), 8);
    // A null texture, unlike null bytes, raises.
    EXPECT_EQ(CatchRaise([] { Texture2D_LoadImage(nullptr, nullptr); }).className, "NullReferenceException");
}

TEST_F(Texture2DImageFileCallsTest, EncodersGiveTheBytesAndClampTheQuality)
{
    ScriptingObjectPtr wrapper = NewTexture(16, 16, kTexFormatRGB24);
    ScriptingArrayPtr png = Texture2D_EncodeToPNG(wrapper);
    ASSERT_NE(png, nullptr);
    const std::vector<uint8_t> pngBytes = BytesOfArray(png);
    // A PNG opens with an eight-byte signature, so a real file must be longer than that. The
    // assert also guards the indexing below.
    ASSERT_GT(pngBytes.size(), 8u);
    EXPECT_EQ(pngBytes[0], 0x89);
    EXPECT_EQ(pngBytes[1], 'P');

    const std::vector<uint8_t> at100 = BytesOfArray(Texture2D_EncodeToJPG(wrapper, 100));
    const std::vector<uint8_t> at0 = BytesOfArray(Texture2D_EncodeToJPG(wrapper, 0));
    // The first byte of the marker that opens every JPEG file.
    EXPECT_EQ(at100[0], 0xFF);
    // Without this difference the two clamp checks below would prove nothing, since any quality
    // would give the same bytes.
    EXPECT_NE(at100, at0);
    // 150 is encoded as 100 and -5 as 0, so each result must match its bound byte for byte.
    EXPECT_EQ(BytesOfArray(Texture2D_EncodeToJPG(wrapper, 150)), at100);
    EXPECT_EQ(BytesOfArray(Texture2D_EncodeToJPG(wrapper, -5)), at0);
}

TEST_F(Texture2DImageFileCallsTest, UnreadableTexturesRaiseAndFailedEncodesGiveNull)
{
    ScriptingObjectPtr wrapper = NewTexture(4, 4, kTexFormatRGB24);
    // The name is set because the refusal quotes it.
    Native(wrapper)->SetName("photo");
    Native(wrapper)->SetIsReadable(false);
    // Both encoders run while this list is built, so the loop only checks what each of them
    // raised.
    for (const Raised& raised : {CatchRaise([&] { Texture2D_EncodeToPNG(wrapper); }),
                                 CatchRaise([&] { Texture2D_EncodeToJPG(wrapper, 75); })})
    {
        EXPECT_EQ(raised.className, "OrvexException");
        EXPECT_EQ(raised.message, "Texture 'photo' is not readable, the texture memory can not be accessed from "
                                  "scripts. You can make the texture readable in the Texture Import Settings.");
    }

    // This texture is readable, so the encode gets past that check and fails on the compressed
    // format instead: null and a logged error, with no raise.
    ScriptingObjectPtr compressed = NewTexture(4, 4, kTexFormatDXT5);
    EXPECT_EQ(Texture2D_EncodeToPNG(compressed), nullptr);
    // The whole log is compared, so this is its only message; the two refusals above raised
    // without logging anything.
    EXPECT_EQ(ImageFileCallErrors(), std::vector<std::string>{"Unsupported texture format - needs to be ARGB32, "
                                                              "RGBA32, RGB24, Alpha8 or one of float formats"});
}
} // namespace
