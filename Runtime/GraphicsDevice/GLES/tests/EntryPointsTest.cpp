// The entry-point tables and the redundant-call filter, on the recording table.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestSupport.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>

namespace
{
using GLESTest::kES2;
using GLESTest::kES3;

// Swallows console output while a test runs; the arguments are not formatted.
int DropConsole(int, const char*, va_list)
{
    return 0;
}

// The tests share one recording table, which stands in for GL: it supplies the functions, notes
// the calls that get through and plays scripted answers. A call the filter holds back is therefore
// missing from its counts.
class EntryPointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recording is a singleton, so scripts and calls from an earlier test must go before
        // this one installs anything.
        GLESRecordingEntryPoints::Get().Reset();
        SetPrintConsoleHook(&DropConsole);
    }

    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        ResetGLESTestState();
    }

    GLESRecordingEntryPoints& Recording() { return GLESRecordingEntryPoints::Get(); }

    // A device set-up on the script, with its calls forgotten.
    void Install(int renderer)
    {
        Recording().InstallDevice(renderer, gGraphicsCaps);
        // Set-up makes GL calls of its own, which would otherwise be counted with those of the
        // test.
        Recording().ClearCalls();
    }
};

// Slots are also read and written by number, so moving a table member would make those accesses
// hit another function. The sampled indices pin the order at both ends and around the groups that
// depend on the version.
TEST(EntryPointTableTest, SlotsAreInTheirFixedOrder)
{
    const std::pair<int, const char*> core[] = {
        {0, "glActiveTexture"},   {3, "glBindBuffer"},         {11, "glCheckFramebufferStatus"},
        {53, "glGetIntegerv"},    {58, "glGetString"},         {92, "glVertexAttribPointer"},
        {93, "glViewport"},       {94, "glMapBuffer"},         {109, "glBindVertexArray"},
        {124, "glGenTransformFeedbacks"}, {127, "glInvalidateFramebuffer"}, {129, "glTexStorage3D"},
    };
    for (const auto& [slot, name] : core)
        EXPECT_STREQ(GetGLESEntryPointName(slot), name) << slot;
    // The last slot is 129, and one past it has no name.
    EXPECT_EQ(GetGLESEntryPointName(130), nullptr);
    const std::pair<int, const char*> extension[] = {
        {0, "glPushGroupMarkerEXT"}, {4, "glFramebufferTexture2DMultisample"}, {6, "glAlphaFuncQCOM"},
        {7, "glDebugMessageControl"}, {10, "glGetQueryObjectui64v"},
    };
    for (const auto& [slot, name] : extension)
        EXPECT_STREQ(GetGLESExtensionFunctionName(slot), name) << slot;
    // Slot numbers work as pointer indices only if the table is exactly 130 pointers with no
    // padding.
    EXPECT_EQ(sizeof(GLESEntryPointTable), 130 * sizeof(void*));
}

TEST_F(EntryPointsTest, VersionDecidesWhichSlotsAreFilled)
{
    Install(kES3);
    for (int slot = 109; slot <= 124; ++slot)
        EXPECT_NE(GetGLESEntryPointSlot(slot), nullptr) << GetGLESEntryPointName(slot);
    EXPECT_EQ(GLESEntryPoints.glMapBuffer, nullptr) << "ES 3 has no core map buffer";
    EXPECT_NE(GLESEntryPoints.glInvalidateFramebuffer, nullptr);

    // Reset drops what the first half scripted. The ES 2 script then gets just two extension
    // functions, so the map and discard slots must be filled from those while the vertex array and
    // storage slots stay null.
    Recording().Reset();
    Recording().ScriptDefaults(2);
    Recording().AddFunction("glMapBufferOES");
    Recording().AddFunction("glDiscardFramebufferEXT");
    Install(kES2);
    for (int slot = 109; slot <= 124; ++slot)
        EXPECT_EQ(GetGLESEntryPointSlot(slot), nullptr) << GetGLESEntryPointName(slot);
    EXPECT_NE(GLESEntryPoints.glMapBuffer, nullptr);
    EXPECT_NE(GLESEntryPoints.glInvalidateFramebuffer, nullptr) << "filled by the discard extension";
    EXPECT_EQ(GLESEntryPoints.glTexStorage2D, nullptr) << "not found: stays null";
    // Slots 0 to 93 are required on ES 2 as well; slot 94, glMapBuffer, is the first optional one.
    for (int slot = 0; slot < 94; ++slot)
        EXPECT_NE(GetGLESEntryPointSlot(slot), nullptr) << GetGLESEntryPointName(slot);
}

TEST_F(EntryPointsTest, DeviceCreationTakesTheDefaultSource)
{
    // Makes the recording the source used when none is passed, so creating the device below must
    // read the scripted renderer string. ResetGLESTestState has to put the GL library back as that
    // source.
    Recording().UseForDeviceCreation();
    Recording().SetString(GL_RENDERER, "Scripted Renderer");
    GLESExtensionEntryPoints(kES3, gGraphicsCaps);
    EXPECT_EQ(gGraphicsCaps.rendererString, "Scripted Renderer");
    EXPECT_GT(Recording().CountCalls("glGetIntegerv"), 0);
    ResetGLESTestState();
    EXPECT_EQ(&GetDefaultGLESFunctionSource(), &GetGLLibraryFunctionSource());
}

// The two debug functions are looked up as a pair: plain names are tried only when neither KHR
// name was found. In the third row the KHR callback exists, so control stays null although its
// plain name is available. The timer functions are looked up separately.
TEST_F(EntryPointsTest, DebugAndTimerLookupsFallBackSlotBySlot)
{
    struct Row
    {
        std::vector<const char*> available;
        bool control, callback, counter, query64;
    } rows[] = {
        {{"glDebugMessageControlKHR", "glDebugMessageCallbackKHR"}, true, true, false, false},
        {{"glDebugMessageControl"}, true, false, false, false},
        {{"glDebugMessageCallbackKHR", "glDebugMessageControl"}, false, true, false, false}, // one KHR found
        {{"glQueryCounterNV", "glGetQueryObjectui64vEXT"}, false, false, true, true},
        {{"glGetQueryObjectui64vNV"}, false, false, false, true},
    };
    for (const Row& row : rows)
    {
        // Without this reset the names added for earlier rows would still be found.
        Recording().Reset();
        for (const char* name : row.available)
            Recording().AddFunction(name);
        Install(kES3);
        SCOPED_TRACE(row.available.front());
        EXPECT_EQ(GLESExtensionFunctions.glDebugMessageControl != nullptr, row.control);
        EXPECT_EQ(GLESExtensionFunctions.glDebugMessageCallback != nullptr, row.callback);
        EXPECT_EQ(GLESExtensionFunctions.glQueryCounter != nullptr, row.counter);
        EXPECT_EQ(GLESExtensionFunctions.glGetQueryObjectui64v != nullptr, row.query64);
    }
}

TEST_F(EntryPointsTest, ExtensionQueryReadsThroughTheGetStringSlot)
{
    Install(kES3);
    // Install may already have read the extension list, so the query must forget it before the
    // slot is replaced.
    ResetGfxExtensionQuery();
    // The unary plus turns the captureless lambda into a plain function pointer, which can then be
    // stored as a slot.
    SetGLESEntryPointSlot(58, reinterpret_cast<void*>(+[](GLenum name) -> const GLubyte* {
        return reinterpret_cast<const GLubyte*>(name == GL_EXTENSIONS ? "GL_FROM_SLOT_58" : nullptr);
    }));
    EXPECT_TRUE(GfxExtensionQuery("GL_FROM_SLOT_58"));
    EXPECT_FALSE(GfxExtensionQuery("GL_EXT_color_buffer_float")) << "the recording's list is not read";
}

// The steps run in order and build on each other. Binding array buffer 5 twice forwards once,
// while 6 and then 5 both go through because only the latest name is remembered per target. The
// element array and copy-write targets keep entries of their own, so buffer 5 must be sent again
// for them.
TEST_F(EntryPointsTest, BufferBindsReachGLOnlyWhenTheyChange)
{
    Install(kES3);
    unsigned dirty = 0;
    // The filter sets bits through this pointer, so the variable has to stay alive during the
    // binds below.
    SetGLESCallFilterDirtyFlags(&dirty);
    struct Step
    {
        GLenum target;
        GLuint buffer;
        bool reachesGL;
    } steps[] = {
        {GL_ARRAY_BUFFER, 0, true},          {GL_ARRAY_BUFFER, 0, true}, // 0 always reaches GL
        {GL_ARRAY_BUFFER, 5, true},          {GL_ARRAY_BUFFER, 5, false},
        {GL_ELEMENT_ARRAY_BUFFER, 5, true},  {GL_ELEMENT_ARRAY_BUFFER, 5, false},
        {GL_UNIFORM_BUFFER, 5, true},        {GL_TRANSFORM_FEEDBACK_BUFFER, 5, true},
        {GL_COPY_WRITE_BUFFER, 5, true},     {GL_COPY_WRITE_BUFFER, 5, false},
        // Targets without an entry always reach GL and leave the array entry alone.
        {GL_COPY_READ_BUFFER, 5, true},      {GL_COPY_READ_BUFFER, 6, true},
        {GL_PIXEL_UNPACK_BUFFER, 6, true},   {GL_ARRAY_BUFFER, 5, false},
        {GL_ARRAY_BUFFER, 6, true},          {GL_ARRAY_BUFFER, 5, true},
    };
    for (const Step& step : steps)
    {
        // Calls are not cleared between steps, so a forwarded bind shows as a rise in the count.
        const int before = Recording().CountCalls("glBindBuffer");
        dirty = 0;
        GLESEntryPoints.glBindBuffer(step.target, step.buffer);
        const bool reached = Recording().CountCalls("glBindBuffer") > before;
        EXPECT_EQ(reached, step.reachesGL) << std::hex << step.target << " " << step.buffer;
        // A forwarded bind sets all three low bits, even for a target without an entry; a filtered
        // one leaves the flags at 0.
        EXPECT_EQ(dirty, step.reachesGL ? 0x7u : 0u) << "the built-in matrices go up again after a bind";
    }
}

// Deleting a buffer must also remove it from the filter's records. GL may hand the same name out
// again, and a stale record would then hold back the bind and the pointer for what is really a new
// buffer.
TEST_F(EntryPointsTest, RecycledBufferNameIsBoundAgain)
{
    Install(kES3);
    GLuint first = 0;
    GLESEntryPoints.glGenBuffers(1, &first);
    GLESEntryPoints.glBindBuffer(GL_ARRAY_BUFFER, first);
    GLESEntryPoints.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    GLESEntryPoints.glDeleteBuffers(1, &first);
    GLuint second = 0;
    GLESEntryPoints.glGenBuffers(1, &second);
    // If the names differed, the binds below would pass the filter anyway and prove nothing.
    ASSERT_EQ(second, first) << "the recording hands the freed name out again";
    Recording().ClearCalls();
    GLESEntryPoints.glBindBuffer(GL_ARRAY_BUFFER, second);
    GLESEntryPoints.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    EXPECT_EQ(Recording().CountCalls("glBindBuffer"), 1);
    EXPECT_EQ(Recording().CountCalls("glVertexAttribPointer"), 1) << "the old record named the deleted buffer";
}

// A pointer call is dropped only if its arguments and the array buffer bound at the time match the
// record, since GL stores that buffer with the attribute.
TEST_F(EntryPointsTest, AttributePointersAndEnablesAreFiltered)
{
    Install(kES3);
    GLESEntryPointTable& gl = GLESEntryPoints;
    const void* offset = reinterpret_cast<const void*>(12);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 3);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, offset);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, offset);
    EXPECT_EQ(Recording().CountCalls("glVertexAttribPointer"), 1);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_TRUE, 24, offset);
    EXPECT_EQ(Recording().CountCalls("glVertexAttribPointer"), 2) << "normalized differs";
    gl.glBindBuffer(GL_ARRAY_BUFFER, 4);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_TRUE, 24, offset);
    EXPECT_EQ(Recording().CountCalls("glVertexAttribPointer"), 3) << "same pointer, other buffer";

    gl.glEnableVertexAttribArray(1);
    gl.glEnableVertexAttribArray(1);
    gl.glDisableVertexAttribArray(1);
    gl.glDisableVertexAttribArray(1);
    EXPECT_EQ(Recording().CountCalls("glEnableVertexAttribArray"), 1);
    EXPECT_EQ(Recording().CountCalls("glDisableVertexAttribArray"), 1);

    // A vertex array object brings its own pointers; enables stay filtered.
    gl.glEnableVertexAttribArray(2);
    // Binding a vertex array makes the recorded pointer and array buffer unusable: the repeats of
    // attribute 1 and buffer 4 below must reach GL again, while enabling attribute 2 is still held
    // back.
    gl.glBindVertexArray(7);
    Recording().ClearCalls();
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_TRUE, 24, offset);
    gl.glEnableVertexAttribArray(2);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 4);
    EXPECT_EQ(Recording().CountCalls("glVertexAttribPointer"), 1);
    EXPECT_EQ(Recording().CountCalls("glEnableVertexAttribArray"), 0);
    EXPECT_EQ(Recording().CountCalls("glBindBuffer"), 1);

    // An attribute beyond the known count is passed through untouched.
    gl.glEnableVertexAttribArray(40);
    // Both calls must arrive, because the filter has no record in which to remember attribute 40.
    gl.glEnableVertexAttribArray(40);
    EXPECT_EQ(Recording().CountCalls("glEnableVertexAttribArray"), 2);
}

TEST_F(EntryPointsTest, ResetForgetsEverything)
{
    Install(kES3);
    GLESEntryPointTable& gl = GLESEntryPoints;
    gl.glBindBuffer(GL_ARRAY_BUFFER, 3);
    gl.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl.glEnableVertexAttribArray(0);
    // The three calls after this repeat the values before it exactly, so they reach GL only if
    // buffer, pointer and enable records were all dropped.
    ResetGLESCallFilter();
    Recording().ClearCalls();
    gl.glBindBuffer(GL_ARRAY_BUFFER, 3);
    gl.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl.glEnableVertexAttribArray(0);
    EXPECT_EQ(Recording().CallNames(),
              (std::vector<std::string>{"glBindBuffer", "glVertexAttribPointer", "glEnableVertexAttribArray"}));
}

TEST_F(EntryPointsTest, ReinstallingWrapsTheTableOnce)
{
    Install(kES3);
    // Installing again must recognise its own wrappers. Were a wrapper saved as the real function,
    // forwarding a call would lead back into the filter.
    InstallGLESCallFilter(gGraphicsCaps.gles.maxAttributes);
    InstallGLESCallFilter(gGraphicsCaps.gles.maxAttributes);
    GLESEntryPoints.glBindBuffer(GL_ARRAY_BUFFER, 9);
    GLESEntryPoints.glBindBuffer(GL_ARRAY_BUFFER, 9);
    EXPECT_EQ(Recording().CountCalls("glBindBuffer"), 1);
    ResetGLESEntryPoints();
    EXPECT_EQ(GLESEntryPoints.glBindBuffer, nullptr);
}

TEST_F(EntryPointsTest, VertexArrayBindIsNotWrappedWhereItIsAbsent)
{
    Recording().ScriptDefaults(2);
    Install(kES2);
    // Wrapping an empty slot would make it non-null, and code that tests the pointer would take
    // vertex arrays as available. Buffer filtering has to work without that wrapper.
    EXPECT_EQ(GLESEntryPoints.glBindVertexArray, nullptr);
    GLESEntryPoints.glBindBuffer(GL_ARRAY_BUFFER, 2);
    GLESEntryPoints.glBindBuffer(GL_ARRAY_BUFFER, 2);
    EXPECT_EQ(Recording().CountCalls("glBindBuffer"), 1);
}
} // namespace
