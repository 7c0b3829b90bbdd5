/*
 * Fades a light in whenever its component is enabled, and separately records the lightmap scale
 * and offset of the renderers under an object. In the fade, OnEnable stores the light's intensity
 * and darkens it, and Update raises it again until the timer reaches 1. For the lightmaps,
 * BuildOffsets fills a map keyed by game object instance ID, which HasOffsetData and GetOffset
 * then read, so it has to run before them.
 */
#include "Game/World/LightSwitch.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Time.h"

#include <string>

void cLightSwitch::OnEnable()
{
    m_Light = GetComponent<OrvexEngine::Light>();
    if (!m_Light)
    {
        OrvexEngine::Ref<OrvexEngine::Transform> parent = get_transform()->get_parent();
        // An object at the root has no parent, so its path starts with the slash, as in "/Lamp".
        const std::string parentName = parent ? Managed::StringToUTF8(parent->get_name()) : std::string();
        const std::string text = "There is no Light component attached to ligth! GameObject: " + parentName + "/" +
                                 Managed::StringToUTF8(get_gameObject()->get_name());
        OrvexEngine::Debug::LogError(Managed::StringNew(text.c_str()));
        DestroyImmediate(this);
        // The component has just been destroyed, so nothing below may run on it.
        return;
    }
    // Read before the light is darkened; the other way round the target would be 0 and the light
    // would stay dark.
    m_fTargetIntesity = m_Light->get_intensity();
    m_Light->set_intensity(0.0f);
    m_fTimer = 0.0f;
}

void cLightSwitch::Update()
{
    if (m_fTimer >= 1.0f || !m_Light)
        return;
    // The fade takes a third of a second. With a target of 1.5, a first frame of 0.02 s gives a
    // timer of 0.06 and an intensity of 0.09.
    m_fTimer = OrvexEngine::Mathf::Min(1.0f, m_fTimer + 3.0f * OrvexEngine::Time::get_deltaTime());
    m_Light->set_intensity(m_fTimer * m_fTargetIntesity);
}

void cLightSwitch::RegisterManagedClass()
{
    using namespace Managed;
    using S = cLightSwitch;
    ClassBuilder<S>(kGameAssemblyFileName, "", "cLightSwitch", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Light", &S::m_Light, kFieldPrivate)
        .Field("m_fTargetIntesity", &S::m_fTargetIntesity, kFieldPrivate)
        .Field("m_fTimer", &S::m_fTimer, kFieldPrivate)
        .Method<&S::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&S::Update>("Update", kMethodPrivate)
        .Done();
}

void cLightMapUpdater::BuildOffsets()
{
    // Cleared first, so a rebuild drops objects that are no longer below this one.
    m_Offsets.clear();
    Managed::Array<OrvexEngine::Renderer*>* renderers = GetComponentsInChildren<OrvexEngine::Renderer>();
    if (renderers == nullptr)
        return;
    for (int32_t i = 0; i < renderers->m_Length; ++i)
    {
        OrvexEngine::Renderer* renderer = (*renderers)[i];
        if (renderer == nullptr)
            continue;
        // Keyed by the game object and not by the renderer, because lookups are made with a game
        // object. If one object has several renderers, the last one visited wins.
        m_Offsets[renderer->get_gameObject()->GetInstanceID()] = renderer->get_lightmapScaleOffset();
    }
}

// Answers false for null, where GetOffset raises an error, so callers can use it as the test
// before asking for an offset.
bool cLightMapUpdater::HasOffsetData(OrvexEngine::GameObject* gameObject) const
{
    return gameObject != nullptr && m_Offsets.count(gameObject->GetInstanceID()) != 0;
}

OrvexEngine::Vector4 cLightMapUpdater::GetOffset(OrvexEngine::GameObject* gameObject) const
{
    if (gameObject == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    const auto found = m_Offsets.find(gameObject->GetInstanceID());
    // A dictionary's indexer: a missing key is the caller's fault.
    if (found == m_Offsets.end())
        OrvexEngine::Binding::RaiseNullReference();
    return found->second;
}

void cLightMapUpdater::RegisterManagedClass()
{
    using namespace Managed;
    using U = cLightMapUpdater;
    // m_Offsets is not among the registered fields; its content comes from BuildOffsets at run
    // time.
    ClassBuilder<U>(kGameAssemblyFileName, "", "cLightMapUpdater", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LightmapIndex", &U::m_LightmapIndex)
        .Field("m_LightmapFarTexture", &U::m_LightmapFarTexture)
        .Field("m_LightmapNearTexture", &U::m_LightmapNearTexture)
        .Method<&U::get_LightmapIndex>("get_LightmapIndex")
        .Method<&U::get_LightmapFarTexture>("get_LightmapFarTexture")
        .Method<&U::get_LightmapNearTexture>("get_LightmapNearTexture")
        .Method<&U::BuildOffsets>("BuildOffsets")
        .Method<&U::HasOffsetData>("HasOffsetData")
        .Method<&U::GetOffset>("GetOffset")
        .Method<&U::GetNumberOfOffsets>("GetNumberOfOffsets")
        .Done();
}
