/*
 * Detects changes in the inputs of global illumination by hashing, and hands clients only what
 * changed. RunLightPass hashes the collected lights and compares them with the set the client last
 * accepted; RunEnvironmentPass does the same with a single hash of the ambient settings. The
 * client's handlers store the new state, so an override that stores nothing gets the same
 * difference again on the next pass. The remaining functions turn a light into the kit's record,
 * give out ambient colours and resolve instance IDs.
 */
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/LightAttenuation.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/StackDynamicArray.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/Material.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace
{
constexpr int kMeshRendererClassID = 23;
constexpr int kTerrainClassID = 218;

// Feeds the raw bytes of the value into the running hash, so T needs a type without padding, and
// both its width and the order of calls shape the result.
template <typename T> void HashValue(const T& value, Hash128& hash)
{
    HashBytesInto(&value, sizeof(T), hash);
}

uint32_t ColorSpaceWord()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->m_ActiveColorSpace == 1 ? 1u : 0u;
}

void HashColor(const ColorRGBAf& color, Hash128& hash)
{
    const float values[4] = {color.r, color.g, color.b, color.a};
    HashBytesInto(values, sizeof(values), hash);
}

void HashText(const char* text, Hash128& hash)
{
    HashBytesInto(text, std::strlen(text), hash);
}
} // namespace

// ---- Client -------------------------------------------------------------------------------------

GISceneManagerClient::GISceneManagerClient() = default;
GISceneManagerClient::~GISceneManagerClient() = default;

int32_t GISceneManagerClient::GetPriority()
{
    return INT32_MAX;
}

// With no bit set a client gets neither pass; a subclass that wants both lights and environment
// returns 8 | 16 = 24.
uint32_t GISceneManagerClient::GetUpdateFlags()
{
    return 0;
}

void GISceneManagerClient::OnGlobalCallbackA() {}
void GISceneManagerClient::OnGlobalCallbackB() {}
void GISceneManagerClient::ClientHook4() {}
void GISceneManagerClient::OnLevelLoaded(const std::string&) {}

bool GISceneManagerClient::IsGIEnabled()
{
    return true;
}

void GISceneManagerClient::PreUpdate() {}
void GISceneManagerClient::ClientHook10() {}
void GISceneManagerClient::ClientHook11() {}
void GISceneManagerClient::ClientHook12() {}

// Erasing goes by hash alone. An edited light arrives as two records with the same instance ID,
// its old hash in removed and its new one in added.
void GISceneManagerClient::OnLightsChanged(const GILightRecordList& added, const GILightRecordList& removed, int)
{
    for (const GILightRecord& record : removed)
        m_Lights.Erase(record.hash);
    for (const GILightRecord& record : added)
        m_Lights.Append(record);
}

// m_EnvironmentHash is private and has only a const getter, so an override has to call this one,
// or RunEnvironmentPass reports the same hash again.
void GISceneManagerClient::OnEnvironmentChanged(const Hash128& hash)
{
    m_EnvironmentHash = hash;
}

void GISceneManagerClient::ClientHook15() {}
void GISceneManagerClient::ClientHook16() {}

// CollectGILights takes a light only if all its bits lie within this mask, so 3 admits lights with
// bits 1, 2 or 3 and turns away one with 4.
uint32_t GISceneManagerClient::GetLightmappingMask()
{
    return 3;
}

void GISceneManagerClient::PostUpdate() {}
void GISceneManagerClient::ClientHook19() {}
void GISceneManagerClient::ClientHook20() {}

// After this the next light pass reports every collected light as added, and the environment pass
// calls the client as soon as the computed hash differs from the empty one.
void GISceneManagerClient::Reset()
{
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();
}

void GISceneManagerClient::ClientHook22() {}

int32_t GISceneManagerClient::GetOrderHint()
{
    return -1;
}

void GISceneManagerClient::ReleaseTextureBuffers() {}

Hash128 GISceneManagerClient::ComputeEnvironmentHash()
{
    return HashEnvironmentForGI();
}

bool GISceneManagerClient::IsUpdateEnabled()
{
    return true;
}

void GISceneManagerClient::RunLightPass(GISceneManagerClient& client)
{
    // On the stack for the usual few lights: a steady frame asks the memory manager for nothing.
    StackDynamicArray<Light*, 16> lightSlots(kMemTempAlloc);
    GILightList& lights = *lightSlots;
    const int count = CollectGILights(lights, client.GetLightmappingMask(), false);
    GILightSet current(kMemTempAlloc);
    for (Light* light : lights)
        current.Append(GILightRecord{HashLightForGI(*light), light->GetInstanceID()});
    GILightRecordList added(kMemTempAlloc);
    GILightRecordList removed(kMemTempAlloc);
    // m_Lights is not updated here but in OnLightsChanged, and a steady scene ends at this test.
    // count is the number of collected lights, not of changed ones.
    if (GILightSet::Diff(client.m_Lights, current, added, removed) > 0)
        client.OnLightsChanged(added, removed, count);
}

void GISceneManagerClient::RunEnvironmentPass(GISceneManagerClient& client)
{
    const Hash128 hash = client.ComputeEnvironmentHash();
    if (hash != client.m_EnvironmentHash)
        client.OnEnvironmentChanged(hash);
}

// ---- Lights -------------------------------------------------------------------------------------

int CollectGILights(GILightList& out, uint32_t mask, bool force)
{
    int appended = 0;
    for (Light* light : GetActiveLightList())
    {
        if (light == nullptr || light->IsPersistent() || !light->GetEnabled())
            continue;
        const GameObject* gameObject = light->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        const uint32_t bits = uint32_t(light->GetLightmappingForGI());
        // Bits of 0 pass under any mask, since (mask & 0) equals 0. force waives this test alone;
        // the checks above still apply.
        if ((mask & bits) != bits && !force)
            continue;
        out.push_back(light);
        ++appended;
    }
    return appended;
}

Hash128 HashMatrixRounded(const float matrix[16])
{
    // Working in whole thousandths keeps small float noise from changing the hash: 1.2341 gives
    // 1234.6 and 1.2343 gives 1234.8, and both are cut to 1234. The scaled value has to fit an
    // int32_t, which limits inputs to about 2.1 million either way.
    int32_t rounded[16];
    for (int i = 0; i < 16; ++i)
        rounded[i] = int32_t(matrix[i] * 1000.0f + 0.5f);
    Hash128 hash;
    HashBytesInto(rounded, sizeof(rounded), hash);
    return hash;
}

Hash128 HashVector3Rounded(const float vector[3])
{
    int32_t rounded[3];
    for (int i = 0; i < 3; ++i)
        rounded[i] = int32_t(vector[i] * 1000.0f + 0.5f);
    Hash128 hash;
    HashBytesInto(rounded, sizeof(rounded), hash);
    return hash;
}

Hash128 HashLightForGI(const Light& light)
{
    Hash128 hash;
    HashValue(int32_t(light.GetType()), hash);
    Matrix4x4f matrix = light.GetWorldToLocalMatrix();
    // The last column carries the light's position. A directional light shines the same from
    // anywhere, so clearing that column keeps a pure move from changing its hash, while a turn
    // still does.
    if (light.GetType() == kLightDirectional)
    {
        matrix.Get(0, 3) = 0.0f;
        matrix.Get(1, 3) = 0.0f;
        matrix.Get(2, 3) = 0.0f;
        matrix.Get(3, 3) = 1.0f;
    }
    HashValue(HashMatrixRounded(matrix.m_Data), hash);
    HashValue(light.GetRange(), hash);
    HashValue(light.GetSpotAngle(), hash);
    HashColor(light.GetColor(), hash);
    HashValue(light.GetIntensity(), hash);
    HashValue(light.GetBounceIntensity(), hash);
    HashValue(int32_t(light.GetShadowType()), hash);
    HashValue(int32_t(0), hash);
    HashValue(int32_t(0), hash);
    HashValue(int64_t(0), hash);
    HashValue(kGIHashFormatWord, hash);
    return hash;
}

// Values up to 0.04045, negatives included, take the straight part, those below 1 the sRGB curve,
// and the rest a plain 2.2 power. Both upper formulas give 1 at x = 1, so there is no jump there,
// and 2.0 becomes about 4.59.
float GIGammaToLinear(float x)
{
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    return std::pow(x, 2.2f);
}

bool ConvertLightForGI(const Light& light, Enlighten::InputLight& out)
{
    const int type = light.GetType();
    // Only m_Type is written before either false return, so a caller must not read the other
    // fields of out unless the result is true.
    if (type >= 3 || type < 0)
    {
        out.m_Type = -1;
        return false;
    }
    static constexpr int32_t kKitType[3] = {0, 2, 1}; // spot, directional, point
    out.m_Type = kKitType[type];
    if (light.GetBounceIntensity() == 0.0f)
        return false;

    const Vector3f position = light.GetWorldPosition();
    out.m_Position[0] = position.x;
    out.m_Position[1] = position.y;
    out.m_Position[2] = position.z;
    out.m_Position[3] = 1.0f;
    Vector3f forward(0.0f, 0.0f, 0.0f);
    if (type != kLightPoint)
        forward = light.GetTransform().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    out.m_Direction[0] = forward.x;
    out.m_Direction[1] = forward.y;
    out.m_Direction[2] = forward.z;
    out.m_Direction[3] = 0.0f;

    // Intensity and bounce are multiplied in before the curve: a channel of 0.5 at intensity 2 and
    // bounce 1 becomes 1.0 and converts to 1.0, whereas converting 0.5 first would give about
    // 0.43. Alpha skips the curve.
    const ColorRGBAf c = light.GetColor() * light.GetIntensity() * light.GetBounceIntensity();
    out.m_Colour[0] = GIGammaToLinear(c.r);
    out.m_Colour[1] = GIGammaToLinear(c.g);
    out.m_Colour[2] = GIGammaToLinear(c.b);
    out.m_Colour[3] = c.a;
    out.m_Reserved = 0.0f;
    out.m_Range = light.GetRange();
    if (type == kLightSpot)
    {
        // The factor turns degrees into radians. The second angle shrinks the tangent of the half
        // angle, not the angle itself: 60 degrees gives tan 30 = 0.577, times 0.71875 is 0.415,
        // whose arctangent doubled is about 45 degrees.
        const float angle = light.GetSpotAngle() * 0.017453292f;
        out.m_SpotAngle = angle;
        out.m_SecondSpotAngle = 2.0f * std::atan(0.71875f * std::tan(angle * 0.5f));
    }
    else
    {
        out.m_SpotAngle = 0.0f;
        out.m_SecondSpotAngle = 0.0f;
    }
    out.m_FalloffTable = GetGIFalloffTable();
    return true;
}

const Enlighten::LightFalloffTable* GetGIFalloffTable()
{
    alignas(16) static Enlighten::LightFalloffTable s_Table;
    static bool s_Built = false;
    // The flag is a plain bool without a lock, so first use belongs on the main thread like the
    // rest of this code.
    if (!s_Built)
    {
        static constexpr float kDistances[GIKitFormat::kFalloffSamples] = {
            0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f, 0.28571430f, 0.25f,
            0.21821789f, 0.18898223f, 0.16116460f, 0.13363062f, 0.10482848f, 0.071428575f};
        Enlighten::ConstructLightFalloffTable(&s_Table);
        s_Table.m_Words[0] = 0;
        s_Table.m_Words[1] = 0;
        for (int i = 0; i < GIKitFormat::kFalloffSamples; ++i)
            s_Table.m_Samples[i] = LightAttenuation(kDistances[i] * kDistances[i]);
        s_Built = true;
    }
    return &s_Table;
}

// ---- Environment --------------------------------------------------------------------------------

Hash128 HashMaterialProperties(const Material* material)
{
    if (material == nullptr)
        return Hash128();
    const SavedMaterialProperties& saved = material->GetSavedProperties();
    // Each property becomes a hash of its own, and sorting those hashes before they are combined
    // makes the result independent of the order in which the property containers are walked.
    std::vector<Hash128> records;
    records.reserve(saved.m_TexEnvs.size() + saved.m_Floats.size() + saved.m_Colors.size());
    for (const auto& [name, texEnv] : saved.m_TexEnvs)
    {
        Hash128 record;
        HashText(name.GetName(), record);
        const float scale[2] = {texEnv.m_Scale.x, texEnv.m_Scale.y};
        const float offset[2] = {texEnv.m_Offset.x, texEnv.m_Offset.y};
        HashBytesInto(scale, sizeof(scale), record);
        HashBytesInto(offset, sizeof(offset), record);
        records.push_back(record);
    }
    for (const auto& [name, value] : saved.m_Floats)
    {
        Hash128 record;
        HashText(name.GetName(), record);
        HashValue(value, record);
        records.push_back(record);
    }
    for (const auto& [name, color] : saved.m_Colors)
    {
        Hash128 record;
        HashText(name.GetName(), record);
        HashColor(color, record);
        records.push_back(record);
    }
    std::sort(records.begin(), records.end());
    Hash128 hash;
    HashBytesInto(records.data(), records.size() * sizeof(Hash128), hash);
    HashValue(material->GetLightmapFlags(), hash);
    const std::string& keywords = material->GetShaderKeywordsString();
    HashBytesInto(keywords.data(), keywords.size(), hash);
    return hash;
}

Hash128 HashSkyboxMaterialAndSun(const Material* material)
{
    // Minus Z of the sun's transform points back toward the light, opposite to the forward used in
    // ConvertLightForGI. Without render settings or a sun light the unrotated vector is hashed.
    Vector3f sun(0.0f, 0.0f, -1.0f);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        if (Light* light = settings->GetSunLight())
            sun = light->GetTransform().TransformDirection(sun);
    Hash128 hash = HashMaterialProperties(material);
    const float values[3] = {sun.x, sun.y, sun.z};
    const Hash128 s = HashVector3Rounded(values);
    HashValue(s, hash);
    return hash;
}

Hash128 HashEnvironmentForGI()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    // An empty hash stands for no ambient light. It equals the state after Reset, so a freshly
    // reset client is not called for it.
    if (settings == nullptr)
        return Hash128();
    const float intensity = settings->GetAmbientIntensity();
    if (intensity <= 0.0f)
        return Hash128();
    const int32_t mode = settings->GetAmbientMode();
    if (mode == kAmbientSkybox)
    {
        const Material* material = dynamic_cast<Material*>(PPtrDereference(settings->GetSkyboxMaterialID()));
        // Skybox mode without a usable material drops out of the branch and is hashed as a flat
        // sky colour below.
        if (material != nullptr)
        {
            Hash128 hash = HashSkyboxMaterialAndSun(material);
            HashValue(intensity, hash);
            HashValue(ColorSpaceWord(), hash);
            HashValue(kGIHashFormatWord, hash);
            return hash;
        }
    }
    else if (mode == kAmbientTrilight)
    {
        Hash128 hash;
        HashColor(settings->GetAmbientSkyColor() * intensity, hash);
        HashColor(settings->GetAmbientEquatorColor() * intensity, hash);
        HashColor(settings->GetAmbientGroundColor() * intensity, hash);
        HashValue(ColorSpaceWord(), hash);
        HashValue(kGIHashFormatWord, hash);
        return hash;
    }
    const ColorRGBAf c = settings->GetAmbientSkyColor() * intensity;
    // Black counts as no ambient light whatever its alpha.
    if (c.r == 0.0f && c.g == 0.0f && c.b == 0.0f)
        return Hash128();
    Hash128 hash;
    HashColor(c, hash);
    HashValue(kGIHashFormatWord, hash);
    return hash;
}

ColorRGBAf GetGIAmbientSkyColor()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetAmbientSkyColor() * settings->GetAmbientIntensity() : ColorRGBAf();
}

ColorRGBAf GetGIAmbientEquatorColor()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetAmbientEquatorColor() * settings->GetAmbientIntensity() : ColorRGBAf();
}

ColorRGBAf GetGIAmbientGroundColor()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetAmbientGroundColor() * settings->GetAmbientIntensity() : ColorRGBAf();
}

// ---- Lookups ------------------------------------------------------------------------------------

Object* FindObjectByInstanceID(int32_t instanceID)
{
    return FindObjectInMemory(instanceID);
}

// The class ID has to match exactly, so an object of a derived class with an ID of its own gives
// null, as does an instance ID that finds nothing.
Object* GIObjectAsMeshRenderer(int32_t instanceID)
{
    Object* object = FindObjectByInstanceID(instanceID);
    return object != nullptr && object->GetClassID() == kMeshRendererClassID ? object : nullptr;
}

Object* GIObjectAsTerrain(int32_t instanceID)
{
    Object* object = FindObjectByInstanceID(instanceID);
    return object != nullptr && object->GetClassID() == kTerrainClassID ? object : nullptr;
}

Light* GIObjectAsLight(int32_t instanceID)
{
    Object* object = FindObjectByInstanceID(instanceID);
    return object != nullptr && object->GetClassID() == Light::kClassID ? static_cast<Light*>(object) : nullptr;
}
