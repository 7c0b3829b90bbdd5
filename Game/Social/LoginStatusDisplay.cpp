/*
 * Keeps a login button's label in step with its service manager by polling. StartFor checks the
 * manager and the connected labels, writes the logged-out text and forces a first poll; after that
 * DoUpdateFor adds up frame time in m_Timer and asks the manager only once m_CheckFrequency is
 * reached. m_IsLoggedIn records which of the two lasting texts was written, so label and flag have
 * to change together. The templates at the end register the displays with the managed runtime.
 */
#include "Game/Social/LoginStatusDisplay.h"

#include "Game/GameClasses.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

namespace QVSocial
{
namespace
{
// The managers clear their instance as they go.
bool LoginDisplayManagerExists(bool facebook)
{
    return facebook ? cFacebookManager::GetInstance() != nullptr : cGameCenterManager::GetInstance() != nullptr;
}
} // namespace

// These defaults are in place before a derived constructor's body runs, so a display can replace a
// single text, as cGameCenterLoginStatusDisplay does.
cLoginStatusDisplayCommon::cLoginStatusDisplayCommon()
    : m_NotLoggedInText(Managed::StringNew("Log In")), m_LoggedInText(Managed::StringNew("Log Out")),
      m_LoggingInText(Managed::StringNew("Logging In"))
{
}

// Writes the label whatever m_IsLoggedIn says and then clears the flag, so that the two agree
// before the first poll compares against them.
void cLoginStatusDisplayCommon::SetupDefault()
{
    SetText(m_NotLoggedInText);
    m_IsLoggedIn = false;
}

void cLoginStatusDisplayCommon::SetText(Managed::StringObject* text)
{
    if (m_TMProLoginTextComponent)
        m_TMProLoginTextComponent->set_text(text);
    if (m_OrvexLoginTextComponent)
        m_OrvexLoginTextComponent->set_text(text);
}

// Either failed check logs its message and returns before SetupDefault, which leaves label and
// timer as they were. One connected label of either kind is enough.
void cLoginStatusDisplayCommon::StartFor(eService service, const char* missingManager, const char* missingLabel)
{
    if (!LoginDisplayManagerExists(service == eService::FACEBOOK))
    {
        OrvexEngine::Debug::LogError(Managed::StringNew(missingManager));
        return;
    }
    if (!m_TMProLoginTextComponent && !m_OrvexLoginTextComponent)
    {
        OrvexEngine::Debug::LogError(Managed::StringNew(missingLabel));
        return;
    }
    SetupDefault();
    m_Timer = m_CheckFrequency; // so the label is right from the first frame
    DoUpdateFor(service);
}

// Polls once m_Timer has reached m_CheckFrequency. With 0.5 and frames of 0.2 seconds the timer
// reads 0.2, 0.4, 0.6: the third frame polls and sets it to 0, dropping the extra 0.1.
void cLoginStatusDisplayCommon::DoUpdateFor(eService service)
{
    m_Timer += OrvexEngine::Time::get_deltaTime();
    if (m_Timer < m_CheckFrequency)
        return;
    // A missing manager keeps the timer, so the next frame tries again.
    if (!LoginDisplayManagerExists(service == eService::FACEBOOK))
        return;
    m_Timer = 0.0f;
    bool loggedIn = false;
    bool loggingIn = false;
    if (service == eService::FACEBOOK)
    {
        cFacebookManager* facebook = cFacebookManager::GetInstance();
        loggedIn = facebook->IsLoggedIn();
        // Read after IsLoggedIn, which may correct the state.
        loggingIn = !loggedIn && facebook->m_State == cFacebookManager::STATE_LOGGING_IN;
    }
    else
        loggedIn = cGameCenterManager::GetInstance()->IsLoggedIn();
    if (loggedIn)
    {
        // The text is written only on the change to logged in; later polls find the flag set and
        // leave the components alone.
        if (!m_IsLoggedIn)
        {
            SetText(m_LoggedInText);
            m_IsLoggedIn = true;
        }
    }
    else if (loggingIn)
        SetText(m_LoggingInText);
    else if (m_IsLoggedIn)
    {
        SetText(m_NotLoggedInText);
        m_IsLoggedIn = false;
    }
}

// The base constructor has already set "Log Out" by now; only that text is replaced.
cGameCenterLoginStatusDisplay::cGameCenterLoginStatusDisplay()
{
    m_LoggedInText = Managed::StringNew("Open");
}

namespace
{
// Naming the methods through C binds each display's own Start, Update, DoUpdate and
// ForceImmediateRefresh, while SetupDefault and SetText come from the shared base. The builder is
// returned so that the caller can finish with Done.
template <typename C>
Managed::ClassBuilder<C>& LoginDisplayMethods(Managed::ClassBuilder<C>& builder)
{
    using namespace Managed;
    return builder.template Method<&C::Start>("Start", kMethodPrivate)
        .template Method<&C::Update>("Update", kMethodPrivate)
        .template Method<&C::SetupDefault>("SetupDefault")
        .template Method<&C::ForceImmediateRefresh>("ForceImmediateRefresh")
        .template Method<&C::DoUpdate>("DoUpdate")
        .template Method<&C::SetText>("SetText");
}

// The Facebook display's and cGCLoginStatusDisplay's order.
template <typename C>
void RegisterLoginDisplay(const char* name)
{
    using namespace Managed;
    ClassBuilder<C> builder(kGameAssemblyFileName, "QVSocial", name, ClassOf<OrvexEngine::MonoBehaviour>());
    builder.Field("m_CheckFrequency", &C::m_CheckFrequency)
        .Field("m_Timer", &C::m_Timer, kFieldPrivate | kFieldNotSerialized)
        .Field("m_NotLoggedInText", &C::m_NotLoggedInText)
        .Field("m_LoggedInText", &C::m_LoggedInText)
        .Field("m_LoggingInText", &C::m_LoggingInText)
        .Field("m_OrvexLoginTextComponent", &C::m_OrvexLoginTextComponent)
        .Field("m_TMProLoginTextComponent", &C::m_TMProLoginTextComponent)
        .Field("m_IsLoggedIn", &C::m_IsLoggedIn, kFieldPrivate | kFieldNotSerialized);
    LoginDisplayMethods(builder).Done();
}
} // namespace

void cFBLoginStatusDisplay::RegisterManagedClass()
{
    RegisterLoginDisplay<cFBLoginStatusDisplay>("cFBLoginStatusDisplay");
}

void cGCLoginStatusDisplay::RegisterManagedClass()
{
    RegisterLoginDisplay<cGCLoginStatusDisplay>("cGCLoginStatusDisplay");
}

// Registers the same fields as RegisterLoginDisplay but with m_Timer after the text components,
// which is why it spells out its own list.
void cGameCenterLoginStatusDisplay::RegisterManagedClass()
{
    using namespace Managed;
    using C = cGameCenterLoginStatusDisplay;
    ClassBuilder<C> builder(kGameAssemblyFileName, "QVSocial", "cGameCenterLoginStatusDisplay", ClassOf<OrvexEngine::MonoBehaviour>());
    builder.Field("m_CheckFrequency", &C::m_CheckFrequency)
        .Field("m_NotLoggedInText", &C::m_NotLoggedInText)
        .Field("m_LoggedInText", &C::m_LoggedInText)
        .Field("m_LoggingInText", &C::m_LoggingInText)
        .Field("m_OrvexLoginTextComponent", &C::m_OrvexLoginTextComponent)
        .Field("m_TMProLoginTextComponent", &C::m_TMProLoginTextComponent)
        .Field("m_Timer", &C::m_Timer, kFieldPrivate | kFieldNotSerialized)
        .Field("m_IsLoggedIn", &C::m_IsLoggedIn, kFieldPrivate | kFieldNotSerialized);
    LoginDisplayMethods(builder).Done();
}
} // namespace QVSocial
