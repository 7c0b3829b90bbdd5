#include "Game/Social/LeaderboardDisplay.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Events/OrvexEvent.h"

cLeaderboardDisplay::cLeaderboardDisplay()
    : m_LeaderboardName(Managed::StringNew("Main")), m_AfterRefresh(OrvexEngine::Events::OrvexEvent::New())
{
}

Managed::Array<eSocialType>* cLeaderboardDisplay::GetSocialTypes()
{
    auto* types = static_cast<Managed::Array<eSocialType>*>(Managed::ArrayNew(Managed::ClassOf<eSocialType>(), 1));
    (*types)[0] = SOCIAL_FACEBOOK;
    return types;
}

void cLeaderboardDisplay::RequestRefresh(bool)
{
    ++m_RefreshRequests;
    if (m_AfterRefresh != nullptr)
        m_AfterRefresh->Invoke();
}

void cLeaderboardDisplay::RegisterManagedClass()
{
    using namespace Managed;
    using D = cLeaderboardDisplay;
    ClassBuilder<D>(kGameAssemblyFileName, "", "cLeaderboardDisplay", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LeaderboardName", &D::m_LeaderboardName)
        .Field("m_HistoryIndex", &D::m_HistoryIndex)
        .Field("m_AfterRefresh", &D::m_AfterRefresh)
        .Field("m_RefreshRequests", &D::m_RefreshRequests, kFieldPrivate | kFieldNotSerialized)
        .Method<&D::GetSocialTypes>("GetSocialTypes")
        .Method<&D::RequestRefresh>("RequestRefresh", kMethodPublic | kMethodVirtual)
        .Method<&D::SetHistoryIndex>("SetHistoryIndex")
        .Done();
}
