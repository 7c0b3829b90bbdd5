#pragma once
// The character manager in its least form so far: the singleton, its scroll list of main
// characters and each character's store item id (state that tests set; the store front fills it
// later), the carousel's entries with their outfits and button colours, and the ownership and
// name reads over the store.

#include "Game/StoreFront/eRunner.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

// One outfit of a carousel entry and the two colours its select button is tinted with.
struct sOutfit
{
    int32_t m_Outfit = Brisko; // eRunner
    OrvexEngine::Color m_PrimaryColour{0.0f, 0.0f, 0.0f, 0.0f};
    OrvexEngine::Color m_SecondaryColour{0.0f, 0.0f, 0.0f, 0.0f};

    void Init(eRunner outfit, OrvexEngine::Color primary, OrvexEngine::Color secondary);

    static void RegisterManagedClass();
};

// One carousel entry: its main character and its outfits, the main character itself first.
struct CharacterForScrollBox : Managed::ObjectHeader
{
    int32_t m_Type = Brisko; // eRunner
    Managed::List<sOutfit>* m_Outfits = nullptr;

    CharacterForScrollBox();
    static CharacterForScrollBox* New(eRunner type);

    void AddOutFit(eRunner outfit, OrvexEngine::Color primary, OrvexEngine::Color secondary);
    int OutfitCount() const { return m_Outfits->m_Size; }
    // Raises System.ArgumentOutOfRangeException outside the list.
    const sOutfit& GetOutfit(int index) const;

    static void RegisterManagedClass();
};

struct cCharacterManager : OrvexEngine::MonoBehaviour
{
    Managed::Array<int32_t>* m_ScrollCharacters = nullptr; // eRunner values
    Managed::Array<Managed::StringObject*>* m_CharacterItemIDs; // indexed by eRunner; made with 27 empty slots
    // One entry per scroll position, built by SetupCharacters from m_ScrollCharacters.
    Managed::List<CharacterForScrollBox*>* Characters = nullptr;

    cCharacterManager();

    static cCharacterManager* s_Instance;
    static cCharacterManager* GetInstance() { return s_Instance; }

    // The first manager becomes the singleton, survives scene loads and builds its carousel; a
    // later one removes its object at once.
    void Awake();
    // The carousel entries over m_ScrollCharacters (the game's thirteen when none was set), each
    // main character first with its further outfits and their button colours.
    void SetupCharacters();

    int GetScrollCharactersCount() const;
    // The main character of that entry; Brisko (0) outside the list.
    eRunner GetScrollCharacterFromIndex(int index) const;
    // The entry that lists the character, as its main character or as one of its outfits; -1
    // when none does.
    int GetScrollIndex(eRunner character) const;
    // The character heads an entry of the scroll list (false for an outfit).
    bool IsAMainCharacter(eRunner character) const;
    // GetScrollIndex is not -1.
    bool IsValidCharacter(eRunner character) const { return GetScrollIndex(character) != -1; }
    // The carousel entry that lists the character; a character the carousel does not list raises
    // System.ArgumentOutOfRangeException, as for the three reads below.
    CharacterForScrollBox* GetScrollEntry(eRunner character) const;
    eRunner GetMainCharacter(eRunner character) const;
    // The character's position among its entry's outfits (its main character is 0).
    int GetOutfitIndex(eRunner character) const;
    int GetOutfitCount(eRunner character) const;
    // The first character whose item id equals the text (ordinal); Brisko when none does.
    eRunner GetCharacterFromKestroID(Managed::StringObject* kestroID) const;

    // A store balance above 0 of the character's item id; false without a store or an id. A
    // character outside the id list raises System.IndexOutOfRangeException.
    bool IsCharacterOwned(eRunner character);
    // The store's equipped flag of the character's item id; false without a store or an id.
    bool IsCharacterEquipped(eRunner character);
    // Every main character (of the scroll list) owned.
    bool AreAllMainCharactersOwned();
    // Some main character other than Brisko owned.
    bool IsACharacterOwned();
    // The catalogue name of the character's item; an unknown id raises the catalogue's
    // VirtualItemNotFoundException.
    Managed::StringObject* GetCharacterDisplayName(eRunner character);

    static void RegisterManagedClass();
};
