#pragma once
// GameObject (class ID 1): a named, layered, tagged container owning an ordered list of components.
// Its first component is its Transform (or RectTransform) once loaded and consistent. Activation
// passes walk the Transform hierarchy children first and awake the newly active components through
// an after-load queue; engine messages are dispatched over the list with one bit test per component.

#include "Runtime/ObjectModel/ConstantString.h"
#include "Runtime/ObjectModel/EditorExtension.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cassert>
#include <cstdint>
#include <vector>

class AfterLoadQueue;
class Component;
class GameObject;
class Transform;

// One entry of the component list: the class ID as stored (repaired on load) and the component.
// 16 bytes here: the pointer is 8 bytes wide.
struct ComponentPair
{
    int32_t classID;
    Component* component;
};

// A node of an active-game-object list (circular, with a sentinel head whose owner is null).
struct GameObjectListNode
{
    GameObjectListNode* prev = nullptr;
    GameObjectListNode* next = nullptr;
    GameObject* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }
};

class GameObject : public EditorExtension
{
    ORVEX_OBJECT_CLASS(GameObject, EditorExtension, 1, false)
    ORVEX_DECLARE_TRANSFER
public:
    using Container = dynamic_array<ComponentPair>;
    static constexpr uint8_t kActiveCacheUnknown = 255;

    GameObject(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GameObject() override;

    // Updates the message-interest mask, then relinks the object by its active state.
    void AfterLoad(int mode) override;
    // Repairs a loaded list: duplicates, unloadable and foreign components, class IDs, back
    // references, and exactly one Transform at index 0.
    void CheckConsistency() override;
    // Layer 0, tag 0.
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Also gives every component the same hide flags.
    void SetHideFlags(int value) override;

    // Component list.
    int GetComponentCount() const { return int(m_Component.size()); }
    // May be null only inside load-time repair.
    Component* GetComponentPtrAtIndex(int index) const { return m_Component[size_t(index)].component; }
    Component& GetComponentAtIndex(int index) const;
    int GetComponentClassIDAtIndex(int index) const { return m_Component[size_t(index)].classID; }
    Container& GetComponentContainerInternal() { return m_Component; }
    const Container& GetComponentContainerInternal() const { return m_Component; }
    // Appends, gives the hide flags, sets the back reference, AfterLoad (8 when active in hierarchy,
    // else 0), OnDidAddComponent, mask update.
    void AddComponentEntry(Component& component);
    // Appends and sets the back reference, nothing else (hidden engine objects).
    void AddComponentEntryQuiet(Component& component);
    // Removes the pair, clears the back reference, OnDidRemoveComponent, mask update.
    void RemoveComponentAtIndex(int index);
    // -1 when absent.
    int GetComponentIndex(const Component* component) const;
    // ComponentOfExactClass: the first whose stored class ID equals classID.
    Component* QueryComponentExactClass(int classID) const;
    // ComponentOfClass: the first whose stored class derives from classID.
    Component* QueryComponentByClassID(int classID) const;
    template <class T> T* QueryComponent() const { return static_cast<T*>(QueryComponentByClassID(T::kClassID)); }
    template <class T> T& GetComponent() const
    {
        T* found = QueryComponent<T>();
        assert(found != nullptr);
        return *found;
    }
    // TransformOfGameObject: the first pair of class 4 or 224.
    Transform* QueryTransform() const;
    Transform& GetTransform() const;
    int CountDerivedComponents(int classID) const;
    // The first component (list order) derived from any class registered as conflicting with
    // classID; null when none is registered.
    Component* FirstComponentDerivedFromAny(int classID) const;

    // Activation.
    bool IsActive() const { return m_IsActive; }
    // GameObjectActiveCheck: active in hierarchy, cached.
    bool IsActiveInHierarchy() const;
    // Own switch on here and on every ancestor; no cache, no persistent test.
    bool IsSelfAndParentsActive() const;
    void Activate();
    void Deactivate(int mode = 0);
    // 1 activates; anything else deactivates with mode 0.
    void SetActiveState(int state);
    void ActivateAwakeRecursively(int mode);
    // One activation pass over this object and its descendants; collects awakes into queue.
    void ChangeActiveState(int mode, AfterLoadQueue& queue);
    // After a parent change: a fresh pass unless the cache was never filled.
    void RefreshActiveState();
    uint8_t GetActiveCacheInternal() const { return m_ActiveCache; }
    // Loading and tests only: the raw switch without a pass.
    void SetActiveInternal(bool active) { m_IsActive = active; }
    bool IsActivating() const { return m_IsActivating != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }

    // Layer and tag.
    uint32_t GetLayer() const { return m_Layer; }
    // 32 or more is refused with an error; otherwise stores it and sends OnLayersChanged.
    void SetLayer(int layer);
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    uint16_t GetTag() const { return m_Tag; }
    // Stores the tag, relinks the object and sends OnLayersChanged.
    void SetTag(uint16_t tag);
    // Layer, tag, switch and name; the other's cache back to unknown.
    void CopySettingsTo(GameObject& other) const;

    // Messages.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    void SendMessage(const MessageIdentifier& message);
    bool WillHandleMessage(const MessageIdentifier& message) const;
    int GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateMessageInterest();

    // Sets the destroying mark and calls WillDestroy on every component in list order.
    void WillDestroyGameObject();

    // Transform uniqueness: newWins decides which of two kinds survives, allowOnPersistent lets
    // persistent objects be merged. True when exactly one transform was found.
    bool EnsureSingleTransform(bool newWins, bool allowOnPersistent);

    const GameObjectListNode& GetActiveListNodeInternal() const { return m_ActiveListNode; }


private:
    void LinkToActiveList();
    void UnlinkFromActiveList();
    void RemovePairAt(int index);
    int32_t PairInstanceID(size_t index) const;
    // The number of transforms found (EnsureSingleTransform's walk).
    int EnsureSingleTransformCounted(bool newWins, bool allowOnPersistent);

    Container m_Component;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    bool m_IsActive = false;
    mutable uint8_t m_ActiveCache = kActiveCacheUnknown;
    uint8_t m_IsDestroying = 0;
    uint8_t m_IsActivating = 0;
    int32_t m_SupportedMessages = 0;
    ConstantString m_Name;
    GameObjectListNode m_ActiveListNode;
    // The instance IDs the last read named, per pair, for the load-time repair; empty otherwise.
    dynamic_array<int32_t> m_LoadedComponentIDs;
};

// Active-game-object lists: 0 holds the active tagged objects, 1 the active untagged ones.
const GameObjectListNode& GetActiveGameObjectList(int list);
// The first active object of list 0 with the tag (tag 0 is never found).
GameObject* FindGameObjectWithTag(uint16_t tag);
void FindGameObjectsWithTag(uint16_t tag, std::vector<GameObject*>& out);
// Among active objects tagged 5, the Camera of the first whose Camera is enabled.
Component* FindMainCamera();

// Message handler table.
void CreateMessageHandlerTable();
void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int parameterType);
void RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler, CanHandleMessageFunction canHandle);
// Merges base-class records and hands them to the registry; once, after all classes registered.
void BuildMessageHandlerTable();
// Start-up's class set-up, in its order: every registered class, the message table, the classes'
// initialize and post-initialize callbacks (they register handlers), then the handler table.
void RegisterAllClassesAndMessages();
MessageHandler& GetMessageHandlerTable();
// Dispatch to one object by the class ID in its flags word.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);

// The classes a class conflicts with (the component-rule tables install the query).
using ConflictingClassesQuery = void (*)(int classID, std::vector<int32_t>& out);
void SetConflictingClassesQuery(ConflictingClassesQuery query);
// How EnsureSingleTransform adds a missing Transform (the unchecked add); the default produces one,
// resets it and adds it with AddComponentEntry.
using AddTransformFunction = Component* (*)(GameObject& gameObject);
void SetAddTransformFunction(AddTransformFunction function);

// Class callbacks of class 1: create and free the active lists.
void GameObjectInitializeClass();
void GameObjectCleanupClass();
