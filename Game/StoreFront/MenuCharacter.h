#pragma once
// c3DMenuCharacter in its least form so far: the character the 3D menu view is asked to show
// and whether it fidgets on arrival (state that tests read; the store front loads and places the
// model later).

#include "Game/StoreFront/eRunner.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct c3DMenuCharacter : OrvexEngine::MonoBehaviour
{
    int32_t m_Character = Brisko;         // eRunner on show
    int32_t m_CharacterSelected = Brisko; // eRunner asked for
    bool m_bDoFidget = false;
    int32_t m_ChangeCount = 0; // ChangeCharacter calls so far

    void ChangeCharacter(int newCharacter, bool fidgetOnArrival);
    bool IsCharacterReady() const { return m_Character == m_CharacterSelected; }

    static void RegisterManagedClass();
};
