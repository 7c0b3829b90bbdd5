#pragma once
// GUILayer (class 92): on a camera's game object it makes that camera draw the registered GUI
// elements after the scene, and answers which element lies under a screen position. The one
// GUIElementRegistry lives from the class's initialisation to its clean-up; it keeps instance IDs
// only (an element is looked up again each use) and a queue of changes that the next GUI layer
// render applies, so a hit test sees the set as the last render left it. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class GUIElement;
class MemoryPool;

// Hands the registry set's nodes out of a fixed-size pool.
template <typename T> class GUIElementPoolAllocator
{
public:
    using value_type = T;
    explicit GUIElementPoolAllocator(MemoryPool* pool) : m_Pool(pool) {}
    template <typename U> GUIElementPoolAllocator(const GUIElementPoolAllocator<U>& other) : m_Pool(other.m_Pool) {}
    T* allocate(size_t count);
    void deallocate(T* block, size_t count);
    template <typename U> bool operator==(const GUIElementPoolAllocator<U>& other) const { return m_Pool == other.m_Pool; }
    template <typename U> bool operator!=(const GUIElementPoolAllocator<U>& other) const { return m_Pool != other.m_Pool; }
    MemoryPool* m_Pool;
};

class GUIElementRegistry
{
public:
    using ElementSet = std::set<int32_t, std::less<int32_t>, GUIElementPoolAllocator<int32_t>>;
    struct Change
    {
        bool add;
        int32_t instanceID;
    };

    GUIElementRegistry();
    ~GUIElementRegistry();

    void QueueChange(bool add, int32_t instanceID) { m_Pending.push_back(Change{add, instanceID}); }
    // Applies the queue in arrival order and empties it.
    void ApplyPendingChanges();
    const ElementSet& GetElements() const { return m_Elements; }
    const std::vector<Change>& GetPendingChanges() const { return m_Pending; }

private:
    std::unique_ptr<MemoryPool> m_Pool;
    ElementSet m_Elements;
    std::vector<Change> m_Pending;
};

// Null outside the GUILayer class's initialisation and clean-up.
GUIElementRegistry* GetGUIElementRegistry();

class GUILayer : public Behaviour
{
    ORVEX_OBJECT_CLASS(GUILayer, Behaviour, 92, false)
public:
    GUILayer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GUILayer() override;

    static void InitializeClass();
    static void CleanupClass();

    // The layer is found on the camera's game object, never registered.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the pending changes, then draws the elements the camera's culling mask shows, in
    // ascending local z, for the camera of the layer's game object.
    void RenderGUILayer();
    // What RenderGUILayer draws, in order, after applying the pending changes; the camera's pixel
    // rectangle goes to `cameraRect`.
    std::vector<GUIElement*> PrepareElementsToDraw(Rectf& cameraRect);
    // The topmost element under a screen position, or null (layer 2 is never hit).
    GUIElement* HitTest(const Vector2f& screenPosition);
};
