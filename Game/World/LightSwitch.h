#pragma once
// cLightSwitch: fades a section light in over a third of a second each time it is enabled.
// cLightMapUpdater: records the lightmap scale and offset of every renderer under its object.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Light.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector4.h"

#include <cstdint>
#include <unordered_map>

struct cLightSwitch : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Light> m_Light;
    float m_fTargetIntesity = 0.0f; // the light's authored intensity
    float m_fTimer = 0.0f;

    // Without a Light on its object it logs and removes itself.
    void OnEnable();
    void Update();

    static void RegisterManagedClass();
};

struct cLightMapUpdater : OrvexEngine::MonoBehaviour
{
    int32_t m_LightmapIndex = 0;
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_LightmapFarTexture;
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_LightmapNearTexture;
    // Game object instance ID to its renderer's lightmap scale and offset.
    std::unordered_map<int32_t, OrvexEngine::Vector4> m_Offsets;

    int32_t get_LightmapIndex() const { return m_LightmapIndex; }
    OrvexEngine::Texture2D* get_LightmapFarTexture() const { return m_LightmapFarTexture.Get(); }
    OrvexEngine::Texture2D* get_LightmapNearTexture() const { return m_LightmapNearTexture.Get(); }
    // Every renderer under the object, the object's own included.
    void BuildOffsets();
    bool HasOffsetData(OrvexEngine::GameObject* gameObject) const;
    OrvexEngine::Vector4 GetOffset(OrvexEngine::GameObject* gameObject) const;
    int32_t GetNumberOfOffsets() const { return static_cast<int32_t>(m_Offsets.size()); }

    static void RegisterManagedClass();
};
