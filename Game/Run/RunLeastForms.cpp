// The run's least form of cLoadingScreen (its issue completes it in its own file).
#include "Game/GameClasses.h"
#include "Game/Run/Boost.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Ref.h"

#include <cstdio>
#include <string>

// cLoadingScreen

void RegisterManagedClass(eFullsceenState*)
{
    // The pointer parameter is unnamed and not read: its type alone picks this overload for the
    // enum.
    Managed::ClassBuilder<eFullsceenState>(kGameAssemblyFileName, "", "eFullsceenState").Done();
}

void cLoadingScreen::Start()
{
    // Marks the whole game object, not just this component, so the components beside it and its
    // children stay alive with it.
    DontDestroyOnLoad(get_gameObject());
}

void cLoadingScreen::RegisterManagedClass()
{
    using namespace Managed;
    // m_State is registered as not serialized, so its starting value is the initialiser in the
    // struct, LOADING_STORE_INITIALISE, and not something stored in a scene. Start is private but
    // still listed by name.
    ClassBuilder<cLoadingScreen>(kGameAssemblyFileName, "", "cLoadingScreen", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_WhiteScreen", &cLoadingScreen::m_WhiteScreen)
        .Field("m_State", &cLoadingScreen::m_State, kFieldPrivate | kFieldNotSerialized)
        .Method<&cLoadingScreen::Start>("Start", kMethodPrivate)
        .Done();
}
