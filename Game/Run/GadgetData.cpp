/*
 * Registers the gadgets' small data classes with the managed runtime and holds the little
 * behaviour they have. cActivateEffect works in two steps: AddEffect stores one effect, and a
 * later ActivateEffect switches on that effect's game object. The scaler and the shader record
 * carry data only.
 */
#include "Game/Run/GadgetData.h"

#include "Game/GameClasses.h"
#include "Game/World/SectionEffect.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"

void cGadgetScaler::RegisterManagedClass()
{
    using namespace Managed;
    using S = cGadgetScaler;
    ClassBuilder<S>(kGameAssemblyFileName, "", "cGadgetScaler", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_JetpackScale", &S::m_JetpackScale)
        .Field("m_JetpackOffset", &S::m_JetpackOffset)
        .Field("m_CloakScale", &S::m_CloakScale)
        .Field("m_CloakOffset", &S::m_CloakOffset)
        .Field("m_MagnetScale", &S::m_MagnetScale)
        .Field("m_MagnetOffset", &S::m_MagnetOffset)
        .Field("m_SloMoScale", &S::m_SloMoScale)
        .Field("m_SloMoOffset", &S::m_SloMoOffset)
        .Field("m_MultiplierScale", &S::m_MultiplierScale)
        .Field("m_MultiplierOffset", &S::m_MultiplierOffset)
        .Done();
}

cShaderSettings::cShaderSettings() : name(Managed::StringNew("")) {}

void cShaderSettings::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cShaderSettings>(kGameAssemblyFileName, "", "cShaderSettings", nullptr,
                                  kTypeAttrPublic | kTypeAttrSerializable)
        .Field("name", &cShaderSettings::name)
        .Field("texture", &cShaderSettings::texture)
        .Done();
}

void cActivateEffect::AddEffect(OrvexEngine::Ref<cSectionEffect> effect)
{
    // There is one slot: a second call before ActivateEffect replaces the first effect, which is
    // then not switched on from here.
    m_EffectToActivate = effect;
}

void cActivateEffect::ActivateEffect()
{
    // With no effect stored the event does nothing. The slot is not cleared, so a repeated event
    // activates the same object again.
    if (m_EffectToActivate)
        m_EffectToActivate->get_gameObject()->SetActive(true);
}

void cActivateEffect::RegisterManagedClass()
{
    using namespace Managed;
    using A = cActivateEffect;
    // Looks the effect's class up ahead of the field and the method parameter that refer to it;
    // the result is not needed.
    ClassOf<cSectionEffect>();
    ClassBuilder<A>(kGameAssemblyFileName, "", "cActivateEffect", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_EffectToActivate", &A::m_EffectToActivate)
        .Method<&A::AddEffect>("AddEffect")
        .Method<&A::ActivateEffect>("ActivateEffect")
        .Done();
}
