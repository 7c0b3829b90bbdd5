#include "Game/Run/DailyPlayLetters.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void RegisterManagedClass(eLetter*)
{
    Managed::ClassBuilder<eLetter>(kGameAssemblyFileName, "", "eLetter").Done();
}

void cDailyPlayLetters::RegisterManagedClass()
{
    using namespace Managed;
    using C = cDailyPlayLetters;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassOf<eLetter>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cDailyPlayLetters", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CurrentLetter", &C::m_CurrentLetter, state)
        .Field("m_CollectLetterCalls", &C::m_CollectLetterCalls, state)
        .Field("m_CurrentLetterGameObject", &C::m_CurrentLetterGameObject, state)
        .Method<&C::CollectLetter>("CollectLetter")
        .Method<&C::TryPositionNewLetter>("TryPositionNewLetter")
        .Method<&C::DeactivateCurrentLetter>("DeactivateCurrentLetter")
        .Done();
}
