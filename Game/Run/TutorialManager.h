#pragma once
// cTutorialManager: the first run's tutorial, in least form so far: whether it is on, its stage
// and awaited input, and the calls of the run, written down (the stages' effects come with it).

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

    Managed::Array<int32_t>* m_SectionOrder = nullptr; // scene: the tutorial's section numbers in order
    int32_t m_CurrentSectionNumber = 0;                 // index of the next entry of m_SectionOrder
    bool m_bTutorialEnabled = false;
    // The tutorial, not the set list, decides which sections follow.
    bool m_bTutorialSectionPlacement = false;
    // The tutorial holds the run's input: only its prompts' gestures count.
    bool m_bInputLocked = false;
    eStage m_Stage = NOT_ACTIVE;
    eInput m_WaitForInput = NOT_SET;
    Managed::StringObject* m_CurrentPageName = nullptr; // the prompt's page
    // True once, when the tutorial places the sections, is enabled and has handed out its whole
    // order; placement by the tutorial then ends.
    bool WasLastSectionPlaced();
    // The tutorial set of that section in the order; none yet (the list is left as it is).
    void GetSetItems(cSetItemList** setItems, int32_t sectionInOrder);

    void PrepareTutorial();
    // The next number of m_SectionOrder (3 turns right, 2 left, the rest are straight); past the
    // end raises System.IndexOutOfRangeException, as the tutorial never asks for more.
    void GetNextSectionNumber(int32_t& number, eSectionType& type);
    // WAIT_FOR_INPUT pauses the game for the prompt (and drops the gestures under way); RUNNING
    // resumes it, hides the prompt's page and clears the awaited input; other stages are stored.
    void SetTutorialStage(eStage stage);

    static void RegisterManagedClass();
};
void RegisterManagedClass(cTutorialManager::eStage*);
void RegisterManagedClass(cTutorialManager::eInput*);
