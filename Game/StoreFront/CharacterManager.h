#pragma once
// The character manager in its least form so far: the singleton and its scroll list of main
// characters (state that tests set; the store front fills it later).

#include "Game/StoreFront/eRunner.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cCharacterManager : OrvexEngine::MonoBehaviour
{
    Managed::Array<int32_t>* m_ScrollCharacters = nullptr; // eRunner values

    static cCharacterManager* s_Instance;
    static cCharacterManager* GetInstance() { return s_Instance; }

    int GetScrollCharactersCount() const;
    // The main character of that entry; Brisko (0) outside the list.
    eRunner GetScrollCharacterFromIndex(int index) const;

    static void RegisterManagedClass();
};
