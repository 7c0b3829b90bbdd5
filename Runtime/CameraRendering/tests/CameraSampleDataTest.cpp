// The sample player data's "Main Camera" carries a camera with the values the first scene's frame
// depends on (a solid-colour clear in the default background).

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(CameraSampleDataTest, TheMainCameraClearsToTheDefaultBackground)
{
    EnsureDataBuilderClassesRegistered();
    const std::filesystem::path sources =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" /
        "Sources";
    // The probe scene's level, "level2", holds the camera.
    const std::vector<UInt8> json = ReadBytes(sources / "level2.json");
    std::vector<UInt8> bytes;
    std::string error;
    DataBuildOptions options;
    options.sourceFolder = sources.string();
    ASSERT_TRUE(
        BuildSerializedFileFromJson(std::string(json.begin(), json.end()), "level2.json", options, bytes, error))
        << error;
    LoadedFile scene(bytes);
    ASSERT_TRUE(scene.Ok());
    EXPECT_FALSE(scene.AnyConverted());

    // The scene's camera is the one on "Main Camera".
    Camera* camera = nullptr;
    for (const auto& [pathID, object] : scene.Objects())
        if (object != nullptr && object->GetClassID() == Camera::kClassID)
        {
            auto* candidate = static_cast<Camera*>(object);
            ASSERT_NE(candidate->GetGameObjectPtr(), nullptr);
            if (std::strcmp(candidate->GetGameObjectPtr()->GetName(), "Main Camera") != 0)
                continue;
            EXPECT_EQ(camera, nullptr) << "one camera on \"Main Camera\"";
            camera = candidate;
        }
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->GetEnabled());
    // The sky material of the render settings draws behind the scene.
    EXPECT_EQ(camera->GetClearFlags(), uint32_t(kCameraClearSkybox));
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().r, 49.0f / 255.0f);
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().g, 77.0f / 255.0f);
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().b, 121.0f / 255.0f);
    EXPECT_FLOAT_EQ(camera->GetFov(), 60.0f);
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(camera->GetDepth(), 0.0f);
    EXPECT_EQ(camera->GetRenderingPath(), int32_t(kRenderPathUsePlayerSettings));
    EXPECT_FALSE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera->GetTargetTexture().GetInstanceID(), 0);
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    // Above and behind the crate, looking 15 degrees down at it.
    const Transform& transform = camera->GetTransform();
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(0.0f, 2.0f, -6.0f));
    const Vector3f forward = transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(forward.x, 0.0f, 1e-6f);
    EXPECT_NEAR(forward.y, -std::sin(15.0f * 3.14159265f / 180.0f), 1e-6f);
    EXPECT_NEAR(forward.z, std::cos(15.0f * 3.14159265f / 180.0f), 1e-6f);
}
