/*
 * Handles presses on the social pages' buttons by passing them to the Facebook, Game Center and
 * mission managers. The managers are looked up on each press, and a missing one makes the request
 * do nothing. Only the Game Center button waits for an answer: it subscribes to the manager's
 * static events, marks the sign-in as its own and shows a notice if that sign-in is refused. The
 * Google services component does no more than keep a single instance of itself alive.
 */
#include "Game/Social/SocialButtons.h"

#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/StoreFront/MessagePopups.h"
#include "Game/UI/PopupManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Object.h"

namespace
{
// Without a game manager or an audio manager the button stays silent; the press itself still
// counts.
void SocialButtonsSound(eSound sound)
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(sound, cAudioManager::kNoDelay, true);
}
} // namespace

void cFacebookLogInOut::ToggleFacebookLoginState()
{
    cFacebookManager* facebook = cFacebookManager::GetInstance();
    // A press during a login is dropped without a sound, so a second login or a logout cannot
    // start before the first is answered.
    if (facebook == nullptr || facebook->m_State == cFacebookManager::STATE_LOGGING_IN)
        return;
    if (facebook->IsLoggedIn())
        StartFacebookLogout();
    else
        StartFacebookLogin();
}

// The sound plays even when there is no manager to log out from.
void cFacebookLogInOut::StartFacebookLogout()
{
    if (cFacebookManager* facebook = cFacebookManager::GetInstance())
        facebook->CallFBLogout();
    SocialButtonsSound(UI_BACK);
}

// Also registered by name, and a direct call skips the check for a login under way that
// ToggleFacebookLoginState makes.
void cFacebookLogInOut::StartFacebookLogin()
{
    if (cFacebookManager* facebook = cFacebookManager::GetInstance())
        facebook->CallFBLogin();
    SocialButtonsSound(UI_CONFIRM);
}

void cFacebookLogInOut::RegisterManagedClass()
{
    using namespace Managed;
    using C = cFacebookLogInOut;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cFacebookLogInOut", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&C::ToggleFacebookLoginState>("ToggleFacebookLoginState")
        .Method<&C::StartFacebookLogin>("StartFacebookLogin")
        .Method<&C::StartFacebookLogout>("StartFacebookLogout")
        .Done();
}

void cFriendsButtonPressed::OnFriendsPageOpened()
{
    // Each opening sends the event; whether a repeated visit counts is left to the mission
    // manager.
    if (cMissionManager* missions = cMissionManager::GetInstance())
        missions->OnEvent(MISSION_EVENT_CHECK_OUT_FRIENDS_SCORES, -1, false);
}

void cFriendsButtonPressed::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cFriendsButtonPressed>(kGameAssemblyFileName, "", "cFriendsButtonPressed", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cFriendsButtonPressed::OnFriendsPageOpened>("OnFriendsPageOpened")
        .Done();
}

void cOpenGameCenter::OpenGameCenter()
{
    cGameCenterManager* gameCenter = cGameCenterManager::GetInstance();
    if (gameCenter == nullptr)
        return;
    // The signed-in path returns before any handler is touched, so only a real sign-in subscribes
    // the button.
    if (gameCenter->IsLoggedIn())
    {
        gameCenter->LaunchGameCenter_Game();
        return;
    }
    // Once per button, however often it is pressed.
    cGameCenterManager::OnAuthenticatedFailed.Remove(this);
    cGameCenterManager::OnAuthenticatedSuccess.Remove(this);
    // The event hands back the target it was added with, so the lambda captures nothing and the
    // cast relies on Add having been given this button.
    cGameCenterManager::OnAuthenticatedFailed.Add(this, [](Managed::ObjectHeader* target) {
        static_cast<cOpenGameCenter*>(target)->SignInFailed();
    });
    cGameCenterManager::OnAuthenticatedSuccess.Add(this, [](Managed::ObjectHeader* target) {
        static_cast<cOpenGameCenter*>(target)->SignInSucceeded();
    });
    // Set before Authenticate, because SignInFailed would ignore a refusal that arrives during the
    // call itself.
    m_bSigningIn = true;
    gameCenter->Authenticate();
}

void cOpenGameCenter::OnDestroy()
{
    // The events are static and outlive the button; a handler left behind would be called with a
    // destroyed component.
    cGameCenterManager::OnAuthenticatedFailed.Remove(this);
    cGameCenterManager::OnAuthenticatedSuccess.Remove(this);
}

void cOpenGameCenter::SignInFailed()
{
    // The manager's own sign-ins (at start, on a pause change) are not this button's to report.
    if (!m_bSigningIn)
        return;
    // Cleared before the popup is looked up, so the sign-in counts as answered even when no notice
    // can be shown.
    m_bSigningIn = false;
    cPopupManager* popups = cPopupManager::GetInstance();
    cPopupBase* popup = popups != nullptr ? popups->GetPopup(Managed::StringNew(kNoticePopup)) : nullptr;
    // A popup of another type under this name gives null here, and the refusal then passes without
    // a notice.
    auto* notice =
        popup != nullptr ? static_cast<cPopupSimple*>(Managed::ObjectIsInstance(popup, Managed::ClassOf<cPopupSimple>())) : nullptr;
    if (notice == nullptr)
        return;
    // The texts are filled in before the popup opens, so that it opens with this notice's wording.
    notice->m_Title = Managed::StringNew(kNoticeTitle);
    notice->m_Body = Managed::StringNew(kNoticeBody);
    notice->m_ButtonText = Managed::StringNew(kNoticeButton);
    popups->OpenPopup(Managed::StringNew(kNoticePopup));
}

void cOpenGameCenter::RegisterManagedClass()
{
    using namespace Managed;
    using C = cOpenGameCenter;
    // m_bSigningIn is registered as not serialized, since it describes a sign-in of the running
    // session and not scene data.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cOpenGameCenter", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bSigningIn", &C::m_bSigningIn, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::OpenGameCenter>("OpenGameCenter")
        .Method<&C::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&C::SignInFailed>("SignInFailed")
        .Method<&C::SignInSucceeded>("SignInSucceeded")
        .Done();
}

namespace QVSocial
{
cGoogleServicesManager* cGoogleServicesManager::m_Instance = nullptr;

void cGoogleServicesManager::Awake()
{
    // A destroyed singleton counts as none.
    if (!OrvexEngine::Ref<cGoogleServicesManager>(m_Instance))
    {
        m_Instance = this;
        // Applies to the whole game object, so whatever else sits on it stays across scene loads
        // too.
        DontDestroyOnLoad(get_gameObject());
        return;
    }
    // Reached only while another instance is alive; m_Instance keeps pointing to that one.
    OrvexEngine::Object::DestroyImmediate(OrvexEngine::Ref<OrvexEngine::Object>(this));
}

void cGoogleServicesManager::RegisterManagedClass()
{
    using namespace Managed;
    using C = cGoogleServicesManager;
    // Start, Update and OnApplicationPause are registered although their bodies are empty.
    ClassBuilder<C>(kGameAssemblyFileName, "QVSocial", "cGoogleServicesManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &C::m_Instance, kFieldPrivate)
        .Method<&C::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::OnApplicationPause>("OnApplicationPause", kMethodPrivate)
        .Done();
}
} // namespace QVSocial
