/*
 * Small independent scene behaviours that share no state with each other: a timed self-disable, a
 * quality switch for an object, a colour relay with a swipe sound for an image, a numbered
 * screenshot and a deliberate exception. Most act from their lifecycle calls; PlaySwipeSound,
 * TakeScreenshot and CrashForMe run on request. Two of them reach the game manager through
 * GetInstance and cope with its absence.
 */
#include "Game/World/SmallSceneScripts.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/CrashReporting.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <string>

// ---- cDelayedAutoDisable

void cDelayedAutoDisable::OnEnable()
{
    // Reloaded on every enable, so an object that is switched off and on again gets its full
    // lifetime.
    m_fTimer = m_fLifeTime;
}

void cDelayedAutoDisable::Update()
{
    // The test is strictly below zero: a lifetime of 2 with frames of 0.5 seconds reaches exactly
    // 0 on the fourth frame and switches the object off on the fifth.
    m_fTimer -= OrvexEngine::Time::get_deltaTime();
    if (m_fTimer < 0.0f)
        get_gameObject()->SetActive(false);
}

void cDelayedAutoDisable::RegisterManagedClass()
{
    using namespace Managed;
    using D = cDelayedAutoDisable;
    ClassBuilder<D>(kGameAssemblyFileName, "", "cDelayedAutoDisable", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_fLifeTime", &D::m_fLifeTime)
        .Field("m_fTimer", &D::m_fTimer, kFieldPrivate)
        .Method<&D::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&D::Update>("Update", kMethodPrivate)
        .Done();
}

// ---- cDisableObjectForLowEndDevices

void cDisableObjectForLowEndDevices::Awake()
{
    // Decided once, at wake; a later change of m_bLowQuality has no effect here. Without a game
    // manager the object counts as not low quality and stays active. In that branch only this
    // component is destroyed, not its game object.
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_bLowQuality)
        get_gameObject()->SetActive(false);
    else
        OrvexEngine::Object::Destroy(OrvexEngine::Ref<OrvexEngine::Object>(this));
}

void cDisableObjectForLowEndDevices::RegisterManagedClass()
{
    using namespace Managed;
    using D = cDisableObjectForLowEndDevices;
    ClassBuilder<D>(kGameAssemblyFileName, "", "cDisableObjectForLowEndDevices",
                    ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&D::Awake>("Awake", kMethodPrivate)
        .Done();
}

// ---- cLegacyAnimationHelper

void cLegacyAnimationHelper::OnEnable()
{
    if (!m_Image)
        return;
    // Only alpha is cleared, so the image starts each enable invisible but keeps its red, green
    // and blue. The zero stays in m_NewColor until something writes the field.
    m_NewColor.a = 0.0f;
    m_Image->set_color(m_NewColor);
}

void cLegacyAnimationHelper::Update()
{
    // Pushed every frame, since a change to m_NewColor reaches the image only through this call.
    if (m_Image)
        m_Image->set_color(m_NewColor);
}

void cLegacyAnimationHelper::PlaySwipeSound()
{
    cGameManager* game = cGameManager::GetInstance();
    // With no manager or no audio manager the swipe is simply silent.
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(UI_MENU_SWIPE, cAudioManager::kNoDelay, true);
}

void cLegacyAnimationHelper::RegisterManagedClass()
{
    using namespace Managed;
    using H = cLegacyAnimationHelper;
    ClassBuilder<H>(kGameAssemblyFileName, "", "cLegacyAnimationHelper",
                    ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Image", &H::m_Image)
        .Field("m_NewColor", &H::m_NewColor)
        .Method<&H::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&H::Update>("Update", kMethodPrivate)
        .Method<&H::PlaySwipeSound>("PlaySwipeSound")
        .Done();
}

// ---- Screenshot

void Screenshot::TakeScreenshot(Managed::StringObject* name, int32_t superSize)
{
    // The counter goes between name and extension: "shot" at count 3 gives "shot3.png", and a null
    // name gives "3.png".
    const std::string file = (name != nullptr ? Managed::StringToUTF8(name) : std::string()) +
                             std::to_string(m_ScreenShotCount) + ".png";
    OrvexEngine::Application::CaptureScreenshot(Managed::StringNew(file.c_str()), superSize);
    // Raised after each capture so that the next one under the same name gets a different file.
    ++m_ScreenShotCount;
}

void Screenshot::RegisterManagedClass()
{
    using namespace Managed;
    using S = Screenshot;
    // TakeScreenshot is registered as static to match its declaration, so callers need no
    // Screenshot instance.
    ClassBuilder<S>(kGameAssemblyFileName, "", "Screenshot", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&S::TakeScreenshot>("TakeScreenshot", kMethodPublic | kMethodStatic)
        .Method<&S::Main>("Main", kMethodPrivate)
        .Done();
}

// ---- ThrowMeAnException

void ThrowMeAnException::Awake()
{
    OrvexEngine::CrashLog::CrashReporting::Init(Managed::StringNew("1"), Managed::StringNew(""),
                                                Managed::StringNew(""));
}

void ThrowMeAnException::CrashForMe()
{
    // Raises a managed System.Exception, with the type looked up by namespace and name.
    Managed::RaiseFromName("System", "Exception", "Button press exception");
}

void ThrowMeAnException::RegisterManagedClass()
{
    using namespace Managed;
    using T = ThrowMeAnException;
    ClassBuilder<T>(kGameAssemblyFileName, "", "ThrowMeAnException", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&T::Awake>("Awake", kMethodPrivate)
        .Method<&T::CrashForMe>("CrashForMe")
        .Done();
}
