#include "Game/World/Section.h"

#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Ref.h"

cSection* cSection::GetFirstNextSection() const
{
    if (m_NextSectionLink == nullptr)
        return nullptr;
    for (int32_t i = 0; i < m_NextSectionLink->m_Length; ++i)
        if (OrvexEngine::Ref<cSection> next = (*m_NextSectionLink)[i])
            return next.Get();
    return nullptr;
}

bool cSection::IsLaneFree(eLane lane) const
{
    return !cCharacterController::IsLaneBlockedBy(static_cast<int32_t>(m_LaneBlocked), lane);
}

void cSection::RegisterManagedClass()
{
    using namespace Managed;
    using S = cSection;
    ClassBuilder<S>(kGameAssemblyFileName, "", "cSection", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Type", &S::m_Type)
        .Field("m_LaneBlocked", &S::m_LaneBlocked)
        .Field("m_NextSectionLink", &S::m_NextSectionLink)
        .Field("m_bTransitionToBase", &S::m_bTransitionToBase)
        .Field("m_EnvironmentType", &S::m_EnvironmentType)
        .Field("m_PlacedOnEnvironment", &S::m_PlacedOnEnvironment)
        .Field("m_SectionName", &S::m_SectionName)
        .Field("m_SectionNumberFromName", &S::m_SectionNumberFromName)
        .Field("m_CurrentSectionSetNumber", &S::m_CurrentSectionSetNumber)
        .Method<&cSection::IsLaneFree>("IsLaneFree")
        .Done();
}
