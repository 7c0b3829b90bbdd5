/*
 * Supports lighting tests by putting recorders where the halo and flare managers go, so a test can
 * read back the calls they received. SetUp registers the engine classes, empties the error list,
 * then installs the log callback and both recorders. The Make helpers build objects and enter them
 * in one of two fixture lists, which TearDown destroys before it uninstalls the recorders and the
 * callback. The error list is file-wide rather than a fixture member, because the callback is a
 * plain function with no access to the fixture.
 */
#include "Runtime/SceneLighting/tests/LightTestSupport.h"

#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/PlatformServices/Log.h"

namespace
{
std::vector<std::string> s_LightTestErrors;

void RecordLightTestLog(const std::string& message, const std::string&, int logType)
{
    // Other log types are dropped, so warnings never show up in LoggedErrors.
    if (logType == kLogTypeError)
        s_LightTestErrors.push_back(message);
}

void EnsureLightTestClasses()
{
    // SetUp runs before every test, but this flag outlives the fixtures and limits registration to
    // once per process.
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    ObjectRegistryStaticInitialize();
    RegisterBuildClasses();
    RegisterAllClasses();
    // The light's message handler comes with the class callbacks.
    RegisterAllClassesAndMessages();
}
} // namespace

int RecordingHaloManager::AddHalo()
{
    ++adds;
    // A refusal returns 0 and uses up no handle, yet still counts in adds. Two accepted calls give
    // 1 and 2; a refused third gives 0, leaving adds at 3 and nextHandle at 3.
    return refuse ? 0 : nextHandle++;
}

void RecordingHaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size,
                                      uint32_t layerMask)
{
    updates.push_back(Update{handle, position, color, size, layerMask});
}

void RecordingHaloManager::RemoveHalo(int handle)
{
    removed.push_back(handle);
}

int RecordingFlareManager::AddFlare()
{
    ++adds;
    // Numbering starts at 0 here, so the first flare's handle is 0, a value that means refusal for
    // halos.
    return nextHandle++;
}

void RecordingFlareManager::UpdateFlare(int handle, PPtr<Flare>, const Vector3f& positionOrDirection, bool directional,
                                        float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask,
                                        uint32_t ignoreLayerMask)
{
    // The values fill Update by position, so their order must match the struct's fields; swapping
    // the two masks would still compile. The flare reference itself is not recorded.
    updates.push_back(
        Update{handle, positionOrDirection, directional, brightness, color, fadeSpeed, layerMask, ignoreLayerMask});
}

void RecordingFlareManager::DeleteFlare(int handle)
{
    deleted.push_back(handle);
}

void LightTestBase::SetUp()
{
    EnsureLightTestClasses();
    s_LightTestErrors.clear();
    SetLogCallback(&RecordLightTestLog, true);
    SetHaloManagerInterface(&m_Halos);
    SetFlareManagerInterface(&m_Flares);
}

void LightTestBase::TearDown()
{
    // Game objects go first, while the recorders are still installed, so calls made during
    // destruction land in them and components go before the textures they may use.
    for (GameObject* gameObject : m_GameObjects)
        DestroyObjectChecked(gameObject, false);
    m_GameObjects.clear();
    for (Object* object : m_Objects)
        DestroySingleObject(object);
    m_Objects.clear();
    // The recorders are fixture members and die with it, so the global pointers must not outlast
    // this test.
    SetHaloManagerInterface(nullptr);
    SetFlareManagerInterface(nullptr);
    SetLogCallback(nullptr, true);
}

Light* LightTestBase::MakeLight(LightType type, const char* name)
{
    GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", nullptr);
    // Listed before the component is added, so TearDown destroys the object even if that step
    // fails.
    m_GameObjects.push_back(gameObject);
    std::string error;
    Component* component = AddComponentChecked(*gameObject, Light::kClassID, nullptr, nullptr, &error);
    EXPECT_NE(component, nullptr) << error;
    Light* light = static_cast<Light*>(component);
    light->SetType(type);
    return light;
}

Light* LightTestBase::MakeInactiveLight(LightType type)
{
    GameObject* gameObject = CreateGameObject("Inactive Light", 0, 0, "Transform", nullptr);
    m_GameObjects.push_back(gameObject);
    std::string error;
    Component* component = AddComponentChecked(*gameObject, Light::kClassID, nullptr, nullptr, &error);
    EXPECT_NE(component, nullptr) << error;
    Light* light = static_cast<Light*>(component);
    light->SetType(type);
    return light;
}

WindZone* LightTestBase::MakeWindZone(int32_t mode, const Vector3f& position, const Quaternionf& rotation)
{
    GameObject* gameObject = CreateGameObject("Wind", 1, 0, "Transform", nullptr);
    m_GameObjects.push_back(gameObject);
    Transform* transform = gameObject->QueryComponent<Transform>();
    transform->SetPositionAndRotation(position, rotation);
    std::string error;
    Component* component = AddComponentChecked(*gameObject, WindZone::kClassID, nullptr, nullptr, &error);
    EXPECT_NE(component, nullptr) << error;
    auto* zone = static_cast<WindZone*>(component);
    zone->m_Mode = mode;
    return zone;
}

Texture2D* LightTestBase::MakeTexture(int width, int height)
{
    Texture2D* texture =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
    // EXPECT_TRUE does not end the function, so a texture whose initialization failed is still
    // listed and destroyed.
    m_Objects.push_back(texture);
    return texture;
}

Cubemap* LightTestBase::MakeCubemap(int size)
{
    Cubemap* cube = static_cast<Cubemap*>(ProduceObject(Cubemap::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    cube->Reset();
    EXPECT_TRUE(cube->InitTexture(size, size, kTexFormatRGBA32, 0, 1, 0));
    m_Objects.push_back(cube);
    return cube;
}

Object* LightTestBase::MakeFlare()
{
    Object* flare = ProduceObject(121, 0, kMemBaseObject, kCreateObjectDefault);
    m_Objects.push_back(flare);
    return flare;
}

const std::vector<std::string>& LightTestBase::LoggedErrors() const
{
    // This refers to the live list: later errors appear in it, and the next SetUp empties it.
    return s_LightTestErrors;
}
