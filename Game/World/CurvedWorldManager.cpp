#include "Game/World/CurvedWorldManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cCurvedWorldManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cCurvedWorldManager;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cCurvedWorldManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_GenerateNewCurveCalls", &M::m_GenerateNewCurveCalls, state)
        .Field("m_ChangeFogSettingsCalls", &M::m_ChangeFogSettingsCalls, state)
        .Field("m_ResetForBaseCalls", &M::m_ResetForBaseCalls, state)
        .Field("m_MoveFogBackCalls", &M::m_MoveFogBackCalls, state)
        .Method<&M::GenerateNewCurve>("GenerateNewCurve")
        .Method<&M::ChangeFogSettings>("ChangeFogSettings")
        .Method<&M::ResetForBase>("ResetForBase")
        .Method<&M::MoveFogBack>("MoveFogBack")
        .Done();
}
