/*
 * Drives the tutorial run from a fixed section order and a table of stops. PrepareTutorial resets
 * the state, GetNextSectionNumber and GetSetItems supply the sections and their obstacles, and
 * Update compares the runner's section and progress with the table. A stop that fires shows its
 * page through ShowPromptPage, and SetTutorialStage then pauses the game; setting the stage back
 * to RUNNING hides the page and lets the run go on. m_NextTutorialStop keeps the stops in
 * sequence, and m_WaitForInput says which input is awaited.
 */
#include "Game/Run/TutorialManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/RunCallLog.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/UI/UIPageGroup.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/Ref.h"

#include <string>

using OrvexEngine::Ref;

namespace
{
// Handed out from first to last by GetNextSectionNumber, which treats 2 as a left turn, 3 as a
// right turn and the rest as straight.
constexpr int32_t kTutorialSectionOrder[cTutorialManager::kSectionCount] = {17, 17, 2, 9, 17, 17, 17, 3,
                                                                            17, 17, 17, 6, 6, 18, 16};
constexpr const char* kTutorialWelcomePage = "Tutorial_Welcome";
constexpr const char* kTutorialOutroPage = "Tutorial_Outro";
constexpr const char* kTutorialWelcomeText = "Welcome to your mission briefing,\nAgent";

// One stop of the tutorial: on the section with this placement index, once the runner is past
// `progress` of it; `onStop` asks for placement index + 1 == the next stop, otherwise the stop
// fires when they differ and the next stop is `otherStop`.
struct TutorialStop
{
    int32_t section;
    bool onStop;
    int32_t otherStop;
    float progress;
    cTutorialManager::eInput input;
    int32_t nextStop; // 0: the next stop + 1
    const char* page;
};

// The rows form a chain through nextStop. On section 7 the first row needs stop 8 (7 + 1) and sets
// 9; the second then fires at stop 9 past 0.75 and, with nextStop 0, sets 9 + 1 = 10. Section 9
// needs exactly that 10, then moves on to 11 and 12. When changing a row, keep its nextStop equal
// to what the following row expects.
constexpr TutorialStop kTutorialStops[] = {
    {1, true, 0, 0.15f, cTutorialManager::SWIPE_LEFT, 3, "Tutorial_Swipe_Left_Turn"},
    {2, true, 0, 0.0f, cTutorialManager::SWIPE_RIGHT, 4, "Tutorial_Swipe_Right_Environment"},
    {3, true, 0, 0.4f, cTutorialManager::SWIPE_UP, 5, "Tutorial_Swipe_up_ lasers"},
    {4, true, 0, 0.4f, cTutorialManager::SWIPE_DOWN, 6, "Tutorial_Swipe_down_door"},
    {5, true, 0, 0.4f, cTutorialManager::SWIPE_DOWN, 7, "Tutorial_Swipe_down_crates"},
    {6, true, 0, 0.15f, cTutorialManager::SWIPE_RIGHT, 8, "Tutorial_Swipe_right_turn"},
    {7, true, 0, 0.25f, cTutorialManager::SWIPE_LEFT, 9, "Tutorial_Swipe_Left_Turn"},
    {7, false, 9, 0.75f, cTutorialManager::ACTIVATE_DRONE, 0, "Tutorial_Drone"},
    {9, true, 0, 0.3f, cTutorialManager::BUTTON, 11, "Tutorial_SloMo"},
    {9, false, 11, 0.45f, cTutorialManager::TAP, 12, "Tutorial_Tap_to_shoot"},
};

Managed::StringObject* TutorialText(const char* text)
{
    return Managed::StringNew(text);
}

// Appends to the caller's list without clearing it, so repeated calls add up.
void TutorialAddItem(cSetItemList* items, const char* name, eSetObjectType type, OrvexEngine::Vector3 position)
{
    auto* item = static_cast<cSetItem*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSetItem>()));
    item->BuildSetItem(TutorialText(name), TutorialText(""), type, position);
    Managed::ListAdd(items, &item);
}
} // namespace

void RegisterManagedClass(cTutorialManager::eStage*)
{
    Managed::ClassBuilder<cTutorialManager::eStage>(kGameAssemblyFileName, "", "cTutorialManager/eStage", nullptr,
                                                      Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

void RegisterManagedClass(cTutorialManager::eInput*)
{
    Managed::ClassBuilder<cTutorialManager::eInput>(kGameAssemblyFileName, "", "cTutorialManager/eInput", nullptr,
                                                      Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

cTutorialManager::cTutorialManager()
    : m_SectionOrder(static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, kSectionCount)))
{
    // Copies the constant table into a managed array, the form in which the order is registered as
    // a field.
    for (int32_t i = 0; i < kSectionCount; ++i)
        (*m_SectionOrder)[i] = kTutorialSectionOrder[i];
}

void cTutorialManager::PrepareTutorial()
{
    RunCallLogAdd("cTutorialManager.PrepareTutorial");
    m_Stage = RUNNING;
    // Rewinds the section order, so a repeated tutorial hands out the same sections from the
    // beginning.
    m_CurrentSectionNumber = 0;
    m_NextTutorialStop = kFirstStop;
    m_bTutorialEnabled = true;
    m_bTutorialSectionPlacement = true;
    m_bInputLocked = true;
    m_WaitForInput = NOT_SET;
    cUIManager& ui = *Ref<cUIManager>(cUIManager::GetInstance());
    Ref<cUIPageGroup> group = ui.GetPageGroupByName(TutorialText("Tutorial"));
    // A page name left from an earlier tutorial is hidden now, because the name is overwritten
    // just below and the page could not be found through it again.
    if (m_CurrentPageName != nullptr)
        Ref<cUIPage>(group->GetPage(m_CurrentPageName))->HidePage(true, true);
    ui.ShowPage(TutorialText("InGame"));
    m_CurrentPageName = TutorialText(kTutorialWelcomePage);
    // The page is only prepared here; Update shows it while the runner's section index is -1.
    Ref<cUIPage> welcome = group->GetPage(m_CurrentPageName);
    Managed::Array<TMPro::TextMeshProUGUI*>* texts = welcome->GetComponentsInChildren<TMPro::TextMeshProUGUI>(true);
    // The welcome text goes into the first text component, so a page without one raises here
    // instead of indexing an empty array.
    if (texts == nullptr || texts->m_Length == 0)
        OrvexEngine::Binding::RaiseNullReference();
    Ref<TMPro::TextMeshProUGUI>((*texts)[0])->set_text(TutorialText(kTutorialWelcomeText));
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
        if (cSaveDataPlayer* save = player->GetSaveData(); save != nullptr &&
                                                          !save->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL))
        {
            // Written and saved only if not set yet, so replaying the tutorial causes no further
            // save.
            save->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);
            Ref<cSaveDataManager>(cSaveDataManager::GetInstance())->SaveGame();
        }
}

void cTutorialManager::ShowPromptPage(const char* pageName, eInput input, int32_t nextStop)
{
    // Does not pause by itself: the input stored here makes Update switch to WAIT_FOR_INPUT at the
    // end of the same frame.
    m_WaitForInput = input;
    m_NextTutorialStop = nextStop;
    m_CurrentPageName = TutorialText(pageName);
    Ref<cUIManager>(cUIManager::GetInstance())->ShowPage(m_CurrentPageName);
}

void cTutorialManager::Update()
{
    // Ending the tutorial takes two steps: the stage is set elsewhere, and the next Update hides
    // the page, clears the state and disables the component, so this work is done once.
    if (m_Stage == NOT_ACTIVE || m_Stage == COMPLETE)
    {
        if (!get_enabled())
            return;
        if (m_CurrentPageName != nullptr)
            Ref<cUIManager>(cUIManager::GetInstance())->HidePage(m_CurrentPageName, false);
        m_CurrentPageName = nullptr;
        m_Stage = NOT_ACTIVE;
        m_bTutorialEnabled = false;
        set_enabled(false);
        return;
    }
    cGameManager& game = *Ref<cGameManager>(cGameManager::GetInstance());
    Ref<cSectionsManager> sections = game.m_SectionsManager;
    // While a prompt waits the stage is WAIT_FOR_INPUT, so no further stop can fire until it is
    // RUNNING again.
    if (!sections || !sections->m_MainSection || m_Stage != RUNNING)
        return;
    const int32_t index = sections->m_MainSection->m_PlacedOnEnvironment;
    const int32_t placed = index + 1;
    const int32_t stop = m_NextTutorialStop;
    const float progress = game.m_CharacterController->m_fCurrentSplineProgress;
    cUIManager& ui = *Ref<cUIManager>(cUIManager::GetInstance());

    // The welcome page stays up before the first section (index -1) and until the runner is past
    // three quarters of section 0. The visibility tests keep ShowPage and HidePage from being
    // called in every frame.
    if (index == -1)
    {
        if (Managed::StringObject* welcome = TutorialText(kTutorialWelcomePage); !ui.IsPageVisible(welcome))
            ui.ShowPage(welcome);
    }
    else if (index == 0 && progress > 0.75f)
    {
        if (Managed::StringObject* welcome = TutorialText(kTutorialWelcomePage); ui.IsPageVisible(welcome))
            ui.HidePage(welcome, false);
    }

    bool fired = false;
    for (const TutorialStop& row : kTutorialStops)
    {
        // The comparison is strict: a row with progress 0 fires only once the runner has moved
        // beyond the section's start.
        if (row.section != index || progress <= row.progress)
            continue;
        // On section 1 the first kind of row fires only at stop 2. For the second kind, section 9
        // with otherStop 11 fires because 10 differs from 11 and the stop is 11.
        if (row.onStop ? placed != stop : (placed == stop || stop != row.otherStop))
            continue;
        // The drone prompt asks for a button press, so that button is brought up together with the
        // page.
        if (row.input == ACTIVATE_DRONE)
            Ref<cEasyMenu>(cEasyMenu::GetInstance())->ShowButton(eButton::INGAME_USE_DRONE, 1);
        ShowPromptPage(row.page, row.input, row.nextStop != 0 ? row.nextStop : stop + 1);
        fired = true;
        // One prompt per frame: a second one would overwrite the page name and the awaited input
        // of the first.
        break;
    }
    // The outro asks for nothing, so the run goes on under it.
    if (!fired && index == 11 && progress > 0.75f)
        if (Managed::StringObject* outro = TutorialText(kTutorialOutroPage); !ui.IsPageVisible(outro))
        {
            // Remembering the name lets the clean-up at the top of Update hide the outro once the
            // tutorial ends.
            m_CurrentPageName = outro;
            ui.ShowPage(outro);
        }

    // Set by a row that fired above. The outro leaves it at NOT_SET, so it does not pause the
    // game.
    if (m_WaitForInput != NOT_SET)
        SetTutorialStage(WAIT_FOR_INPUT);
}

void cTutorialManager::GetSetItems(cSetItemList** setItems, int32_t sectionInOrder)
{
    // Checked before the switch, so a missing list raises even for a section that gets no items.
    if (setItems == nullptr || *setItems == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    cSetItemList* items = *setItems;
    switch (sectionInOrder)
    {
    case 4:
    case 9: TutorialAddItem(items, "Laser", OBJECT_JUMP_3, {0.0f, 0.0f, 0.0f}); break;
    case 5: TutorialAddItem(items, "Slide", OBJECT_SLIDE, {0.0f, 0.0f, 0.0f}); break;
    case 6:
        // Three crates side by side, at x = -2, 0 and 2.
        for (float x : {-2.0f, 0.0f, 2.0f})
            TutorialAddItem(items, "Crate", OBJECT_DESTRUCTIBLE_CRATE, {x, 0.0f, 0.0f});
        break;
    case 10: TutorialAddItem(items, "Gadget", OBJECT_GADGET, {0.0f, 2.5f, 19.0f}); break;
    // The other sections stay without items.
    default: break;
    }
}

// Reports the end of the order just once: it returns true when the section number has reached the
// array's length and clears the placement flag, so later calls return false until PrepareTutorial
// sets the flag again.
bool cTutorialManager::WasLastSectionPlaced()
{
    if (!m_bTutorialSectionPlacement || !m_bTutorialEnabled || m_SectionOrder == nullptr ||
        m_CurrentSectionNumber < m_SectionOrder->m_Length)
        return false;
    m_bTutorialSectionPlacement = false;
    return true;
}

void cTutorialManager::GetNextSectionNumber(int32_t& number, eSectionType& type)
{
    if (m_SectionOrder == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    // Checked before anything is written, so a call past the end leaves the outputs and the
    // counter as they were. WasLastSectionPlaced tells a caller when the order is used up.
    if (m_CurrentSectionNumber < 0 || m_CurrentSectionNumber >= m_SectionOrder->m_Length)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    number = (*m_SectionOrder)[m_CurrentSectionNumber];
    ++m_CurrentSectionNumber;
    type = number == 3 ? TYPE_TURN_RIGHT : number == 2 ? TYPE_TURN_LEFT : TYPE_STRAIGHT;
}

// Only WAIT_FOR_INPUT and RUNNING act at once. Other stages are just stored, and the next Update
// deals with NOT_ACTIVE and COMPLETE.
void cTutorialManager::SetTutorialStage(eStage stage)
{
    RunCallLogAdd("cTutorialManager.SetTutorialStage " + std::to_string(static_cast<int32_t>(stage)));
    cGameManager& game = *Ref<cGameManager>(cGameManager::GetInstance());
    if (stage == WAIT_FOR_INPUT)
    {
        // cStartCounter::StartCounter reads this flag and starts no countdown while a prompt holds
        // the pause.
        game.m_bGamePausedByTutorial = true;
        game.m_InputManager->ResetInput();
        game.SetPause(true);
    }
    else if (stage == RUNNING)
    {
        game.m_bGamePausedByTutorial = false;
        game.SetPause(false);
        // The page is also hidden if it is still on its way in, which matters when the input comes
        // quickly. Without a UI manager or a page name this step is skipped.
        if (cUIManager* ui = cUIManager::GetInstance(); ui != nullptr && m_CurrentPageName != nullptr &&
                                                        ui->IsPageVisibleOrBecomingVisible(m_CurrentPageName))
            ui->HidePage(m_CurrentPageName, false);
        // Must be cleared before Update runs again in the RUNNING stage; a value left here would
        // pause the game again at once.
        m_WaitForInput = NOT_SET;
    }
    m_Stage = stage;
}

void cTutorialManager::RegisterManagedClass()
{
    using namespace Managed;
    using T = cTutorialManager;
    // Progress through the tutorial is visible to other classes but not serialized;
    // PrepareTutorial sets it up for a run.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cTutorialManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SectionOrder", &T::m_SectionOrder, kFieldPrivate)
        .Field("m_CurrentSectionNumber", &T::m_CurrentSectionNumber, state)
        .Field("m_NextTutorialStop", &T::m_NextTutorialStop, state)
        .Field("m_bInputLocked", &T::m_bInputLocked, state)
        .Field("m_bTutorialEnabled", &T::m_bTutorialEnabled, state)
        .Field("m_bTutorialSectionPlacement", &T::m_bTutorialSectionPlacement, state)
        .Field("m_Stage", &T::m_Stage, state)
        .Field("m_CurrentPageName", &T::m_CurrentPageName, state)
        .Field("m_WaitForInput", &T::m_WaitForInput, state)
        .Method<&T::PrepareTutorial>("PrepareTutorial")
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::WasLastSectionPlaced>("WasLastSectionPlaced")
        .Method<&T::GetSetItems>("GetSetItems")
        .Method<&T::GetNextSectionNumber>("GetNextSectionNumber")
        .Method<&T::SetTutorialStage>("SetTutorialStage")
        .Method<&T::CanTapSloMo>("CanTapSloMo")
        .Method<&T::TapSloMoButton>("TapSloMoButton")
        .Done();
}
