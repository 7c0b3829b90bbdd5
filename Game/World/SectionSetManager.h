#pragma once
// cSectionSetManager: the set list's component, on the sections manager's object. At wake (when
// m_LoadXMLOnStart is set) it reads the set-list file "<data folder>/XMLs/setlist.xml" into its
// tables asset; during a run it answers the sections' draws. cSectionSetHelper is the authoring
// component a set's prefab carries, holding the values the file's "Set" element holds.

#include "Game/World/SectionSets.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace Managed
{
struct DictionaryObject;
struct XmlNode;
}

struct cSectionSetManager : OrvexEngine::MonoBehaviour
{
    // Prefab name -> eSetObjectType (boxed); the reader does not consult it.
    Managed::DictionaryObject* m_SetObjectTypes;
    Managed::Array<cCollectionSetTypeWeighting*>* m_CollectionSetTypeWeightings = nullptr;
    Managed::Array<float>* m_DifficultyMultipliers = nullptr;
    Managed::StringObject* m_XmlFileLocation;
    OrvexEngine::Ref<cSectionSets> m_SectionSets;
    bool m_blockHigherLevelSets = true;
    bool m_bBaseWeightingsOnSetDifficulty = true;
    bool m_WriteDebugLog = false;
    Managed::ObjectHeader* debugLogWriter = nullptr; // a text writer, never set
    bool m_LoadXMLOnStart = false;

    cSectionSetManager();

    void Awake();
    // Rebuilds the tables from the file. A missing file is logged; a malformed document raises the
    // XML exception and an incomplete item or group a format exception, keeping the sets entered
    // before it.
    void ReadXml();
    void BuildAsset(cSectionSets** sectionSet);
    void ReadNode(Managed::XmlNode* node, OrvexEngine::Vector3 offset, Managed::StringObject* sectionName,
                  Managed::StringObject* setName, Managed::StringObject* collectionTypes, int32_t setDifficulty,
                  int32_t sectionAfterTurn, int32_t tutorialSection, int32_t transitionSection);

    bool get_WriteLog() { return m_WriteDebugLog; }

    // The draws, forwarded to the tables; null without tables.
    cSetItemList* GetRandomSetForSection(int32_t sectionNum, int32_t sectionAfterTurn, Managed::StringObject** chosenSet);
    cSetItemList* GetTransitionSection();
    cSetItemList* GetSectionOfTutorial(int32_t tutorialSection);
    // Sets are not picked by name here: always null.
    cSetItemList* GetSetWithID(Managed::StringObject* setID);

    // The scene's weighting tables.
    int32_t GetWeightingForCollectionSetType(eCollectionType collectionType, int32_t difficulty);
    int32_t GetNumDifficultyWeightings();
    // 1 for an empty table or a level below 1, the last entry at or beyond the end, else entry
    // `level` (entry 0 is never returned).
    float GetDifficultyMultiplierForLevel(int32_t level);

    static void RegisterManagedClass();
};

struct cSectionSetHelperList : Managed::ObjectHeader
{
    Managed::StringObject* m_SectionName;
    int32_t m_SectionInt = 0;

    cSectionSetHelperList();

    static void RegisterManagedClass();
};

struct cSectionSetHelper : OrvexEngine::MonoBehaviour
{
    Managed::List<cSectionSetHelperList*>* m_SetsInSections;
    Managed::List<eCollectionType>* m_CollectionTypes;
    int32_t m_SetDifficulty = 1;
    int32_t m_SetSectionAfterTurn = -1;
    int32_t m_TutorialSection = -1;
    int32_t m_TransitionSection = -1;

    cSectionSetHelper();

    void AddToList(Managed::StringObject* sectionName, int32_t sectionInt);
    // The collection types' numbers in list order joined by ",".
    Managed::StringObject* ConvertCollectionTypesToString();

    static void RegisterManagedClass();
};
