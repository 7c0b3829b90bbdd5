#include "Runtime/ObjectModel/GameObject.h"

#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

ORVEX_IMPLEMENT_OBJECT_CLASS(GameObject)

namespace
{
constexpr uint16_t kMainCameraTag = 5;
constexpr int kAwakeMode = 8;

bool IsTransformClass(int classID)
{
    return classID == kTransformClassID || classID == kRectTransformClassID;
}

bool IsValidClassID(int classID)
{
    return classID >= 0 && classID < kClassIDCount;
}

// Two circular lists with sentinel heads: 0 the active tagged objects, 1 the active untagged ones.
struct ActiveGameObjectLists
{
    GameObjectListNode heads[2];
};

ActiveGameObjectLists* s_ActiveLists = nullptr;
const GameObjectListNode kEmptyListHead{};

ConflictingClassesQuery s_ConflictingClassesQuery = nullptr;
AddTransformFunction s_AddTransformFunction = nullptr;

std::vector<MessageHandlerClassRecord>* s_ClassRecords = nullptr;
int s_HighestComponentClassID = -1;

void Unlink(GameObjectListNode& node)
{
    if (!node.IsLinked())
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = nullptr;
    node.next = nullptr;
}

void AppendTo(GameObjectListNode& head, GameObjectListNode& node)
{
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

Component* DefaultAddTransform(GameObject& gameObject)
{
    Object* produced = Object::Produce(kTransformClassID, 0, gameObject.GetMemoryLabel(), kCreateObjectDefault);
    if (produced == nullptr || !produced->IsDerivedFromClassID(Component::kClassID))
        return nullptr;
    Component* transform = static_cast<Component*>(produced);
    transform->Reset();
    gameObject.AddComponentEntry(*transform);
    return transform;
}

std::string ClassNameOrUnknown(int classID)
{
    return IsValidClassID(classID) ? ClassNameOfID(classID) : std::string();
}

// Moves source's place in the hierarchy and its children to target; with copyValues the target
// also takes the local values and announces them.
void MergeTransformInto(Transform& source, Transform& target, bool copyValues)
{
    Transform* father = source.GetParent();
    if (father != nullptr)
    {
        if (target.GetParent() != nullptr)
            father->RemoveChildEntry(&source);
        else
        {
            Transform** entry = father->FindChildEntry(&source);
            if (entry != father->GetChildrenInternal().end())
                *entry = &target;
            target.SetFatherInternal(father);
        }
    }
    source.SetFatherInternal(nullptr);

    Transform::TransformList& sourceChildren = source.GetChildrenInternal();
    Transform::TransformList& targetChildren = target.GetChildrenInternal();
    for (size_t i = 0; i < sourceChildren.size(); ++i)
    {
        Transform* child = sourceChildren[i];
        if (child == nullptr || child == &target)
            continue;
        if (std::find(targetChildren.begin(), targetChildren.end(), child) == targetChildren.end())
            targetChildren.push_back(child);
        child->SetFatherInternal(&target);
    }
    sourceChildren.clear();

    if (copyValues)
    {
        target.SetLocalTRS(source.GetLocalPosition(), source.GetLocalRotation(), source.GetLocalScale());
        target.SendTransformChanged(kChangePosition | kChangeRotation | kChangeScale);
    }
}

bool DispatchReady(const MessageIdentifier& message, const MessageHandler*& handler)
{
    handler = GetMessageHandlerPtr();
    return handler != nullptr && message.messageID >= 0 && message.messageID < handler->GetMessageCount();
}
} // namespace

GameObject::GameObject(MemLabelIdentifier label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label)
{
    m_ActiveListNode.owner = this;
}

GameObject::~GameObject()
{
    // Destruction unlinks first; this only keeps a missed unlink from leaving a dangling node.
    UnlinkFromActiveList();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Create(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(int value)
{
    Super::SetHideFlags(value);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            component->SetHideFlags(value);
    }
}

void GameObject::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    UpdateMessageInterest();
    if (IsActiveInHierarchy())
        LinkToActiveList();
    else
        UnlinkFromActiveList();
}

// ---- component list ------------------------------------------------------------------------------

Component& GameObject::GetComponentAtIndex(int index) const
{
    Component* component = GetComponentPtrAtIndex(index);
    assert(component != nullptr);
    return *component;
}

void GameObject::AddComponentEntry(Component& component)
{
    m_Component.push_back(ComponentPair{component.GetClassID(), &component});
    component.SetHideFlags(GetHideFlags());
    component.SetGameObjectInternal(this);
    component.AfterLoad(IsActiveInHierarchy() ? kAwakeMode : 0);
    MessageData data;
    data.type = Component::kClassID;
    data.data = reinterpret_cast<intptr_t>(&component);
    SendMessage(kDidAddComponent, data);
    UpdateMessageInterest();
}

void GameObject::AddComponentEntryQuiet(Component& component)
{
    m_Component.push_back(ComponentPair{component.GetClassID(), &component});
    component.SetGameObjectInternal(this);
}

void GameObject::RemovePairAt(int index)
{
    assert(index >= 0 && size_t(index) < m_Component.size());
    ComponentPair* pairs = m_Component.data();
    const size_t tail = m_Component.size() - size_t(index) - 1;
    if (tail != 0)
        std::memmove(pairs + index, pairs + index + 1, tail * sizeof(ComponentPair));
    m_Component.pop_back();
    // The load-time repair's record of stored IDs stays parallel to the pairs.
    if (size_t(index) < m_LoadedComponentIDs.size())
    {
        int32_t* ids = m_LoadedComponentIDs.data();
        std::memmove(ids + index, ids + index + 1, (m_LoadedComponentIDs.size() - size_t(index) - 1) * sizeof(int32_t));
        m_LoadedComponentIDs.pop_back();
    }
}

int32_t GameObject::PairInstanceID(size_t index) const
{
    // A pair whose component is not in memory is known by the ID its read named.
    if (const Component* component = m_Component[index].component)
        return component->GetInstanceID();
    return index < m_LoadedComponentIDs.size() ? m_LoadedComponentIDs[index] : 0;
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Component[size_t(index)].component;
    RemovePairAt(index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    MessageData data;
    data.type = Component::kClassID;
    data.data = reinterpret_cast<intptr_t>(component);
    SendMessage(kDidRemoveComponent, data);
    UpdateMessageInterest();
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return int(i);
    }
    return -1;
}

Component* GameObject::QueryComponentExactClass(int classID) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.classID == classID)
            return pair.component;
    }
    return nullptr;
}

Component* GameObject::QueryComponentByClassID(int classID) const
{
    if (!IsValidClassID(classID))
        return nullptr;
    for (const ComponentPair& pair : m_Component)
    {
        if (IsValidClassID(pair.classID) && IsDerivedFrom(pair.classID, classID))
            return pair.component;
    }
    return nullptr;
}

Transform* GameObject::QueryTransform() const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (IsTransformClass(pair.classID))
            return static_cast<Transform*>(pair.component);
    }
    return nullptr;
}

Transform& GameObject::GetTransform() const
{
    Transform* transform = QueryTransform();
    assert(transform != nullptr);
    return *transform;
}

int GameObject::CountDerivedComponents(int classID) const
{
    if (!IsValidClassID(classID))
        return 0;
    int count = 0;
    for (const ComponentPair& pair : m_Component)
    {
        if (IsValidClassID(pair.classID) && IsDerivedFrom(pair.classID, classID))
            ++count;
    }
    return count;
}

Component* GameObject::FirstComponentDerivedFromAny(int classID) const
{
    if (s_ConflictingClassesQuery == nullptr)
        return nullptr;
    std::vector<int32_t> conflicting;
    s_ConflictingClassesQuery(classID, conflicting);
    if (conflicting.empty())
        return nullptr;
    for (const ComponentPair& pair : m_Component)
    {
        if (!IsValidClassID(pair.classID))
            continue;
        for (int32_t candidate : conflicting)
        {
            if (IsValidClassID(candidate) && IsDerivedFrom(pair.classID, candidate))
                return pair.component;
        }
    }
    return nullptr;
}

// ---- activation ----------------------------------------------------------------------------------

bool GameObject::IsActiveInHierarchy() const
{
    if (m_ActiveCache != kActiveCacheUnknown)
        return m_ActiveCache != 0;
    bool result = m_IsActive && !IsPersistent();
    m_ActiveCache = result ? 1 : 0;
    Transform* transform = nullptr;
    for (const ComponentPair& pair : m_Component)
    {
        if (IsTransformClass(pair.classID))
        {
            transform = static_cast<Transform*>(pair.component);
            break;
        }
    }
    if (transform == nullptr || transform->GetParent() == nullptr)
        return result;
    if (!result)
        return false;
    GameObject* parent = transform->GetParent()->GetGameObjectPtr();
    if (parent != nullptr)
        result = parent->IsActiveInHierarchy();
    m_ActiveCache = result ? 1 : 0;
    return result;
}

bool GameObject::IsSelfAndParentsActive() const
{
    for (const GameObject* gameObject = this; gameObject != nullptr;)
    {
        if (!gameObject->m_IsActive)
            return false;
        Transform* transform = gameObject->QueryTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            return true;
        gameObject = transform->GetParent()->GetGameObjectPtr();
    }
    return true;
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    m_IsActive = true;
    ActivateAwakeRecursively(0);
}

void GameObject::Deactivate(int mode)
{
    if (IsActiveInHierarchy())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(mode);
    }
    else
        m_IsActive = false;
}

void GameObject::SetActiveState(int state)
{
    if (state == 1)
        Activate();
    else
        Deactivate(0);
}

void GameObject::ActivateAwakeRecursively(int mode)
{
    AfterLoadQueue queue(kMemTempAlloc);
    ChangeActiveState(mode, queue);
    queue.AfterLoadAll(kAwakeMode, false);
}

void GameObject::ChangeActiveState(int mode, AfterLoadQueue& queue)
{
    if (m_IsActivating)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_IsActivating = 1;

    bool changed;
    bool nowActive;
    if (m_ActiveCache == kActiveCacheUnknown)
    {
        nowActive = IsActiveInHierarchy();
        changed = true;
    }
    else
    {
        const bool wasActive = m_ActiveCache != 0;
        m_ActiveCache = kActiveCacheUnknown;
        nowActive = IsActiveInHierarchy();
        changed = wasActive != nowActive;
    }

    // Children first, so the deepest objects finish before their parents. A handler may shrink the
    // child list: stop at the smaller of the first count and the current one.
    if (Transform* transform = QueryTransform())
    {
        const size_t firstCount = transform->GetChildrenCount();
        for (size_t i = 0; i < std::min(firstCount, transform->GetChildrenCount()); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->ChangeActiveState(mode, queue);
        }
    }

    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            if (nowActive)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
                component->Deactivate(mode);
        }
    }

    if (nowActive)
        LinkToActiveList();
    else
        UnlinkFromActiveList();
    m_IsActivating = 0;
}

void GameObject::RefreshActiveState()
{
    if (m_ActiveCache != kActiveCacheUnknown)
        ActivateAwakeRecursively(0);
}

// ---- layer, tag, active lists --------------------------------------------------------------------

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer >= 32)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = uint32_t(layer);
    SendMessage(kLayersChanged);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // Always to the tail, also within one list: among objects of a tag, the one tagged last is
    // found last.
    if (m_ActiveListNode.IsLinked())
        LinkToActiveList();
    SendMessage(kLayersChanged);
}

void GameObject::CopySettingsTo(GameObject& other) const
{
    other.m_Layer = m_Layer;
    other.m_Tag = m_Tag;
    other.m_IsActive = m_IsActive;
    other.SetName(GetName());
    other.m_ActiveCache = kActiveCacheUnknown;
}

void GameObject::LinkToActiveList()
{
    if (s_ActiveLists == nullptr)
        return;
    Unlink(m_ActiveListNode);
    AppendTo(s_ActiveLists->heads[m_Tag != 0 ? 0 : 1], m_ActiveListNode);
}

void GameObject::UnlinkFromActiveList()
{
    Unlink(m_ActiveListNode);
}

const GameObjectListNode& GetActiveGameObjectList(int list)
{
    assert(list == 0 || list == 1);
    return s_ActiveLists != nullptr ? s_ActiveLists->heads[list] : kEmptyListHead;
}

GameObject* FindGameObjectWithTag(uint16_t tag)
{
    if (tag == 0 || s_ActiveLists == nullptr)
        return nullptr;
    const GameObjectListNode& head = s_ActiveLists->heads[0];
    for (const GameObjectListNode* node = head.next; node != &head; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            return node->owner;
    }
    return nullptr;
}

void FindGameObjectsWithTag(uint16_t tag, std::vector<GameObject*>& out)
{
    if (tag == 0 || s_ActiveLists == nullptr)
        return;
    const GameObjectListNode& head = s_ActiveLists->heads[0];
    for (const GameObjectListNode* node = head.next; node != &head; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            out.push_back(node->owner);
    }
}

Component* FindMainCamera()
{
    if (s_ActiveLists == nullptr)
        return nullptr;
    const GameObjectListNode& head = s_ActiveLists->heads[0];
    for (const GameObjectListNode* node = head.next; node != &head; node = node->next)
    {
        if (node->owner->GetTag() != kMainCameraTag)
            continue;
        Component* camera = node->owner->QueryComponentExactClass(kCameraClassID);
        if (camera != nullptr && camera->IsDerivedFromClassID(kBehaviourClassID) &&
            static_cast<Behaviour*>(camera)->GetEnabled())
            return camera;
    }
    return nullptr;
}

void GameObjectInitializeClass()
{
    if (s_ActiveLists != nullptr)
        return;
    s_ActiveLists = ORVEX_NEW(ActiveGameObjectLists, kMemBaseObject);
    for (GameObjectListNode& head : s_ActiveLists->heads)
    {
        head.prev = &head;
        head.next = &head;
        head.owner = nullptr;
    }
}

void GameObjectCleanupClass()
{
    if (s_ActiveLists != nullptr)
    {
        for (GameObjectListNode& head : s_ActiveLists->heads)
        {
            while (head.next != &head)
                Unlink(*head.next);
        }
        ORVEX_DELETE(s_ActiveLists, kMemBaseObject);
        s_ActiveLists = nullptr;
    }
    delete s_ClassRecords;
    s_ClassRecords = nullptr;
    s_HighestComponentClassID = -1;
    CleanupMessageHandlers();
}

void SetConflictingClassesQuery(ConflictingClassesQuery query)
{
    s_ConflictingClassesQuery = query;
}

void SetAddTransformFunction(AddTransformFunction function)
{
    s_AddTransformFunction = function;
}

// ---- messages ------------------------------------------------------------------------------------

void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler* handler = nullptr;
    if (!DispatchReady(message, handler))
        return;
    const int messageIndex = message.messageID;
    // The count is re-read after every call: handlers may add or remove components.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair pair = m_Component[i];
        if (pair.component == nullptr || pair.classID < 0 || pair.classID >= handler->GetClassCount())
            continue;
        if (handler->HasMessageBit(pair.classID, messageIndex))
            handler->HandleMessage(pair.component, pair.classID, messageIndex, data);
    }
}

void GameObject::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessage(message, data);
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message) const
{
    const MessageHandler* handler = nullptr;
    if (!DispatchReady(message, handler))
        return false;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair pair = m_Component[i];
        if (pair.component == nullptr || pair.classID < 0 || pair.classID >= handler->GetClassCount())
            continue;
        if (handler->HasMessageBit(pair.classID, message.messageID) &&
            handler->WillHandleMessageForClass(pair.component, pair.classID, message.messageID))
            return true;
    }
    return false;
}

void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler* handler = nullptr;
    if (!DispatchReady(message, handler))
        return;
    const int classID = object.GetCachedClassID();
    if (classID < 0 || classID >= handler->GetClassCount())
        return;
    if (handler->HasMessageBit(classID, message.messageID))
        handler->HandleMessage(&object, classID, message.messageID, data);
}

void GameObject::UpdateMessageInterest()
{
    const int oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    int mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            mask |= component->GetMessageInterest();
    }
    m_SupportedMessages = mask;
    if (mask == oldMask || m_Component.empty())
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            component->SetMessageInterest(mask);
    }
}

void GameObject::WillDestroyGameObject()
{
    m_IsDestroying = 1;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            component->WillDestroy();
    }
}

static int HighestComponentClassID()
{
    if (s_HighestComponentClassID < 0)
    {
        std::vector<int32_t> derived;
        FindAllDerivedClasses(Component::kClassID, derived, false);
        s_HighestComponentClassID = derived.empty() ? Component::kClassID : derived.back();
    }
    return s_HighestComponentClassID;
}

static MessageHandlerClassRecord& ClassRecordFor(int classID)
{
    assert(IsValidClassID(classID));
    if (s_ClassRecords == nullptr)
        s_ClassRecords = new std::vector<MessageHandlerClassRecord>();
    const size_t needed = size_t(std::max(classID, HighestComponentClassID())) + 1;
    if (s_ClassRecords->size() < needed)
        s_ClassRecords->resize(needed);
    return (*s_ClassRecords)[size_t(classID)];
}

void CreateMessageHandlerTable()
{
    if (GetMessageHandlerPtr() == nullptr)
        InitializeMessageHandlers();
    delete s_ClassRecords;
    s_ClassRecords = new std::vector<MessageHandlerClassRecord>();
    s_HighestComponentClassID = -1;
}

void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int parameterType)
{
    assert(message.messageID >= 0 && "messages are indexed before handlers register");
    MessageHandler::RegisterMessageCallback(ClassRecordFor(classID), message.messageID, handler, parameterType);
}

void RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler, CanHandleMessageFunction canHandle)
{
    MessageHandler::RegisterAllMessagesCallback(ClassRecordFor(classID), handler, canHandle);
}

void BuildMessageHandlerTable()
{
    if (GetMessageHandlerPtr() == nullptr)
        InitializeMessageHandlers();
    if (s_ClassRecords == nullptr)
        s_ClassRecords = new std::vector<MessageHandlerClassRecord>();
    int highest = -1;
    for (int classID = 0; classID < kClassIDCount; ++classID)
    {
        if (ClassInfoById(classID) != nullptr)
            highest = classID;
    }
    std::vector<MessageHandlerClassRecord>& records = *s_ClassRecords;
    records.resize(size_t(highest + 1 > 0 ? highest + 1 : 1));
    // Bases are merged from the nearest up, so a class's own handler wins over every base's.
    for (int classID = 0; classID <= highest; ++classID)
    {
        if (ClassInfoById(classID) == nullptr)
            continue;
        for (int base = SuperClassIDOf(classID); base > 0; base = SuperClassIDOf(base))
            MessageHandler::MergeParentCallbacks(records[size_t(classID)], records[size_t(base)]);
    }
    GetMessageHandler().InitializeClasses(records);
    delete s_ClassRecords;
    s_ClassRecords = nullptr;
}

MessageHandler& GetMessageHandlerTable()
{
    return GetMessageHandler();
}

// ---- consistency ---------------------------------------------------------------------------------

bool GameObject::EnsureSingleTransform(bool newWins, bool allowOnPersistent)
{
    return EnsureSingleTransformCounted(newWins, allowOnPersistent) == 1;
}

int GameObject::EnsureSingleTransformCounted(bool newWins, bool allowOnPersistent)
{
    int found = 0;
    int keptIndex = -1;
    bool copiedValues = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        const ComponentPair pair = m_Component[i];
        if (pair.component == nullptr || !IsTransformClass(pair.classID))
        {
            ++i;
            continue;
        }
        ++found;
        if (keptIndex < 0)
        {
            keptIndex = int(i);
            ++i;
            continue;
        }
        if (!allowOnPersistent && IsPersistent())
            return found;

        Transform* kept = static_cast<Transform*>(m_Component[size_t(keptIndex)].component);
        Transform* other = static_cast<Transform*>(pair.component);
        const bool sameClass = kept->GetClassID() == other->GetClassID();
        if (sameClass || copiedValues || (kept->GetClassID() == kRectTransformClassID && !newWins))
        {
            const bool copy = !sameClass && !copiedValues;
            MergeTransformInto(*other, *kept, copy);
            copiedValues = copiedValues || copy;
            RemovePairAt(int(i));
            other->SetGameObjectInternal(nullptr);
            DestroySingleObject(other);
        }
        else
        {
            MergeTransformInto(*kept, *other, true);
            copiedValues = true;
            RemovePairAt(keptIndex);
            kept->SetGameObjectInternal(nullptr);
            DestroySingleObject(kept);
            // The removal moved the other transform down to i - 1; the walk goes on at i.
            keptIndex = int(i) - 1;
        }
    }

    if (found == 0)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        Component* added = (s_AddTransformFunction != nullptr ? s_AddTransformFunction : &DefaultAddTransform)(*this);
        keptIndex = added != nullptr ? GetComponentIndex(added) : -1;
    }
    if (keptIndex > 0)
        std::swap(m_Component[0], m_Component[size_t(keptIndex)]);
    return found;
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    char buffer[1024];

    // 1. Later pairs naming the same component instance.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int32_t id = PairInstanceID(i);
        for (size_t j = i + 1; j < m_Component.size();)
        {
            const int32_t other = PairInstanceID(j);
            if (other != id)
            {
                ++j;
                continue;
            }
            std::snprintf(buffer, sizeof(buffer),
                          "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                          GetClassName(), GetName(), ClassNameOrUnknown(m_Component[j].classID).c_str());
            ErrorStringObject(buffer, GetInstanceID());
            RemovePairAt(int(j));
        }
    }

    // 2. References that name a component which is neither in memory nor loadable.
    for (size_t i = 0; i < m_Component.size();)
    {
        const int32_t storedID = i < m_LoadedComponentIDs.size() ? m_LoadedComponentIDs[i] : 0;
        if (m_Component[i].component != nullptr || storedID == 0)
        {
            ++i;
            continue;
        }
        Object* loaded = PPtrDereference(storedID);
        if (loaded != nullptr && loaded->IsDerivedFromClassID(Component::kClassID))
        {
            m_Component[i].component = static_cast<Component*>(loaded);
            ++i;
            continue;
        }
        const int classID = m_Component[i].classID;
        if (classID == kUnsupportedClassID)
        {
            // A class this runtime does not register: forget its file identity quietly.
            DestroyObjectWithInstanceID(storedID);
        }
        else
        {
            std::snprintf(buffer, sizeof(buffer), "Component %s could not be loaded when loading game object. Cleaning up!",
                          ClassNameOrUnknown(classID).c_str());
            ErrorStringObject(buffer, GetInstanceID());
        }
        RemovePairAt(int(i));
    }
    m_LoadedComponentIDs.clear();

    // 3. The stored class IDs follow the components.
    for (ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            pair.classID = pair.component->GetClassID();
    }

    // 4. Back references.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component != nullptr && component->GetGameObjectPtr() == this)
        {
            ++i;
            continue;
        }
        if (component != nullptr && component->GetGameObjectPtr() == nullptr)
        {
            const std::string message =
                std::string("Component (") + component->GetClassName() + ") has a broken GameObject reference. Fixing!";
            ErrorStringObject(message.c_str(), GetInstanceID());
            component->SetGameObjectInternal(this);
            ++i;
            continue;
        }
        const std::string className =
            component != nullptr ? std::string(component->GetClassName()) : ClassNameOrUnknown(m_Component[i].classID);
        const std::string message = "Failed to load component (" + className + ")! Removing it!";
        ErrorStringObject(message.c_str(), GetInstanceID());
        if (component != nullptr)
            component->SetHideFlags(61);
        RemovePairAt(int(i));
    }

    // 5. Exactly one transform, first.
    if (EnsureSingleTransformCounted(false, false) > 1)
    {
        if (IsPersistent())
            ErrorStringObject("Prefab has multiple Transform components! Removing them automatically would not be safe.",
                              GetInstanceID());
        else
            ErrorStringObject("GameObject has multiple Transform components! Merged into single one.", GetInstanceID());
    }
}

// ---- serialized form -----------------------------------------------------------------------------

namespace
{
constexpr TransferMetaFlags kComponentListFlags = TransferMetaFlags(0x10041);

using StoredComponentList = std::vector<std::pair<SInt32, PPtr<Component>>>;

} // namespace

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);

    if ((transfer.GetFlags() & kIsCloningObject) == 0)
    {
        StoredComponentList stored;
        stored.reserve(m_Component.size());
        for (const ComponentPair& pair : m_Component)
            stored.emplace_back(pair.classID,
                                PPtr<Component>(pair.component != nullptr ? pair.component->GetInstanceID() : 0));
        transfer.Transfer(stored, "m_Component", kComponentListFlags);

        bool rebuild = false;
        if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
            rebuild = transfer.IsReadingPPtr();
        else if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            rebuild = transfer.DidReadLastField();
        else
            rebuild = transfer.IsReading();
        if (rebuild)
        {
            m_Component.clear();
            m_LoadedComponentIDs.clear();
            m_Component.reserve(stored.size());
            for (const auto& entry : stored)
            {
                const SInt32 id = entry.second.GetInstanceID();
                m_Component.push_back(
                    ComponentPair{entry.first, ResolveReferenceOnReadAs<Component>(id, transfer.GetFlags())});
                m_LoadedComponentIDs.push_back(id);
            }
        }
    }

    transfer.Transfer(m_Layer, "m_Layer");

    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // a name holds no references
    }
    else if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        std::string name;
        transfer.Transfer(name, "m_Name");
        if (transfer.DidReadLastField())
            m_Name.Create(name.c_str(), GetMemoryLabel());
    }
    else if constexpr (std::is_same_v<TransferFunction, StreamReadTransfer> ||
                       std::is_same_v<TransferFunction, StreamReadSwappedTransfer>)
    {
        std::string name;
        transfer.Transfer(name, "m_Name");
        m_Name.Create(name.c_str(), GetMemoryLabel());
    }
    else
    {
        std::string name = m_Name.c_str();
        transfer.Transfer(name, "m_Name");
    }

    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");

    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Files from before version 4 kept prefab objects switched off by default.
        if (transfer.IsVersionAtMost(3) && IsPersistent())
            m_IsActive = true;
    }
}

ORVEX_IMPLEMENT_TRANSFER(GameObject)

void RegisterAllClassesAndMessages()
{
    RegisterAllClasses();
    CreateMessageHandlerTable();
    CallInitializeClassCallbacks();
    CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}
