// The camera component: its pixel rectangle and aspect, the consistency rules of a loaded camera,
// custom projections, the coordinate conversions and its serialized form.

#include "Runtime/CameraRendering/tests/CameraTestSupport.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <cmath>

using CameraTest::CameraFixture;

namespace
{
// Unless a test sets another window, its expected numbers rest on the 200 x 100 window that comes
// with the base fixture.
class CameraGeometryTest : public CameraFixture
{
};

void ExpectRect(const Rectf& actual, const Rectf& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST_F(CameraGeometryTest, PixelRectIsTheViewportOfTheWindowClampedToIt)
{
    struct Case
    {
        Rectf viewport;
        Rectf window;
        bool windowOrigin;
        Rectf expected;
    };
    // The viewport is scaled by the window and then cut to it. In the first row x runs from 100 to
    // 300 and y from 50 to 150, which leaves 100 to 200 and 50 to 100. In the row starting at 1.5,
    // x begins at 300, past the edge at 200, so the width becomes 0 instead of negative while x
    // stays 300.
    const Case cases[] = {
        {Rectf(0.5f, 0.5f, 1.0f, 1.0f), Rectf(0, 0, 200, 100), true, Rectf(100, 50, 100, 50)},
        {Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(0, 0, 200, 100), true, Rectf(0, 0, 200, 100)},
        // below the origin: raised to it, the far edge kept
        {Rectf(-0.5f, 0.0f, 1.0f, 1.0f), Rectf(0, 0, 200, 100), true, Rectf(0, 0, 100, 100)},
        // entirely outside: nothing left
        {Rectf(1.5f, 0.0f, 1.0f, 1.0f), Rectf(0, 0, 200, 100), true, Rectf(300, 0, 0, 100)},
        // the window's corner is the origin unless the window-origin flag asks for (0, 0)
        {Rectf(0.5f, 0.0f, 0.5f, 1.0f), Rectf(10, 20, 200, 100), false, Rectf(110, 20, 100, 100)},
        {Rectf(0.5f, 0.0f, 0.5f, 1.0f), Rectf(10, 20, 200, 100), true, Rectf(100, 0, 100, 100)},
    };
    Camera& camera = MakeCamera("Viewport");
    for (const Case& c : cases)
    {
        // One camera serves all the rows, so each row sets both the window and the viewport.
        GetRenderManager().SetWindowRect(c.window);
        camera.SetNormalizedViewportRect(c.viewport);
        SCOPED_TRACE(testing::Message() << c.viewport.x << "," << c.viewport.y << " on " << c.window.x);
        ExpectRect(camera.ComputePixelRect(c.windowOrigin), c.expected);
    }
}

TEST_F(CameraGeometryTest, ATargetTextureGivesThePixelRectItsSize)
{
    Camera& camera = MakeCamera("Target");
    RenderTexture& texture = MakeRenderTexture(64, 32);
    camera.SetTargetTexture(&texture);
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // The texture's 64 x 32 replaces the window: x = 0.5 * 64 = 32, width 32 and the full height
    // of 32. The aspect of 1 below comes from this rectangle.
    ExpectRect(camera.ComputePixelRect(false), Rectf(32, 0, 32, 32));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    // the pixel rectangle set in texture pixels
    camera.SetPixelRect(Rectf(16, 8, 32, 16));
    // The rectangle is kept in normalized form: 16 / 64 and 8 / 32 give 0.25, 32 / 64 and 16 / 32
    // give 0.5.
    ExpectRect(camera.GetNormalizedViewportRect(), Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    camera.SetTargetTexture(nullptr);
    // Since the fractions are kept and not the pixels, the same quarter and half now apply to the
    // window: 0.25 * 200 = 50 and 0.5 * 200 = 100.
    ExpectRect(camera.ComputePixelRect(false), Rectf(50, 25, 100, 50));
}

TEST_F(CameraGeometryTest, AScriptAspectSurvivesWindowChangesUntilReset)
{
    Camera& camera = MakeCamera("Aspect");
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    // The same number the window gave, but now fixed by the caller. The square window below would
    // otherwise make it 1.
    camera.SetAspect(2.0f);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 100, 100));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    camera.ResetAspect();
    // The reset takes effect at once for the current window, and later window changes are followed
    // again.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 300, 100));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 3.0f);
    // a window of no height gives 1
    GetRenderManager().SetWindowRect(Rectf(0, 0, 300, 0));
    // The height is the divisor, so a height of 0 needs a value of its own.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
}

TEST_F(CameraGeometryTest, LoadingMendsPlanesAndPathsOutOfRange)
{
    struct Case
    {
        bool orthographic;
        float nearPlane, farPlane;
        int32_t path;
        float expectedNear, expectedFar;
        int32_t expectedPath;
    };
    // The near plane is mended first and the far plane then follows from it. In the first row
    // 0.001 rises to 0.01, and the far plane to 0.01 + 0.01 = 0.02. Orthographic cameras keep
    // their small near plane, so the far plane becomes 0.011 there. Paths are clamped to -1 to 3:
    // 7 gives 3 and -5 gives -1.
    const Case cases[] = {
        {false, 0.001f, 0.005f, 7, 0.01f, 0.02f, 3},
        {false, 0.001f, 500.0f, -5, 0.01f, 500.0f, -1},
        {true, 0.001f, 0.005f, 2, 0.001f, 0.011f, 2},
        {true, 0.001f, 0.05f, -1, 0.001f, 0.05f, -1},
        {false, 5.0f, 1.0f, 1, 5.0f, 5.01f, 1},
    };
    for (const Case& c : cases)
    {
        Camera& camera = MakeLooseCamera();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetRenderingPath(c.path);
        // The setters above stand in for the values read from a file; this call applies the
        // consistency rules to them.
        camera.AfterLoad(0);
        SCOPED_TRACE(testing::Message() << "ortho " << c.orthographic << " near " << c.nearPlane << " path " << c.path);
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear);
        EXPECT_NEAR(camera.GetFar(), c.expectedFar, 1e-6f);
        // The rule behind the rows: the planes end up at least 0.01 apart, with a little room for
        // float rounding.
        EXPECT_GE(camera.GetFar(), camera.GetNear() + 0.01f - 1e-6f);
        EXPECT_EQ(camera.GetRenderingPath(), c.expectedPath);
    }
}

TEST_F(CameraGeometryTest, ResetKeepsWhatItDoesNotOwn)
{
    Camera& camera = MakeLooseCamera();
    EXPECT_EQ(camera.GetClearFlags(), uint32_t(kCameraClearSkybox));
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().g, 77.0f / 255.0f);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().a, 5.0f / 255.0f);
    // Four settings are moved off their defaults. Reset must leave the first two, the culling mask
    // and occlusion culling, as they are and bring back the field of view and the clear flags.
    camera.SetCullingMask(0x10);
    camera.SetUseOcclusionCulling(false);
    camera.SetFov(30.0f);
    camera.SetClearFlags(kCameraClearDepth);
    camera.Reset();
    EXPECT_EQ(camera.GetCullingMask(), 0x10u);
    EXPECT_FALSE(camera.GetUseOcclusionCulling());
    EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
    EXPECT_EQ(camera.GetClearFlags(), uint32_t(kCameraClearSkybox));
}

TEST_F(CameraGeometryTest, AnObliqueProjectionKeepsTheNonObliqueOne)
{
    Camera& camera = MakeLooseCamera();
    camera.SetNear(1.0f);
    camera.SetFar(100.0f);
    Matrix4x4f straight;
    straight.SetFrustum(-2.0f, 2.0f, 1.0f, -1.0f, 1.0f, 100.0f);
    // The order matters: the straight matrix is set first so that the camera has a non-oblique
    // projection to keep when the oblique one arrives.
    camera.SetProjectionMatrix(straight);
    Matrix4x4f oblique = straight;
    oblique.Get(2, 0) = 0.25f;
    camera.SetProjectionMatrix(oblique);
    // The projection in use is still the oblique one; the straight one is kept beside it.
    EXPECT_TRUE(CompareApproximately(camera.GetProjectionMatrix(), oblique));

    // the straight matrix's extents, moved to another near plane
    Matrix4x4f atNear2;
    camera.GetNonObliqueProjection(2.0f, atNear2);
    Matrix4x4f expected;
    // Moving the near plane from 1 to 2 doubles the extents at that plane, 2 to 4 and 1 to 2, so
    // the viewing angle stays the same. The far plane remains at 100.
    expected.SetFrustum(-4.0f, 4.0f, 2.0f, -2.0f, 2.0f, 100.0f);
    EXPECT_TRUE(CompareApproximately(atNear2, expected, 1e-5f));

    // back to the implicit projection: the non-oblique one follows the parameters again
    camera.ResetProjectionMatrix();
    camera.SetAspect(1.0f);
    Matrix4x4f implicit;
    camera.GetNonObliqueProjection(2.0f, implicit);
    // Built from the default field of view of 60, the aspect just set and the camera's far plane;
    // the near plane is the argument 2, not the camera's own 1.
    expected.SetPerspective(60.0f, 1.0f, 2.0f, 100.0f);
    EXPECT_TRUE(CompareApproximately(implicit, expected, 1e-5f));
}

TEST_F(CameraGeometryTest, ACustomProjectionReportsItsOwnPlanes)
{
    Camera& camera = MakeLooseCamera();
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    Matrix4x4f custom;
    custom.SetPerspective(45.0f, 1.5f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(custom);
    // The planes are recovered from the matrix, so they differ from the 0.3 and 1000 set on the
    // camera.
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-4f);
    EXPECT_NEAR(camera.GetProjectionFar(), 50.0f, 1e-2f);
    // an off-centre one has off-diagonal terms: the clip planes are reported
    Matrix4x4f offCentre;
    // The sides -1 and 3 are not symmetric about the axis, which is what puts the off-diagonal
    // terms into the matrix.
    offCentre.SetFrustum(-1.0f, 3.0f, 1.0f, -1.0f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(offCentre);
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera.GetProjectionFar(), 1000.0f);
}

TEST_F(CameraGeometryTest, TransformChangesReachTheWorldToCameraMatrix)
{
    Camera& camera = MakeCamera("Moving");
    camera.GetTransform().SetPosition(Vector3f(0, 1, -10));
    ExpectNear(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0, 1, 0)), Vector3f(0, 0, -10), 1e-5f);
    // the camera looks down its -Z: a point ahead of it has negative camera z
    camera.GetTransform().SetPosition(Vector3f(5, 1, -10));
    // The matrix was already read at the old position, so this fails if moving the transform does
    // not refresh it. The point moves along with the camera and therefore keeps its camera-space
    // position.
    ExpectNear(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(5, 1, 0)), Vector3f(0, 0, -10), 1e-5f);
    ExpectNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(5, 1, -10), 1e-5f);
}

TEST_F(CameraGeometryTest, ScreenAndWorldPointsConvertBothWays)
{
    for (bool orthographic : {false, true})
    {
        Camera& camera = MakeCamera(orthographic ? "Ortho" : "Persp");
        camera.SetOrthographic(orthographic);
        camera.GetTransform().SetPosition(Vector3f(1, 2, -10));
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        const Vector3f world(1.5f, 2.25f, 5.0f);
        // Starts out false, so the first conversion has to report its success itself.
        bool ok = false;
        const Vector3f screen = camera.WorldToScreenPoint(world, &ok);
        ASSERT_TRUE(ok);
        // The screen point's z is the distance along the view, not a 0 to 1 depth: from -10 to 5
        // is 15. ScreenToWorldPoint needs that distance to find the point again.
        EXPECT_NEAR(screen.z, 15.0f, 1e-3f);
        ExpectNear(camera.ScreenToWorldPoint(screen), world, 1e-3f);
        // the centre of the 200 x 100 window is on the view axis
        ExpectNear(camera.WorldToScreenPoint(Vector3f(1, 2, 0)), Vector3f(100, 50, 10), 1e-3f);
        ExpectNear(camera.WorldToViewportPoint(Vector3f(1, 2, 0)), Vector3f(0.5f, 0.5f, 10), 1e-4f);
        ExpectNear(camera.ViewportToWorldPoint(Vector3f(0.5f, 0.5f, 10)), Vector3f(1, 2, 0), 1e-3f);
        // 50 / 200 and 25 / 100 both give 0.25, while z passes through unchanged.
        ExpectNear(camera.ScreenToViewportPoint(Vector3f(50, 25, 3)), Vector3f(0.25f, 0.25f, 3), 1e-6f);
        // a point on the camera's plane cannot be projected
        camera.WorldToScreenPoint(Vector3f(1, 2, -10), &ok);
        // At zero distance the perspective divide would be by 0. An orthographic projection does
        // not divide by distance, so it succeeds there.
        EXPECT_EQ(ok, orthographic) << "only a perspective divide fails there";
    }
}

TEST_F(CameraGeometryTest, OrthographicRaysAllPointAlongTheView)
{
    Camera& camera = MakeCamera("Rays");
    // Half of a 90 degree turn is 45 degrees, whose sine and cosine are both about 0.7071: a
    // quarter turn about y.
    camera.GetTransform().SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    camera.SetOrthographic(true);
    const Ray first = camera.ScreenPointToRay(0, 0);
    for (const auto& point : {std::pair{200.0f, 100.0f}, std::pair{13.0f, 77.0f}, std::pair{100.0f, 50.0f}})
    {
        const Ray ray = camera.ScreenPointToRay(point.first, point.second);
        ExpectNear(ray.direction, first.direction, 1e-5f);
    }
    // the view direction of a camera turned a quarter about y: +x
    ExpectNear(first.direction, Vector3f(1, 0, 0), 1e-5f);
    // perspective rays spread out from the camera
    camera.SetOrthographic(false);
    const Ray left = camera.ScreenPointToRay(0, 50);
    const Ray right = camera.ScreenPointToRay(200, 50);
    // After the quarter turn the camera's left-right axis lies along world z, so the spread
    // between the two edges shows in that component.
    EXPECT_GT(std::fabs(left.direction.z - right.direction.z), 0.1f);
    EXPECT_NEAR(Magnitude(left.direction), 1.0f, 1e-5f);
}

TEST_F(CameraGeometryTest, ADegenerateCameraFallsBackToItsPositionForRays)
{
    Camera& camera = MakeCamera("Flat");
    camera.GetTransform().SetPosition(Vector3f(3, 4, 5));
    // An empty viewport and a zero field of view leave no usable mapping from the screen, so the
    // ray is built from the transform: its position, and the +z forward direction of an unrotated
    // camera.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
    camera.SetFov(0.0f);
    const Ray ray = camera.ScreenPointToRay(10, 10);
    ExpectNear(ray.origin, Vector3f(3, 4, 5), 1e-6f);
    ExpectNear(ray.direction, Vector3f(0, 0, 1), 1e-6f);
}

// --- serialized form ---------------------------------------------------------------------------

TEST_F(CameraGeometryTest, TheTypeTreeListsTheStoredFieldsInOrder)
{
    Camera& camera = MakeLooseCamera();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &camera, sizeof(Camera));
    camera.TransferTypeTree(transfer);
    EXPECT_EQ(tree.Root().Node().m_Version, 2);
    std::vector<std::string> fields;
    // Visits just the direct children of the root, so the parts of a rectangle or colour are not
    // listed.
    for (TypeTreeIterator it = tree.Root().FirstChild(); !it.IsNull(); it = it.NextSibling())
        fields.push_back(std::string(it.Name()) + ":" + it.Type());
    // Names, types and order together describe the stored layout. Moving or renaming a field in
    // the camera's transfer code changes the stored form and shows up here.
    const std::vector<std::string> expected = {
        "m_GameObject:PPtr<GameObject>",
        "m_Enabled:UInt8",
        "m_ClearFlags:unsigned int",
        "m_BackGroundColor:ColorRGBA",
        "m_NormalizedViewPortRect:Rectf",
        "near clip plane:float",
        "far clip plane:float",
        "field of view:float",
        "orthographic:bool",
        "orthographic size:float",
        "m_Depth:float",
        "m_CullingMask:BitField",
        "m_RenderingPath:int",
        "m_TargetTexture:PPtr<RenderTexture>",
        "m_TargetDisplay:unsigned int",
        "m_HDR:bool",
        "m_OcclusionCulling:bool",
        "m_StereoConvergence:float",
        "m_StereoSeparation:float",
    };
    EXPECT_EQ(fields, expected);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "m_ClearFlags").Node().m_MetaFlag & 0x800u, 0x800u);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "field of view").Node().m_MetaFlag & 0x800u, 0x800u);
    // 0x4000: aligned after the field
    EXPECT_NE(FindTypeTreeNodeByPath(tree.Root(), "orthographic").Node().m_MetaFlag & 0x4000u, 0u);
    // The two bools m_HDR and m_OcclusionCulling lie side by side, and the padding comes after the
    // second, so the stereo floats start on a 4-byte boundary.
    EXPECT_NE(FindTypeTreeNodeByPath(tree.Root(), "m_OcclusionCulling").Node().m_MetaFlag & 0x4000u, 0u);
}

TEST_F(CameraGeometryTest, TheStoredFormReadsBackEveryField)
{
    Camera& source = MakeLooseCamera();
    RenderTexture& texture = MakeRenderTexture(16, 16);
    source.SetClearFlags(kCameraClearSolidColor);
    // The channels differ from one another, so a swapped pair would show up in the stored bytes.
    source.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetNear(0.5f);
    source.SetFar(250.0f);
    source.SetFov(45.0f);
    source.SetOrthographic(true);
    source.SetOrthographicSize(7.5f);
    source.SetDepth(-2.0f);
    source.SetCullingMask(0x00FF00FFu);
    source.SetRenderingPath(kRenderPathForward);
    source.SetTargetTexture(&texture);
    source.SetTargetDisplay(0);
    source.SetHDR(true);
    source.SetUseOcclusionCulling(false);
    const std::vector<uint8_t> bytes = CameraTest::WriteCamera(source);
    // GameObject reference 12, enabled byte + 3 padding, then the camera's 96 bytes
    EXPECT_EQ(bytes.size(), 12u + 4u + 96u);

    Camera& copy = MakeLooseCamera();
    // The reader must use up exactly what was written; a different count would mean that reading
    // and writing disagree about the layout.
    EXPECT_EQ(CameraTest::ReadCamera(copy, bytes), bytes.size());
    EXPECT_EQ(copy.GetClearFlags(), uint32_t(kCameraClearSolidColor));
    EXPECT_FLOAT_EQ(copy.GetBackgroundColor().b, 0.3f);
    ExpectRect(copy.GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(copy.GetNear(), 0.5f);
    EXPECT_FLOAT_EQ(copy.GetFar(), 250.0f);
    EXPECT_FLOAT_EQ(copy.GetFov(), 45.0f);
    EXPECT_TRUE(copy.GetOrthographic());
    EXPECT_FLOAT_EQ(copy.GetOrthographicSize(), 7.5f);
    EXPECT_FLOAT_EQ(copy.GetDepth(), -2.0f);
    EXPECT_EQ(copy.GetCullingMask(), 0x00FF00FFu);
    EXPECT_EQ(copy.GetRenderingPath(), int32_t(kRenderPathForward));
    EXPECT_EQ(copy.GetTargetTexture().GetInstanceID(), texture.GetInstanceID());
    EXPECT_TRUE(copy.GetHDRSetting());
    EXPECT_FALSE(copy.GetUseOcclusionCulling());
    // The source never set the stereo values, so these are the defaults carried through the stored
    // form.
    EXPECT_FLOAT_EQ(copy.GetStereoConvergence(), 10.0f);
    EXPECT_FLOAT_EQ(copy.GetStereoSeparation(), 0.022f);
    // Writing the copy again also covers the fields not checked one by one, such as the other
    // colour channels and the target display.
    EXPECT_EQ(CameraTest::WriteCamera(copy), bytes);
}
