/*
 * Runs the clocks of animated environment materials and spins a decal. At wake cShaderTimeMod
 * gathers the renderer's materials that have the timer property, then each frame it advances one
 * wrapped time and writes it to all of them. cTimePerMaterialValue builds its table in the
 * constructor and answers a material name with the multiplier and period that SetTimers takes.
 * base_rotate_shiny keeps no state and turns its transform by the frame time.
 */
#include "Game/World/ShaderTimeMod.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

using OrvexEngine::Material;
using OrvexEngine::Ref;

namespace
{
// One row of the table below. The cTimePerMaterialValue constructor turns each row into a
// dictionary entry, so a further material needs only a row here.
struct ShaderTimeModEntry
{
    const char* name;
    float multiplier;
    float period;
};

// The soft hyphen after "jungle" is part of that material's name.
const ShaderTimeModEntry kShaderTimeModEntries[] = {
    {"jungle_water_surface", 1.0f, 20.0f},
    {"jungle_water_foam", 1.0f, 20.0f},
    {"jungle_water_sparkles", 1.0f, 20.0f},
    {"jungle\xC2\xAD_waterfall_solid", 1.0f, 20.0f},
    {"jungle_waterfall_alpha", 1.0f, 20.0f},
    {"base_water", 1.0f, 20.0f},
    {"base_pipes", 1.0f, 5.0f},
    {"base_lights", 1.0f, 20.0f},
    {"base_lavaflow_door", 1.0f, 20.0f},
    {"base_lavaflow", 1.0f, 20.0f},
    {"base_lavafloor_d", 1.0f, 20.0f},
    {"base_lava_edge", 1.0f, 20.0f},
    {"base_lava", 1.0f, 20.0f},
    {"base_acid", 1.0f, 20.0f},
    {"base_33_add", 1.0f, 20.0f},
    {"snow_bridge_lighteffect", 1.0f, 20.0f},
};
} // namespace

cShaderTimeMod::cShaderTimeMod()
    : m_MaterialPropertyName(Managed::StringNew("_QVmodtimer")),
      m_Material(static_cast<Managed::List<Material*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<Material*>>(), 0)))
{
}

void cShaderTimeMod::Awake()
{
    Ref<OrvexEngine::Renderer> renderer = GetComponent<OrvexEngine::Renderer>();
    Managed::Array<Material*>* shared = renderer->get_sharedMaterials();
    if (shared == nullptr)
        return;
    // The fixed name: a component set to drive another property still collects by this one.
    Managed::StringObject* timer = Managed::StringNew("_QVmodtimer");
    Managed::Array<Material*>* own = nullptr;
    // The shared materials are tested first, because asking for the renderer's own materials makes
    // copies. A renderer without a matching material therefore keeps its shared ones and the list
    // stays empty.
    for (int i = 0; i < shared->m_Length; ++i)
    {
        Ref<Material> material = (*shared)[i];
        if (!material || !material->HasProperty(timer))
            continue;
        if (own == nullptr)
            own = renderer->get_materials();
        // Both arrays follow the renderer's material slots, so index i names the same slot in
        // each. The copy goes into the list, which keeps the timer off other renderers that use
        // the shared material.
        Material* instance = (*own)[i];
        Managed::ListAdd(m_Material, &instance);
    }
}

void cShaderTimeMod::SetTimers(float multiplier, float period)
{
    // The running time is kept. Going from time 18 to a period of 5, the following frames take off
    // 5 each, passing roughly 13 and 8 before the value is back in range near 3.
    m_TimeMultiplier = multiplier;
    m_TimeMax = period;
}

void cShaderTimeMod::Update()
{
    if (m_Material == nullptr)
    {
        set_enabled(false);
        return;
    }
    // The wrap subtracts the period instead of setting zero, so the overshoot is kept: 19.9 plus a
    // 0.2 second frame at multiplier 1 and period 20 gives 20.1, then 0.1.
    m_CurrentTime += OrvexEngine::Time::get_deltaTime() * m_TimeMultiplier;
    // Once: a frame longer than a period leaves the value above it until later frames.
    if (m_CurrentTime > m_TimeMax)
        m_CurrentTime -= m_TimeMax;
    for (int i = 0; i < m_Material->m_Size; ++i)
        Ref<Material>(*static_cast<Material**>(Managed::ListElementAddress(m_Material, i)))
            ->SetFloat(m_MaterialPropertyName, m_CurrentTime);
}

void cShaderTimeMod::RegisterManagedClass()
{
    using namespace Managed;
    using S = cShaderTimeMod;
    ClassBuilder<S>(kGameAssemblyFileName, "", "cShaderTimeMod", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_MaterialPropertyName", &S::m_MaterialPropertyName)
        .Field("m_TimeMultiplier", &S::m_TimeMultiplier)
        .Field("m_TimeMax", &S::m_TimeMax)
        .Field("m_CurrentTime", &S::m_CurrentTime)
        .Field("m_Material", &S::m_Material)
        .Method<&S::Awake>("Awake", kMethodPrivate)
        .Method<&S::SetTimers>("SetTimers")
        .Method<&S::Update>("Update", kMethodPrivate)
        .Done();
}

cTimePerMaterialValue::cTimePerMaterialValue() : m_Values(Managed::DictionaryNew())
{
    for (const ShaderTimeModEntry& entry : kShaderTimeModEntries)
    {
        // Packed as x = multiplier, y = period, the order GetTimers unpacks; base_pipes is stored
        // as (1, 5).
        const OrvexEngine::Vector2 value{entry.multiplier, entry.period};
        Managed::DictionarySet(m_Values, Managed::StringNew(entry.name),
                               Managed::Box(Managed::ClassOf<OrvexEngine::Vector2>(), &value));
    }
}

// A null name skips the lookup and takes the fallback, as an unknown name does. The fallback
// equals every table row except base_pipes.
void cTimePerMaterialValue::GetTimers(Managed::StringObject* materialName, float& multiplier, float& period)
{
    Managed::ObjectHeader* boxed = nullptr;
    if (materialName != nullptr && Managed::DictionaryTryGetValue(m_Values, materialName, &boxed) &&
        boxed != nullptr)
    {
        // m_TempValue is overwritten on each hit and left alone on a miss, so it holds the last
        // pair found.
        m_TempValue = *static_cast<const OrvexEngine::Vector2*>(Managed::Unbox(boxed));
        multiplier = m_TempValue.x;
        period = m_TempValue.y;
        return;
    }
    multiplier = 1.0f;
    period = 20.0f;
}

void cTimePerMaterialValue::RegisterManagedClass()
{
    using namespace Managed;
    using T = cTimePerMaterialValue;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cTimePerMaterialValue", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Values", &T::m_Values, kFieldPrivate | kFieldNotSerialized)
        .Field("m_TempValue", &T::m_TempValue, kFieldPrivate)
        .Method<&T::GetTimers>("GetTimers")
        .Done();
}

void base_rotate_shiny::Update()
{
    // Scaling by the frame time keeps the speed independent of the frame rate: a frame of 1/60
    // second turns 5 degrees, a full turn takes 1.2 seconds.
    get_transform()->Rotate(
        OrvexEngine::Vector3{0.0f, 0.0f, kDegreesPerSecond * OrvexEngine::Time::get_deltaTime()});
}

void base_rotate_shiny::RegisterManagedClass()
{
    using namespace Managed;
    using B = base_rotate_shiny;
    ClassBuilder<B>(kGameAssemblyFileName, "", "base_rotate_shiny", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&B::Start>("Start", kMethodPrivate)
        .Method<&B::Update>("Update", kMethodPrivate)
        .Done();
}
