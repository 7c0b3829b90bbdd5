#include "Game/Run/Gems.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cGems::RegisterManagedClass()
{
    using namespace Managed;
    using C = cGems;
    ClassOf<eGemType>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cGems", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ScorePerGem", &C::m_ScorePerGem)
        .Field("m_GemsAmount", &C::m_GemsAmount)
        .Field("m_Type", &C::m_Type)
        .Field("m_CollectGemCalls", &C::m_CollectGemCalls, kFieldPublic | kFieldNotSerialized)
        .Method<&C::CollectGem>("CollectGem")
        .Done();
}
