/*
 * Builds the character carousel, answers which runners the player owns or has equipped, equips
 * one, and buys the two collectable runners once they can be afforded. Awake keeps a single
 * manager and calls SetupCharacters, which makes one entry for each carousel position and fills it
 * with the main character and its outfits. Lookups go from a runner to a carousel position and
 * from there to the entry. Ownership goes from a runner to its item id and on to the store's
 * balance. The collectable purchases form a loop: a check starts a purchase, its callbacks set a
 * delay, and Update runs the next check when that delay ends.
 */
#include "Game/StoreFront/CharacterManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/World/AudioManager.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

#include <iterator>

// Null until the first Awake, which is where it gets set.
cCharacterManager* cCharacterManager::s_Instance = nullptr;

namespace
{
// Raises the error a managed list gives for a bad index, where GetScrollEntry raises the array's
// kind. Being noreturn, it lets GetOutfit go straight on to the element access after its range
// check.
[[noreturn]] void RaiseCharacterManagerIndex()
{
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentOutOfRangeException,
                                         "Index was out of range. Must be non-negative and less than the size of the collection."));
}
} // namespace

void sOutfit::Init(eRunner outfit, OrvexEngine::Color primary, OrvexEngine::Color secondary)
{
    m_Outfit = outfit;
    m_PrimaryColour = primary;
    m_SecondaryColour = secondary;
}

void sOutfit::RegisterManagedClass()
{
    Managed::ClassBuilder<sOutfit>(kGameAssemblyFileName, "", "sOutfit")
        .Field("m_Outfit", &sOutfit::m_Outfit)
        .Field("m_PrimaryColour", &sOutfit::m_PrimaryColour)
        .Field("m_SecondaryColour", &sOutfit::m_SecondaryColour)
        .Done();
}

// An entry ends up with four outfits at most: the main character and up to three from
// kCharacterManagerOutfits.
CharacterForScrollBox::CharacterForScrollBox()
    : m_Outfits(static_cast<Managed::List<sOutfit>*>(Managed::ListNew(Managed::ClassOf<Managed::List<sOutfit>>(), 4)))
{
}

// The object is made with its constructor run, so m_Outfits already exists when SetupCharacters
// calls AddOutFit on the result.
CharacterForScrollBox* CharacterForScrollBox::New(eRunner type)
{
    auto* entry = static_cast<CharacterForScrollBox*>(Managed::ObjectNewConstructed(Managed::ClassOf<CharacterForScrollBox>()));
    entry->m_Type = type;
    return entry;
}

// The order of calls matters: the position an outfit is added at is the index that GetOutfitIndex
// reports later.
void CharacterForScrollBox::AddOutFit(eRunner outfit, OrvexEngine::Color primary, OrvexEngine::Color secondary)
{
    sOutfit added;
    added.Init(outfit, primary, secondary);
    // The list takes its element by address. Outfits are plain values, so this is the address of
    // the struct itself, while SetupCharacters passes the address of an entry pointer.
    Managed::ListAdd(m_Outfits, &added);
}

// The reference points into the list's own storage, so use it before adding further outfits, which
// may move that storage.
const sOutfit& CharacterForScrollBox::GetOutfit(int index) const
{
    if (index < 0 || index >= m_Outfits->m_Size)
        RaiseCharacterManagerIndex();
    return *static_cast<const sOutfit*>(Managed::ListElementAddress(m_Outfits, index));
}

void CharacterForScrollBox::RegisterManagedClass()
{
    Managed::ClassBuilder<CharacterForScrollBox>(kGameAssemblyFileName, "", "CharacterForScrollBox")
        .Field("m_Type", &CharacterForScrollBox::m_Type)
        .Field("m_Outfits", &CharacterForScrollBox::m_Outfits)
        .Method<&CharacterForScrollBox::AddOutFit>("AddOutFit")
        .Done();
}

// A missing array counts as an empty carousel, so the loops bounded by this count need no null
// check of their own.
int cCharacterManager::GetScrollCharactersCount() const
{
    return scrollChars != nullptr ? scrollChars->m_Length : 0;
}

// An index out of range gives Brisko, which is also a real answer (position 4). Callers that must
// tell the two apart have to check the index against the count first, as the loops here do.
eRunner cCharacterManager::GetScrollCharacterFromIndex(int index) const
{
    if (index < 0 || index >= GetScrollCharactersCount())
        return Brisko;
    return static_cast<eRunner>((*scrollChars)[index]);
}

namespace
{
// The game's carousel, left to right.
constexpr eRunner kCharacterManagerScroll[] = {VeziziruZazeza, DrRovararEriver, VerAvur, Dudazez, Brisko,
                                               AgentRezur_blocky, Brisko_blocky, RizozeRadiriz, AgentRezur,
                                               BriskoJr, VorOzaza, RizozeRadiriz_gold, Brisko_Gold};

struct sCharacterManagerRgb
{
    int r, g, b;
};
// An entry's outfit with its button colours (0..255, opaque).
struct sCharacterManagerOutfit
{
    eRunner m_Outfit;
    sCharacterManagerRgb m_Primary;
    sCharacterManagerRgb m_Secondary;
};
constexpr sCharacterManagerRgb kCharacterManagerWhite{255, 255, 255};
constexpr sCharacterManagerRgb kCharacterManagerBlue{0, 0, 255};

// The main characters' own colours; any other main character is white on blue.
constexpr sCharacterManagerOutfit kCharacterManagerMainColours[] = {
    {VerAvur, {161, 133, 94}, {255, 90, 110}},   {Dudazez, {4, 209, 210}, {255, 0, 0}},
    {Brisko, {76, 76, 76}, {255, 255, 255}},      {RizozeRadiriz, {63, 63, 63}, {242, 182, 136}},
    {AgentRezur, {84, 102, 141}, {255, 90, 110}}, {BriskoJr, {40, 64, 64}, {255, 255, 255}},
};

// The further outfits of each main character's entry, in carousel order; the other main
// characters have none.
struct sCharacterManagerOutfits
{
    eRunner m_Main;
    sCharacterManagerOutfit m_Outfits[3];
    // How many of the three slots are filled. The unused ones are zero, which reads as Brisko, so
    // loops must stop here: without that, a search for Brisko would already match a blank slot of
    // VerAvur at position 2 instead of reaching position 4.
    int m_Count;
};
constexpr sCharacterManagerOutfits kCharacterManagerOutfits[] = {
    {Brisko,
     {{Brisko_Groovy, {94, 85, 135}, {255, 255, 255}},
      {Brisko_Tacticalturtleneck, {58, 59, 90}, {242, 182, 136}},
      {Brisko_Tuxedo, {255, 245, 220}, {26, 26, 26}}},
     3},
    {RizozeRadiriz,
     {{RizozeRadiriz_groovy, {255, 46, 169}, {255, 255, 255}},
      {RizozeRadiriz_catsuit, {61, 36, 131}, {255, 235, 49}},
      {RizozeRadiriz_flying, {72, 88, 32}, {180, 115, 45}}},
     3},
    {BriskoJr, {{BriskoJr_future, {214, 15, 18}, {0, 0, 0}}, {BriskoJr_kungfu, {255, 196, 0}, {255, 255, 255}}}, 2},
    {AgentRezur, {{AgentRezur_camo, {58, 93, 39}, {155, 147, 177}}, {AgentRezur_retro, {138, 62, 160}, {214, 184, 221}}}, 2},
    {VerAvur, {{VerAvur_Wrestler, {255, 0, 0}, {15, 190, 0}}}, 1},
    {Dudazez, {{Dudazez_Formal, {76, 76, 76}, {255, 255, 255}}}, 1},
};

// Dividing by a float keeps the fraction: 255 becomes 1.0 and 76 about 0.298, where whole-number
// division would turn all but 255 into 0.
OrvexEngine::Color CharacterManagerColour(sCharacterManagerRgb rgb)
{
    return OrvexEngine::Color(rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f);
}

// Looks at the further outfits only. The main character is not among them, so GetScrollIndex
// compares it separately.
bool IsOutfitOfCharacterManagerEntry(eRunner main, eRunner character)
{
    for (const sCharacterManagerOutfits& entry : kCharacterManagerOutfits)
        if (entry.m_Main == main)
            for (int i = 0; i < entry.m_Count; ++i)
                if (entry.m_Outfits[i].m_Outfit == character)
                    return true;
    return false;
}
} // namespace

// Maps a main character or one of its outfits to the carousel position of the main one: Brisko and
// Brisko_Tuxedo both give 4. A runner that belongs to no entry, such as Brisko_Swimsuit, gives -1.
int cCharacterManager::GetScrollIndex(eRunner character) const
{
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
    {
        const eRunner main = GetScrollCharacterFromIndex(i);
        if (main == character || IsOutfitOfCharacterManagerEntry(main, character))
            return i;
    }
    return -1;
}

// The id array has one slot for each eRunner value and is indexed by that value, not by carousel
// position.
cCharacterManager::cCharacterManager()
    : m_CharacterItemIDs(static_cast<Managed::Array<Managed::StringObject*>*>(
          Managed::ArrayNew(Managed::Corlib().m_String, CHARACTER_COUNT)))
{
    scrollChars = static_cast<Managed::Array<int32_t>*>(
        Managed::ArrayNew(Managed::Corlib().m_Int32, static_cast<int>(std::size(kCharacterManagerScroll))));
    for (size_t i = 0; i < std::size(kCharacterManagerScroll); ++i)
        (*scrollChars)[static_cast<int>(i)] = kCharacterManagerScroll[i];
    // Runners that CheckUnlockableCharacters buys by itself. GetRandomCharacterToBuy leaves them
    // out for that reason, and their order here is the order in which they are tried.
    m_UnlockableChars = static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, 2));
    (*m_UnlockableChars)[0] = Brisko_blocky;
    (*m_UnlockableChars)[1] = AgentRezur_blocky;
}

void cCharacterManager::Awake()
{
    // A manager destroyed with its objects no longer counts as the first.
    if (s_Instance != nullptr && s_Instance != this && OrvexEngine::Ref<cCharacterManager>(s_Instance))
    {
        // Another living manager is already in place, so this one goes away with its whole game
        // object. Nothing of this object may be touched after the call, hence the immediate
        // return, and s_Instance stays with the first manager.
        DestroyImmediate(get_gameObject());
        return;
    }
    s_Instance = this;
    DontDestroyOnLoad(get_gameObject());
    SetupCharacters();
    if (cGameInit::GetInstance() != nullptr)
        cGameInit::UpdateLoadingProgress(6.0f);
}

// Counts down to the next check for collectable runners; a delay of zero means that no check is
// pending. With a delay of 0.1 and frames of 0.04 seconds, the remainder goes 0.06, 0.02, -0.02,
// and the check runs in the third frame.
void cCharacterManager::Update()
{
    if (m_fUnlockDelay <= 0.0f)
        return;
    m_fUnlockDelay -= OrvexEngine::Time::get_deltaTime();
    if (m_fUnlockDelay <= 0.0f)
    {
        // Cleared before the check, because the check may start a purchase whose callbacks set a
        // new delay. Clearing it afterwards could wipe that delay and end the chain.
        m_fUnlockDelay = 0.0f;
        CheckUnlockableCharacters();
    }
}

// Rebuilds Characters from nothing, so a second call does not double the entries. Entry i stands
// for carousel position i, and GetScrollEntry relies on that match.
void cCharacterManager::SetupCharacters()
{
    if (scrollChars == nullptr)
    {
        scrollChars = static_cast<Managed::Array<int32_t>*>(
            Managed::ArrayNew(Managed::Corlib().m_Int32, static_cast<int>(std::size(kCharacterManagerScroll))));
        for (size_t i = 0; i < std::size(kCharacterManagerScroll); ++i)
            (*scrollChars)[static_cast<int>(i)] = kCharacterManagerScroll[i];
    }
    Characters = static_cast<Managed::List<CharacterForScrollBox*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<CharacterForScrollBox*>>(), GetScrollCharactersCount()));
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
    {
        const eRunner main = GetScrollCharacterFromIndex(i);
        CharacterForScrollBox* entry = CharacterForScrollBox::New(main);
        // These stay in place for main characters without a row in the colour table, such as
        // VorOzaza or the gold and blocky ones.
        sCharacterManagerRgb primary = kCharacterManagerWhite;
        sCharacterManagerRgb secondary = kCharacterManagerBlue;
        for (const sCharacterManagerOutfit& colours : kCharacterManagerMainColours)
            if (colours.m_Outfit == main)
            {
                primary = colours.m_Primary;
                secondary = colours.m_Secondary;
            }
        // The main character goes in first, so it is outfit 0 of its own entry and the further
        // outfits start at 1.
        entry->AddOutFit(main, CharacterManagerColour(primary), CharacterManagerColour(secondary));
        Managed::ListAdd(Characters, &entry);
    }
    // A second pass, since it finds entries by carousel position and needs them all to be in the
    // list already.
    for (const sCharacterManagerOutfits& outfits : kCharacterManagerOutfits)
    {
        const int index = GetScrollIndex(outfits.m_Main);
        if (index < 0)
            continue; // a carousel without that main character
        CharacterForScrollBox* entry = *static_cast<CharacterForScrollBox**>(Managed::ListElementAddress(Characters, index));
        for (int k = 0; k < outfits.m_Count; ++k)
            entry->AddOutFit(outfits.m_Outfits[k].m_Outfit, CharacterManagerColour(outfits.m_Outfits[k].m_Primary),
                             CharacterManagerColour(outfits.m_Outfits[k].m_Secondary));
    }
}

// Shared lookup behind the main character and outfit queries. It raises an error for a runner
// outside the carousel (GetScrollIndex gives -1) and also when SetupCharacters has not built the
// list yet, so callers never get a null for a failed search.
CharacterForScrollBox* cCharacterManager::GetScrollEntry(eRunner character) const
{
    const int index = GetScrollIndex(character);
    if (Characters == nullptr || index < 0 || index >= Characters->m_Size)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    return *static_cast<CharacterForScrollBox**>(Managed::ListElementAddress(Characters, index));
}

eRunner cCharacterManager::GetMainCharacter(eRunner character) const
{
    return static_cast<eRunner>(GetScrollEntry(character)->m_Type);
}

// Position within the entry, counting the main character as 0. Brisko_Tuxedo gives 3, after
// Brisko, Brisko_Groovy and Brisko_Tacticalturtleneck.
int cCharacterManager::GetOutfitIndex(eRunner character) const
{
    const CharacterForScrollBox* entry = GetScrollEntry(character);
    for (int i = 0; i < entry->OutfitCount(); ++i)
        if (entry->GetOutfit(i).m_Outfit == character)
            return i;
    return -1;
}

// Accepts an outfit as well as a main character and counts the whole entry, main character
// included: Brisko and Brisko_Groovy both give 4, VorOzaza gives 1.
int cCharacterManager::GetOutfitCount(eRunner character) const
{
    return GetScrollEntry(character)->OutfitCount();
}

// True for runners with a carousel position of their own, which includes the blocky and gold ones.
// An outfit gives false even though GetScrollIndex finds a position for it.
bool cCharacterManager::IsAMainCharacter(eRunner character) const
{
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
        if (GetScrollCharacterFromIndex(i) == character)
            return true;
    return false;
}

const char* GetRunnerName(int runner)
{
    // Indexed by the eRunner value, so the order must follow the enum: 0 is Brisko, 16 is
    // Brisko_Gold. A new runner needs its name at the matching place.
    static constexpr const char* kNames[CHARACTER_COUNT] = {
        "Brisko", "Brisko_Groovy", "Brisko_Tuxedo", "Brisko_Tacticalturtleneck", "RizozeRadiriz",
        "RizozeRadiriz_flying", "RizozeRadiriz_catsuit", "RizozeRadiriz_groovy", "RizozeRadiriz_swimsuit",
        "DrRovararEriver", "VeziziruZazeza", "Dudazez", "VerAvur", "VorOzaza", "BriskoJr", "AgentRezur",
        "Brisko_Gold", "RizozeRadiriz_gold", "BriskoJr_kungfu", "BriskoJr_future", "AgentRezur_camo",
        "AgentRezur_retro", "Brisko_blocky", "AgentRezur_blocky", "Brisko_Swimsuit", "VerAvur_Wrestler",
        "Dudazez_Formal"};
    return runner >= 0 && runner < CHARACTER_COUNT ? kNames[runner] : "";
}

// The pointer is not read; its type only selects the overload for eRunner, which as an enum has no
// member function to hold the registration.
void RegisterManagedClass(eRunner*)
{
    Managed::ClassBuilder<eRunner>(kGameAssemblyFileName, "", "eRunner").Done();
}

namespace
{
// Fetches the item id with the checks managed code would make: first a missing array, then the
// index. The id itself may still be null or empty, which callers test before they ask the store.
Managed::StringObject* CharacterItemIdOf(Managed::Array<Managed::StringObject*>* ids, eRunner character)
{
    if (ids == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    if (character < 0 || character >= ids->m_Length)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    return (*ids)[character];
}
} // namespace

// Owned means that the store holds at least one of the runner's item. Without a store or an item
// id the answer is false, while a value outside the id array raises an error.
bool cCharacterManager::IsCharacterOwned(eRunner character)
{
    Managed::StringObject* itemId = CharacterItemIdOf(m_CharacterItemIDs, character);
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr || KestroKit::Internal::IsNullOrEmpty(itemId))
        return false;
    return store->GetItemBalance(itemId) > 0;
}

bool cCharacterManager::IsCharacterEquipped(eRunner character)
{
    Managed::StringObject* itemId = CharacterItemIdOf(m_CharacterItemIDs, character);
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr || KestroKit::Internal::IsNullOrEmpty(itemId))
        return false;
    return store->IsEquipped(itemId);
}

// Goes by carousel positions, so the blocky and gold runners count too, and further outfits do
// not. An empty carousel gives true.
bool cCharacterManager::AreAllMainCharactersOwned()
{
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
        if (!IsCharacterOwned(GetScrollCharacterFromIndex(i)))
            return false;
    return true;
}

// Asks whether there is any main character besides Brisko; owning only further outfits does not
// count.
bool cCharacterManager::IsACharacterOwned()
{
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
    {
        const eRunner character = GetScrollCharacterFromIndex(i);
        if (character != Brisko && IsCharacterOwned(character))
            return true;
    }
    return false;
}

Managed::StringObject* cCharacterManager::GetCharacterDisplayName(eRunner character)
{
    const std::string itemId = KestroKit::Internal::ToUTF8(CharacterItemIdOf(m_CharacterItemIDs, character));
    return KestroKit::StoreInfo::GetItemByItemId(itemId)->Name;
}

// Reverse of the id array: the slot that holds the id is the runner's value. A null or unknown id
// gives Brisko, so that result alone does not prove a match.
eRunner cCharacterManager::GetCharacterFromKestroID(Managed::StringObject* kestroID) const
{
    if (kestroID == nullptr || m_CharacterItemIDs == nullptr)
        return Brisko;
    for (int i = 0; i < m_CharacterItemIDs->m_Length; ++i)
    {
        Managed::StringObject* itemID = (*m_CharacterItemIDs)[i];
        if (itemID != nullptr && Managed::StringEquals(itemID, kestroID))
            return static_cast<eRunner>(i);
    }
    return Brisko;
}

// Walks the built entries rather than the carousel array, so runners without an entry, such as
// Brisko_Swimsuit, do not hold the result back. Before SetupCharacters has run there is nothing to
// check and the answer is true.
bool cCharacterManager::AreAllCharactersAndOutfitsOwned()
{
    if (Characters == nullptr)
        return true;
    for (int i = 0; i < Characters->m_Size; ++i)
    {
        const CharacterForScrollBox* entry = *static_cast<CharacterForScrollBox**>(Managed::ListElementAddress(Characters, i));
        if (!IsCharacterOwned(static_cast<eRunner>(entry->m_Type)))
            return false;
        for (int k = 0; k < entry->OutfitCount(); ++k)
            if (!IsCharacterOwned(static_cast<eRunner>(entry->GetOutfit(k).m_Outfit)))
                return false;
    }
    return true;
}

bool cCharacterManager::IsEvil(eRunner character) const
{
    // Turns the runner into a bit position, with DrRovararEriver (9) at bit 0. Mask 0x3000F has
    // bits 0 to 3, 16 and 17 set, which are the values 9 to 12, 25 and 26: DrRovararEriver,
    // VeziziruZazeza, Dudazez, VerAvur, VerAvur_Wrestler and Dudazez_Formal. VorOzaza (13) falls
    // on bit 4 and gives false. The range test comes first, as shifting by a negative amount is
    // undefined.
    const int bit = static_cast<int>(character) - VeziziruZazeza + 1; // value - 9
    return bit >= 0 && character <= Dudazez_Formal && ((0x3000Fu >> bit) & 1u) != 0;
}

namespace
{
bool IsCharacterManagerUnlockable(Managed::Array<int32_t>* unlockables, int character)
{
    if (unlockables == nullptr)
        return false;
    for (int i = 0; i < unlockables->m_Length; ++i)
        if ((*unlockables)[i] == character)
            return true;
    return false;
}

// Whichever of the run's managers is there; the screens' own tests run without them.
void CharacterManagerPlay(eSound sound)
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(sound, 0.0f, true);
}
} // namespace

// Draws evenly among the runners still worth offering: not owned, not gold and not collectable.
// Brisko is never a candidate, so getting him back means that nothing is left to buy.
eRunner cCharacterManager::GetRandomCharacterToBuy()
{
    // Members 1 to 26 in order; fixed-size, so a draw allocates nothing.
    int32_t candidates[CHARACTER_COUNT];
    int32_t count = 0;
    for (int member = 1; member < CHARACTER_COUNT; ++member)
    {
        const eRunner character = static_cast<eRunner>(member);
        if (character == Brisko_Gold || character == RizozeRadiriz_gold)
            continue;
        if (IsCharacterOwned(character) || IsCharacterManagerUnlockable(m_UnlockableChars, member))
            continue;
        if (IsAMainCharacter(character))
            candidates[count++] = member;
        else
        {
            // An outfit is offered only to someone who owns its main character: Brisko_Tuxedo
            // leads to position 4 and needs Brisko. Outfits without a carousel entry give -1 and
            // drop out.
            const int index = GetScrollIndex(character);
            if (index != -1 && IsCharacterOwned(GetScrollCharacterFromIndex(index)))
                candidates[count++] = member;
        }
    }
    if (count == 0)
        return Brisko;
    // Only the first count slots are filled, so the draw has to leave out its upper bound. The
    // empty case has returned by now, which keeps the range from being empty.
    return static_cast<eRunner>(candidates[OrvexEngine::Random::Range(0, count)]);
}

// Passes the new runner to the store, the player save, the running game, the statistics and the
// perks in turn. Each of them is optional, and a missing one is skipped without stopping the rest.
void cCharacterManager::EquipCharacter(eRunner character)
{
    Managed::StringObject* itemId = CharacterItemIdOf(m_CharacterItemIDs, character); // index error first
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->EquipItem(itemId, false);
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
        player->GetSaveData()->SetEquippedCharacter(character);
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->GetCharacterController() != nullptr)
        OrvexEngine::Ref<cCharacterController>(game->GetCharacterController())->ChangeCharacter(character, false);
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_CHARACTER_CHANGED, 0);
    if (cCharacterPerkManager* perks = cCharacterPerkManager::GetInstance())
        perks->SetPerk(character);
    // Saving comes last, so that the equipped runner and the reset statistic are already in place
    // when it runs.
    if (cSaveDataManager* saves = cSaveDataManager::GetInstance())
        saves->SaveGame();
}

// Does nothing in runner mode, and a delayed check that falls into it is not repeated by Update,
// since the delay is already back at zero. Without a game manager the check goes ahead.
void cCharacterManager::CheckUnlockableCharacters()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->IsRunnerMode())
        return;
    if (m_UnlockableChars == nullptr)
        return;
    // Stops at the first purchase that starts. m_CollectableRunnerToUnlock has room for one runner
    // only, so the next one waits for the check that follows the callback.
    for (int i = 0; i < m_UnlockableChars->m_Length; ++i)
        if (CheckForUnlockableCharacter(static_cast<eRunner>((*m_UnlockableChars)[i])))
            return;
}

// Returns true when a purchase has been started, not when it has succeeded; the outcome arrives
// through the callbacks. False means that this runner is owned, has no usable store item or cannot
// be afforded, and the caller may try the next.
bool cCharacterManager::CheckForUnlockableCharacter(eRunner character)
{
    Managed::StringObject* itemId = CharacterItemIdOf(m_CharacterItemIDs, character);
    if (IsCharacterOwned(character))
        return false;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr || KestroKit::Internal::IsNullOrEmpty(itemId))
        return false;
    KestroKit::VirtualItem* item = KestroKit::StoreInfo::GetItemByItemId(KestroKit::Internal::ToUTF8(itemId));
    if (item == nullptr || !Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::PurchasableVirtualItem>()))
        return false;
    // Only a price paid with another virtual item qualifies. The type test also comes before
    // CanAfford, so other kinds of price are turned down without being asked.
    KestroKit::PurchaseType* price = static_cast<KestroKit::PurchasableVirtualItem*>(item)->m_PurchaseType;
    if (price == nullptr || !Managed::ObjectIsInstance(price, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()) ||
        !price->CanAfford())
        return false;
    // Set before the purchase starts, because the success callback reads it to know which runner
    // to show.
    m_CollectableRunnerToUnlock = character;
    const Managed::ClassRecord* klass = Managed::ClassOf<cCharacterManager>();
    // The callbacks are looked up by name in the class record, so these strings must match the
    // names given in RegisterManagedClass. Renaming a method means changing both places.
    auto* start = static_cast<Quillon::StartPurchaseCallback*>(Managed::DelegateNew(
        Managed::ClassOf<Quillon::StartPurchaseCallback>(), this,
        KestroKit::Internal::DeclaredMethod(klass, "OnUnlockablePurchaseStart")));
    auto* success = static_cast<Quillon::SuccessfulPurchaseCallback*>(Managed::DelegateNew(
        Managed::ClassOf<Quillon::SuccessfulPurchaseCallback>(), this,
        KestroKit::Internal::DeclaredMethod(klass, "OnUnlockablePurchaseSuccess")));
    auto* failed = static_cast<Quillon::FailedPurchaseCallback*>(Managed::DelegateNew(
        Managed::ClassOf<Quillon::FailedPurchaseCallback>(), this,
        KestroKit::Internal::DeclaredMethod(klass, "OnUnlockablePurchaseFailed")));
    store->StartPurchaseItem(itemId, false, start, success, failed);
    return true;
}

// After the sound and the reward popup, a short delay leads to another check, so a second
// collectable runner that is affordable follows without anyone asking for it.
void cCharacterManager::OnUnlockablePurchaseSuccess()
{
    CharacterManagerPlay(UI_PURCHASE);
    if (cUnlockedItemManager* unlocks = cUnlockedItemManager::GetInstance())
        unlocks->ShowRewardPopup(CHARACTER, CharacterItemIdOf(m_CharacterItemIDs, static_cast<eRunner>(m_CollectableRunnerToUnlock)));
    m_fUnlockDelay = 0.1f;
}

// The runner is still not owned, so the next check tries it again if it can still be afforded. The
// delay is longer than after a success, which spaces the attempts half a second apart.
void cCharacterManager::OnUnlockablePurchaseFailed()
{
    CharacterManagerPlay(UI_BUTTON_PRESS);
    m_fUnlockDelay = 0.5f;
}

// The three purchase callbacks must stay registered, as CheckForUnlockableCharacter finds them
// here by name. The item ids are registered without the not-serialized flag that the carousel data
// carries, and s_Instance appears to managed code as m_Instance.
void cCharacterManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cCharacterManager>(kGameAssemblyFileName, "", "cCharacterManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_fUnlockDelay", &cCharacterManager::m_fUnlockDelay)
        .Field("m_CharacterItemIDs", &cCharacterManager::m_CharacterItemIDs)
        .Field("scrollChars", &cCharacterManager::scrollChars, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("Characters", &cCharacterManager::Characters, Managed::kFieldNotSerialized)
        .Field("m_CollectableRunnerToUnlock", &cCharacterManager::m_CollectableRunnerToUnlock, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_UnlockableChars", &cCharacterManager::m_UnlockableChars, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&cCharacterManager::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&cCharacterManager::Update>("Update", Managed::kMethodPrivate)
        .Method<&cCharacterManager::IsMainCharacterOwned>("IsMainCharacterOwned")
        .Method<&cCharacterManager::AreAllCharactersAndOutfitsOwned>("AreAllCharactersAndOutfitsOwned")
        .Method<&cCharacterManager::IsEvil>("IsEvil")
        .Method<&cCharacterManager::GetRandomCharacterToBuy>("GetRandomCharacterToBuy")
        .Method<&cCharacterManager::EquipCharacter>("EquipCharacter")
        .Method<&cCharacterManager::CheckUnlockableCharacters>("CheckUnlockableCharacters")
        .Method<&cCharacterManager::CheckForUnlockableCharacter>("CheckForUnlockableCharacter")
        .Method<&cCharacterManager::OnUnlockablePurchaseStart>("OnUnlockablePurchaseStart")
        .Method<&cCharacterManager::OnUnlockablePurchaseSuccess>("OnUnlockablePurchaseSuccess")
        .Method<&cCharacterManager::OnUnlockablePurchaseFailed>("OnUnlockablePurchaseFailed")
        .Method<&cCharacterManager::SetupCharacters>("SetupCharacters")
        .Method<&cCharacterManager::GetScrollCharactersCount>("GetScrollCharactersCount")
        .Method<&cCharacterManager::GetScrollCharacterFromIndex>("GetScrollCharacterFromIndex")
        .Method<&cCharacterManager::GetScrollIndex>("GetScrollIndex")
        .Method<&cCharacterManager::IsValidCharacter>("IsValidCharacter")
        .Method<&cCharacterManager::IsAMainCharacter>("IsAMainCharacter")
        .Method<&cCharacterManager::GetMainCharacter>("GetMainCharacter")
        .Method<&cCharacterManager::GetOutfitIndex>("GetOutfitIndex")
        .Method<&cCharacterManager::GetOutfitCount>("GetOutfitCount")
        .Method<&cCharacterManager::IsCharacterEquipped>("IsCharacterEquipped")
        .Method<&cCharacterManager::IsCharacterOwned>("IsCharacterOwned")
        .Method<&cCharacterManager::AreAllMainCharactersOwned>("AreAllMainCharactersOwned")
        .Method<&cCharacterManager::IsACharacterOwned>("IsACharacterOwned")
        .Method<&cCharacterManager::GetCharacterDisplayName>("GetCharacterDisplayName")
        .Method<&cCharacterManager::GetCharacterFromKestroID>("GetCharacterFromKestroID")
        .StaticField("m_Instance", &cCharacterManager::s_Instance, Managed::kFieldPrivate)
        .Done();
}
