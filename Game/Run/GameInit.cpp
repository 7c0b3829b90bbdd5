#include "Game/Run/GameInit.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

cGameInit* cGameInit::GetInstance()
{
    return m_Instance ? m_Instance.Get() : nullptr;
}

void cGameInit::Awake()
{
    if (GetInstance() == nullptr)
        m_Instance = this;
}

void cGameInit::UpdateLoadingProgress(float additionalProgress)
{
    if (cGameInit* instance = GetInstance())
        instance->m_fLoadingProgress += additionalProgress;
}

void cGameInit::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cGameInit>(kGameAssemblyFileName, "", "cGameInit", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_fLoadingProgress", &cGameInit::m_fLoadingProgress, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &cGameInit::m_Instance, kFieldPublic)
        .Method<&cGameInit::Awake>("Awake", kMethodPrivate)
        .Method<&cGameInit::UpdateLoadingProgress>("UpdateLoadingProgress", kMethodPublic)
        .Done();
}
