/*
 * Builds the fixture state that lighting tests run on: a recording device installed as the current
 * one, lights with matching culling records, and nodes backed by renderers the fixture owns.
 * Records accumulate in m_Lights and renderers in m_Renderers, so returned pointers into the
 * latter hold only until TearDown. SetUp must run first, since TearDown puts back the device it
 * saved and destroys a scheduler only if SetUp created it.
 */
#include "Runtime/SceneLighting/tests/ObjectLightsTestSupport.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <cstdio>
#include <limits>
#include <string>

void ObjectLightsTestBase::SetUp()
{
    LightTestBase::SetUp();
    m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&m_Device);
    if (!JobSchedulerExists())
    {
        CreateJobScheduler(0);
        m_OwnScheduler = true;
    }
}

void ObjectLightsTestBase::TearDown()
{
    m_Renderers.clear();
    LightTestBase::TearDown();
    if (m_OwnScheduler)
        DestroyJobScheduler();
    // Restored last, so the recording device is still current while the base class tears down.
    SetGfxDevice(m_PreviousDevice);
}

Light* ObjectLightsTestBase::MakePlacedLight(LightType type, const Vector3f& position, float range)
{
    Light* light = MakeLight(type);
    light->SetRange(range);
    light->GetTransform().SetPosition(position);
    return light;
}

ActiveLight& ObjectLightsTestBase::AddRecord(Light& light, int group)
{
    ActiveLight& r = *m_Lights.AddRecord();
    // Clears the record, so fields not assigned below hold their defaults.
    r = ActiveLight{};
    r.light = &light;
    r.shadowsVisible = 1;
    r.isOnScreen = group < kActiveLightGroupOffScreenSpot ? 1 : 0;
    r.lightmappingKind = kActiveLightRealtime;
    r.cullingMask = light.GetCullingMask();
    r.hasCookie = light.GetCookie() != nullptr ? 1 : 0;
    r.renderMode = light.GetRenderMode();
    r.lightType = light.GetType();
    const ColorRGBAf& c = light.GetColor();
    // The weights add up to 1, so a white light of intensity 2 gets importance 2.
    r.baseImportance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
    r.isOffscreenGroup = group >= kActiveLightGroupOffScreenSpot ? 1 : 0;
    r.fade = 1.0f;
    if (group == kActiveLightGroupDirectional)
    {
        const float inf = std::numeric_limits<float>::infinity();
        // Infinite extents make the box cover all space, so no position or range is needed.
        r.boundingBox = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
        r.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    }
    else
    {
        // A spot's range is scaled up by its cone factor: range 8 with a factor of 1.25 gives a
        // half size of 10. sphereRange below keeps the plain 8.
        const float radius = light.GetType() == kLightSpot ? light.GetRange() * light.GetInvCosHalfSpotAngle()
                                                           : light.GetRange();
        r.boundingBox = AABB(light.GetWorldPosition(), Vector3f(radius, radius, radius));
        r.spherePosition = light.GetWorldPosition();
        r.sphereRange = light.GetRange();
        r.screenRect = r.isOnScreen ? Rectf(0.25f, 0.25f, 0.5f, 0.5f) : Rectf();
    }
    ++m_Lights.numLights[group];
    return r;
}

VisibleNode ObjectLightsTestBase::MakeNode(const Vector3f& center, const Vector3f& extents, int layer)
{
    // Held by pointer, so growing the vector leaves the renderers of earlier nodes in place.
    m_Renderers.push_back(std::make_unique<ObjectLightsTestRenderer>());
    m_Renderers.back()->layer = layer;
    VisibleNode node;
    node.worldMatrix.SetTranslate(center);
    node.worldAABB = AABB(center, extents);
    node.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), extents);
    node.transformType = 0;
    node.renderer = m_Renderers.back().get();
    node.lodFade = 0.0f;
    node.lightData = 0;
    return node;
}

Material* ObjectLightsTestBase::MakeOpaqueMaterial(const char* lightMode, int queue)
{
    Shader::CreateStaticTables();
    std::string tags = lightMode != nullptr ? std::string("Tags { \"LightMode\"=\"") + lightMode + "\" }" : "";
    char text[512];
    // The queue is written as a signed offset from 2000, and %+d supplies the sign the text needs:
    // 2450 becomes Geometry+450, 1990 becomes Geometry-10.
    std::snprintf(text, sizeof(text),
                  "Shader \"Test/ObjectLights\" { SubShader { Tags { \"Queue\"=\"Geometry%+d\" } Pass { %s Color (1,1,1,1) } } }",
                  queue - 2000, tags.c_str());
    auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScriptText(text);
    Material* material = Material::CreateMaterial(shader, 0);
    // Materials are destroyed before their shaders.
    m_Objects.insert(m_Objects.begin(), material);
    m_Objects.push_back(shader);
    return material;
}
