/*
 * Tests the helpers that load orthographic and pixel projections, shift them by half a texel,
 * extract clip planes, and save and restore device matrices. Most tests set state on a
 * StatefulRecordingGfxDevice, call one helper and read the matrices back from the device.
 * Projections are judged by where known points land in clip space, and restored matrices are
 * compared byte for byte.
 */
#include "Runtime/GraphicsDevice/DeviceMatrices.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/tests/StatefulRecordingGfxDevice.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace
{
// Returns the clip position without dividing by w. An orthographic projection keeps w at 1, so x,
// y and z can be compared with -1 and 1 directly.
Vector4f OrthoClipOf(const Matrix4x4f& projection, float x, float y, float z)
{
    return projection.MultiplyVector4(Vector4f(x, y, z, 1.0f));
}

// Gives sixteen different consecutive values, 3 to 18 for a start of 3, so a lost or swapped
// element shows up. Small whole numbers are exact in a float, which suits the memcmp checks.
Matrix4x4f MatrixCountingFrom(float start)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = start + float(i);
    return m;
}
} // namespace

TEST(DeviceMatricesTest, OrthoWithoutHalfTexelOffsetsMapsUnitSquareExactly)
{
    StatefulRecordingGfxDevice device;
    const int32_t viewport[4] = {0, 0, 640, 480};
    device.SetViewport(viewport);
    // A view that is clearly not identity, so the last check proves that LoadOrthoProjection
    // replaced it.
    device.SetViewMatrix(MatrixCountingFrom(3.0f));
    LoadOrthoProjection(-1.0f, 100.0f, false, device);

    const Vector4f low = OrthoClipOf(device.m_Projection, 0.0f, 0.0f, 0.0f);
    const Vector4f high = OrthoClipOf(device.m_Projection, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(low.x, -1.0f);
    EXPECT_EQ(low.y, -1.0f);
    EXPECT_EQ(high.x, 1.0f);
    EXPECT_EQ(high.y, 1.0f);
    EXPECT_EQ(low.w, 1.0f);
    // near -1 and far 100 are the depth ends
    EXPECT_FLOAT_EQ(OrthoClipOf(device.m_Projection, 0, 0, 1.0f).z, -1.0f);
    // Depth runs along negative z: near -1 lies at z = 1 and maps to -1, far 100 lies at z = -100
    // and maps to 1.
    EXPECT_FLOAT_EQ(OrthoClipOf(device.m_Projection, 0, 0, -100.0f).z, 1.0f);
    EXPECT_TRUE(device.m_View.IsIdentity(0.0f));
}

TEST(DeviceMatricesTest, HalfTexelOffsetsShiftByHalfAViewportPixel)
{
    struct Case
    {
        bool renderTexture;
        bool noTexelOffset;
        float dx;
        float dy;
    };
    // Half a pixel as a fraction of the viewport: 0.5 / 200 = 0.0025 across and 0.5 / 100 = 0.005
    // up. The sign of dy depends on the target, and noTexelOffset cancels both even on a device
    // that uses offsets.
    const Case cases[] = {
        {false, false, 0.5f / 200.0f, -0.5f / 100.0f}, // back buffer: rows run the other way
        {true, false, 0.5f / 200.0f, 0.5f / 100.0f},
        {false, true, 0.0f, 0.0f},
    };
    // Only its address is used, as a non-null value that marks a render texture as active.
    int dummyTexture = 0;
    for (const Case& c : cases)
    {
        StatefulRecordingGfxDevice device;
        device.SetUsesHalfTexelOffset(true);
        device.SetActiveRenderTexture(c.renderTexture ? &dummyTexture : nullptr);
        // The origin 10, 20 plays no part in the expected offsets; only the width and height do.
        const int32_t viewport[4] = {10, 20, 200, 100};
        device.SetViewport(viewport);
        LoadOrthoProjection(-1.0f, 100.0f, c.noTexelOffset, device);
        // (dx, dy) is what maps to the lower-left corner of clip space
        const Vector4f corner = OrthoClipOf(device.m_Projection, c.dx, c.dy, 0.0f);
        EXPECT_NEAR(corner.x, -1.0f, 1e-6f) << c.renderTexture << c.noTexelOffset;
        EXPECT_NEAR(corner.y, -1.0f, 1e-6f) << c.renderTexture << c.noTexelOffset;
    }

    // a zero-sized viewport gives no offset rather than a division by zero
    StatefulRecordingGfxDevice empty;
    // SetViewport is not called on this device, which is how the zero size comes about.
    empty.SetUsesHalfTexelOffset(true);
    LoadOrthoProjection(-1.0f, 100.0f, false, empty);
    EXPECT_EQ(OrthoClipOf(empty.m_Projection, 0, 0, 0).x, -1.0f);
    EXPECT_TRUE(std::isfinite(empty.m_Projection.m_Data[12]));
}

TEST(DeviceMatricesTest, PlanesOfOrthoAreTheBoxFacesWithUnitNormals)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2.0f, 4.0f, -1.0f, 3.0f, 0.5f, 10.0f);
    Plane planes[6];
    // The planes come in the order left, right, bottom, top, near, far, with normals pointing into
    // the box. Near 0.5 and far 10 are distances along negative z, so their points are at z = -0.5
    // and z = -10.
    ExtractProjectionPlanes(ortho, planes);
    // each plane: normal and the point on it
    const struct
    {
        Vector3f normal;
        Vector3f point;
    } expected[6] = {
        {{1, 0, 0}, {-2, 0, -1}}, {{-1, 0, 0}, {4, 0, -1}},   {{0, 1, 0}, {0, -1, -1}},
        {{0, -1, 0}, {0, 3, -1}}, {{0, 0, -1}, {0, 0, -0.5f}}, {{0, 0, 1}, {0, 0, -10}},
    };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(planes[i].normal.x, expected[i].normal.x, 1e-5f) << i;
        EXPECT_NEAR(planes[i].normal.y, expected[i].normal.y, 1e-5f) << i;
        EXPECT_NEAR(planes[i].normal.z, expected[i].normal.z, 1e-5f) << i;
        // The normal alone does not fix a plane; a distance of zero at a point on the face checks
        // its offset too.
        EXPECT_NEAR(planes[i].GetDistanceToPoint(expected[i].point), 0.0f, 1e-4f) << i;
    }
    // the centre of the box is inside all six
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(planes[i].GetDistanceToPoint(Vector3f(1, 1, -5)), 0.0f) << i;
}

TEST(DeviceMatricesTest, DegenerateMatrixGivesFinitePlanes)
{
    Matrix4x4f zero;
    // All plane normals come out with zero length here, so scaling them to unit length without a
    // check would divide by zero and give values that are not finite.
    zero.SetZero();
    Plane planes[6];
    ExtractProjectionPlanes(zero, planes);
    for (const Plane& p : planes)
        EXPECT_TRUE(std::isfinite(p.normal.x) && std::isfinite(p.d));
}

TEST(DeviceMatricesTest, MatricesStateRestoresWorldViewProjectionAndPlanes)
{
    StatefulRecordingGfxDevice device;
    Matrix4x4f projection;
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 5.0f);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -2.0f));
    const Matrix4x4f world = MatrixCountingFrom(1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);

    DeviceMatricesState saved;
    // Restore() takes no argument, so the state goes back to the device captured here, which has
    // to outlive it.
    saved.Capture(device);
    // Replaces projection and view, and the next call replaces world, so all three differ from the
    // captured ones before Restore().
    LoadOrthoProjection(-1.0f, 100.0f, false, device);
    device.SetWorldMatrix(MatrixCountingFrom(50.0f));
    saved.Restore();

    EXPECT_EQ(0, std::memcmp(device.m_Projection.m_Data, projection.m_Data, sizeof(projection.m_Data)));
    EXPECT_EQ(0, std::memcmp(device.m_View.m_Data, view.m_Data, sizeof(view.m_Data)));
    EXPECT_EQ(0, std::memcmp(device.m_World.m_Data, world.m_Data, sizeof(world.m_Data)));
    // the near plane of projection x view: view z = -1 is world z = 1 (the view moves the world by -2)
    const Vector4f nearPlane = device.GetBuiltinParamValues().GetVector(kShaderVecCameraWorldClipPlanes0 + 4);
    // The plane reads -z + 1: zero at z = 1 and positive below it, towards the far plane at world
    // z = -3. Finding it after Restore() shows that the clip planes were brought back with the
    // matrices and are not those of the temporary projection.
    EXPECT_NEAR(nearPlane.z, -1.0f, 1e-6f);
    EXPECT_NEAR(nearPlane.w, 1.0f, 1e-5f);
    EXPECT_STREQ(BuiltinShaderParamName(kShaderVecCameraWorldClipPlanes0), "orvex_CameraWorldClipPlanes0");
}

TEST(DeviceMatricesTest, ViewProjectionStateLeavesWorldAlone)
{
    StatefulRecordingGfxDevice device;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    device.SetViewMatrix(view);
    DeviceViewProjectionState saved;
    saved.Capture(device);
    LoadOrthoProjection(-1.0f, 100.0f, false, device);
    const Matrix4x4f world = MatrixCountingFrom(7.0f);
    // Set between Capture() and Restore() on purpose: this state covers view and projection only,
    // so the newer world matrix must survive.
    device.SetWorldMatrix(world);
    saved.Restore();
    EXPECT_EQ(0, std::memcmp(device.m_View.m_Data, view.m_Data, sizeof(view.m_Data)));
    // No projection was set before Capture(), so the device's initial identity is what has to
    // return.
    EXPECT_TRUE(device.m_Projection.IsIdentity(0.0f));
    EXPECT_EQ(0, std::memcmp(device.m_World.m_Data, world.m_Data, sizeof(world.m_Data)));
}

TEST(DeviceMatricesTest, RoundRectToIntRoundsTheEdges)
{
    struct Case
    {
        Rectf rect;
        std::array<int32_t, 4> expected;
    };
    // Both edges are rounded and the size is their difference. For x 0.4 and width 100.4 the right
    // edge 100.8 becomes 101 and the left becomes 0, giving 101, where rounding the width alone
    // would give 100. Halves round up, so 50.5 becomes 51 for both rectangles that share that
    // edge, leaving neither a gap nor an overlap.
    const Case cases[] = {
        {Rectf(0.5f, 0.5f, 1.0f, 1.0f), {1, 1, 1, 1}},
        {Rectf(-0.6f, 0.0f, 1.0f, 1.0f), {-1, 0, 1, 1}}, // negative sums round down, not to zero
        {Rectf(0.4f, 0.0f, 100.4f, 50.0f), {0, 0, 101, 50}},
        // two halves of 101 pixels share their edge: 50 + 51
        {Rectf(0.0f, 0.0f, 50.5f, 10.0f), {0, 0, 51, 10}},
        {Rectf(50.5f, 0.0f, 50.5f, 10.0f), {51, 0, 50, 10}},
    };
    for (const Case& c : cases)
    {
        std::array<int32_t, 4> out{};
        RoundRectToInt(c.rect, out.data());
        EXPECT_EQ(out, c.expected) << c.rect.x << " " << c.rect.width;
    }
}

TEST(DeviceMatricesTest, HalfTexelOffsetsFollowTheDeviceAndTarget)
{
    int texture = 0;
    StatefulRecordingGfxDevice device;
    // The device does not use half-texel offsets until told to, so the result is zero whatever the
    // target.
    EXPECT_EQ(GetHalfTexelOffsets(device), Vector2f(0.0f, 0.0f));
    device.SetUsesHalfTexelOffset(true);
    EXPECT_EQ(GetHalfTexelOffsets(device), Vector2f(0.5f, -0.5f));
    device.SetActiveRenderTexture(&texture);
    EXPECT_EQ(GetHalfTexelOffsets(device), Vector2f(0.5f, 0.5f));

    // the translation moves by the offsets in the matrix's own scale; flip negates y
    Matrix4x4f m;
    m.SetScale(Vector3f(2.0f, 4.0f, 1.0f));
    // The render texture is still active, so the offsets are (0.5, 0.5). Scaled by the matrix they
    // give -0.5 * 2 = -1 in x and -0.5 * 4 = -2 in y.
    ApplyHalfTexelOffsets(false, m, device);
    EXPECT_FLOAT_EQ(m.Get(0, 3), -1.0f);
    EXPECT_FLOAT_EQ(m.Get(1, 3), -2.0f);
    // Setting the scale again also clears the translation. Otherwise the flipped shift of +2 would
    // be added to the earlier -2 and y would end at 0.
    m.SetScale(Vector3f(2.0f, 4.0f, 1.0f));
    ApplyHalfTexelOffsets(true, m, device);
    EXPECT_FLOAT_EQ(m.Get(1, 3), 2.0f);
}

TEST(DeviceMatricesTest, PixelMatrixMapsTheRectangleCornersToClipCorners)
{
    // Position and size, not two corners: the opposite corner is at 10 + 200 = 210 and 20 + 100 =
    // 120.
    const Rectf rect(10.0f, 20.0f, 200.0f, 100.0f);
    Matrix4x4f ortho;
    OrthoFromRect(rect, ortho);
    EXPECT_EQ(OrthoClipOf(ortho, 10.0f, 20.0f, 0.0f).x, -1.0f);
    EXPECT_EQ(OrthoClipOf(ortho, 10.0f, 20.0f, 0.0f).y, -1.0f);
    EXPECT_FLOAT_EQ(OrthoClipOf(ortho, 210.0f, 120.0f, 0.0f).x, 1.0f);
    EXPECT_FLOAT_EQ(OrthoClipOf(ortho, 210.0f, 120.0f, 0.0f).y, 1.0f);
    EXPECT_FLOAT_EQ(OrthoClipOf(ortho, 0, 0, 1.0f).z, -1.0f);
    EXPECT_FLOAT_EQ(OrthoClipOf(ortho, 0, 0, -100.0f).z, 1.0f);

    struct Case
    {
        bool halfTexel;
        bool setView;
        Vector2f lowerLeftPixel; // what lands on clip (-1, -1)
    };
    // The second row differs only in setView and must give the same projection. In the third the
    // offsets are whole-pixel units of the rectangle: 10 + 0.5 = 10.5 and 20 - 0.5 = 19.5.
    const Case cases[] = {
        {false, true, Vector2f(10.0f, 20.0f)},
        {false, false, Vector2f(10.0f, 20.0f)},
        // on the back buffer half a pixel right and down
        {true, true, Vector2f(10.5f, 19.5f)},
    };
    for (const Case& c : cases)
    {
        StatefulRecordingGfxDevice device;
        device.SetUsesHalfTexelOffset(c.halfTexel);
        // Not identity, so a view that was reset can be told from one that was left alone.
        const Matrix4x4f view = MatrixCountingFrom(2.0f);
        device.SetViewMatrix(view);
        LoadPixelMatrix(rect, device, c.setView, false);
        const Vector4f corner = OrthoClipOf(device.m_Projection, c.lowerLeftPixel.x, c.lowerLeftPixel.y, 0.0f);
        EXPECT_NEAR(corner.x, -1.0f, 1e-6f) << c.halfTexel;
        EXPECT_NEAR(corner.y, -1.0f, 1e-6f) << c.halfTexel;
        if (c.setView)
            EXPECT_TRUE(device.m_View.IsIdentity(0.0f));
        else
            EXPECT_EQ(0, std::memcmp(device.m_View.m_Data, view.m_Data, sizeof(view.m_Data)));
    }
}
