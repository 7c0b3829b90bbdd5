#include "Game/Progression/DailyChallengeManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

cDailyChallengeManager* cDailyChallengeManager::s_Instance = nullptr;

void cDailyChallengeManager::RegisterManagedClass()
{
    using namespace Managed;
    using C = cDailyChallengeManager;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cDailyChallengeManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CollectNextLetterCalls", &C::m_CollectNextLetterCalls, kFieldPublic | kFieldNotSerialized)
        .StaticField("m_Instance", &C::s_Instance, kFieldPrivate)
        .Method<&C::CollectNextLetter>("CollectNextLetter")
        .Method<&C::GetNextLetterToCollectAsEnum>("GetNextLetterToCollectAsEnum")
        .Done();
}
