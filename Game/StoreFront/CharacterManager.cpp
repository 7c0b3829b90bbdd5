#include "Game/StoreFront/CharacterManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <iterator>

cCharacterManager* cCharacterManager::s_Instance = nullptr;

namespace
{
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

CharacterForScrollBox::CharacterForScrollBox()
    : m_Outfits(static_cast<Managed::List<sOutfit>*>(Managed::ListNew(Managed::ClassOf<Managed::List<sOutfit>>(), 4)))
{
}

CharacterForScrollBox* CharacterForScrollBox::New(eRunner type)
{
    auto* entry = static_cast<CharacterForScrollBox*>(Managed::ObjectNewConstructed(Managed::ClassOf<CharacterForScrollBox>()));
    entry->m_Type = type;
    return entry;
}

void CharacterForScrollBox::AddOutFit(eRunner outfit, OrvexEngine::Color primary, OrvexEngine::Color secondary)
{
    sOutfit added;
    added.Init(outfit, primary, secondary);
    Managed::ListAdd(m_Outfits, &added);
}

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

int cCharacterManager::GetScrollCharactersCount() const
{
    return m_ScrollCharacters != nullptr ? m_ScrollCharacters->m_Length : 0;
}

eRunner cCharacterManager::GetScrollCharacterFromIndex(int index) const
{
    if (index < 0 || index >= GetScrollCharactersCount())
        return Brisko;
    return static_cast<eRunner>((*m_ScrollCharacters)[index]);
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

OrvexEngine::Color CharacterManagerColour(sCharacterManagerRgb rgb)
{
    return OrvexEngine::Color(rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f);
}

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

cCharacterManager::cCharacterManager()
    : m_CharacterItemIDs(static_cast<Managed::Array<Managed::StringObject*>*>(
          Managed::ArrayNew(Managed::Corlib().m_String, CHARACTER_COUNT)))
{
}

void cCharacterManager::Awake()
{
    if (s_Instance != nullptr && s_Instance != this)
    {
        DestroyImmediate(get_gameObject());
        return;
    }
    s_Instance = this;
    DontDestroyOnLoad(get_gameObject());
    SetupCharacters();
}

void cCharacterManager::SetupCharacters()
{
    if (m_ScrollCharacters == nullptr)
    {
        m_ScrollCharacters = static_cast<Managed::Array<int32_t>*>(
            Managed::ArrayNew(Managed::Corlib().m_Int32, static_cast<int>(std::size(kCharacterManagerScroll))));
        for (size_t i = 0; i < std::size(kCharacterManagerScroll); ++i)
            (*m_ScrollCharacters)[static_cast<int>(i)] = kCharacterManagerScroll[i];
    }
    Characters = static_cast<Managed::List<CharacterForScrollBox*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<CharacterForScrollBox*>>(), GetScrollCharactersCount()));
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
    {
        const eRunner main = GetScrollCharacterFromIndex(i);
        CharacterForScrollBox* entry = CharacterForScrollBox::New(main);
        sCharacterManagerRgb primary = kCharacterManagerWhite;
        sCharacterManagerRgb secondary = kCharacterManagerBlue;
        for (const sCharacterManagerOutfit& colours : kCharacterManagerMainColours)
            if (colours.m_Outfit == main)
            {
                primary = colours.m_Primary;
                secondary = colours.m_Secondary;
            }
        entry->AddOutFit(main, CharacterManagerColour(primary), CharacterManagerColour(secondary));
        Managed::ListAdd(Characters, &entry);
    }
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

CharacterForScrollBox* cCharacterManager::GetScrollEntry(eRunner character) const
{
    const int index = GetScrollIndex(character);
    if (Characters == nullptr || index < 0 || index >= Characters->m_Size)
        RaiseCharacterManagerIndex();
    return *static_cast<CharacterForScrollBox**>(Managed::ListElementAddress(Characters, index));
}

eRunner cCharacterManager::GetMainCharacter(eRunner character) const
{
    return static_cast<eRunner>(GetScrollEntry(character)->m_Type);
}

int cCharacterManager::GetOutfitIndex(eRunner character) const
{
    const CharacterForScrollBox* entry = GetScrollEntry(character);
    for (int i = 0; i < entry->OutfitCount(); ++i)
        if (entry->GetOutfit(i).m_Outfit == character)
            return i;
    return -1;
}

int cCharacterManager::GetOutfitCount(eRunner character) const
{
    return GetScrollEntry(character)->OutfitCount();
}

bool cCharacterManager::IsAMainCharacter(eRunner character) const
{
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
        if (GetScrollCharacterFromIndex(i) == character)
            return true;
    return false;
}

void RegisterManagedClass(eRunner*)
{
    Managed::ClassBuilder<eRunner>(kGameAssemblyFileName, "", "eRunner").Done();
}

namespace
{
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

bool cCharacterManager::AreAllMainCharactersOwned()
{
    for (int i = 0; i < GetScrollCharactersCount(); ++i)
        if (!IsCharacterOwned(GetScrollCharacterFromIndex(i)))
            return false;
    return true;
}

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

void cCharacterManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cCharacterManager>(kGameAssemblyFileName, "", "cCharacterManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ScrollCharacters", &cCharacterManager::m_ScrollCharacters, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_CharacterItemIDs", &cCharacterManager::m_CharacterItemIDs)
        .Field("Characters", &cCharacterManager::Characters, Managed::kFieldNotSerialized)
        .Method<&cCharacterManager::Awake>("Awake", Managed::kMethodPrivate)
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
