/*
 * Keeps the lookup tables that turn tag and layer names into indices and back, plus the ordered
 * list of sorting layers, and moves them to and from serialized data. Loading starts from
 * ResetDefaults, which registers the built-in names, and then adds the stored user names through
 * the same register functions. Those functions keep the first entry, so the reset has to come
 * first. FinishSortingLayers closes each load by locating the default sorting layer, from which
 * sorting indices are measured. Script tag names are resolved against the same tables, with an
 * exception for an unknown name.
 */
#include "Runtime/ObjectModel/TagManager.h"

#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

#include <cassert>
#include <type_traits>

namespace
{
struct BuiltinName
{
    int index;
    const char* name;
};

// Registration order matters: "Player" (6) comes after "GameController" (7).
constexpr BuiltinName kBuiltinTags[] = {{0, "Untagged"},   {1, "Respawn"},        {2, "Finish"},
                                        {3, "EditorOnly"}, {5, "MainCamera"},     {7, "GameController"},
                                        {6, "Player"}};
// Indices 3, 6 and 7 have no name here and stay unnamed after a load, because stored layers are
// registered from index 8 on.
constexpr BuiltinName kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};

constexpr TransferMetaFlags kNameListFlags = TransferMetaFlags(0x800);
// Data of version 1 holds one named field per layer; version 2 holds a single list. Only the safe
// read tells them apart.
constexpr int kTagManagerVersion = 2;
} // namespace

// The name has any length, so the stream is aligned after it before the ID is transferred.
template <class TransferFunction> void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(uniqueID, "uniqueID");
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(SortingLayerEntry)

ORVEX_IMPLEMENT_OBJECT_CLASS(TagManager)

TagManager::TagManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

TagManager::~TagManager() = default;

// Clears both directions of each table before registering, since a leftover name or index would
// make the built-in registration lose to it and log a message.
void TagManager::ResetDefaults()
{
    m_TagNameToIndex.clear();
    m_TagIndexToName.clear();
    m_LayerNameToIndex.clear();
    for (std::string& name : m_LayerNames)
        name.clear();

    m_SortingLayers.clear();
    m_SortingLayers.push_back(SortingLayerEntry{"Default", 0});
    m_DefaultSortingLayer = 0;

    for (const BuiltinName& tag : kBuiltinTags)
        RegisterTag(tag.index, tag.name);
    for (const BuiltinName& layer : kBuiltinLayers)
        RegisterLayer(layer.index, layer.name);
}

// The two maps are filled independently. If "Enemy" is registered at 20000 and again at 20001,
// both indices give "Enemy", but the name keeps giving 20000.
void TagManager::RegisterTag(int index, const std::string& name)
{
    // The first registration of a name or index wins; later ones are reported.
    if (!m_TagNameToIndex.insert({name, index}).second && !name.empty())
    {
        const std::string message = "Default GameObject Tag: " + name + " already registered";
        LogMessage(message.c_str(), 0, "", 83, kLogPlain, GetInstanceID());
    }
    if (!m_TagIndexToName.insert({index, name}).second)
    {
        const std::string message = "Default GameObject Tag for name: " + name + " already registered";
        LogMessage(message.c_str(), 0, "", 86, kLogPlain, GetInstanceID());
    }
}

// The index is checked only by the assert, so callers must pass 0 to 31. Repeated empty names are
// not reported, because many layers may be unnamed.
void TagManager::RegisterLayer(int index, const std::string& name)
{
    assert(index >= 0 && index < kLayerCount);
    if (!m_LayerNameToIndex.insert({name, index}).second && !name.empty())
    {
        const std::string message = "Default GameObject BitMask: " + name + " already registered";
        LogMessage(message.c_str(), 0, "", 93, kLogPlain, GetInstanceID());
    }
    if (!m_LayerNames[index].empty())
    {
        const std::string message = "Default GameObject BitMask for name: " + name + " already registered";
        LogMessage(message.c_str(), 0, "", 98, kLogPlain, GetInstanceID());
        return;
    }
    m_LayerNames[index] = name;
}

int TagManager::StringToTag(const std::string& name) const
{
    const auto it = m_TagNameToIndex.find(name);
    return it == m_TagNameToIndex.end() ? -1 : it->second;
}

std::string TagManager::TagToString(int index) const
{
    const auto it = m_TagIndexToName.find(index);
    return it == m_TagIndexToName.end() ? std::string() : it->second;
}

int TagManager::StringToLayer(const std::string& name) const
{
    const auto it = m_LayerNameToIndex.find(name);
    return it == m_LayerNameToIndex.end() ? -1 : it->second;
}

std::string TagManager::LayerToString(unsigned int index) const
{
    // A negative index converted to unsigned becomes very large, so this one test rejects it too.
    if (index >= unsigned(kLayerCount))
    {
        LogMessage("Layer index out of bounds", 0, "", 290, kLogError, 0);
        return std::string();
    }
    return m_LayerNames[index];
}

// With the list A (ID 5), Default (ID 0), B (ID 9) the default sits at position 1, so A gives -1,
// Default 0 and B 1. An unknown ID therefore sorts like the default layer.
int TagManager::SortingLayerIndexFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return int(i) - m_DefaultSortingLayer;
    return 0;
}

void TagManager::AddDefaultSortingLayerIfMissing()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.uniqueID == 0)
            return;
    // Inserting at the front moves the other layers up by one, so they all end up with positive
    // relative indices.
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{"Default", 0});
    m_DefaultSortingLayer = 0;
}

// Empty names use up no index: "A", "", "B" become 20000 and 20001. A tag's index thus depends on
// its place among the non-empty names.
void TagManager::RegisterStoredTags(const std::vector<std::string>& tags)
{
    int next = kFirstUserTag;
    for (const std::string& name : tags)
        if (!name.empty())
            RegisterTag(next++, name);
}

void TagManager::RegisterStoredLayers(const std::vector<std::string>& layers)
{
    // Built-in layer names never come from the file. A short list leaves the missing user layers
    // unnamed, exactly like stored empty names; names past the 32nd have no layer.
    static const std::string kUnnamed;
    // The list is indexed by layer number, so its first eight entries are skipped. A list of ten
    // names fills layers 8 and 9 and leaves 10 to 31 unnamed.
    for (int i = kFirstUserLayer; i < kLayerCount; ++i)
        RegisterLayer(i, size_t(i) < layers.size() ? layers[size_t(i)] : kUnnamed);
}

// The default's position is not serialized, so it is searched for again after each load. This must
// follow the insertion, which guarantees that an entry with ID 0 exists.
void TagManager::FinishSortingLayers()
{
    AddDefaultSortingLayerIfMissing();
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayer = int(i);
            break;
        }
}

template <class TransferFunction> void TagManager::TransferWrite(TransferFunction& transfer)
{
    std::vector<std::string> tags;
    // The map is ordered by index, so the user tags come out in ascending order without the
    // built-in ones, and reading them back numbers them in the same order.
    for (auto it = m_TagIndexToName.lower_bound(kFirstUserTag);
         it != m_TagIndexToName.end() && it->first <= kLastUserTag; ++it)
        tags.push_back(it->second);
    // All 32 names are written, built-in and empty ones included, so that list position equals
    // layer index.
    std::vector<std::string> layers(m_LayerNames, m_LayerNames + kLayerCount);
    transfer.Transfer(tags, "tags", kNameListFlags);
    transfer.Transfer(layers, "layers", kNameListFlags);
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
}

// Reads the fields in the order TransferWrite writes them, and takes each as present.
template <class TransferFunction> void TagManager::TransferStreamReadImpl(TransferFunction& transfer)
{
    ResetDefaults();
    std::vector<std::string> tags;
    transfer.Transfer(tags, "tags", kNameListFlags);
    RegisterStoredTags(tags);
    std::vector<std::string> layers;
    transfer.Transfer(layers, "layers", kNameListFlags);
    RegisterStoredLayers(layers);
    // Drops the entry from ResetDefaults so that the stored list alone decides order and content.
    m_SortingLayers.clear();
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    FinishSortingLayers();
}

// Any field may be absent here, so each result is used only after DidReadLastField confirms it;
// otherwise the defaults stay.
void TagManager::TransferSafeReadImpl(SafeReadTransfer& transfer)
{
    ResetDefaults();
    transfer.SetVersion(kTagManagerVersion);

    std::vector<std::string> tags;
    transfer.Transfer(tags, "tags", kNameListFlags);
    if (transfer.DidReadLastField())
        RegisterStoredTags(tags);

    if (transfer.IsOldVersion(1))
    {
        // The field names run from "Builtin Layer 0" to "Builtin Layer 7", then "User Layer 8" to
        // "User Layer 31". Built-in fields are read but not registered.
        for (int i = 0; i < kLayerCount; ++i)
        {
            const std::string field =
                FormatString(i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
            std::string name;
            transfer.Transfer(name, field.c_str());
            if (i >= kFirstUserLayer && transfer.DidReadLastField())
                RegisterLayer(i, name);
        }
    }
    else
    {
        std::vector<std::string> layers;
        transfer.Transfer(layers, "layers", kNameListFlags);
        if (transfer.DidReadLastField())
            RegisterStoredLayers(layers);
    }

    // Reading into a local list keeps the default entry in place when the field is missing.
    std::vector<SortingLayerEntry> sortingLayers;
    transfer.Transfer(sortingLayers, "m_SortingLayers");
    if (transfer.DidReadLastField())
        m_SortingLayers = sortingLayers;
    FinishSortingLayers();
}

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        TransferSafeReadImpl(transfer);
    else
    {
        transfer.SetVersion(kTagManagerVersion);
        if constexpr (std::is_same_v<TransferFunction, StreamReadTransfer> ||
                      std::is_same_v<TransferFunction, StreamReadSwappedTransfer>)
            TransferStreamReadImpl(transfer);
        else if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
            return; // no references
        else
            TransferWrite(transfer);
    }
}

ORVEX_IMPLEMENT_TRANSFER(TagManager)

TagManager* GetTagManager()
{
    return static_cast<TagManager*>(ManagerPtrByIndex(kManagerIndexTagManager));
}

int TagFromStringChecked(ScriptingStringPtr name)
{
    if (name == nullptr)
        RaiseNullReferenceExceptionFormat("Tag: tag name is null.");
    const std::string text = ScriptingStringToCpp(name);
    const TagManager* manager = GetTagManager();
    // Without a tag manager every name counts as undefined and ends in the exception below.
    const int tag = manager != nullptr ? manager->StringToTag(text) : -1;
    if (tag == -1)
        RaiseOrvexException("Tag: %s is not defined.", text.c_str());
    return tag;
}
