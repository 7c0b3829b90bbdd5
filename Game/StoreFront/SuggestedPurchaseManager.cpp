#include "Game/StoreFront/SuggestedPurchaseManager.h"

#include "Game/GameClasses.h"
#include "Game/Services/PromptCallLog.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cSuggestedPurchaseManager::Awake()
{
    if (m_Instance == nullptr)
    {
        m_Instance = this;
        DontDestroyOnLoad(get_gameObject());
        return;
    }
    DestroyImmediate(get_gameObject());
}

void cSuggestedPurchaseManager::OnDestroy()
{
    if (m_Instance == this)
        m_Instance = nullptr;
}

void cSuggestedPurchaseManager::ShowSuggestedPopup()
{
    IncreaseRunCount();
    PromptCallLog().push_back("ShowSuggestedPopup");
}

void cSuggestedPurchaseManager::IncreaseRunCount()
{
    ++m_RunsSinceLastShown;
    ++m_CumulativeRunCounter;
}

void cSuggestedPurchaseManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cSuggestedPurchaseManager;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cSuggestedPurchaseManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RunsSinceLastShown", &M::m_RunsSinceLastShown, kFieldPrivate | kFieldNotSerialized)
        .Field("m_CumulativeRunCounter", &M::m_CumulativeRunCounter, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &M::m_Instance, kFieldPrivate)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&M::ShowSuggestedPopup>("ShowSuggestedPopup")
        .Method<&M::IncreaseRunCount>("IncreaseRunCount")
        .Method<&M::GetCumulativeRunTotal>("GetCumulativeRunTotal")
        .Done();
}
