/*
 * Passes a terrain's directional lights to the tree shaders through global shader vectors.
 * ChooseTreeLights picks the lights for a layer and PublishTreeLights writes the first four into
 * fixed slots, so the values must be published again whenever the lights or the terrain being
 * drawn change.
 */
#include "Runtime/TerrainSystem/TreeLighting.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <algorithm>

namespace
{
constexpr size_t kTreeLightCount = 4;

struct TreeLightProperties
{
    FastPropertyName directions[kTreeLightCount] = {
        FastPropertyName("_TerrainTreeLightDirections0"), FastPropertyName("_TerrainTreeLightDirections1"),
        FastPropertyName("_TerrainTreeLightDirections2"), FastPropertyName("_TerrainTreeLightDirections3")};
    FastPropertyName colors[kTreeLightCount] = {
        FastPropertyName("_TerrainTreeLightColors0"), FastPropertyName("_TerrainTreeLightColors1"),
        FastPropertyName("_TerrainTreeLightColors2"), FastPropertyName("_TerrainTreeLightColors3")};
};

const TreeLightProperties& TreeLightProps()
{
    // Built on the first call rather than during static initialisation, so the property names are
    // looked up once and not before they are needed.
    static const TreeLightProperties s_Properties;
    return s_Properties;
}
} // namespace

std::vector<Light*> ChooseTreeLights(int layer)
{
    return GetLightsOfTypeInLayer(kLightDirectional, layer);
}

void PublishTreeLights(const std::vector<Light*>& lights)
{
    const TreeLightProperties& p = TreeLightProps();
    ShaderLab::PropertySheet& sheet = GetGlobalShaderState().sheet;
    const size_t count = std::min(kTreeLightCount, lights.size());
    for (size_t i = 0; i < count; ++i)
    {
        const Light& light = *lights[i];
        const Transform* transform =
            light.GetGameObjectPtr() != nullptr ? light.GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
        // A light without a game object or transform counts as facing along +z.
        const Vector3f forward = transform != nullptr ? RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1))
                                                      : Vector3f(0, 0, 1);
        sheet.SetVector(p.directions[i], Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
        const ColorRGBAf& color = light.GetFinalColor();
        sheet.SetVector(p.colors[i], Vector4f(color.r, color.g, color.b, color.a));
    }
    // With two lights, slots 2 and 3 turn black, so a light left there by an earlier call adds
    // nothing, whatever direction its slot still holds.
    for (size_t i = count; i < kTreeLightCount; ++i)
        sheet.SetVector(p.colors[i], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}
