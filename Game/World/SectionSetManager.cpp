/*
 * Reads the set-list XML into the tables asset and forwards the run's draws to that asset. ReadXml
 * empties or creates the asset, then hands the "Set" elements under the root to ReadNode, which
 * walks down through groups to items and passes the set's values along as arguments. An item ends
 * in AddItemToSetSection of the asset, so m_SectionSets has to exist before ReadNode meets one.
 * The weighting and multiplier lookups work on the component's own arrays and do not touch the
 * asset. The helper classes at the end hold the same values on a prefab.
 */
#include "Game/World/SectionSetManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/XmlDocument.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
struct SetObjectTypeName
{
    const char* prefab;
    eSetObjectType type;
};
// The constructor enters these names in m_SetObjectTypes exactly as spelled here, so the capital O
// of the lane blocker is part of its key.
constexpr SetObjectTypeName kSetManagerObjectTypes[] = {
    {"collectable_gem_white", OBJECT_GEM},
    {"gadget", OBJECT_GADGET},
    {"obstacle_slide", OBJECT_SLIDE},
    {"obstacle_jump_over_01", OBJECT_JUMP_1},
    {"obstacle_jump_over_02", OBJECT_JUMP_2},
    {"obstacle_jump_over_03", OBJECT_JUMP_3},
    {"obstacle_jump_and_slide_sign", OBJECT_JUMP_AND_SLIDE},
    {"obstacle_slide_sign", OBJECT_SLIDE_SIGN},
    {"obstacle_destructible_crate", OBJECT_DESTRUCTIBLE_CRATE},
    {"Obstacle_lane_block_jungle", OBJECT_LANE_BLOCKER},
    {"daily_play_letter", OBJECT_DAILY_PLAY_LETTER},
};

// Gives empty text for a null string, so that paths and messages can be joined without a check at
// the call.
std::string SetManagerUtf8(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// Integers and decimals as the file writes them; text that does not parse is 0.
int32_t SetManagerInt(const std::string& text)
{
    int32_t value = 0;
    // The reset makes the result on failure independent of what the parser left in value.
    if (!Managed::ParseInt32(text.c_str(), value))
        value = 0;
    return value;
}

// Builds a message such as "Set list: a Group of set A1 has no PosY" and raises it as a
// FormatException. Callers carry on after the call as if the element were there, so this must not
// return.
[[noreturn]] void SetManagerMissing(const char* element, const char* owner, Managed::StringObject* setName)
{
    const std::string message =
        "Set list: a " + std::string(owner) + " of set " + SetManagerUtf8(setName) + " has no " + element;
    Managed::RaiseFromName("System", "FormatException", message.c_str());
}

// A required decimal: its absence stops the reading.
float SetManagerRequiredFloat(Managed::XmlNode* node, const char* element, const char* owner,
                              Managed::StringObject* setName, std::string& scratch)
{
    // An absent element raises, but one that is present with unreadable text counts as 0 and the
    // reading goes on.
    if (!node->ChildInnerText(element, scratch))
        SetManagerMissing(element, owner, setName);
    float value = 0.0f;
    if (!Managed::ParseSingleWithGroups(scratch.c_str(), value))
        value = 0.0f;
    return value;
}

// A required text: its absence stops the reading.
Managed::StringObject* SetManagerRequiredText(Managed::XmlNode* node, const char* element, const char* owner,
                                              Managed::StringObject* setName, std::string& scratch)
{
    if (!node->ChildInnerText(element, scratch))
        SetManagerMissing(element, owner, setName);
    return Managed::StringNew(scratch.c_str());
}

// The three reads are separate statements because C++ leaves the evaluation order of arguments
// open. This way PosX is the first to be reported when several are absent.
OrvexEngine::Vector3 SetManagerPosition(Managed::XmlNode* node, const char* owner, Managed::StringObject* setName,
                                        std::string& scratch)
{
    const float x = SetManagerRequiredFloat(node, "PosX", owner, setName, scratch);
    const float y = SetManagerRequiredFloat(node, "PosY", owner, setName, scratch);
    const float z = SetManagerRequiredFloat(node, "PosZ", owner, setName, scratch);
    return OrvexEngine::Vector3(x, y, z);
}

// The value in absent stands in for a missing element only. Present but unreadable text gives 0: a
// TutorialSection of "abc" becomes 0, which is a real slot, and not -1, which means none.
int32_t SetManagerOptionalInt(Managed::XmlNode* node, const char* element, int32_t absent, std::string& scratch)
{
    return node->ChildInnerText(element, scratch) ? SetManagerInt(scratch) : absent;
}
} // namespace

// Fills the name table from kSetManagerObjectTypes, boxing the enum values because the dictionary
// holds objects. The default location starts with a slash, which ReadXml depends on when it joins
// the path.
cSectionSetManager::cSectionSetManager()
    : m_SetObjectTypes(Managed::DictionaryNew()), m_XmlFileLocation(Managed::StringNew("/XMLs/setlist.xml"))
{
    for (const SetObjectTypeName& entry : kSetManagerObjectTypes)
        Managed::DictionarySet(m_SetObjectTypes, Managed::StringNew(entry.prefab),
                               Managed::Box(Managed::ClassOf<eSetObjectType>(), &entry.type));
}

// With m_LoadXMLOnStart off, the component keeps the tables of the asset it already refers to.
void cSectionSetManager::Awake()
{
    if (m_LoadXMLOnStart)
        ReadXml();
}

// The tables are emptied before the file is looked for, so a missing file, an absent root or a
// root without sets leaves them empty and does not keep the earlier content.
void cSectionSetManager::ReadXml()
{
    if (m_SectionSets)
        m_SectionSets->Init();
    else
        m_SectionSets = OrvexEngine::ScriptableObject::CreateInstance<cSectionSets>();

    // The two parts are joined without a separator, so m_XmlFileLocation has to begin with one.
    const std::string path = SetManagerUtf8(OrvexEngine::Application::get_dataPath()) + SetManagerUtf8(m_XmlFileLocation);
    std::error_code error;
    // The overload with an error code reports a failed lookup as false instead of throwing, so an
    // unreachable path ends in the logged error as well.
    if (!std::filesystem::is_regular_file(path, error))
    {
        const std::string message = "XML File can not be found in location " + SetManagerUtf8(m_XmlFileLocation);
        OrvexEngine::Debug::LogError(Managed::StringNew(message.c_str()));
        return;
    }

    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    document->Load(Managed::StringNew(path.c_str()));
    Managed::XmlNode* root = document->ChildElement("Sets");
    if (root == nullptr)
        return;
    // A root without sets ends as silently as a file without a root.
    if (root->ChildElement("Set") == nullptr)
        return;
    Managed::StringObject* empty = Managed::StringNew("");
    const OrvexEngine::Vector3 origin(0.0f, 0.0f, 0.0f);
    // Children of the root with another name are skipped. The arguments after the node are
    // starting values that a "Set" replaces with its own, apart from the offset, which stays at
    // the origin until a group sets one.
    for (Managed::XmlNode* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
        if (std::strcmp(child->ElementName(), "Set") == 0)
            ReadNode(child, origin, empty, empty, empty, 1, -1, -1, -1);
    OrvexEngine::Debug::Log(Managed::StringNew("Done Reading"));
}

// Hands out the asset the component itself keeps, not a separate one. A reading that ended early
// still yields an asset, with empty tables.
void cSectionSetManager::BuildAsset(cSectionSets** sectionSet)
{
    ReadXml();
    *sectionSet = m_SectionSets.Get();
}

// Recurses through "Set", "Group" and "Item" elements and ignores other names, which is why the
// loops can pass on children such as "ID" or "PosX" unfiltered. Values found on the way down
// travel in the parameters, so siblings do not affect one another.
void cSectionSetManager::ReadNode(Managed::XmlNode* node, OrvexEngine::Vector3 offset, Managed::StringObject* sectionName,
                                  Managed::StringObject* setName, Managed::StringObject* collectionTypes,
                                  int32_t setDifficulty, int32_t sectionAfterTurn, int32_t tutorialSection,
                                  int32_t transitionSection)
{
    const char* name = node != nullptr ? node->ElementName() : nullptr;
    if (name == nullptr)
        return;
    std::string text;
    if (std::strcmp(name, "Set") == 0)
    {
        std::string id;
        std::string section;
        // A set without an ID or a Section is skipped silently with everything in it, whereas an
        // incomplete group or item raises.
        if (!node->ChildInnerText("ID", id) || !node->ChildInnerText("Section", section))
            return;
        Managed::StringObject* setSection = Managed::StringNew(section.c_str());
        Managed::StringObject* setId = Managed::StringNew(id.c_str());
        // Read before text has held another element's value, so nothing left over can end up as
        // the collection types.
        node->ChildInnerText("CollectionTypes", text);
        Managed::StringObject* setCollections = Managed::StringNew(text.c_str());
        // Difficulty falls back to 1. The other three fall back to -1, which the tables asset
        // takes as "not in this table", so a set can be entered in several tables or in none.
        const int32_t difficulty = SetManagerOptionalInt(node, "Difficulty", 1, text);
        const int32_t afterTurn = SetManagerOptionalInt(node, "SectionAfterTurn", -1, text);
        const int32_t tutorial = SetManagerOptionalInt(node, "TutorialSection", -1, text);
        const int32_t transition = SetManagerOptionalInt(node, "TransitionSection", -1, text);
        for (Managed::XmlNode* child = node->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
            ReadNode(child, offset, setSection, setId, setCollections, difficulty, afterTurn, tutorial, transition);
    }
    else if (std::strcmp(name, "Group") == 0)
    {
        // A group's position is the set's: an outer group's does not add to it.
        const OrvexEngine::Vector3 groupOffset = SetManagerPosition(node, "Group", setName, text);
        for (Managed::XmlNode* child = node->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
            ReadNode(child, groupOffset, sectionName, setName, collectionTypes, setDifficulty, sectionAfterTurn,
                     tutorialSection, transitionSection);
    }
    else if (std::strcmp(name, "Item") == 0)
    {
        // The scratch text is overwritten by the next read, so the name is turned into a managed
        // string before Type and Path are read.
        Managed::StringObject* prefabName = SetManagerRequiredText(node, "Name", "Item", setName, text);
        const auto type = static_cast<eSetObjectType>(SetManagerOptionalInt(node, "Type", 0, text));
        Managed::StringObject* path = SetManagerRequiredText(node, "Path", "Item", setName, text);
        const OrvexEngine::Vector3 own = SetManagerPosition(node, "Item", setName, text);
        // An item at (1, 0, 5) in a group at (0, 0, 20) is stored at (1, 0, 25). An item directly
        // under a set of the root keeps its own position.
        const OrvexEngine::Vector3 position(offset.x + own.x, offset.y + own.y, offset.z + own.z);
        m_SectionSets->AddItemToSetSection(this, sectionName, setName, prefabName, type, collectionTypes, setDifficulty,
                                           sectionAfterTurn, tutorialSection, transitionSection, path, nullptr, position);
    }
}

// Here sectionAfterTurn counts from 0, while the file's SectionAfterTurn counts from 1: sets
// written with 1 are drawn with 0.
cSetItemList* cSectionSetManager::GetRandomSetForSection(int32_t sectionNum, int32_t sectionAfterTurn,
                                                         Managed::StringObject** chosenSet)
{
    return m_SectionSets ? m_SectionSets->GetRandomSetForSection(sectionNum, sectionAfterTurn, chosenSet) : nullptr;
}

cSetItemList* cSectionSetManager::GetTransitionSection()
{
    return m_SectionSets ? m_SectionSets->GetTransitionSection() : nullptr;
}

cSetItemList* cSectionSetManager::GetSectionOfTutorial(int32_t tutorialSection)
{
    return m_SectionSets ? m_SectionSets->GetTutorialSection(tutorialSection) : nullptr;
}

cSetItemList* cSectionSetManager::GetSetWithID(Managed::StringObject*)
{
    return nullptr;
}

// The first entry of the asked type decides, and later duplicates are not reached. A type without
// an entry weighs 0, but an entry with an empty table weighs 1, because GetWeighting then answers
// 1.
int32_t cSectionSetManager::GetWeightingForCollectionSetType(eCollectionType collectionType, int32_t difficulty)
{
    if (m_CollectionSetTypeWeightings == nullptr)
        return 0;
    for (int32_t i = 0; i < m_CollectionSetTypeWeightings->m_Length; ++i)
    {
        cCollectionSetTypeWeighting* entry = (*m_CollectionSetTypeWeightings)[i];
        if (entry != nullptr && entry->m_CollectionType == collectionType)
            return entry->GetWeighting(difficulty);
    }
    return 0;
}

// Takes the first entry's table as the measure for them all, so the tables should have equal
// lengths. No entries count as one weighting; a first entry that is null or has no table gives 0.
int32_t cSectionSetManager::GetNumDifficultyWeightings()
{
    if (m_CollectionSetTypeWeightings == nullptr || m_CollectionSetTypeWeightings->m_Length == 0)
        return 1;
    cCollectionSetTypeWeighting* first = (*m_CollectionSetTypeWeightings)[0];
    return first != nullptr && first->m_Weighting != nullptr ? first->m_Weighting->m_Length : 0;
}

// With four entries, level 3 gives entry 3, and levels 4 and 9 give entry 3 too. A table with a
// single entry gives that entry for all levels from 1 up.
float cSectionSetManager::GetDifficultyMultiplierForLevel(int32_t level)
{
    if (m_DifficultyMultipliers == nullptr || m_DifficultyMultipliers->m_Length == 0 || level < 1)
        return 1.0f;
    if (level >= m_DifficultyMultipliers->m_Length)
        return (*m_DifficultyMultipliers)[m_DifficultyMultipliers->m_Length - 1];
    return (*m_DifficultyMultipliers)[level];
}

void cSectionSetManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cSectionSetManager;
    // m_SetObjectTypes is kept out of the stored data because the constructor fills it for each
    // new component.
    ClassBuilder<M>(kGameAssemblyFileName, "", "cSectionSetManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SetObjectTypes", &M::m_SetObjectTypes, kFieldNotSerialized)
        .Field("m_CollectionSetTypeWeightings", &M::m_CollectionSetTypeWeightings)
        .Field("m_DifficultyMultipliers", &M::m_DifficultyMultipliers)
        .Field("m_XmlFileLocation", &M::m_XmlFileLocation)
        .Field("m_SectionSets", &M::m_SectionSets)
        .Field("m_blockHigherLevelSets", &M::m_blockHigherLevelSets)
        .Field("m_bBaseWeightingsOnSetDifficulty", &M::m_bBaseWeightingsOnSetDifficulty)
        .Field("m_WriteDebugLog", &M::m_WriteDebugLog)
        .Field("debugLogWriter", &M::debugLogWriter, kFieldPrivate | kFieldNotSerialized)
        .Field("m_LoadXMLOnStart", &M::m_LoadXMLOnStart)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::ReadXml>("ReadXml")
        .Method<&M::BuildAsset>("BuildAsset")
        .Method<&M::ReadNode>("ReadNode")
        .Method<&M::get_WriteLog>("get_WriteLog")
        .Method<&M::GetRandomSetForSection>("GetRandomSetForSection")
        .Method<&M::GetTransitionSection>("GetTransitionSection")
        .Method<&M::GetSectionOfTutorial>("GetSectionOfTutorial")
        .Method<&M::GetSetWithID>("GetSetWithID")
        .Method<&M::GetWeightingForCollectionSetType>("GetWeightingForCollectionSetType")
        .Method<&M::GetNumDifficultyWeightings>("GetNumDifficultyWeightings")
        .Method<&M::GetDifficultyMultiplierForLevel>("GetDifficultyMultiplierForLevel")
        .Done();
}

cSectionSetHelperList::cSectionSetHelperList() : m_SectionName(Managed::StringNew("")) {}

void cSectionSetHelperList::RegisterManagedClass()
{
    using S = cSectionSetHelperList;
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cSectionSetHelperList", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_SectionName", &S::m_SectionName)
        .Field("m_SectionInt", &S::m_SectionInt)
        .Done();
}

// Both lists start empty and not null. The number fields start at the values ReadNode uses for
// absent elements, so an untouched helper describes the same set as a file entry without them.
cSectionSetHelper::cSectionSetHelper()
    : m_SetsInSections(static_cast<Managed::List<cSectionSetHelperList*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cSectionSetHelperList*>>(), 0))),
      m_CollectionTypes(static_cast<Managed::List<eCollectionType>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<eCollectionType>>(), 0)))
{
}

// Appends without looking for an equal entry, so adding the same section twice gives two entries.
// The list is created again if it has become null.
void cSectionSetHelper::AddToList(Managed::StringObject* sectionName, int32_t sectionInt)
{
    auto* entry = static_cast<cSectionSetHelperList*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSectionSetHelperList>()));
    entry->m_SectionName = sectionName;
    entry->m_SectionInt = sectionInt;
    if (m_SetsInSections == nullptr)
        m_SetsInSections = static_cast<Managed::List<cSectionSetHelperList*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<cSectionSetHelperList*>>(), 0));
    // ListAdd takes the address of the element, hence the pointer to the local pointer.
    Managed::ListAdd(m_SetsInSections, &entry);
}

// Types numbered 2 and 5 give "2,5". A null list gives the same empty text as an empty one.
Managed::StringObject* cSectionSetHelper::ConvertCollectionTypesToString()
{
    std::string text;
    const int32_t count = m_CollectionTypes != nullptr ? m_CollectionTypes->m_Size : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ",";
        // Reads the element as its number, which relies on eCollectionType being 32 bits wide.
        text += std::to_string(*static_cast<int32_t*>(Managed::ListElementAddress(m_CollectionTypes, i)));
    }
    return Managed::StringNew(text.c_str());
}

void cSectionSetHelper::RegisterManagedClass()
{
    using S = cSectionSetHelper;
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cSectionSetHelper", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SetsInSections", &S::m_SetsInSections)
        .Field("m_CollectionTypes", &S::m_CollectionTypes)
        .Field("m_SetDifficulty", &S::m_SetDifficulty)
        .Field("m_SetSectionAfterTurn", &S::m_SetSectionAfterTurn)
        .Field("m_TutorialSection", &S::m_TutorialSection)
        .Field("m_TransitionSection", &S::m_TransitionSection)
        .Method<&S::AddToList>("AddToList")
        .Method<&S::ConvertCollectionTypesToString>("ConvertCollectionTypesToString")
        .Done();
}
