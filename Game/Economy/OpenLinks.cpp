/*
 * Holds two scene components that pass their link texts to the platform's URL opener, together
 * with their managed registration. The links are plain fields with no check here, so what the
 * scene stores is what gets opened.
 */
#include "Game/Economy/OpenLinks.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Time.h"

cOpenTwitterLink::cOpenTwitterLink() : TWITTER_APP_LINK(Managed::StringNew("")), TWITTER_BROWSER_LINK(Managed::StringNew(""))
{
}

void cOpenTwitterLink::OpenTwitterPage()
{
    // Level time is sampled on both sides of the first call. Two equal samples give a difference
    // of 0, which is within 1.0, so the browser link follows.
    const float before = OrvexEngine::Time::get_timeSinceLevelLoad();
    OrvexEngine::Application::OpenURL(TWITTER_APP_LINK);
    const float after = OrvexEngine::Time::get_timeSinceLevelLoad();
    // Meant to skip the browser once an app took the link; the level time holds within a frame.
    if (after - before <= 1.0f)
        OrvexEngine::Application::OpenURL(TWITTER_BROWSER_LINK);
}

void cOpenTwitterLink::RegisterManagedClass()
{
    using namespace Managed;
    // MonoBehaviour is the parent class, which is what lets a scene object carry this as a
    // component.
    ClassBuilder<cOpenTwitterLink>(kGameAssemblyFileName, "", "cOpenTwitterLink", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("TWITTER_APP_LINK", &cOpenTwitterLink::TWITTER_APP_LINK)
        .Field("TWITTER_BROWSER_LINK", &cOpenTwitterLink::TWITTER_BROWSER_LINK)
        .Method<&cOpenTwitterLink::OpenTwitterPage>("OpenTwitterPage")
        .Done();
}

cOpenURL::cOpenURL() : m_IOS_URL(Managed::StringNew("")), m_ANDROID_URL(Managed::StringNew("")) {}

void cOpenURL::OpenUrl()
{
    OrvexEngine::Application::OpenURL(m_IOS_URL);
}

void cOpenURL::RegisterManagedClass()
{
    using namespace Managed;
    // The registered names are the C++ names in text form, so a rename has to leave the strings
    // alone.
    ClassBuilder<cOpenURL>(kGameAssemblyFileName, "", "cOpenURL", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_IOS_URL", &cOpenURL::m_IOS_URL)
        .Field("m_ANDROID_URL", &cOpenURL::m_ANDROID_URL)
        .Method<&cOpenURL::OpenUrl>("OpenUrl")
        .Done();
}
