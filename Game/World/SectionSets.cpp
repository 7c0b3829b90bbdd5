/*
 * Stores the sets of obstacles and pickups in nested tables and draws from them. An item comes in
 * through cSectionSets::AddItemToSetSection, which picks a slot by section number and place after
 * the turn and passes it down through cSectionNumber and cSectionAfterTurn to the cSectionSet of
 * its name. Tutorial and transition sets lie in two flat tables beside that. Slots stay null until
 * an item needs them, so lookups take null as "nothing here". Draws return a set's own item list,
 * not a copy, and callers must not change it unless they mean to change the table.
 */
#include "Game/World/SectionSets.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Random.h"

#include <string>
#include <vector>

namespace
{
Managed::StringObject* SectionSetsEmptyText()
{
    return Managed::StringNew("");
}

template <typename T>
Managed::List<T>* SectionSetsNewList()
{
    return static_cast<Managed::List<T>*>(Managed::ListNew(Managed::ClassOf<Managed::List<T>>(), 0));
}

// Creates the table only, not the objects in it; the entry methods construct an object when its
// slot is first used.
template <typename T>
Managed::Array<T*>* SectionSetsNewSlots(int32_t count)
{
    return static_cast<Managed::Array<T*>*>(Managed::ArrayNew(Managed::ClassOf<T>(), count));
}

// The index is the caller's duty: it has to lie in 0 to m_Size - 1 of a list that is not null.
template <typename T>
T SectionSetsListAt(Managed::List<T>* list, int32_t index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// Counts a null list as empty, so loops bounded by it need no null check of their own.
template <typename T>
int32_t SectionSetsListCount(Managed::List<T>* list)
{
    return list != nullptr ? list->m_Size : 0;
}

// A stored asset may carry tables of other lengths: every lookup stays inside the array it has.
template <typename T>
T* SectionSetsSlot(Managed::Array<T*>* slots, int32_t index)
{
    // Null can mean an absent table, an index outside it or an unused slot. Callers treat the
    // three alike.
    if (slots == nullptr || index < 0 || index >= slots->m_Length)
        return nullptr;
    return (*slots)[index];
}

// A null name becomes empty text, so it can be compared, searched and logged like any other.
std::string SectionSetsUtf8(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// Runs once per refused item, so a set of ten items with SectionAfterTurn 8 logs ten warnings.
// Only the table named is affected: the item can still enter the others.
void SectionSetsWarnOutOfRange(Managed::StringObject* setName, const char* element, int32_t value, const char* range)
{
    const std::string message = "Set " + SectionSetsUtf8(setName) + ": " + element + " " + std::to_string(value) +
                                " is outside " + range + "; the item is left out of that table";
    OrvexEngine::Debug::LogWarning(Managed::StringNew(message.c_str()));
}
} // namespace

void RegisterManagedClass(eSetObjectType*)
{
    Managed::ClassBuilder<eSetObjectType>(kGameAssemblyFileName, "", "eSetObjectType").Done();
}

void RegisterManagedClass(eCollectionType*)
{
    Managed::ClassBuilder<eCollectionType>(kGameAssemblyFileName, "", "eCollectionType").Done();
}

// cSetItem

cSetItem::cSetItem() : m_PrefabName(SectionSetsEmptyText()), m_PrefabPath(SectionSetsEmptyText()) {}

// Replaces all four values together, so an item can be built again without keeping part of its
// earlier state.
void cSetItem::BuildSetItem(Managed::StringObject* name, Managed::StringObject* path, eSetObjectType setType,
                            OrvexEngine::Vector3 pos)
{
    m_PrefabName = name;
    m_PrefabPath = path;
    m_SetObjectType = setType;
    m_Position = pos;
}

void cSetItem::BuildSetItem(Managed::StringObject* name, Managed::StringObject* path, eSetObjectType setType, float posX,
                            float posY, float posZ)
{
    BuildSetItem(name, path, setType, OrvexEngine::Vector3(posX, posY, posZ));
}

void cSetItem::GetPrefabDetails(Managed::StringObject** prefabName, Managed::StringObject** path,
                                OrvexEngine::Vector3* pos)
{
    *prefabName = m_PrefabName;
    *path = m_PrefabPath;
    *pos = m_Position;
}

// The slash is put in whatever the parts hold: path "Props" and name "crate" give "Props/crate",
// so a stored path should not end in a slash.
Managed::StringObject* cSetItem::GetPrefabPathAndName()
{
    const std::string text = SectionSetsUtf8(m_PrefabPath) + "/" + SectionSetsUtf8(m_PrefabName);
    return Managed::StringNew(text.c_str());
}

void cSetItem::RegisterManagedClass()
{
    using S = cSetItem;
    using BuildAtVector = void (S::*)(Managed::StringObject*, Managed::StringObject*, eSetObjectType, OrvexEngine::Vector3);
    using BuildAtFloats = void (S::*)(Managed::StringObject*, Managed::StringObject*, eSetObjectType, float, float, float);
    // Both overloads are registered under one name. The casts to the member pointer types above
    // choose between them, as &S::BuildSetItem alone would be ambiguous.
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cSetItem", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_PrefabName", &S::m_PrefabName)
        .Field("m_PrefabPath", &S::m_PrefabPath)
        .Field("m_Position", &S::m_Position)
        .Field("m_SetObjectType", &S::m_SetObjectType)
        .Method<static_cast<BuildAtVector>(&S::BuildSetItem)>("BuildSetItem")
        .Method<static_cast<BuildAtFloats>(&S::BuildSetItem)>("BuildSetItem")
        .Method<&S::GetPrefabDetails>("GetPrefabDetails")
        .Method<&S::GetPrefabName>("GetPrefabName")
        .Method<&S::GetPrefabPath>("GetPrefabPath")
        .Method<&S::GetPrefabPos>("GetPrefabPos")
        .Method<&S::GetSetObjectType>("GetSetObjectType")
        .Method<&S::GetPrefabPathAndName>("GetPrefabPathAndName")
        .Done();
}

// cSectionSet

cSectionSet::cSectionSet()
    : m_Items(SectionSetsNewList<cSetItem*>()), m_CollectionTypes(SectionSetsNewList<eCollectionType>()),
      m_CollectionWeightingsForDifficultyLevel(SectionSetsNewList<Managed::List<int32_t>*>()),
      m_TotalWeightingForDifficultyLevel(SectionSetsNewList<int32_t>()), m_SetName(SectionSetsEmptyText())
{
}

// Appends a new item without checking for an equal one. The set has a single difficulty and name,
// overwritten on each call, so the last item added decides both for the whole set.
void cSectionSet::AddItemToSet(int32_t setDifficulty, Managed::StringObject* setName, Managed::StringObject* prefabname,
                               Managed::StringObject* path, eSetObjectType setType, OrvexEngine::Vector3 pos)
{
    auto* item = static_cast<cSetItem*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSetItem>()));
    item->BuildSetItem(prefabname, path, setType, pos);
    if (m_Items == nullptr)
        m_Items = SectionSetsNewList<cSetItem*>();
    Managed::ListAdd(m_Items, &item);
    m_SetDifficulty = setDifficulty;
    m_SetName = setName;
}

// Empties the lists in place, so anyone still holding the item list from an earlier draw sees it
// become empty. The difficulty and the name stay as they were until the next AddItemToSet.
void cSectionSet::ResetToDefault()
{
    if (m_Items != nullptr)
        Managed::ListClear(m_Items);
    if (m_CollectionTypes != nullptr)
        Managed::ListClear(m_CollectionTypes);
    if (m_CollectionWeightingsForDifficultyLevel != nullptr)
    {
        // The inner lists are cleared while the outer one still refers to them; after the outer
        // clear they could no longer be reached from here.
        for (int32_t i = 0; i < m_CollectionWeightingsForDifficultyLevel->m_Size; ++i)
            if (Managed::List<int32_t>* inner = SectionSetsListAt(m_CollectionWeightingsForDifficultyLevel, i))
                Managed::ListClear(inner);
        Managed::ListClear(m_CollectionWeightingsForDifficultyLevel);
    }
    if (m_TotalWeightingForDifficultyLevel != nullptr)
        Managed::ListClear(m_TotalWeightingForDifficultyLevel);
}

int32_t cSectionSet::GetNumItemsInSet()
{
    return SectionSetsListCount(m_Items);
}

// For totals {4, 6, 9}, index 1 gives 6 and index 7 gives the last, 9. A negative index or an
// empty list gives 1, so sets without totals are equally likely in a draw.
int32_t cSectionSet::GetTotalWeighting(int32_t difficulty)
{
    const int32_t count = SectionSetsListCount(m_TotalWeightingForDifficultyLevel);
    if (count == 0 || difficulty < 0)
        return 1;
    return SectionSetsListAt(m_TotalWeightingForDifficultyLevel, difficulty >= count ? count - 1 : difficulty);
}

void cSectionSet::RegisterManagedClass()
{
    using S = cSectionSet;
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cSectionSet", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_Items", &S::m_Items)
        .Field("m_CollectionTypes", &S::m_CollectionTypes)
        .Field("m_CollectionWeightingsForDifficultyLevel", &S::m_CollectionWeightingsForDifficultyLevel)
        .Field("m_SetDifficulty", &S::m_SetDifficulty)
        .Field("m_TotalWeightingForDifficultyLevel", &S::m_TotalWeightingForDifficultyLevel)
        .Field("m_SetName", &S::m_SetName)
        .Method<&S::AddItemToSet>("AddItemToSet")
        .Method<&S::ResetToDefault>("ResetToDefault")
        .Method<&S::GetSetName>("GetSetName")
        .Method<&S::GetNumItemsInSet>("GetNumItemsInSet")
        .Method<&S::GetSetDifficulty>("GetSetDifficulty")
        .Method<&S::GetItemsInSet>("GetItemsInSet")
        .Method<&S::GetTotalWeighting>("GetTotalWeighting")
        .Done();
}

// cSectionAfterTurn

cSectionAfterTurn::cSectionAfterTurn() : m_SectionSets(SectionSetsNewList<cSectionSet*>()) {}

// Gathers items by set name, so two "Set" elements with the same ID, section and place after the
// turn end up as one set. A new set is appended, and the list order is thus that of first
// appearance.
void cSectionAfterTurn::AddItemToSetSection(int32_t setDifficulty, Managed::StringObject* setName,
                                            Managed::StringObject* prefabName, Managed::StringObject* path,
                                            eSetObjectType setType, OrvexEngine::Vector3 pos)
{
    if (m_SectionSets == nullptr)
        m_SectionSets = SectionSetsNewList<cSectionSet*>();
    for (int32_t i = 0; i < m_SectionSets->m_Size; ++i)
    {
        cSectionSet* set = SectionSetsListAt(m_SectionSets, i);
        // The whole name has to match here, unlike in GetSetWithID, which accepts a part of it.
        if (set != nullptr && Managed::StringEquals(set->m_SetName, setName))
        {
            // The difficulty goes along with each item, so a later element of the same name
            // changes the difficulty of the items already in the set.
            set->AddItemToSet(setDifficulty, setName, prefabName, path, setType, pos);
            return;
        }
    }
    auto* set = static_cast<cSectionSet*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSectionSet>()));
    set->AddItemToSet(setDifficulty, setName, prefabName, path, setType, pos);
    Managed::ListAdd(m_SectionSets, &set);
}

// Finds the first set whose name contains the id: "A1" also matches "A10" if that was entered
// earlier. A null id finds nothing.
cSetItemList* cSectionAfterTurn::GetSetWithID(Managed::StringObject* setID)
{
    if (setID == nullptr)
        return nullptr;
    const std::string id = SectionSetsUtf8(setID);
    for (int32_t i = 0; i < SectionSetsListCount(m_SectionSets); ++i)
    {
        cSectionSet* set = SectionSetsListAt(m_SectionSets, i);
        if (set != nullptr && SectionSetsUtf8(set->m_SetName).find(id) != std::string::npos)
            return set->m_Items;
    }
    return nullptr;
}

void cSectionAfterTurn::RegisterManagedClass()
{
    using S = cSectionAfterTurn;
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cSectionAfterTurn", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_SectionSets", &S::m_SectionSets)
        .Method<&S::AddItemToSetSection>("AddItemToSetSection")
        .Method<&S::GetSetWithID>("GetSetWithID")
        .Done();
}

// cSectionNumber

cSectionNumber::cSectionNumber() : m_SectionAfterTurn(SectionSetsNewSlots<cSectionAfterTurn>(m_NumSectionsAfterTurn)) {}

// Expects the place after the turn counted from 0. An index outside the table is dropped without a
// message, so the warning has to come from the caller.
void cSectionNumber::AddItemToSet(int32_t, Managed::StringObject* setName, int32_t sectionAfterTurn,
                                  int32_t setDifficulty, Managed::StringObject* prefabName, Managed::StringObject* path,
                                  eSetObjectType setType, OrvexEngine::Vector3 pos)
{
    if (m_SectionAfterTurn == nullptr || sectionAfterTurn < 0 || sectionAfterTurn >= m_SectionAfterTurn->m_Length)
        return;
    // A reference to the array's slot, so the object created below is stored in the table and not
    // just in a local.
    cSectionAfterTurn*& slot = (*m_SectionAfterTurn)[sectionAfterTurn];
    if (slot == nullptr)
        slot = static_cast<cSectionAfterTurn*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSectionAfterTurn>()));
    slot->AddItemToSetSection(setDifficulty, setName, prefabName, path, setType, pos);
}

// Searches the places after the turn in ascending order, so a match in an earlier place hides
// later ones. A matching set whose item list is null does not end the search over places.
cSetItemList* cSectionNumber::GetSetWithID(Managed::StringObject* setID)
{
    for (int32_t i = 0; i < m_NumSectionsAfterTurn; ++i)
        if (cSectionAfterTurn* slot = SectionSetsSlot(m_SectionAfterTurn, i))
            if (cSetItemList* found = slot->GetSetWithID(setID))
                return found;
    return nullptr;
}

void cSectionNumber::RegisterManagedClass()
{
    using S = cSectionNumber;
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cSectionNumber", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_SectionAfterTurn", &S::m_SectionAfterTurn)
        .Method<&S::AddItemToSet>("AddItemToSet")
        .Method<&S::GetSetWithID>("GetSetWithID")
        .Done();
}

// cSectionSets

cSectionSets::cSectionSets()
    : m_SectionNumbers(SectionSetsNewSlots<cSectionNumber>(m_NumSections)),
      m_SectionOfTutorial(SectionSetsNewSlots<cSectionSet>(m_NumTutorialSections)),
      m_TransitionSection(SectionSetsNewSlots<cSectionSet>(m_NumTransitionSections))
{
}

// Enters the item in up to three tables independently: the section table, the tutorial table and
// the transition table. Each entry builds its own cSetItem. The section name is checked first, so
// a name that is too short raises even for an item meant for a tutorial slot alone.
void cSectionSets::AddItemToSetSection(cSectionSetManager*, Managed::StringObject* section, Managed::StringObject* setName,
                                       Managed::StringObject* prefabName, eSetObjectType setType, Managed::StringObject*,
                                       int32_t setDifficulty, int32_t sectionAfterTurn, int32_t tutorialSection,
                                       int32_t transitionSection, Managed::StringObject* path, Managed::StringObject*,
                                       OrvexEngine::Vector3 pos)
{
    // The section number is the name's last two characters; text that is no number is section 0.
    if (section == nullptr || section->m_Length < 2)
        Managed::RaiseFromName("System", "ArgumentOutOfRangeException",
                               "The section name needs at least two characters for its number.\nParameter name: startIndex");
    const std::string sectionText = SectionSetsUtf8(section);
    int32_t sectionNumber = 0;
    // "Jungle_07" gives "07" and so section 7, while "Jungle7" gives "e7", which is no number, and
    // so section 0. Numbers below ten therefore need the leading zero.
    if (!Managed::ParseInt32(sectionText.substr(sectionText.size() - 2).c_str(), sectionNumber))
        sectionNumber = 0;
    // An absent SectionAfterTurn arrives as -1 and skips this table without a warning. So do 0,
    // values above 9 and section numbers outside the table.
    if (sectionNumber >= 0 && sectionNumber < m_NumSections && sectionAfterTurn >= 1 && sectionAfterTurn <= 9)
    {
        // 8 and 9 pass the file's range but have no slot: refused rather than written past the table.
        if (sectionAfterTurn > cSectionNumber::m_NumSectionsAfterTurn)
            SectionSetsWarnOutOfRange(setName, "SectionAfterTurn", sectionAfterTurn, "1 to 7");
        else if (m_SectionNumbers != nullptr && sectionNumber < m_SectionNumbers->m_Length)
        {
            // Bound by reference, so that the new cSectionNumber lands in the table.
            cSectionNumber*& slot = (*m_SectionNumbers)[sectionNumber];
            if (slot == nullptr)
                slot = static_cast<cSectionNumber*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSectionNumber>()));
            // The file counts from 1 and the table from 0: SectionAfterTurn 7 goes to slot 6, the
            // last one.
            slot->AddItemToSet(sectionNumber, setName, sectionAfterTurn - 1, setDifficulty, prefabName, path, setType, pos);
        }
    }

    // Shared by the two flat tables. An index of -1 means the set does not belong there and passes
    // silently; other values outside the table are logged.
    auto enterInto = [&](Managed::Array<cSectionSet*>* slots, int32_t index, int32_t count, const char* element,
                         const char* range) {
        if (index == -1)
            return;
        // The index is held against the fixed count and the array's real length, because a stored
        // asset may bring a shorter array.
        if (slots == nullptr || index < 0 || index >= count || index >= slots->m_Length)
        {
            SectionSetsWarnOutOfRange(setName, element, index, range);
            return;
        }
        cSectionSet*& slot = (*slots)[index];
        if (slot == nullptr)
            slot = static_cast<cSectionSet*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSectionSet>()));
        // The difficulty is a fixed 1, as these tables are read by slot and their draws do not
        // compare it. Sets that share a slot are merged, and the slot keeps the name of the last
        // one.
        slot->AddItemToSet(1, setName, prefabName, path, setType, pos);
    };
    // The range texts are literals that appear in the warnings, so a change to either table size
    // has to be made in them too.
    enterInto(m_SectionOfTutorial, tutorialSection, m_NumTutorialSections, "TutorialSection", "0 to 39");
    enterInto(m_TransitionSection, transitionSection, m_NumTransitionSections, "TransitionSection", "0 to 4");
}

void cSectionSets::ResetToDefault()
{
    Init();
}

// Returns the tables to the state before the first item. Existing arrays are reused at the length
// they have; a new one is made only where the field is null. It has to run before a file is read
// again, or the new items would be added to the old sets.
void cSectionSets::Init()
{
    if (m_SectionNumbers == nullptr)
        m_SectionNumbers = SectionSetsNewSlots<cSectionNumber>(m_NumSections);
    if (m_SectionOfTutorial == nullptr)
        m_SectionOfTutorial = SectionSetsNewSlots<cSectionSet>(m_NumTutorialSections);
    if (m_TransitionSection == nullptr)
        m_TransitionSection = SectionSetsNewSlots<cSectionSet>(m_NumTransitionSections);
    // Dropping the slots leaves the old objects themselves unchanged, so an item list drawn
    // earlier from a section or tutorial set keeps its items.
    for (int32_t i = 0; i < m_SectionNumbers->m_Length; ++i)
        (*m_SectionNumbers)[i] = nullptr;
    for (int32_t i = 0; i < m_SectionOfTutorial->m_Length; ++i)
        (*m_SectionOfTutorial)[i] = nullptr;
    for (int32_t i = 0; i < m_TransitionSection->m_Length; ++i)
    {
        // Transition sets are emptied before they are dropped, so a list still held from
        // GetTransitionSection loses its items here.
        if (cSectionSet* set = (*m_TransitionSection)[i])
            set->ResetToDefault();
        (*m_TransitionSection)[i] = nullptr;
    }
}

// A check by log alone: it changes nothing and raises nothing. It covers the section table, not
// the tutorial and transition tables.
void cSectionSets::ConfirmAllSetsHaveItems()
{
    for (int32_t n = 0; n < m_NumSections; ++n)
    {
        cSectionNumber* number = SectionSetsSlot(m_SectionNumbers, n);
        if (number == nullptr)
            continue;
        for (int32_t k = 0; k < cSectionNumber::m_NumSectionsAfterTurn; ++k)
        {
            cSectionAfterTurn* afterTurn = SectionSetsSlot(number->m_SectionAfterTurn, k);
            if (afterTurn == nullptr)
                continue;
            for (int32_t i = 0; i < SectionSetsListCount(afterTurn->m_SectionSets); ++i)
            {
                cSectionSet* set = SectionSetsListAt(afterTurn->m_SectionSets, i);
                if (set == nullptr)
                    continue;
                const int32_t items = set->GetNumItemsInSet();
                const std::string name = SectionSetsUtf8(set->m_SetName);
                if (items > 0)
                    OrvexEngine::Debug::Log(
                        Managed::StringNew((std::to_string(items) + " items in set " + name).c_str()));
                else
                    OrvexEngine::Debug::LogError(Managed::StringNew(("Zero items in set " + name).c_str()));
            }
        }
    }
}

// Levels 1 and 2 give difficulty 1, levels 3 and 4 give 3, and levels from 5 up give 5. Sets
// stored with difficulty 2 or 4 therefore match no level. Level 0 and below come back unchanged.
int32_t cSectionSets::SetDifficultyForLevel(int32_t level)
{
    if (level <= 0)
        return level;
    if (level <= 2)
        return 1;
    if (level <= 4)
        return 3;
    return 5;
}

// Draws one set by weight among those of the slot whose difficulty equals the level's. Returns
// null for indices outside the table, an unused slot or no matching set, and then leaves
// chosenSetName untouched, so callers should test the result before using the name.
cSetItemList* cSectionSets::GetRandomSetForSection(int32_t sectionNum, int32_t sectionAfterTurn,
                                                   Managed::StringObject** chosenSetName)
{
    // Without a game manager the run's starting level.
    const cGameManager* game = cGameManager::GetInstance();
    const int32_t difficulty = SetDifficultyForLevel(game != nullptr ? game->m_DifficultyLevel : 1);
    if (sectionNum < 0 || sectionNum >= m_NumSections || sectionAfterTurn < 0 ||
        sectionAfterTurn >= cSectionNumber::m_NumSectionsAfterTurn)
        return nullptr;
    cSectionNumber* number = SectionSetsSlot(m_SectionNumbers, sectionNum);
    cSectionAfterTurn* slot = number != nullptr ? SectionSetsSlot(number->m_SectionAfterTurn, sectionAfterTurn) : nullptr;
    if (slot == nullptr)
        return nullptr;

    struct Record
    {
        // The position in the slot's list, which differs from the position in records as soon as a
        // set has been passed over.
        int32_t index;
        int32_t runningTotal;
    };
    std::vector<Record> records;
    int32_t total = 0;
    for (int32_t i = 0; i < SectionSetsListCount(slot->m_SectionSets); ++i)
    {
        cSectionSet* set = SectionSetsListAt(slot->m_SectionSets, i);
        // The difficulty has to be equal; there is no fallback to easier sets when none fits.
        if (set == nullptr || set->m_SetDifficulty != difficulty)
            continue;
        // Difficulties count from 1 and the totals from 0, so 1, 3 and 5 read the entries 0, 2 and
        // 4.
        total += set->GetTotalWeighting(difficulty - 1);
        records.push_back({i, total});
    }
    // With no matching set total is 0, but then records is empty too, and the loop below falls
    // through to null whatever r is.
    const int32_t r = OrvexEngine::Random::Range(0, total);
    for (const Record& record : records)
    {
        // Weights 2, 3 and 1 give running totals 2, 5 and 6. An r of 0 or 1 takes the first set, 2
        // to 4 the second and 5 the third. The comparison has to be strict, or an r of 2 would
        // still take the first. A set of weight 0 adds nothing to the total and is not picked.
        if (record.runningTotal > r)
        {
            cSectionSet* set = SectionSetsListAt(slot->m_SectionSets, record.index);
            *chosenSetName = set->m_SetName;
            return set->m_Items;
        }
    }
    return nullptr;
}

// Draws with equal chances among the transition sets that have items; the weightings play no part.
cSetItemList* cSectionSets::GetTransitionSection()
{
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < m_NumTransitionSections; ++i)
    {
        cSectionSet* set = SectionSetsSlot(m_TransitionSection, i);
        // The first unused slot ends the search, so the slots have to be filled from 0 without a
        // gap: with 0, 1 and 3 in use, slot 3 is not drawn.
        if (set == nullptr)
            break;
        // A set that exists but is empty is passed over without ending the search.
        if (set->GetNumItemsInSet() > 0)
            candidates.push_back(i);
    }
    if (candidates.empty())
        return nullptr;
    const int32_t pick = OrvexEngine::Random::Range(0, static_cast<int32_t>(candidates.size()));
    // The pick counts candidates, not slots: with slot 1 empty the candidates are {0, 2}, and pick
    // 1 means slot 2. The direct access is within bounds because the loop found a set in each slot
    // it listed.
    return (*m_TransitionSection)[candidates[static_cast<size_t>(pick)]]->m_Items;
}

// No draw here: the number names the slot directly, counted from 0 as in the file. An unused slot
// gives null, while a set without items gives its empty list.
cSetItemList* cSectionSets::GetTutorialSection(int32_t tutorialSection)
{
    if (tutorialSection < 0 || tutorialSection >= m_NumTutorialSections)
        return nullptr;
    cSectionSet* set = SectionSetsSlot(m_SectionOfTutorial, tutorialSection);
    return set != nullptr ? set->m_Items : nullptr;
}

// Goes through the sections in ascending order and returns the first partial match, so a more
// specific id is needed when names share a part. Tutorial and transition sets are not searched.
cSetItemList* cSectionSets::GetSetWithID(Managed::StringObject* setID)
{
    for (int32_t n = 0; n < m_NumSections; ++n)
        if (cSectionNumber* number = SectionSetsSlot(m_SectionNumbers, n))
            if (cSetItemList* found = number->GetSetWithID(setID))
                return found;
    return nullptr;
}

void cSectionSets::RegisterManagedClass()
{
    using S = cSectionSets;
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cSectionSets", Managed::ClassOf<OrvexEngine::ScriptableObject>())
        .Field("m_SectionNumbers", &S::m_SectionNumbers)
        .Field("m_SectionOfTutorial", &S::m_SectionOfTutorial)
        .Field("m_TransitionSection", &S::m_TransitionSection)
        .Method<&S::AddItemToSetSection>("AddItemToSetSection")
        .Method<&S::ResetToDefault>("ResetToDefault")
        .Method<&S::Init>("Init")
        .Method<&S::ConfirmAllSetsHaveItems>("ConfirmAllSetsHaveItems")
        .Method<&S::GetRandomSetForSection>("GetRandomSetForSection")
        .Method<&S::GetTransitionSection>("GetTransitionSection")
        .Method<&S::GetTutorialSection>("GetTutorialSection")
        .Method<&S::GetSetWithID>("GetSetWithID")
        .Done();
}

// cCollectionSetTypeWeighting

int32_t cCollectionSetTypeWeighting::GetWeighting(int32_t index)
{
    // An absent or empty table weighs 1, which keeps the type neutral and not excluded.
    if (m_Weighting == nullptr || m_Weighting->m_Length == 0)
        return 1;
    // Indices outside the table are moved to its nearest end: with {5, 8}, index -1 gives 5 and
    // index 6 gives 8. GetTotalWeighting differs here, as it answers 1 for a negative index.
    if (index < 0)
        return (*m_Weighting)[0];
    if (index >= m_Weighting->m_Length)
        return (*m_Weighting)[m_Weighting->m_Length - 1];
    return (*m_Weighting)[index];
}

void cCollectionSetTypeWeighting::RegisterManagedClass()
{
    using S = cCollectionSetTypeWeighting;
    // Registered as a plain serializable object without a base class, so its values are stored as
    // part of the component whose array holds it.
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cCollectionSetTypeWeighting", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_CollectionType", &S::m_CollectionType)
        .Field("m_Weighting", &S::m_Weighting)
        .Method<&S::GetWeighting>("GetWeighting")
        .Done();
}
