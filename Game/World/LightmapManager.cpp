/*
 * Makes one LightmapData per slot name, loads each slot's texture from the resources and hands the
 * finished array to the scene's LightmapSettings in one call. The constructor writes the names,
 * Awake sizes the data array from them and then runs InitialiseLightmaps, so the names have to be
 * in place before Awake. RequestLightmapSlot reads none of that state: it only turns a section
 * into an index, which must agree with the order of the names.
 */
#include "Game/World/LightmapManager.h"

#include "Game/GameClasses.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Resources.h"

#include <algorithm>
#include <string>

namespace
{
// The order is what RequestLightmapSlot counts on: SNOW is environment 2, so a later snow section
// asks for slot 3, "env_snow_lightmap".
constexpr const char* kLightmapManagerNames[cLightmapManager::kLightmapSlots] = {
    "env_jungle_section00_lightmap", "env_jungle_lightmap", "env_town_lightmap", "env_snow_lightmap",
    "env_base_lightmap"};
} // namespace

cLightmapManager::cLightmapManager()
{
    m_LightmapPath = static_cast<Managed::Array<Managed::StringObject*>*>(
        Managed::ArrayNew(Managed::Corlib().m_String, kLightmapSlots));
    for (int32_t slot = 0; slot < kLightmapSlots; ++slot)
        (*m_LightmapPath)[slot] = Managed::StringNew(kLightmapManagerNames[slot]);
}

void cLightmapManager::Awake()
{
    const int32_t count = m_LightmapPath != nullptr ? m_LightmapPath->m_Length : 0;
    m_LightmapData = static_cast<Managed::Array<OrvexEngine::LightmapData*>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::LightmapData>(), count));
    // A new array holds only nulls, and InitialiseLightmaps writes through each element, so every
    // slot needs its object first.
    for (int32_t slot = 0; slot < count; ++slot)
        (*m_LightmapData)[slot] = static_cast<OrvexEngine::LightmapData*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<OrvexEngine::LightmapData>()));
    InitialiseLightmaps();
}

void cLightmapManager::InitialiseLightmaps()
{
    if (m_LightmapData == nullptr || m_LightmapPath == nullptr)
        return;
    std::string path; // one builder, cleared before each name
    // The shorter array sets the count, so neither is read past its end if their lengths differ.
    const int32_t count = std::min(m_LightmapData->m_Length, m_LightmapPath->m_Length);
    for (int32_t slot = 0; slot < count; ++slot)
    {
        path.clear();
        path += "Lightmaps/";
        path += Managed::StringToUTF8((*m_LightmapPath)[slot]);
        OrvexEngine::Ref<OrvexEngine::Texture2D> texture =
            OrvexEngine::Resources::Load<OrvexEngine::Texture2D>(Managed::StringNew(path.c_str()));
        (*m_LightmapData)[slot]->set_lightmapFar(texture.Get());
    }
    OrvexEngine::LightmapSettings::set_lightmaps(m_LightmapData);
}

int32_t cLightmapManager::RequestLightmapSlot(eEnvironment environment, bool notFirstSection)
{
    return notFirstSection ? static_cast<int32_t>(environment) + 1 : 0;
}

void cLightmapManager::RegisterManagedClass()
{
    using namespace Managed;
    using L = cLightmapManager;
    ClassBuilder<L>(kGameAssemblyFileName, "", "cLightmapManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LightmapData", &L::m_LightmapData, kFieldPrivate)
        .Field("m_LightmapPath", &L::m_LightmapPath, kFieldPrivate)
        .Method<&L::Awake>("Awake", kMethodPrivate)
        .Method<&L::InitialiseLightmaps>("InitialiseLightmaps")
        .Method<&L::RequestLightmapSlot>("RequestLightmapSlot")
        .Done();
}
