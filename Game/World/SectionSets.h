#pragma once
// The set list's tables: which named sets of pickups and obstacles may fill which track section
// (by section number and by the straight after the last turn), and the tutorial's and transition
// pieces' own slots. The reader (cSectionSetManager) fills them from the set-list file, or a scene
// brings them as a stored asset; during a run they are only read, by the weighted draws here.

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

struct cSectionSetManager;

// The values are the set-list file's "Type" numbers.
enum eSetObjectType : int32_t
{
    OBJECT_NONE = -1,
    OBJECT_GEM = 0,
    OBJECT_GADGET = 1,
    OBJECT_SLIDE = 2,
    OBJECT_JUMP_1 = 3,
    OBJECT_JUMP_2 = 4,
    OBJECT_JUMP_3 = 5,
    OBJECT_JUMP_AND_SLIDE = 6,
    OBJECT_SLIDE_SIGN = 7,
    OBJECT_DESTRUCTIBLE_CRATE = 8,
    OBJECT_LANE_BLOCKER = 9,
    OBJECT_DAILY_PLAY_LETTER = 10,
};
void RegisterManagedClass(eSetObjectType*);

enum eCollectionType : int32_t
{
    COLLECTION_3_GEMS = 0,
    COLLECTION_OVER_4_GEMS = 1,
    COLLECTION_EMPTY_JUMPS = 2,
    COLLECTION_OBSTACLE_FALLING = 3,
    COLLECTION_BARRELS = 4,
    COLLECTION_COUNT = 5,
};
void RegisterManagedClass(eCollectionType*);

// One placed object of a set, relative to the section.
struct cSetItem : Managed::ObjectHeader
{
    Managed::StringObject* m_PrefabName;
    Managed::StringObject* m_PrefabPath;
    OrvexEngine::Vector3 m_Position{0.0f, 0.0f, 0.0f};
    eSetObjectType m_SetObjectType = OBJECT_GEM;

    cSetItem();

    void BuildSetItem(Managed::StringObject* name, Managed::StringObject* path, eSetObjectType setType,
                      OrvexEngine::Vector3 pos);
    void BuildSetItem(Managed::StringObject* name, Managed::StringObject* path, eSetObjectType setType, float posX,
                      float posY, float posZ);
    void GetPrefabDetails(Managed::StringObject** prefabName, Managed::StringObject** path, OrvexEngine::Vector3* pos);
    Managed::StringObject* GetPrefabName() { return m_PrefabName; }
    Managed::StringObject* GetPrefabPath() { return m_PrefabPath; }
    OrvexEngine::Vector3 GetPrefabPos() { return m_Position; }
    eSetObjectType GetSetObjectType() { return m_SetObjectType; }
    // path + "/" + name
    Managed::StringObject* GetPrefabPathAndName();

    static void RegisterManagedClass();
};

using cSetItemList = Managed::List<cSetItem*>;

// One named set.
struct cSectionSet : Managed::ObjectHeader
{
    cSetItemList* m_Items;
    Managed::List<eCollectionType>* m_CollectionTypes;
    Managed::List<Managed::List<int32_t>*>* m_CollectionWeightingsForDifficultyLevel;
    int32_t m_SetDifficulty = 1;
    // Per difficulty index; empty (every weight 1) for a set read from the file.
    Managed::List<int32_t>* m_TotalWeightingForDifficultyLevel;
    Managed::StringObject* m_SetName;

    cSectionSet();

    // Appends an item; the set's difficulty and name become the given ones (the last item decides).
    void AddItemToSet(int32_t setDifficulty, Managed::StringObject* setName, Managed::StringObject* prefabname,
                      Managed::StringObject* path, eSetObjectType setType, OrvexEngine::Vector3 pos);
    void ResetToDefault();
    Managed::StringObject* GetSetName() { return m_SetName; }
    int32_t GetNumItemsInSet();
    int32_t GetSetDifficulty() { return m_SetDifficulty; }
    // The list itself, not a copy.
    cSetItemList* GetItemsInSet() { return m_Items; }
    // 1 when there are no stored weights or the index is negative; the last weight beyond the end.
    int32_t GetTotalWeighting(int32_t difficulty);

    static void RegisterManagedClass();
};

// The sets of one straight after a turn, in order of first appearance; names unique in the list.
struct cSectionAfterTurn : Managed::ObjectHeader
{
    Managed::List<cSectionSet*>* m_SectionSets;

    cSectionAfterTurn();

    void AddItemToSetSection(int32_t setDifficulty, Managed::StringObject* setName, Managed::StringObject* prefabName,
                             Managed::StringObject* path, eSetObjectType setType, OrvexEngine::Vector3 pos);
    // The first set whose name contains the text, or null.
    cSetItemList* GetSetWithID(Managed::StringObject* setID);

    static void RegisterManagedClass();
};

// One section number's after-turn slots (slot k: the k+1-th straight after a turn).
struct cSectionNumber : Managed::ObjectHeader
{
    static constexpr int32_t m_NumSectionsAfterTurn = 7;

    Managed::Array<cSectionAfterTurn*>* m_SectionAfterTurn;

    cSectionNumber();

    // sectionAfterTurn is the slot index 0 to 6 (the caller checks it); sectionNumber is unused.
    void AddItemToSet(int32_t sectionNumber, Managed::StringObject* setName, int32_t sectionAfterTurn,
                      int32_t setDifficulty, Managed::StringObject* prefabName, Managed::StringObject* path,
                      eSetObjectType setType, OrvexEngine::Vector3 pos);
    cSetItemList* GetSetWithID(Managed::StringObject* setID);

    static void RegisterManagedClass();
};

// The tables asset.
struct cSectionSets : OrvexEngine::ScriptableObject
{
    static constexpr int32_t m_NumSections = 20;
    static constexpr int32_t m_NumTutorialSections = 40;
    static constexpr int32_t m_NumTransitionSections = 5;

    Managed::Array<cSectionNumber*>* m_SectionNumbers;
    Managed::Array<cSectionSet*>* m_SectionOfTutorial;
    Managed::Array<cSectionSet*>* m_TransitionSection;

    cSectionSets();

    // Enters one item into every table its values name. sectionSetManager, collectionTypes and
    // tag are not used.
    void AddItemToSetSection(cSectionSetManager* sectionSetManager, Managed::StringObject* section,
                             Managed::StringObject* setName, Managed::StringObject* prefabName,
                             eSetObjectType setType, Managed::StringObject* collectionTypes, int32_t setDifficulty,
                             int32_t sectionAfterTurn, int32_t tutorialSection, int32_t transitionSection,
                             Managed::StringObject* path, Managed::StringObject* tag, OrvexEngine::Vector3 pos);
    void ResetToDefault();
    // Empties every slot of the three tables (a transition set is reset first).
    void Init();
    // Logs each section set's item count; a set without items is an error.
    void ConfirmAllSetsHaveItems();

    // The weighted draw for a section number and after-turn slot index at the game's difficulty;
    // null when nothing matches (chosenSetName then keeps its value).
    cSetItemList* GetRandomSetForSection(int32_t sectionNum, int32_t sectionAfterTurn,
                                         Managed::StringObject** chosenSetName);
    // A uniform draw among the transition sets with items up to the first empty slot.
    cSetItemList* GetTransitionSection();
    cSetItemList* GetTutorialSection(int32_t tutorialSection);
    cSetItemList* GetSetWithID(Managed::StringObject* setID);

    // The set difficulty drawn at a game difficulty level (2 and 4 are never drawn).
    static int32_t SetDifficultyForLevel(int32_t level);

    static void RegisterManagedClass();
};

// A collection type's weights per difficulty index (scene data).
struct cCollectionSetTypeWeighting : Managed::ObjectHeader
{
    eCollectionType m_CollectionType = COLLECTION_3_GEMS;
    Managed::Array<int32_t>* m_Weighting = nullptr;

    // 1 when there are no weights; entry 0 below the start, the last entry beyond the end.
    int32_t GetWeighting(int32_t index);

    static void RegisterManagedClass();
};
