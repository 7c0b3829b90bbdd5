#include "Game/Progression/DailyChallengeLettersDisplay.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cDailyChallengeLettersDisplay::RegisterManagedClass()
{
    using D = cDailyChallengeLettersDisplay;
    Managed::ClassBuilder<D>(kGameAssemblyFileName, "", "cDailyChallengeLettersDisplay", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RefreshCount", &D::m_RefreshCount, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&D::Refresh>("Refresh")
        .Done();
}
