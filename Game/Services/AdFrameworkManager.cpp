#include "Game/Services/AdFrameworkManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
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

namespace
{
std::string AdCallText(const char* call, const Managed::StringObject* location)
{
    return std::string(call) + " " + (location != nullptr ? Managed::StringToUTF8(location) : std::string());
}
} // namespace

std::vector<std::string>& AdFrameworkManager::Calls()
{
    static std::vector<std::string> s_AdCalls;
    return s_AdCalls;
}

bool AdFrameworkManager::IsActive()
{
    return m_bAdOnScreen;
}

bool AdFrameworkManager::CanShowRewardedVideo(Managed::StringObject* location)
{
    Calls().push_back(AdCallText("CanShowRewardedVideo", location));
    return m_bRewardedVideoAvailable;
}

bool AdFrameworkManager::ShowRewardedVideo(Managed::StringObject* location, Managed::StringObject* currency)
{
    Calls().push_back(AdCallText("ShowRewardedVideo", location) + " " +
                      (currency != nullptr ? Managed::StringToUTF8(currency) : std::string()));
    if (!m_bRewardedVideoAvailable)
        return false;
    m_bAdOnScreen = true;
    return true;
}

bool AdFrameworkManager::CanShowInterstitial(Managed::StringObject* location)
{
    Calls().push_back(AdCallText("CanShowInterstitial", location));
    return m_bInterstitialAvailable;
}

bool AdFrameworkManager::ShowInterstitial(Managed::StringObject* location)
{
    Calls().push_back(AdCallText("ShowInterstitial", location));
    if (!m_bInterstitialAvailable)
        return false;
    m_bAdOnScreen = true;
    return true;
}

void AdFrameworkManager::RegisterManagedClass()
{
    using namespace Managed;
    using A = AdFrameworkManager;
    ClassBuilder<A>(kGameAssemblyFileName, "", "AdFrameworkManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bAdOnScreen", &A::m_bAdOnScreen, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bRewardedVideoAvailable", &A::m_bRewardedVideoAvailable, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bInterstitialAvailable", &A::m_bInterstitialAvailable, kFieldPrivate | kFieldNotSerialized)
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
