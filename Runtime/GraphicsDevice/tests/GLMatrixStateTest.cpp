/*
 * Drives GLPushMatrix and GLPopMatrix against a device that stores its three matrices and logs the
 * order of the setter calls. A push saves the device's world, view and projection on three stacks
 * in the shared GLMatrixState, and a pop hands the saved ones back through the device's setters.
 * The stacks and the captured errors are global, so the fixture resets both before a test. Stack
 * errors are seen through the log callback, which the fixture removes again afterwards.
 */
#include "Runtime/GraphicsDevice/GLMatrixState.h"

#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_Errors;
void CaptureErrors(const std::string& message, const std::string&, int logType)
{
    // Other log types are dropped, so the tests can compare the whole list with the expected
    // errors.
    if (logType == kLogTypeError)
        s_Errors.push_back(message);
}

Matrix4x4f Filled(float value)
{
    // Sixteen equal elements let a test recognise the matrix by looking at one of them.
    Matrix4x4f m;
    for (float& element : m.m_Data)
        element = value;
    return m;
}

Matrix4x4f Identity()
{
    static const float data[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return Matrix4x4f(data);
}

// Keeps the three matrices as the real devices do (setting the view resets the world) and
// records the order of the setter calls.
class MatrixRecordingDevice : public RecordingGfxDevice
{
public:
    MatrixRecordingDevice() : m_World(Identity()), m_View(Identity()), m_Projection(Identity()) {}

    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        m_World = matrix;
        m_Calls.push_back("world");
    }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        m_View = matrix;
        // This makes the order of a restore matter: a world set before the view is lost.
        m_World = Identity();
        m_Calls.push_back("view");
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        m_Projection = matrix;
        m_Calls.push_back("projection");
    }
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }

    Matrix4x4f m_World, m_View, m_Projection;
    std::vector<std::string> m_Calls;
};

class GLMatrixStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetGLMatrixState().Reset();
        s_Errors.clear();
        SetLogCallback(&CaptureErrors, false);
        // Written straight into the fields, so that no setter call is logged; the three different
        // values show if matrices get mixed up.
        m_Device.m_World = Filled(1);
        m_Device.m_View = Filled(2);
        m_Device.m_Projection = Filled(3);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        GetGLMatrixState().Reset();
    }

    MatrixRecordingDevice m_Device;
};

TEST_F(GLMatrixStateTest, PopRestoresWhatPushSavedViewFirst)
{
    GLPushMatrix(m_Device);
    m_Device.SetViewMatrix(Filled(20));
    m_Device.SetWorldMatrix(Filled(10));
    m_Device.SetProjectionMatrix(Filled(30));
    m_Device.m_Calls.clear();

    GLPopMatrix(m_Device);
    EXPECT_EQ((std::vector<std::string>{"view", "world", "projection"}), m_Device.m_Calls);
    EXPECT_EQ(1.0f, m_Device.m_World.m_Data[5]);
    EXPECT_EQ(2.0f, m_Device.m_View.m_Data[5]);
    EXPECT_EQ(3.0f, m_Device.m_Projection.m_Data[5]);
    EXPECT_TRUE(s_Errors.empty());
}

TEST_F(GLMatrixStateTest, NestedPushesUnwindInOrder)
{
    GLPushMatrix(m_Device);
    m_Device.SetViewMatrix(Filled(20));
    m_Device.SetWorldMatrix(Filled(10));
    GLPushMatrix(m_Device);
    m_Device.SetViewMatrix(Filled(200));
    m_Device.SetWorldMatrix(Filled(100));

    GLPopMatrix(m_Device);
    EXPECT_EQ(10.0f, m_Device.m_World.m_Data[0]);
    EXPECT_EQ(20.0f, m_Device.m_View.m_Data[0]);
    GLPopMatrix(m_Device);
    EXPECT_EQ(1.0f, m_Device.m_World.m_Data[0]);
    EXPECT_EQ(2.0f, m_Device.m_View.m_Data[0]);
}

TEST_F(GLMatrixStateTest, FifteenPushesFitAndTheSixteenthReportsOncePerStack)
{
    // Reset leaves each stack at depth 1, so 15 pushes reach 16. The next one gives one error from
    // each of the three stacks and leaves the depth at 16.
    for (int i = 0; i < 15; ++i)
        GLPushMatrix(m_Device);
    EXPECT_TRUE(s_Errors.empty());
    GLPushMatrix(m_Device);
    EXPECT_EQ(std::vector<std::string>(3, "Matrix stack full depth reached"), s_Errors);
    EXPECT_EQ(16, GetGLMatrixState().view.GetDepth());
}

TEST_F(GLMatrixStateTest, PopAtDepthOneReportsAndStillAppliesTheTops)
{
    GLPopMatrix(m_Device);
    EXPECT_EQ(std::vector<std::string>(3, "Matrix stack empty"), s_Errors);
    // The unchanged tops (the reset identities) are set all the same.
    EXPECT_EQ((std::vector<std::string>{"view", "world", "projection"}), m_Device.m_Calls);
    // The fixture filled the view with 2s and the projection with 3s, so finding identities proves
    // that the pop set them.
    EXPECT_EQ(0, std::memcmp(Identity().m_Data, m_Device.m_View.m_Data, sizeof(Matrix4x4f)));
    EXPECT_EQ(0, std::memcmp(Identity().m_Data, m_Device.m_Projection.m_Data, sizeof(Matrix4x4f)));
}
} // namespace
