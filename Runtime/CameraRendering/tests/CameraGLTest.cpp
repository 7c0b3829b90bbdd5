// Cameras rendering on the OpenGL ES devices (Mesa): two cameras side by side clear their own
// halves of a 64 x 32 back buffer, and a camera that clears only depth keeps both.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
// Renders real cameras through the render manager on a GLES device and reads back-buffer pixels to
// see whose clear reached them. MakeCamera builds the cameras, RenderCameras draws them inside a
// BeginFrame/EndFrame pair, and Pixel samples the result. The base fixture makes the context and
// device beforehand and destroys the game objects in m_GameObjects afterwards. With a width of 64,
// a viewport half as wide covers 32 whole columns, so the split falls between two pixels.
constexpr int kCameraGLTestWidth = 64;
constexpr int kCameraGLTestHeight = 32;

class CameraGLTest : public CameraGLFixture
{
protected:
    CameraGLTest() : CameraGLFixture(kCameraGLTestWidth, kCameraGLTestHeight) {}

    // The game object goes into m_GameObjects as soon as it exists, so that TearDown destroys it
    // together with its camera.
    Camera& MakeCamera(const Rectf& viewport, uint32_t clearFlags, const ColorRGBAf& background, float depth)
    {
        GameObject* gameObject = CreateGameObject("GL Camera", 1, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        std::string error;
        Component* component = AddComponentChecked(*gameObject, Camera::kClassID, nullptr, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        Camera& camera = *static_cast<Camera*>(component);
        camera.SetNormalizedViewportRect(viewport);
        camera.SetClearFlags(clearFlags);
        camera.SetBackgroundColor(background);
        camera.SetDepth(depth);
        return camera;
    }

    // Alpha is dropped, so the expected values do not depend on what the back buffer stores there.
    std::array<uint8_t, 3> Pixel(int x, int y) const
    {
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }
};

TEST_P(CameraGLTest, SideBySideCamerasClearTheirOwnHalves)
{
    MakeCamera(Rectf(0.0f, 0.0f, 0.5f, 1.0f), kCameraClearSolidColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    MakeCamera(Rectf(0.5f, 0.0f, 0.5f, 1.0f), kCameraClearSolidColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f);
    m_Device->BeginFrame();
    GetRenderManager().RenderCameras();
    EXPECT_EQ(Pixel(16, 16), (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(Pixel(48, 16), (std::array<uint8_t, 3>{0, 0, 255}));
    // the edge pixels belong to one camera each
    EXPECT_EQ(Pixel(31, 0), (std::array<uint8_t, 3>{255, 0, 0}));
    // The split is at 0.5 * 64 = 32: column 31 is the last of the left camera and column 32 the
    // first of the right one. The two checks also cover the first and last rows.
    EXPECT_EQ(Pixel(32, 31), (std::array<uint8_t, 3>{0, 0, 255}));

    // a depth-only camera over the whole target leaves the colours
    MakeCamera(Rectf(0.0f, 0.0f, 1.0f, 1.0f), kCameraClearDepth, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 2.0f);
    // All three cameras render again, the new one last because of its depth 2. Its green
    // background would show in both halves if it cleared colour.
    GetRenderManager().RenderCameras();
    EXPECT_EQ(Pixel(16, 16), (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(Pixel(48, 16), (std::array<uint8_t, 3>{0, 0, 255}));
    m_Device->EndFrame();
}

// The value reaches the fixture through GetParam as the API of the context, so the test runs once
// for 2 and once for 3.
INSTANTIATE_TEST_SUITE_P(Apis, CameraGLTest, ::testing::Values(2, 3));
} // namespace
