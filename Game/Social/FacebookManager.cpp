#include "Game/Social/FacebookManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

cFacebookManager* cFacebookManager::s_Instance = nullptr;
cStaticEvent<> cFacebookManager::OnManualFBLoginCall;
cStaticEvent<> cFacebookManager::OnShareStorySuccess;
cStaticEvent<> cFacebookManager::OnFBFirstEverLoginSuccess;

void cFacebookManager::OnInitComplete(bool fromKestro)
{
    m_bInitComplete = true;
    Calls().push_back(std::string("OnInitComplete ") + (fromKestro ? "True" : "False"));
}

void cFacebookManager::FBLoginCallback_Success()
{
    m_bLoggedIn = true;
    Calls().push_back("FBLoginCallback_Success");
}

void cFacebookManager::FBLoginCallback_Cancelled()
{
    m_bLoggedIn = false;
    Calls().push_back("FBLoginCallback_Cancelled");
}

void cFacebookManager::FBLoginCallback_Failed(Managed::StringObject*)
{
    m_bLoggedIn = false;
    Calls().push_back("FBLoginCallback_Failed");
}

void cFacebookManager::FBLogoutCallback()
{
    m_bLoggedIn = false;
    Calls().push_back("FBLogoutCallback");
}

void cFacebookManager::ProcessLoginRewards()
{
    Calls().push_back("ProcessLoginRewards");
}

std::vector<std::string>& cFacebookManager::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void cFacebookManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cFacebookManager>(kGameAssemblyFileName, "QVSocial", "cFacebookManager",
                                            Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &cFacebookManager::s_Instance, Managed::kFieldPrivate)
        .Field("m_bLoggedIn", &cFacebookManager::m_bLoggedIn, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_bInitComplete", &cFacebookManager::m_bInitComplete, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&cFacebookManager::OnInitComplete>("OnInitComplete")
        .Method<&cFacebookManager::FBLoginCallback_Success>("FBLoginCallback_Success")
        .Method<&cFacebookManager::FBLoginCallback_Cancelled>("FBLoginCallback_Cancelled")
        .Method<&cFacebookManager::FBLoginCallback_Failed>("FBLoginCallback_Failed")
        .Method<&cFacebookManager::FBLogoutCallback>("FBLogoutCallback")
        .Method<&cFacebookManager::ProcessLoginRewards>("ProcessLoginRewards")
        .Done();
}

void cFacebookManager::GetAvatar(cSocialPlayerData*) {}

bool cFacebookManager::ShareStory(Managed::StringObject*, Managed::StringObject*, Managed::StringObject*, Managed::StringObject*)
{
    return false;
}

void cFacebookManager::CallFBLogin() {}
