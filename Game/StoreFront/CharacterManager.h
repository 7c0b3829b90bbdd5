#pragma once
// The registry of the playable characters: the singleton (it survives scene loads), each
// character's store item id, the character select's thirteen entries with their outfits and button
// colours, ownership and equipping through the store, and the automatic unlock of the two
// collectable characters once their currency covers the price.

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
    // Countdown to the next look at the collectable characters; 0 = idle. Set in the scene.
    float m_fUnlockDelay = 0.0f;
    Managed::Array<Managed::StringObject*>* m_CharacterItemIDs; // indexed by eRunner; made with 27 empty slots
    // The main character of each scroll position, left to right (eRunner values); the game's
    // thirteen from the constructor, tests may put their own.
    Managed::Array<int32_t>* scrollChars = nullptr;
    // One entry per scroll position, built by SetupCharacters from scrollChars.
    Managed::List<CharacterForScrollBox*>* Characters = nullptr;
    int32_t m_CollectableRunnerToUnlock = Brisko_blocky; // eRunner whose unlock is under way
    Managed::Array<int32_t>* m_UnlockableChars = nullptr; // Brisko_blocky, AgentRezur_blocky

    cCharacterManager();

    static cCharacterManager* s_Instance;
    static cCharacterManager* GetInstance() { return s_Instance; }

    // The first manager becomes the singleton, survives scene loads, builds its carousel and adds
    // to the start-up screen's progress; a later one removes its object at once.
    void Awake();
    // The unlock countdown: at 0 the collectable characters are looked at again.
    void Update();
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
    // System.IndexOutOfRangeException, as for the four reads below.
    CharacterForScrollBox* GetScrollEntry(eRunner character) const;
    eRunner GetMainCharacter(eRunner character) const;
    bool IsMainCharacterOwned(eRunner character) { return IsCharacterOwned(GetMainCharacter(character)); }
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
    // Every character the carousel lists, main or outfit, owned.
    bool AreAllCharactersAndOutfitsOwned();
    // Villains: 9, 10, 11, 12, 25 and 26.
    bool IsEvil(eRunner character) const;
    // A purchasable character at random (the engine's random state): a main character not owned,
    // or an outfit not owned whose main character is; never gold or collectable. Brisko when
    // there is none.
    eRunner GetRandomCharacterToBuy();
    // Equips the character in the store, the player record, the run, the statistics and the perks,
    // then saves.
    void EquipCharacter(eRunner character);
    // Outside runs: starts the unlock of the first collectable character the player can afford.
    void CheckUnlockableCharacters();
    // True when an unlock purchase was started for the character.
    bool CheckForUnlockableCharacter(eRunner character);
    void OnUnlockablePurchaseStart() {}
    // The purchase sound, the unlock notice, and the next character looked at 0.1 s later.
    void OnUnlockablePurchaseSuccess();
    // The button sound, and a retry 0.5 s later.
    void OnUnlockablePurchaseFailed();
    // The catalogue name of the character's item; an unknown id raises the catalogue's
    // VirtualItemNotFoundException.
    Managed::StringObject* GetCharacterDisplayName(eRunner character);

    static void RegisterManagedClass();
};
