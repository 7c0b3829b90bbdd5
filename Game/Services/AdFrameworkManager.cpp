#include "Game/Services/AdFrameworkManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Ref.h"

AdFrameworkManager* AdFrameworkManager::s_Instance = nullptr;

void AdFrameworkManager::Awake()
{
    if (!OrvexEngine::Ref<AdFrameworkManager>(s_Instance))
        s_Instance = this;
}

void AdFrameworkManager::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void AdFrameworkManager::RegisterManagedClass()
{
    using namespace Managed;
    using A = AdFrameworkManager;
    ClassBuilder<A>(kGameAssemblyFileName, "", "AdFrameworkManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bAdOnScreen", &A::m_bAdOnScreen, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &A::s_Instance, kFieldPrivate)
        .Method<&A::Awake>("Awake", kMethodPrivate)
        .Method<&A::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&A::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&A::IsActive>("IsActive")
        .Method<&A::CanShowRewardedVideo>("CanShowRewardedVideo")
        .Method<&A::ShowRewardedVideo>("ShowRewardedVideo")
        .Method<&A::CanShowInterstitial>("CanShowInterstitial")
        .Method<&A::ShowInterstitial>("ShowInterstitial")
        .Done();
}
