#pragma once
// The lighting tests' shared pieces: recording halo and flare managers, and a fixture that makes
// lights on active game objects, installs the managers, captures the log and destroys everything.

#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightManagers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GameObject;
class Texture2D;
class WindZone;
struct Quaternionf;
class Cubemap;

struct RecordingHaloManager : IHaloManager
{
    struct Update
    {
        int handle;
        Vector3f position;
        ColorRGBA32 color;
        float size;
        uint32_t layerMask;
    };
    int AddHalo() override;
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask) override;
    void RemoveHalo(int handle) override;

    bool refuse = false;
    int nextHandle = 1;
    int adds = 0;
    std::vector<int> removed;
    std::vector<Update> updates;
};

struct RecordingFlareManager : IFlareManager
{
    struct Update
    {
        int handle;
        Vector3f where;
        bool directional;
        float brightness;
        ColorRGBAf color;
        float fadeSpeed;
        uint32_t layerMask;
        uint32_t ignoreLayers;
    };
    int AddFlare() override;
    void UpdateFlare(int handle, PPtr<Flare> flare, const Vector3f& positionOrDirection, bool directional,
                     float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask,
                     uint32_t ignoreLayerMask) override;
    void DeleteFlare(int handle) override;

    int nextHandle = 0;
    int adds = 0;
    std::vector<int> deleted;
    std::vector<Update> updates;
};

class LightTestBase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A light on a new active game object (with a Transform); destroyed at the end.
    Light* MakeLight(LightType type, const char* name = "Light");
    // A light on an inactive game object.
    Light* MakeInactiveLight(LightType type);
    // A wind zone on a new active game object at that place and rotation (listed); destroyed at the end.
    WindZone* MakeWindZone(int32_t mode, const Vector3f& position, const Quaternionf& rotation);
    // Plain objects destroyed at the end.
    Texture2D* MakeTexture(int width, int height);
    Cubemap* MakeCubemap(int size);
    Object* MakeFlare();
    // Errors logged since SetUp.
    const std::vector<std::string>& LoggedErrors() const;

    RecordingHaloManager m_Halos;
    RecordingFlareManager m_Flares;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};
