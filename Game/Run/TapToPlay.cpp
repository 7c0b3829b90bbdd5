/*
 * Turns a fresh touch into a press of the play button. Start fills in the tap area, the camera and
 * the list of button rectangles where the scene left them unset; Update then passes the first
 * touch through ProcessTouchInput to ProcessInput. That method is a chain of early returns, and
 * only a tap that gets through all of them reaches ButtonPlayPressed.
 */
#include "Game/Run/TapToPlay.h"

#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Button.h"

using OrvexEngine::Ref;
using OrvexEngine::RectTransform;

// Start reads the size of m_Buttons without a null test, so the list has to exist before it runs.
cTapToPlay::cTapToPlay()
    : m_TapToPlayAction(OrvexEngine::Events::OrvexEvent::New()),
      m_Buttons(static_cast<Managed::List<RectTransform*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<RectTransform*>>(), 4)))
{
}

void cTapToPlay::AddButtonsUnder(OrvexEngine::Component& root)
{
    // The true argument includes inactive children, so buttons that are hidden at this moment and
    // shown later are excluded as well.
    Managed::Array<OrvexEngine::UI::Button*>* buttons = root.GetComponentsInChildren<OrvexEngine::UI::Button>(true);
    for (int32_t i = 0; i < buttons->m_Length; ++i)
    {
        Ref<RectTransform> rect = (*buttons)[i]->GetComponent<RectTransform>();
        if (rect)
        {
            RectTransform* added = rect.Get();
            // ListAdd takes the address of the element, hence the local copy of the pointer.
            Managed::ListAdd(m_Buttons, &added);
        }
    }
}

void cTapToPlay::Start()
{
    if (!m_TapArea)
        m_TapArea = GetComponent<RectTransform>();
    // Without a UI manager taps are ignored anyway (ProcessInput), so its camera is not needed.
    if (!m_UICamera)
        if (cUIManager* ui = cUIManager::GetInstance())
            m_UICamera = ui->m_UICamera;
    // A list filled in the scene is taken as complete: neither the component's own buttons nor
    // those of the top bar are added to it.
    if (m_Buttons->m_Size == 0)
    {
        AddButtonsUnder(*this);
        if (m_TopBarGameObject)
            AddButtonsUnder(*m_TopBarGameObject->get_transform());
    }
}

void cTapToPlay::Update()
{
    // The hub's page outlives the run's level: in a scene without a run there is nothing to start.
    cGameManager* game = cGameManager::GetInstance();
    // ProcessInput dereferences the game manager without a test of its own, so this check has to
    // come first.
    if (game == nullptr || game->IsRunnerMode())
        return;
    ProcessTouchInput();
}

void cTapToPlay::ProcessTouchInput()
{
    if (OrvexEngine::Input::get_touchCount() <= 0)
        return;
    // Only the first touch counts, and only in the frame it begins; holding or dragging a finger
    // does not ask for another start.
    const OrvexEngine::Touch touch = OrvexEngine::Input::GetTouch(0);
    if (touch.get_phase() == OrvexEngine::TouchPhase::Began)
        ProcessInput(touch.get_position());
}

void cTapToPlay::ProcessMouseInput()
{
    if (OrvexEngine::Input::GetMouseButtonDown(0))
    {
        const OrvexEngine::Vector3 mouse = OrvexEngine::Input::get_mousePosition();
        ProcessInput(OrvexEngine::Vector2{mouse.x, mouse.y});
    }
}

void cTapToPlay::ProcessInput(OrvexEngine::Vector2)
{
    cUIManager* ui = cUIManager::GetInstance();
    if (!m_TapArea || !m_UICamera || m_Buttons == nullptr || ui == nullptr)
        return;
    cGameManager& game = *Ref<cGameManager>(cGameManager::GetInstance());
    // Taps count only while the runner still waits at the start, so a touch during the run cannot
    // press play again.
    if (!game.m_CharacterController->IsCharacterIdleOnStart())
        return;
    if (Ref<AdFrameworkManager>(AdFrameworkManager::GetInstance())->IsActive())
        return;
    cPopupManager& popups = *Ref<cPopupManager>(cPopupManager::GetInstance());
    if (ui->GetTopMostPageGroupOfType(GROUP_TYPE_OVERLAY) != nullptr || popups.AreAnyPopupsActive() ||
        popups.AreAnyPopupsInQueue())
        return;
    // The touches drive the mouse: on the touch screen this is the mean of the frame's touches.
    const OrvexEngine::Vector3 mouse = OrvexEngine::Input::get_mousePosition();
    const OrvexEngine::Vector2 point{mouse.x, mouse.y};
    // The area and the buttons are tested with the same point and camera, so their results can be
    // compared.
    if (!OrvexEngine::RectTransformUtility::RectangleContainsScreenPoint(m_TapArea, point, m_UICamera))
        return;
    // Buttons are excluded by rectangle alone, whether or not they are showing, so the tap that
    // presses one does not start a run as well.
    for (int32_t i = 0; i < m_Buttons->m_Size; ++i)
    {
        RectTransform* button = *static_cast<RectTransform**>(Managed::ListElementAddress(m_Buttons, i));
        if (OrvexEngine::RectTransformUtility::RectangleContainsScreenPoint(button, point, m_UICamera))
            return;
    }
    if (ui->IsWaitingForPages())
        return;
    // Goes through the menu's own handler, so a tap and the play button follow the same path.
    Ref<cEasyMenu>(cEasyMenu::GetInstance())->ButtonPlayPressed();
}

void cTapToPlay::RegisterManagedClass()
{
    using namespace Managed;
    using T = cTapToPlay;
    ClassOf<OrvexEngine::Events::OrvexEvent>();
    // No field is marked kFieldNotSerialized, in keeping with their being set in the scene.
    ClassBuilder<T>(kGameAssemblyFileName, "", "cTapToPlay", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_TapArea", &T::m_TapArea)
        .Field("m_TopBarGameObject", &T::m_TopBarGameObject)
        .Field("m_UICamera", &T::m_UICamera)
        .Field("m_TapToPlayAction", &T::m_TapToPlayAction)
        .Field("m_Buttons", &T::m_Buttons)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::ProcessTouchInput>("ProcessTouchInput")
        .Method<&T::ProcessMouseInput>("ProcessMouseInput")
        .Method<&T::ProcessInput>("ProcessInput")
        .Done();
}
