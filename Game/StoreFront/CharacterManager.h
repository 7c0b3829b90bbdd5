#pragma once
// The character manager in its least form so far: the singleton, its scroll list of main
// characters and each character's store item id (state that tests set; the store front fills it
// later), the outfits each main character's entry lists, and the ownership and name reads over
// the store.

#include "Game/StoreFront/eRunner.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cCharacterManager : OrvexEngine::MonoBehaviour
{
    Managed::Array<int32_t>* m_ScrollCharacters = nullptr; // eRunner values
    Managed::Array<Managed::StringObject*>* m_CharacterItemIDs = nullptr; // indexed by eRunner; may hold empty ids

    static cCharacterManager* s_Instance;
    static cCharacterManager* GetInstance() { return s_Instance; }

    int GetScrollCharactersCount() const;
    // The main character of that entry; Brisko (0) outside the list.
    eRunner GetScrollCharacterFromIndex(int index) const;
    // The entry that lists the character, as its main character or as one of its outfits; -1
    // when none does.
    int GetScrollIndex(eRunner character) const;
    // The character heads an entry of the scroll list (false for an outfit).
    bool IsAMainCharacter(eRunner character) const;
    // The first character whose item id equals the text (ordinal); Brisko when none does.
    eRunner GetCharacterFromKestroID(Managed::StringObject* kestroID) const;

    // A store balance above 0 of the character's item id; false without a store or an id. A
    // character outside the id list raises System.IndexOutOfRangeException.
    bool IsCharacterOwned(eRunner character);
    // Every main character (of the scroll list) owned.
    bool AreAllMainCharactersOwned();
    // Some main character other than Brisko owned.
    bool IsACharacterOwned();
    // The catalogue name of the character's item; an unknown id raises the catalogue's
    // VirtualItemNotFoundException.
    Managed::StringObject* GetCharacterDisplayName(eRunner character);

    static void RegisterManagedClass();
};
