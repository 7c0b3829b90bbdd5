#pragma once
// Search memory of the navigation queries: a preallocated pool of nodes found through a
// power-of-two hash with 16-bit chains, and the open list, a binary min-heap on a node's total.
// Neither allocates after creation.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"

#include <cstdint>

struct NavNode
{
    static constexpr uint32_t kParentMask = 0x3fffffffu;
    static constexpr uint32_t kOpen = 0x40000000u;
    static constexpr uint32_t kClosed = 0x80000000u;

    float pos[3];
    float cost;  // from the start
    float total; // cost + heuristic
    uint32_t parentAndState; // bits 0-29 parent index + 1 (0 none), bit 30 open, bit 31 closed
    NavPolyRef id;

    uint32_t getParentIndex() const { return parentAndState & kParentMask; }
    void setParentIndex(uint32_t parentPlusOne) { parentAndState = (parentAndState & ~kParentMask) | (parentPlusOne & kParentMask); }
    bool isOpen() const { return (parentAndState & kOpen) != 0; }
    bool isClosed() const { return (parentAndState & kClosed) != 0; }
    void setFlags(uint32_t flags) { parentAndState = (parentAndState & kParentMask) | (flags & (kOpen | kClosed)); }
};

class NavNodePool
{
public:
    static constexpr uint16_t kNullIndex = 0xffff;

    NavNodePool() = default;
    ~NavNodePool();
    NavNodePool(const NavNodePool&) = delete;
    NavNodePool& operator=(const NavNodePool&) = delete;

    // maxNodes 1 to 65535, hashSize a power of two. False when out of memory.
    bool init(int maxNodes, int hashSize);
    void clear();
    // The node of an id, taking a fresh one when absent; null when the pool is full.
    NavNode* getNode(NavPolyRef id);
    NavNode* findNode(NavPolyRef id) const;

    uint32_t getNodeIdx(const NavNode* node) const { return node == nullptr ? 0 : uint32_t(node - m_Nodes) + 1; }
    NavNode* getNodeAtIdx(uint32_t idx) const { return idx == 0 ? nullptr : &m_Nodes[idx - 1]; }
    int getMaxNodes() const { return m_MaxNodes; }
    int getHashSize() const { return m_HashSize; }
    int getNodeCount() const { return m_NodeCount; }
    // The hash chains, for walking every node in bucket order: the first node index of a bucket
    // and the next in its chain, kNullIndex at the end.
    uint16_t getFirst(int bucket) const { return m_First[bucket]; }
    uint16_t getNext(int index) const { return m_Next[index]; }

private:
    NavNode* m_Nodes = nullptr;
    uint16_t* m_First = nullptr; // per bucket
    uint16_t* m_Next = nullptr;  // per node
    int m_MaxNodes = 0;
    int m_HashSize = 0;
    int m_NodeCount = 0;
};

class NavNodeQueue
{
public:
    NavNodeQueue() = default;
    ~NavNodeQueue();
    NavNodeQueue(const NavNodeQueue&) = delete;
    NavNodeQueue& operator=(const NavNodeQueue&) = delete;

    bool init(int capacity);
    // With the pool's node array known, modify finds a node by its recorded heap position rather
    // than by a scan (same result). False when out of memory.
    bool trackPositions(const NavNode* nodes, int count);
    void clear() { m_Size = 0; }
    NavNode* top() const { return m_Heap[0]; }
    NavNode* pop();
    void push(NavNode* node);
    // The node's total went down: it moves up from where it is.
    void modify(NavNode* node);
    bool empty() const { return m_Size == 0; }
    int getCapacity() const { return m_Capacity; }

private:
    void bubbleUp(int i, NavNode* node);
    void trickleDown(int i, NavNode* node);
    void place(int i, NavNode* node, float total)
    {
        m_Heap[i] = node;
        m_Keys[i] = total;
        if (m_Positions != nullptr)
            m_Positions[node - m_Nodes] = i;
    }

    NavNode** m_Heap = nullptr; // capacity + 1 entries
    float* m_Keys = nullptr;    // each entry's total, so comparisons stay in the heap's memory
    int32_t* m_Positions = nullptr; // per node of m_Nodes, its heap index while queued
    const NavNode* m_Nodes = nullptr;
    int m_NodeCount = 0;
    int m_Capacity = 0;
    int m_Size = 0;
};

// The 64-bit mix of a reference, truncated to 32 bits.
uint32_t navHashRef(NavPolyRef ref);
