#pragma once
// The active light list: every enabled light of an active game object, in the order the lights
// were added. Camera light culling, the terrain and the render settings' sun fallback read it.
// A circular doubly linked list through a node inside each light, around a sentinel allocated at
// start-up by the render settings' class initialisation. Main thread only, not locked.

#include <cstddef>
#include <vector>

class Light;

struct ActiveLightListNode
{
    ActiveLightListNode* prev = nullptr;
    ActiveLightListNode* next = nullptr;
    Light* light = nullptr; // the owner; null for the sentinel

    bool IsLinked() const { return next != nullptr; }
};

class ActiveLightList
{
public:
    class iterator
    {
    public:
        explicit iterator(ActiveLightListNode* node) : m_Node(node) {}
        Light* operator*() const { return m_Node->light; }
        iterator& operator++()
        {
            m_Node = m_Node->next;
            return *this;
        }
        bool operator==(const iterator& o) const { return m_Node == o.m_Node; }
        bool operator!=(const iterator& o) const { return m_Node != o.m_Node; }

    private:
        ActiveLightListNode* m_Node;
    };

    ActiveLightList();
    ~ActiveLightList();
    ActiveLightList(const ActiveLightList&) = delete;
    ActiveLightList& operator=(const ActiveLightList&) = delete;

    // Unlinks the light's node when it is linked, then appends it at the end.
    void Add(Light& light);
    // Unlinks the node (its links become null); an unlinked node is left alone.
    void Remove(Light& light);

    iterator begin() { return iterator(m_Sentinel.next); }
    iterator end() { return iterator(&m_Sentinel); }
    bool empty() const { return m_Sentinel.next == &m_Sentinel; }
    size_t size() const;

private:
    ActiveLightListNode m_Sentinel;
};

// The list; made on first use when InitActiveLightList has not run (tests without render settings).
ActiveLightList& GetActiveLightList();
// Allocates the list and creates the keyword "VERTEXLIGHT_ON", keeping its index.
void InitActiveLightList();
// Frees the list; lights still in it are unlinked first.
void CleanupActiveLightList();
// The index of "VERTEXLIGHT_ON" (-1 before InitActiveLightList).
int GetVertexLightKeywordIndex();

// The listed lights of a type whose culling mask has the layer's bit (layers 32 and up match
// nothing), in list order.
std::vector<Light*> GetLightsOfTypeInLayer(int type, int layer);
