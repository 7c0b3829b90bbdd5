// Capability set-up on the recording table: the scripted glGetString / glGetIntegerv /
// glCheckFramebufferStatus answers stand in for a driver.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestSupport.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GraphicsStartup.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
using GLESTest::kES2;
using GLESTest::kES3;

// The hook lambda in SetUp captures nothing and reads this at call time, so a test changes the
// reported memory by assigning here before it calls Create.
int s_PhysicalMemoryMB = 1024;
using GLESTest::CaptureConsole;
using GLESTest::s_Console;

// The recording table, the console buffer, the hooks and gGraphicsCaps are shared by the whole
// process. Each test therefore starts from a reset script with 1024 MB of memory, and both hooks
// are removed again afterwards.
class CapsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLESRecordingEntryPoints::Get().Reset();
        s_PhysicalMemoryMB = 1024;
        s_Console.clear();
        GfxDeviceShellHooks hooks;
        hooks.GetPhysicalMemoryMB = [] { return s_PhysicalMemoryMB; };
        SetGfxDeviceShellHooks(&hooks);
        SetPrintConsoleHook(&CaptureConsole);
    }

    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        SetGfxDeviceShellHooks(nullptr);
        ResetGLESTestState();
    }

    GLESRecordingEntryPoints& Script() { return GLESRecordingEntryPoints::Get(); }

    // Runs the device's caps set-up on the script into the global record.
    const GraphicsCaps& Create(int renderer)
    {
        // The returned reference is the global record itself, so the next Create overwrites what
        // an earlier reference shows. Tests that compare two set-ups store the result by value.
        Script().InstallDevice(renderer, gGraphicsCaps);
        return gGraphicsCaps;
    }
};

// Looks at a default-constructed record that no driver answer has touched. Formats and limits that
// the caps set-up leaves alone keep these values.
TEST_F(CapsTest, StartValuesAreTheConservativeOnes)
{
    const GraphicsCaps caps;
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_EQ(caps.requiredVertexChannels, 4u);
    EXPECT_FLOAT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxTexImageUnits, 8);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxCubeMapSize, 64);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_TRUE(caps.hasShadowCompareSampling);
    EXPECT_TRUE(caps.clearsViewportWithDeviceClear);
    // The start table is split by index: format 21 is expected on and format 22 off. Inserting a
    // texture format in the lower part of the enum would shift this border.
    for (int f = 0; f < kTexFormatCount; ++f)
        EXPECT_EQ(caps.supportsTextureFormat[f], f <= 21) << "texture format " << f;
    for (int f = 0; f < kRTFormatCount; ++f)
        EXPECT_EQ(caps.supportsRenderTextureFormat[f], f == kRTFormatDefault || f == kRTFormatDefaultHDR) << f;
}

// The renderer chooses which device is set up, while majorVersion is what the text yields. The two
// may disagree: "OpenGL 4.6 Mesa" on the ES 3 renderer gives 0.
struct VersionRow
{
    const char* version; // null: glGetString answers null
    int renderer;
    int majorVersion;
    // What follows the version number, without the blanks in between, or "n/a" when nothing
    // follows or the text is not recognised. "OpenGL ES 3.2 Mesa 22.3.6" leaves "Mesa 22.3.6".
    const char* driverString;
};

// Deriving from CapsTest as well gives each row its own SetUp and TearDown, so no scripted string
// carries over from one row to the next.
class CapsVersionTest : public CapsTest, public ::testing::WithParamInterface<VersionRow>
{
};

TEST_P(CapsVersionTest, VersionTextGivesMajorVersionAndDriver)
{
    const VersionRow& row = GetParam();
    Script().SetString(GL_VERSION, row.version);
    const GraphicsCaps& caps = Create(row.renderer);
    EXPECT_EQ(caps.gles.majorVersion, row.majorVersion);
    EXPECT_EQ(caps.driverString, row.driverString);
    // A std::string must not be built from a null pointer, and the caps replace a null version
    // with this same text, so one expected value serves all the rows.
    const std::string text = row.version ? row.version : "<unknown>";
    EXPECT_EQ(caps.versionString, text);
    EXPECT_EQ(caps.driverVersionString, text);
    // The newline belongs to the pattern. Without it a log line that carries extra text after the
    // version would pass too.
    EXPECT_NE(s_Console.find("Version:  " + text + "\n"), std::string::npos) << s_Console;
    EXPECT_NE(s_Console.find("GLES:     " + std::to_string(row.majorVersion) + "\n"), std::string::npos);
}

// Besides the plain forms, the rows cover repeated blanks around the number, a desktop GL text
// without the ES prefix, a prefix without a number and a null answer. The last three give major
// version 0 instead of failing the set-up.
INSTANTIATE_TEST_SUITE_P(Rows, CapsVersionTest,
                         ::testing::Values(VersionRow{"OpenGL ES 2.0", kES2, 2, "n/a"},
                                           VersionRow{"OpenGL ES 3.2 Mesa 22.3.6", kES3, 3, "Mesa 22.3.6"},
                                           VersionRow{"OpenGL ES  3.0   V@415.0 (GIT@abc)", kES3, 3,
                                                      "V@415.0 (GIT@abc)"},
                                           VersionRow{"OpenGL 4.6 Mesa", kES3, 0, "n/a"},
                                           VersionRow{"OpenGL ES", kES2, 0, "n/a"},
                                           VersionRow{nullptr, kES2, 0, "n/a"}));

// A null renderer or vendor is replaced by a placeholder in the record and in the log. A null
// extension string is reported as a failed call, and the set-up still runs to its end.
TEST_F(CapsTest, MissingStringsBecomeUnknownAndAreReported)
{
    Script().SetString(GL_RENDERER, nullptr);
    Script().SetString(GL_VENDOR, nullptr);
    Script().SetString(GL_EXTENSIONS, nullptr);
    const GraphicsCaps& caps = Create(kES2);
    EXPECT_EQ(caps.rendererString, "<unknown>");
    EXPECT_EQ(caps.vendorString, "<unknown>");
    EXPECT_NE(s_Console.find("Renderer: <unknown>\n"), std::string::npos);
    EXPECT_NE(s_Console.find("Vendor:   <unknown>\n"), std::string::npos);
    EXPECT_NE(s_Console.find("glGetString(GL_EXTENSIONS) - failure"), std::string::npos);
}

TEST_F(CapsTest, TextureUnitsAreClampedToOneThroughThirtyTwo)
{
    // Each pair is the driver's answer and the expected count. 0 and -3 are raised to 1, 8 passes
    // unchanged, and 48 and 192 are cut to 32.
    const int rows[][2] = {{0, 1}, {-3, 1}, {1, 1}, {8, 8}, {32, 32}, {48, 32}, {192, 32}};
    for (const auto& row : rows)
    {
        Script().SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, row[0]);
        const GraphicsCaps& caps = Create(kES3);
        EXPECT_EQ(caps.maxTexImageUnits, row[1]) << row[0];
        // One driver answer feeds all three counts, so they have to stay equal after the clamp.
        EXPECT_EQ(caps.maxTexCoords, row[1]) << row[0];
        EXPECT_EQ(caps.maxTexUnits, row[1]) << row[0];
    }
}

TEST_F(CapsTest, VertexAttributesAreCappedAtElevenOnlyOnES3)
{
    // Columns are renderer, driver answer and expected count. An answer of 16 becomes 11 on ES 3
    // but stays 16 on ES 2, and 8 is below the cap and stays 8.
    const int rows[][3] = {{kES3, 16, 11}, {kES2, 16, 16}, {kES3, 8, 8}};
    for (const auto& row : rows)
    {
        Script().SetInteger(GL_MAX_VERTEX_ATTRIBS, row[1]);
        EXPECT_EQ(Create(row[0]).gles.maxAttributes, row[2]) << "renderer " << row[0];
    }
}

TEST_F(CapsTest, ColourAttachmentsGiveRenderTargetsOnlyWithDrawBuffers)
{
    // On ES 2 the attachment count is used only when the draw-buffers extension is usable. The NV
    // form needs both of its extensions listed and its function found, the WEBGL form one listing
    // and its function. The result lies between 1 and 8: 16 attachments give 8, and 0 gives 1.
    struct Row
    {
        int renderer;
        const char* extensions;
        const char* function;
        int attachments;
        int maxMRTs;
    } rows[] = {
        {kES3, "", nullptr, 16, 8},
        {kES3, "", nullptr, 0, 1},
        {kES2, "", nullptr, 8, 1},
        {kES2, "GL_NV_draw_buffers GL_NV_fbo_color_attachments", "glDrawBuffersNV", 16, 8},
        {kES2, "GL_NV_draw_buffers GL_NV_fbo_color_attachments", nullptr, 16, 1}, // listed, not found
        {kES2, "GL_NV_draw_buffers", "glDrawBuffersNV", 4, 1},
        {kES2, "WEBGL_draw_buffers", "glDrawBuffers", 4, 4},
    };
    for (const Row& row : rows)
    {
        // Functions added for one row would otherwise still be found in the next. The row that
        // lists the NV extensions without a function follows one that added glDrawBuffersNV, and
        // would then give 8 instead of 1.
        Script().Reset();
        Script().SetString(GL_EXTENSIONS, row.extensions);
        Script().SetInteger(GL_MAX_COLOR_ATTACHMENTS, row.attachments);
        if (row.function)
            Script().AddFunction(row.function);
        EXPECT_EQ(Create(row.renderer).maxMRTs, row.maxMRTs) << row.extensions << " / " << row.attachments;
    }
}

// A flag that needs entry points is on only when its extension is listed and every function of it
// was found (glvnd's lookup answers a stub for any name, so the listing matters as much).
TEST_F(CapsTest, ListedExtensionWithoutItsFunctionsStaysOff)
{
    // Rows for one extension differ in a single condition, either the listing or one function, so
    // a failing row shows which of them was ignored. GL_KHR_debug accepts its pair of functions
    // with or without the KHR suffix, but not half a pair.
    struct Row
    {
        const char* extension;
        std::vector<const char*> functions;
        // A pointer to member lets one loop check a different flag of the GLES caps in each row.
        bool GraphicsCapsGLES::*flag;
        bool expected;
    } rows[] = {
        {"GL_EXT_debug_marker", {"glPushGroupMarkerEXT", "glPopGroupMarkerEXT"}, &GraphicsCapsGLES::hasDebugMarker, true},
        {"GL_EXT_debug_marker", {"glPushGroupMarkerEXT"}, &GraphicsCapsGLES::hasDebugMarker, false},
        {"", {"glPushGroupMarkerEXT", "glPopGroupMarkerEXT"}, &GraphicsCapsGLES::hasDebugMarker, false},
        {"GL_EXT_debug_label", {"glLabelObjectEXT", "glGetObjectLabelEXT"}, &GraphicsCapsGLES::hasDebugLabel, true},
        {"GL_EXT_debug_label", {"glLabelObjectEXT"}, &GraphicsCapsGLES::hasDebugLabel, false},
        {"GL_QCOM_alpha_test", {"glAlphaFuncQCOM"}, &GraphicsCapsGLES::hasAlphaTestQCOM, true},
        {"GL_QCOM_alpha_test", {}, &GraphicsCapsGLES::hasAlphaTestQCOM, false},
        {"GL_KHR_debug", {"glDebugMessageControlKHR", "glDebugMessageCallbackKHR"}, &GraphicsCapsGLES::hasKHRDebug, true},
        {"GL_KHR_debug", {"glDebugMessageControl", "glDebugMessageCallback"}, &GraphicsCapsGLES::hasKHRDebug, true},
        {"GL_KHR_debug", {"glDebugMessageControl"}, &GraphicsCapsGLES::hasKHRDebug, false},
        {"GL_APPLE_framebuffer_multisample",
         {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE"},
         &GraphicsCapsGLES::hasAppleMSAA, true},
        {"GL_APPLE_framebuffer_multisample", {"glRenderbufferStorageMultisampleAPPLE"}, &GraphicsCapsGLES::hasAppleMSAA, false},
        {"GL_EXT_multisampled_render_to_texture",
         {"glRenderbufferStorageMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"},
         &GraphicsCapsGLES::hasMSAARenderToTexture, true},
        {"GL_EXT_multisampled_render_to_texture", {"glFramebufferTexture2DMultisampleEXT"},
         &GraphicsCapsGLES::hasMSAARenderToTexture, false},
        {"GL_EXT_discard_framebuffer", {"glDiscardFramebufferEXT"}, &GraphicsCapsGLES::hasDiscardFramebuffer, true},
        {"GL_EXT_discard_framebuffer", {}, &GraphicsCapsGLES::hasDiscardFramebuffer, false},
        {"GL_OES_mapbuffer", {"glMapBufferOES"}, &GraphicsCapsGLES::hasMapBuffer, false}, // unmap missing
        {"GL_OES_mapbuffer", {"glMapBufferOES", "glUnmapBufferOES"}, &GraphicsCapsGLES::hasMapBuffer, true},
    };
    for (const Row& row : rows)
    {
        // The order matters: the reset drops the previous row's functions, the ES 2 defaults come
        // next, and the row's own extension string is written last so that the defaults cannot
        // replace it.
        Script().Reset();
        Script().ScriptDefaults(2);
        Script().SetString(GL_EXTENSIONS, row.extension);
        for (const char* name : row.functions)
            Script().AddFunction(name);
        // Member access binds tighter than the pointer-to-member operator, so this takes gles from
        // the record first and then the flag the row points to.
        EXPECT_EQ(Create(kES2).gles.*row.flag, row.expected)
            << row.extension << " with " << row.functions.size() << " functions";
    }
}

// The flags alone are not enough here. The function tables must be empty as well, or code that
// tests a pointer would take the feature as present.
TEST_F(CapsTest, HalfFoundMultisamplingLeavesNoTableEntries)
{
    Script().ScriptDefaults(2);
    // Each extension gets one of its two functions: APPLE has the storage call without the
    // resolve, IMG the texture call without the storage. The two halves must not be joined into
    // one working set.
    Script().SetString(GL_EXTENSIONS, "GL_APPLE_framebuffer_multisample GL_IMG_multisampled_render_to_texture");
    Script().AddFunction("glRenderbufferStorageMultisampleAPPLE");
    Script().AddFunction("glFramebufferTexture2DMultisampleIMG");
    const GraphicsCaps& caps = Create(kES2);
    EXPECT_FALSE(caps.hasMultiSample);
    // The lookup for this function succeeds, yet the entry has to be null because its partner for
    // resolving was not found.
    EXPECT_EQ(GLESEntryPoints.glRenderbufferStorageMultisample, nullptr);
    EXPECT_EQ(GLESExtensionFunctions.glResolveMultisampleFramebufferAPPLE, nullptr);
    EXPECT_EQ(GLESExtensionFunctions.glFramebufferTexture2DMultisample, nullptr);
    EXPECT_EQ(caps.gles.maxSamples, 0);
}

TEST_F(CapsTest, ImgRenderToTextureUsesItsSampleQuery)
{
    Script().ScriptDefaults(2);
    Script().SetString(GL_EXTENSIONS, "GL_IMG_multisampled_render_to_texture");
    Script().AddFunction("glRenderbufferStorageMultisampleIMG");
    Script().AddFunction("glFramebufferTexture2DMultisampleIMG");
    // The answer 2 is scripted under the same enum that maxSamplesQuery must hold, so maxSamples
    // has to come from the IMG query.
    Script().SetInteger(0x9135, 2);
    const GraphicsCaps& caps = Create(kES2);
    EXPECT_TRUE(caps.hasMultiSample);
    EXPECT_TRUE(caps.hasMultiSampleAutoResolve);
    EXPECT_EQ(caps.gles.maxSamplesQuery, 0x9135u);
    EXPECT_EQ(caps.gles.maxSamples, 2);
}

// The size is rounded up to a power of two and then divided by four as an integer. 513 becomes
// 1024 and gives 256, 3 becomes 4 and gives 1, while 1 and 2 are lost in the division and give 0.
// Zero and negative sizes give 16, the start value of the record. The largest row rounds up to
// 2^31, which no signed 32-bit integer holds, and a quarter of that is 536870912.
TEST_F(CapsTest, VideoMemoryIsTheNextPowerOfTwoOverFour)
{
    // 0 is "unknown"; 1 used to be clz(0), and large sizes overflowed the 32-bit shift.
    const std::pair<int, float> rows[] = {{1024, 256.0f}, {1000, 256.0f}, {513, 256.0f}, {0, 16.0f},
                                          {4096, 1024.0f}, {3000, 1024.0f}, {1, 0.0f}, {2, 0.0f},
                                          {3, 1.0f}, {(1 << 30) + 1, 536870912.0f}, {-5, 16.0f}};
    for (const auto& [physical, expected] : rows)
        EXPECT_FLOAT_EQ(VideoMemoryMBFromPhysical(physical), expected) << physical << " MB";
    // The expected 256 differs from the start value of 16, so the check fails if the set-up never
    // applies the memory size that the hook reports.
    s_PhysicalMemoryMB = 513;
    EXPECT_FLOAT_EQ(Create(kES3).videoMemoryMB, 256.0f) << "InitCaps asks the shell";
}

TEST_F(CapsTest, DeferredLightingFollowsPhysicalMemory)
{
    // The border lies between 449 and 450 MB. An unknown size of 0 counts as enough memory, so a
    // shell that cannot tell does not lose the feature.
    const std::pair<int, bool> rows[] = {{0, true}, {449, false}, {450, true}, {2048, true}};
    for (const auto& [physical, expected] : rows)
    {
        s_PhysicalMemoryMB = physical;
        Create(kES3);
        // This step takes no argument and works on the global record, so it has to run after
        // Create has filled it. The flags are then read from the global directly.
        FinishGraphicsCaps();
        EXPECT_EQ(gGraphicsCaps.hasDeferredLighting, expected) << physical << " MB";
        EXPECT_FALSE(gGraphicsCaps.hasDeferredShading);
    }
}

TEST_F(CapsTest, VendorRulesTreatEveryGPUAsTiled)
{
    // The renderer text decides the vendor flags, and the extension list decides the rest together
    // with them. The three Adreno rows share one renderer text, so the differences between them
    // come from the extensions alone.
    struct Row
    {
        const char* renderer;
        const char* extensions;
        bool isAdreno, isMali, discard, renderTargetStencil;
    } rows[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "GL_OES_packed_depth_stencil", false, false, false, true},
        {"Mali-T760", "GL_OES_packed_depth_stencil", false, true, false, true},
        {"Adreno (TM) 330", "GL_OES_packed_depth_stencil", true, false, false, false},
        {"Adreno (TM) 330", "GL_OES_packed_depth_stencil GL_OES_depth_texture_cube_map", true, false, false, true},
        {"Adreno (TM) 330", "GL_OES_packed_depth_stencil GL_EXT_discard_framebuffer", true, false, true, false},
    };
    for (const Row& row : rows)
    {
        Script().Reset();
        Script().ScriptDefaults(2);
        Script().SetString(GL_RENDERER, row.renderer);
        // Depth textures are listed in each row, which leaves the render-target stencil as the
        // only thing that can switch hasStencilInDepthTexture.
        Script().SetString(GL_EXTENSIONS, (std::string("GL_OES_depth_texture ") + row.extensions).c_str());
        // The function can be found in each row, so discardOnTargetActivation follows the listing:
        // only the last row names the extension and expects true.
        Script().AddFunction("glDiscardFramebufferEXT");
        const GraphicsCaps& caps = Create(kES2);
        SCOPED_TRACE(std::string(row.renderer) + " / " + row.extensions);
        // Holds for the Mali, Adreno and software rows too, so this flag cannot be used to tell
        // vendors apart. Code that needs the vendor has isAdreno and isMali.
        EXPECT_TRUE(caps.gles.isPowerVR);
        EXPECT_TRUE(caps.hasTiledGPU);
        EXPECT_TRUE(caps.gles.clearOnTargetActivation);
        EXPECT_EQ(caps.gles.isAdreno, row.isAdreno);
        EXPECT_EQ(caps.gles.isMali, row.isMali);
        EXPECT_EQ(caps.gles.discardOnTargetActivation, row.discard);
        // Packed depth-stencil is enough for the other renderers here. Adreno also needs
        // GL_OES_depth_texture_cube_map, as the third and fourth rows show.
        EXPECT_EQ(caps.hasRenderTargetStencil, row.renderTargetStencil);
        EXPECT_EQ(caps.hasStencilInDepthTexture, row.renderTargetStencil) << "depth textures are listed";
        EXPECT_TRUE(caps.hasStencil);
        EXPECT_EQ(caps.gles.highpFragmentDefault, row.isAdreno);
    }
}

TEST_F(CapsTest, EachVersionFillsItsOwnColumn)
{
    Script().ScriptDefaults(2);
    Script().SetString(GL_EXTENSIONS, "");
    // Kept as a copy, because the ES 3 run below fills the same global record again and a
    // reference would then show ES 3 values in both.
    const GraphicsCaps es2 = Create(kES2);
    Script().ScriptDefaults(3);
    Script().SetString(GL_EXTENSIONS, "");
    const GraphicsCaps es3 = Create(kES3);

    EXPECT_EQ(es2.gles.featureLevel, 200);
    EXPECT_EQ(es3.gles.featureLevel, 300);
    EXPECT_EQ(es2.gles.maxVertexUniforms, 4 * 1024);
    EXPECT_EQ(es3.gles.maxVertexUniforms, 4096);
    EXPECT_EQ(es2.gles.maxUniformBlockSize, 0);
    EXPECT_EQ(es3.gles.maxUniformBlockSize, 65536);
    // The half-float, ETC and sRGB enums differ between the versions, so uploads and vertex set-up
    // have to take them from the record and not from a fixed constant.
    EXPECT_EQ(es2.gles.halfFloatType, 0x8D61u);
    EXPECT_EQ(es3.gles.halfFloatType, 0x140Bu);
    EXPECT_EQ(es2.gles.etcFormat, 0x8D64u);
    EXPECT_EQ(es3.gles.etcFormat, 0x9274u);
    EXPECT_EQ(es2.gles.srgbAlphaFormat, 0x8C42u);
    EXPECT_EQ(es3.gles.srgbAlphaFormat, 0x8C43u);
    EXPECT_FALSE(es2.gles.hasUniformBuffers);
    EXPECT_TRUE(es3.gles.hasUniformBuffers);
    EXPECT_TRUE(es3.gles.useGeneratedUniformBlocks);
    // This flag and hasVertexSignedByte are set on ES 2 and clear on ES 3, the reverse of the
    // capabilities around them.
    EXPECT_TRUE(es2.softShadowsUnsupported);
    EXPECT_FALSE(es3.softShadowsUnsupported);
    EXPECT_TRUE(es2.hasVertexSignedByte);
    EXPECT_FALSE(es3.hasVertexSignedByte);
    EXPECT_FALSE(es2.hasGPUSkinning);
    EXPECT_TRUE(es3.hasGPUSkinning);
    EXPECT_EQ(es2.npotSupport, 1);
    EXPECT_EQ(es3.npotSupport, 2);
    // With an empty extension list ES 2 has no packed depth-stencil and therefore no stencil. ES 3
    // needs no extension for it.
    EXPECT_FALSE(es2.hasStencil);
    EXPECT_TRUE(es3.hasStencil);
    EXPECT_FALSE(es2.supportsRenderTextureFormat[kRTFormatDepth]);
    EXPECT_TRUE(es3.supportsRenderTextureFormat[kRTFormatDepth]);
    EXPECT_FALSE(es2.supportsTextureFormat[kTexFormatETC2_RGBA8]);
    EXPECT_TRUE(es3.supportsTextureFormat[kTexFormatETC2_RGBA8]);
    EXPECT_TRUE(es3.supportsTextureFormat[kTexFormatETC_RGB4]);
    EXPECT_FALSE(es3.supportsTextureFormat[kTexFormatARGB32]) << "converted before upload";
    EXPECT_TRUE(es3.supportsTextureFormat[kTexFormatRGB24]) << "not named: keeps its start value";
    EXPECT_TRUE(es3.supportsRenderTextureFormat[kRTFormatDefault]);
    EXPECT_FALSE(es3.supportsRenderTextureFormat[kRTFormatUnnamed10]);
    EXPECT_TRUE(es3.gles.hasCoreTextureFormats);
    // The shortcut pointer must refer to the global record and not to a copy, so that a later
    // change to gGraphicsCaps.gles is seen through both.
    EXPECT_EQ(glesCaps, &gGraphicsCaps.gles);
}

// The same set-up runs twice with only the framebuffer answer changed, so a format that differs
// between the two copies was decided by the probe.
TEST_F(CapsTest, RenderTextureFormatsFollowTheFramebufferProbe)
{
    Script().SetFramebufferStatus(GL_FRAMEBUFFER_COMPLETE);
    const GraphicsCaps complete = Create(kES3);
    Script().SetFramebufferStatus(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT);
    const GraphicsCaps incomplete = Create(kES3);
    for (int f : {kRTFormatRGB565, kRTFormatARGB4444, kRTFormatARGB1555, kRTFormatARGB2101010, kRTFormatARGBInt,
                  kRTFormatRFloat, kRTFormatARGBHalf})
    {
        EXPECT_TRUE(complete.supportsRenderTextureFormat[f]) << f;
        EXPECT_FALSE(incomplete.supportsRenderTextureFormat[f]) << f;
    }
    EXPECT_TRUE(incomplete.supportsRenderTextureFormat[kRTFormatARGB32]) << "never probed";

    // On ES 2 the 10-bit format also needs its extension; the integer formats are off.
    Script().ScriptDefaults(2);
    // Float textures alone allow sampling but not rendering: RGBAFloat is on as a texture and off
    // as a render target. The single-channel RFloat texture needs more than this extension and
    // stays off.
    Script().SetString(GL_EXTENSIONS, "GL_OES_texture_float");
    const GraphicsCaps es2 = Create(kES2);
    EXPECT_FALSE(es2.supportsRenderTextureFormat[kRTFormatARGB2101010]);
    EXPECT_FALSE(es2.supportsRenderTextureFormat[kRTFormatARGBInt]);
    EXPECT_FALSE(es2.supportsRenderTextureFormat[kRTFormatARGBFloat]) << "no colour-buffer extension";
    EXPECT_FALSE(es2.supportsRenderTextureFormat[kRTFormatR8]) << "no GL_EXT_texture_rg";
    EXPECT_TRUE(es2.supportsTextureFormat[kTexFormatRGBAFloat]);
    EXPECT_FALSE(es2.supportsTextureFormat[kTexFormatRFloat]);
}

TEST_F(CapsTest, ProbeBuildsAndDeletesItsFramebuffer)
{
    Create(kES3);
    GLESRecordingEntryPoints& gl = Script();
    // Create runs probes of its own. Dropping the recorded calls makes the counts below describe
    // the single probe that follows.
    gl.ClearCalls();
    EXPECT_TRUE(CanRenderToTextureFormat(kRTFormatRGB565));
    EXPECT_EQ(gl.CountCalls("glCheckFramebufferStatus"), 1);
    const GLESRecordedCall* image = gl.FindLast("glTexImage2D");
    ASSERT_NE(image, nullptr);
    // The indexes are the argument positions of glTexImage2D: 2 is the internal format, 3 and 4
    // the width and height, 7 the data type.
    EXPECT_EQ(image->Int(2), GL_RGB565) << "sized internal format on ES 3";
    EXPECT_EQ(image->Int(3), 16);
    EXPECT_EQ(image->Int(4), 16);
    EXPECT_EQ(image->Int(7), GL_UNSIGNED_SHORT_5_6_5);
    // The probe has to delete both the framebuffer and the texture it made, or each probed format
    // would leak a pair of GL objects.
    EXPECT_EQ(gl.CountCalls("glDeleteFramebuffers"), 1);
    EXPECT_EQ(gl.CountCalls("glDeleteTextures"), 1);
    // Depth is refused with a plain false. The call comes last so that it cannot disturb the
    // counts checked above.
    EXPECT_FALSE(CanRenderToTextureFormat(kRTFormatDepth)) << "no colour format to probe";
}

TEST(ExtensionListTest, NamesMatchOnlyAsWholeWords)
{
    // A partial hit must not end the search. In the second row GL_OES_depth24 first appears as the
    // start of a longer name and only later as a whole word. The XGL row checks the left edge of
    // the word, and an empty name or a name with a blank in it matches nothing.
    const struct
    {
        const char* list;
        const char* name;
        bool found;
    } rows[] = {
        {"GL_OES_depth24_stencil8", "GL_OES_depth24", false},
        {"GL_OES_depth24_stencil8 GL_OES_depth24", "GL_OES_depth24", true},
        {"GL_OES_depth24 GL_OES_depth24_stencil8", "GL_OES_depth24", true},
        {"GL_OES_texture_float_linear", "GL_OES_texture_float", false},
        {"XGL_OES_texture_float GL_A", "GL_OES_texture_float", false},
        {"GL_A GL_B ", "GL_B", true},
        {"GL_A GL_B", "", false},
        {"GL_A GL_B", "GL_A GL_B", false},
        {"", "GL_A", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ExtensionListContains(row.list, row.name), row.found) << row.list << " / " << row.name;
    // glGetString may answer null, so a null list counts as an empty one.
    EXPECT_FALSE(ExtensionListContains(nullptr, "GL_A"));
}

TEST_F(CapsTest, ExtensionQueryReadsTheStringOnceUntilReset)
{
    // Only the table is installed. Running the caps set-up would call glGetString itself and break
    // the count of one expected below.
    Script().InstallTable();
    Script().SetString(GL_EXTENSIONS, "GL_A GL_B");
    EXPECT_TRUE(GfxExtensionQuery("GL_A"));
    Script().SetString(GL_EXTENSIONS, "GL_C");
    EXPECT_TRUE(GfxExtensionQuery("GL_B")) << "kept from the first read";
    EXPECT_EQ(Script().CountCalls("glGetString"), 1);
    // The cached string outlives a change of the driver's answer, so whoever changes the context
    // has to reset it before the next query. GL_A then disappears and GL_C is found.
    ResetGfxExtensionQuery();
    EXPECT_FALSE(GfxExtensionQuery("GL_A"));
    EXPECT_TRUE(GfxExtensionQuery("GL_C"));
}
} // namespace
