#pragma once
// cTutorialManager: the first run as a scripted lesson. It hands the track its section order,
// places the fixed obstacles of some sections, stops the game at its prompts (each page waits for
// one gesture, which the input manager checks) and ends with an outro page that does not stop it.

#include "Game/World/SectionSets.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/EngineObjects.h"

namespace Managed
{
struct StringObject;
}

#include <cstdint>

struct cTutorialManager : OrvexEngine::MonoBehaviour
{
    enum eStage : int32_t
    {
        NOT_ACTIVE = 0,
        RUNNING = 1,
        WAIT_FOR_INPUT = 2,
        COMPLETE = 3,
    };
    enum eInput : int32_t
    {
        SWIPE_LEFT = 0,
        SWIPE_RIGHT = 1,
        SWIPE_UP = 2,
        SWIPE_DOWN = 3,
        TAP = 4,
        ACTIVATE_DRONE = 5,
        BUTTON = 6,
        NOT_SET = 7,
    };
    static constexpr int32_t kSectionCount = 15;
    // The first stop fires on the second section.
    static constexpr int32_t kFirstStop = 2;

    // The tutorial's section numbers in track order (made at construction).
    Managed::Array<int32_t>* m_SectionOrder = nullptr;
    int32_t m_CurrentSectionNumber = 0; // index of the next entry of m_SectionOrder
    // The next stop fires on the section whose placement index + 1 equals it; it only moves on.
    int32_t m_NextTutorialStop = kFirstStop;
    // The tutorial holds the run's input: only its prompts' gestures count.
    bool m_bInputLocked = false;
    bool m_bTutorialEnabled = false;
    // The tutorial, not the set list, decides which sections follow.
    bool m_bTutorialSectionPlacement = false;
    eStage m_Stage = NOT_ACTIVE;
    Managed::StringObject* m_CurrentPageName = nullptr; // the prompt's page, or null
    eInput m_WaitForInput = NOT_SET;

    cTutorialManager();

    // The tutorial run's start: running, the order and stops from the top, the input locked, the
    // welcome page recorded with its text and the "played" setting saved.
    void PrepareTutorial();
    // The welcome page, the stops (section index and the runner's progress) and the outro.
    void Update();
    // True once, when the tutorial places the sections, is enabled and has handed out its whole
    // order; placement by the tutorial then ends.
    bool WasLastSectionPlaced();
    // Appends the fixed obstacles of that section in the order (1-based) to *setItems.
    void GetSetItems(cSetItemList** setItems, int32_t sectionInOrder);
    // The next number of m_SectionOrder (3 turns right, 2 left, the rest are straight); past the
    // end raises System.IndexOutOfRangeException, as the tutorial never asks for more.
    void GetNextSectionNumber(int32_t& number, eSectionType& type);
    // WAIT_FOR_INPUT pauses the game for the prompt (and drops the gestures under way); RUNNING
    // resumes it, hides the prompt's page and clears the awaited input; other stages are stored.
    void SetTutorialStage(eStage stage);
    // The slow-motion button counts only at the prompt that waits for it.
    bool CanTapSloMo() const { return m_Stage == WAIT_FOR_INPUT && m_WaitForInput == BUTTON; }
    void TapSloMoButton() { SetTutorialStage(RUNNING); }

    static void RegisterManagedClass();

private:
    void ShowPromptPage(const char* pageName, eInput input, int32_t nextStop);
};
void RegisterManagedClass(cTutorialManager::eStage*);
void RegisterManagedClass(cTutorialManager::eInput*);
