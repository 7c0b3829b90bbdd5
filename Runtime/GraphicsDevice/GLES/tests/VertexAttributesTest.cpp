// Draws on the recording table: how declarations, channel bindings and streams become attribute
// arrays, what is reported and skipped, and that a repeated draw sets nothing again.

#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"
#include "Runtime/GraphicsDevice/GLES/GLESVertexAttributes.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESDeviceFixture.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestSupport.h"

#include <string>
#include <vector>

namespace
{
using GLESTest::CaptureConsole;
using GLESTest::s_Console;

// At namespace scope because the log callback is a plain function with no pointer to the test;
// SetUp clears it.
std::vector<std::string> s_Errors;
void CollectLog(const std::string& message, const std::string&, int)
{
    s_Errors.push_back(message);
}

// Sets up one indexed triangle whose layout has a position alone. Tests add channels to m_Layout
// and m_Channels, call Draw and read the recorded calls.
class VertexAttributesGLESTest : public GLESDeviceFixture
{
protected:
    void SetUp() override
    {
        GLESDeviceFixture::SetUp();
        gGraphicsCaps.gles.hasMapBufferRange = false;
        m_Vertices = m_Device->CreateVertexBuffer();
        // Three vertices of 32 bytes, the stride that Draw passes.
        const uint8_t data[96] = {};
        m_Device->UpdateVertexBuffer(m_Vertices, kBufferUsageStatic, 0, sizeof(data), data);
        m_Indices = m_Device->CreateIndexBuffer();
        const uint16_t indices[3] = {0, 1, 2};
        m_Device->UpdateIndexBuffer(m_Indices, kBufferUsageStatic, 0, sizeof(indices), indices);
        // The fields are stream, byte offset, format and component count: here three floats at the
        // start of stream 0.
        m_Layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        m_Channels.Bind(kShaderChannelVertex, 0);
        // Drops the calls that made and filled the buffers, so tests count those of their draws
        // alone.
        GL().ClearCalls();
        s_Console.clear();
        s_Errors.clear();
    }
    void TearDown() override
    {
        // Harmless for tests that set neither hook; for the others it keeps them from reaching
        // into the next test.
        SetPrintConsoleHook(nullptr);
        SetLogCallback(nullptr, false);
        // The buffers go back through the device, so this has to come before the base class tears
        // down.
        m_Device->DeleteVertexBuffer(m_Vertices);
        m_Device->DeleteIndexBuffer(m_Indices);
        GLESDeviceFixture::TearDown();
    }

    // Looks the declaration up from m_Layout on each call, so a test can change the layout between
    // two draws.
    void Draw(int vertexCount = 3)
    {
        VertexStream stream{m_Vertices, 32};
        DrawBuffersRange range;
        range.indexCount = 3;
        range.vertexCount = vertexCount;
        m_Device->DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(m_Layout), m_Channels);
    }

    // Finds the pointer calls of a location, whether float or integer; both carry the location as
    // argument 0. The results point into the recording's own list, so they must be read before it
    // is cleared.
    std::vector<const GLESRecordedCall*> Pointers(long long location) const
    {
        std::vector<const GLESRecordedCall*> found;
        for (const GLESRecordedCall& call : GLESRecordingEntryPoints::Get().GetCalls())
            if ((call.name == "glVertexAttribPointer" || call.name == "glVertexAttribIPointer") &&
                call.Int(0) == location)
                found.push_back(&call);
        return found;
    }
    // Reports an enable call since the last clear, not the current state: an array left on by an
    // earlier draw gives false, and a later disable is not considered.
    bool Enabled(long long location) const
    {
        for (const GLESRecordedCall& call : GLESRecordingEntryPoints::Get().GetCalls())
            if (call.name == "glEnableVertexAttribArray" && call.Int(0) == location)
                return true;
        return false;
    }

    VertexBuffer* m_Vertices = nullptr;
    IndexBuffer* m_Indices = nullptr;
    VertexChannelLayout m_Layout;
    VertexChannelBindings m_Channels;
};

// The layout declares three components of format 2, and four are still expected.
TEST_F(VertexAttributesGLESTest, ColourBytesGoAsFourNormalisedComponentsAtLocationOne)
{
    m_Layout.channels[kShaderChannelColor] = {0, 12, 2, 3};
    m_Channels.Bind(kShaderChannelColor, 1);
    Draw();
    const auto colour = Pointers(1);
    ASSERT_EQ(colour.size(), 1u);
    EXPECT_EQ(colour[0]->Int(1), 4);
    EXPECT_EQ(colour[0]->Int(2), GL_UNSIGNED_BYTE);
    EXPECT_EQ(colour[0]->Int(3), GL_TRUE);
    EXPECT_EQ(colour[0]->Int(4), 32);
    // With a vertex buffer bound, the pointer argument is a byte offset into it, here the
    // channel's 12.
    EXPECT_EQ(colour[0]->Int(5), 12);
    const auto position = Pointers(0);
    ASSERT_EQ(position.size(), 1u);
    EXPECT_EQ(position[0]->Int(2), GL_FLOAT);
    EXPECT_EQ(position[0]->Int(3), GL_FALSE);
    EXPECT_TRUE(Enabled(0) && Enabled(1));
    EXPECT_EQ(Count("glDrawElements"), 1);
}

// In these rows the texture coordinate slots 4, 5 and 11 land one location lower, at 3, 4 and 10.
// Slots 2 and 14 share location 2 but differ for signed bytes: 14 normalises them and 2 does not.
// The integer call has no normalised argument, which the -1 marks.
TEST_F(VertexAttributesGLESTest, FormatsAndSlotsBecomeTypesAndLocations)
{
    const struct
    {
        int format;
        int slot;
        long long location;
        const char* call;
        long long type;
        long long normalised;
    } cases[] = {
        {0, 4, 3, "glVertexAttribPointer", GL_FLOAT, GL_FALSE},
        {1, 5, 4, "glVertexAttribPointer", GL_HALF_FLOAT, GL_FALSE},
        {3, 2, 2, "glVertexAttribPointer", GL_BYTE, GL_FALSE},
        {3, 14, 2, "glVertexAttribPointer", GL_BYTE, GL_TRUE},
        {4, 11, 10, "glVertexAttribIPointer", GL_UNSIGNED_INT, -1},
    };
    // Location 10 needs more than 8 attributes.
    gGraphicsCaps.gles.maxAttributes = 16;
    InstallGLESCallFilter(16);
    for (const auto& c : cases)
    {
        // Starts from empty bindings, which also drops the position bound in SetUp, so the channel
        // under test is the sole one.
        VertexChannelBindings channels;
        channels.Bind(kShaderChannelTexCoord0, c.slot);
        m_Channels = channels;
        m_Layout = VertexChannelLayout();
        m_Layout.channels[kShaderChannelTexCoord0] = {0, 8, uint8_t(c.format), 2};
        GL().ClearCalls();
        Draw();
        const auto pointers = Pointers(c.location);
        ASSERT_EQ(pointers.size(), 1u) << "slot " << c.slot;
        EXPECT_EQ(pointers[0]->name, c.call);
        if (c.normalised >= 0)
        {
            EXPECT_EQ(pointers[0]->Int(2), c.type) << "slot " << c.slot;
            EXPECT_EQ(pointers[0]->Int(3), c.normalised) << "slot " << c.slot;
        }
        else
        {
            EXPECT_EQ(pointers[0]->Int(2), c.type);
        }
    }
}

// Slot 10 means location 9, while 8 attributes end at location 7. The channel must get neither a
// pointer nor an enable call.
TEST_F(VertexAttributesGLESTest, TexCoordSevenPastEightAttributesWarnsAndIsLeftOff)
{
    gGraphicsCaps.gles.maxAttributes = 8;
    InstallGLESCallFilter(8);
    m_Layout.channels[kShaderChannelTexCoord3] = {0, 16, 0, 2};
    m_Channels.Bind(kShaderChannelTexCoord3, 10);
    SetPrintConsoleHook(&CaptureConsole);
    Draw();
    EXPECT_NE(s_Console.find("Warning: Exceeds maximum vertex attributes.\n"), std::string::npos) << s_Console;
    EXPECT_TRUE(Pointers(9).empty());
    EXPECT_FALSE(Enabled(9));
    EXPECT_EQ(Pointers(0).size(), 1u) << "the draw goes on with what could be set";
    EXPECT_EQ(Count("glDrawElements"), 1);
}

// Slot 2 has location 2 and slot 4 has location 3, which leaves none for slot 3. Comparing the
// whole console text also proves that the warning comes once.
TEST_F(VertexAttributesGLESTest, SlotThreeHasNoLocation)
{
    m_Layout.channels[kShaderChannelTexCoord0] = {0, 16, 0, 2};
    m_Channels.Bind(kShaderChannelTexCoord0, 3);
    SetPrintConsoleHook(&CaptureConsole);
    Draw();
    EXPECT_EQ(s_Console, "Warning: unspecified texcoord bound\n");
}

// Format 9 is not a known one; the draw reports it once and still sets the array up.
TEST_F(VertexAttributesGLESTest, UnknownFormatIsAnErrorAndReadAsFloat)
{
    m_Layout.channels[kShaderChannelNormal] = {0, 12, 9, 3};
    m_Channels.Bind(kShaderChannelNormal, 2);
    SetLogCallback(&CollectLog, false);
    Draw();
    ASSERT_EQ(s_Errors.size(), 1u);
    EXPECT_NE(s_Errors[0].find("Unknown channel format!"), std::string::npos);
    const auto normal = Pointers(2);
    ASSERT_EQ(normal.size(), 1u);
    EXPECT_EQ(normal[0]->Int(2), GL_FLOAT);
}

// The second draw has the same buffers and layout, so the state kept from the first must spare all
// attribute and buffer calls.
TEST_F(VertexAttributesGLESTest, RepeatedDrawSetsNoAttributeAgain)
{
    m_Layout.channels[kShaderChannelColor] = {0, 12, 2, 4};
    m_Channels.Bind(kShaderChannelColor, 1);
    Draw();
    GL().ClearCalls();
    Draw();
    for (const std::string& name : Calls())
    {
        // The substring covers the pointer calls as well as enabling and disabling.
        EXPECT_EQ(name.find("VertexAttrib"), std::string::npos) << name;
        EXPECT_NE(name, "glBindBuffer");
    }
    EXPECT_EQ(Count("glDrawElements"), 1);

    // dropping the colour turns its array off, once
    m_Channels.Unbind(1);
    GL().ClearCalls();
    Draw();
    EXPECT_EQ(Count("glDisableVertexAttribArray"), 1);
    EXPECT_EQ(GL().FindLast("glDisableVertexAttribArray")->Int(0), 1);
}

// The draw passes one stream, so a channel on stream 1 has no data in the mesh and reads the
// device's default stream, provided the draw gives a vertex count.
TEST_F(VertexAttributesGLESTest, ChannelsOfTheDefaultStreamReadDefaultsOnlyWhenAsked)
{
    // stream 1 = the stream count: the mesh lacks the normal
    m_Layout.channels[kShaderChannelNormal] = {1, 0, 0, 3};
    m_Channels.Bind(kShaderChannelNormal, 2);
    Draw(0);
    EXPECT_FALSE(Enabled(2)) << "no vertex count: the defaults are off";
    GL().ClearCalls();
    Draw(3);
    ASSERT_TRUE(Enabled(2));
    const VertexStream defaults = m_Device->GetDefaultVertexStream(1, 3);
    const auto normal = Pointers(2);
    ASSERT_EQ(normal.size(), 1u);
    EXPECT_EQ(normal[0]->Int(4), 8) << "one 8-byte default per vertex";
    const GLESRecordedCall* bind = nullptr;
    // Runs to the end without a break, so the last vertex buffer bound is the one compared with
    // the default stream's.
    for (const GLESRecordedCall& call : GL().GetCalls())
        if (call.name == "glBindBuffer" && call.Int(0) == GL_ARRAY_BUFFER)
            bind = &call;
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->Int(1), static_cast<long long>(static_cast<VertexBufferGLES*>(defaults.buffer)->GetGLName()));
}

// The frame number is read after the draw, so this relies on a draw not advancing it.
TEST_F(VertexAttributesGLESTest, DrawsMarkTheirBuffersUsed)
{
    Draw();
    const uint32_t frame = GetBufferManagerGLES().GetFrame();
    EXPECT_EQ(static_cast<VertexBufferGLES*>(m_Vertices)->GetDataBuffer()->GetLastDrawFrame(), frame);
    EXPECT_EQ(static_cast<IndexBufferGLES*>(m_Indices)->GetDataBuffer()->GetLastDrawFrame(), frame);
    EXPECT_TRUE(static_cast<IndexBufferGLES*>(m_Indices)->GetDataBuffer()->InUse());
}
} // namespace
