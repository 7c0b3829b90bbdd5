// The tree shaders' four directional lights: chosen by type and layer in active-light order,
// published as global vectors, the unused colour slots cleared.
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/TerrainSystem/TreeLighting.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <string>
#include <vector>

namespace
{
// Holds the game objects a test makes, so that lights created in MakeLight live until TearDown.
// The checks read the global shader state by name and compare it with the values of the lights.
class TreeLightingTest : public ::testing::Test
{
protected:
    // The choice works on the active lights, so a light left behind would take a slot in the next
    // test.
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectChecked(object, false);
    }
    // An enabled light on an active game object turned about y, its colour red = tag / 10.
    Light* MakeLight(LightType type, int tag, uint32_t mask = ~0u)
    {
        GameObject* object = CreateGameObject("Light", 1, 0, "Transform", "Light", nullptr);
        m_Objects.push_back(object);
        // The tag sets the yaw in radians: 0.2 for tag 1, 0.8 for tag 4. Lights with different
        // tags so differ in direction as well as in red, and a swapped slot shows in both.
        object->GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, 0.2f * float(tag), 0.0f)));
        auto* light = object->QueryComponent<Light>();
        light->SetType(type);
        light->SetCullingMask(mask);
        light->SetColor(ColorRGBAf(float(tag) / 10.0f, 0.5f, 0.25f, 1.0f));
        light->SetIntensity(0.5f);
        return light;
    }
    static Vector4f Global(const std::string& name)
    {
        const auto& vectors = GetGlobalShaderState().sheet.GetVectorsMap();
        const auto found = vectors.find(FastPropertyName(name.c_str()).index);
        // An absent name reads as -9 in all components, which is neither a cleared colour (0) nor
        // a unit direction (-1 to 1).
        return found != vectors.end() ? found->second : Vector4f(-9, -9, -9, -9);
    }
    static void ExpectPublished(int slot, const Light& light)
    {
        SCOPED_TRACE("slot " + std::to_string(slot));
        // The published vector points back towards the light, the negated forward axis, with w = 0
        // marking a direction.
        const Vector3f forward =
            RotateVectorByQuat(light.GetGameObject().GetTransform().GetRotation(), Vector3f(0, 0, 1));
        const Vector4f direction = Global("_TerrainTreeLightDirections" + std::to_string(slot));
        EXPECT_FLOAT_EQ(direction.x, -forward.x);
        EXPECT_FLOAT_EQ(direction.y, -forward.y);
        EXPECT_FLOAT_EQ(direction.z, -forward.z);
        EXPECT_EQ(direction.w, 0.0f);
        const Vector4f color = Global("_TerrainTreeLightColors" + std::to_string(slot));
        EXPECT_FLOAT_EQ(color.x, light.GetFinalColor().r);
        EXPECT_FLOAT_EQ(color.y, light.GetFinalColor().g);
        EXPECT_FLOAT_EQ(color.w, light.GetFinalColor().a);
    }

    std::vector<GameObject*> m_Objects;
};
} // namespace

TEST_F(TreeLightingTest, TheFirstFourDirectionalLightsOfTheLayerArePublished)
{
    const int layer = 5;
    // The point and spot lights come first, so a choice that ignored the type would return them
    // ahead of the directional ones.
    MakeLight(kLightPoint, 9);
    MakeLight(kLightSpot, 9);
    Light* first = MakeLight(kLightDirectional, 1);
    MakeLight(kLightDirectional, 9, ~(1u << layer)); // another layer only
    Light* second = MakeLight(kLightDirectional, 2);
    Light* third = MakeLight(kLightDirectional, 3);
    Light* fourth = MakeLight(kLightDirectional, 4);
    MakeLight(kLightDirectional, 5);
    MakeLight(kLightDirectional, 6);
    const std::vector<Light*> chosen = ChooseTreeLights(layer);
    // Nine lights less the point, the spot and the masked one leave six. The choice is not cut to
    // four; PublishTreeLights takes the first four.
    ASSERT_EQ(chosen.size(), 6u);
    EXPECT_EQ(chosen[0], first);
    EXPECT_EQ(chosen[1], second);
    PublishTreeLights(chosen);
    ExpectPublished(0, *first);
    ExpectPublished(1, *second);
    ExpectPublished(2, *third);
    ExpectPublished(3, *fourth);
    // Red 0.1 times intensity 0.5. The literal checks the intensity apart from GetFinalColor,
    // which ExpectPublished relies on.
    EXPECT_FLOAT_EQ(Global("_TerrainTreeLightColors0").x, 0.05f);
    // A culling mask has bits for layers 0 to 31, so layer 32 matches no light, not even one with
    // a full mask.
    EXPECT_TRUE(ChooseTreeLights(32).empty());
}

TEST_F(TreeLightingTest, WithoutLightsTheColoursClearAndTheDirectionsStay)
{
    Light* only = MakeLight(kLightDirectional, 7);
    PublishTreeLights(ChooseTreeLights(0));
    // A copy taken before the second publish, to compare with what that publish leaves.
    const Vector4f kept = Global("_TerrainTreeLightDirections0");
    ExpectPublished(0, *only);
    EXPECT_EQ(Global("_TerrainTreeLightColors1"), Vector4f(0, 0, 0, 0));

    // An empty mask takes the light out of every layer while it stays enabled, so the choice for
    // layer 0 is empty.
    only->SetCullingMask(0);
    PublishTreeLights(ChooseTreeLights(0));
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(Global("_TerrainTreeLightColors" + std::to_string(slot)), Vector4f(0, 0, 0, 0)) << slot;
    EXPECT_EQ(Global("_TerrainTreeLightDirections0"), kept);
}
