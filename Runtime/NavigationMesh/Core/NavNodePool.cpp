/*
 * Supplies the memory of a graph search: a pool that maps each polygon reference to one node, and
 * a heap that yields the queued node with the lowest total. The pool owns the nodes and the queue
 * stores pointers to them, so clearing or re-initialising the pool makes the queue's contents
 * stale. The heap keeps its own copy of each total, which push and modify refresh.
 */
#include "Runtime/NavigationMesh/Core/NavNodePool.h"

#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"

#include <cstring>

// Shifts and multiplications spread the reference's high bits into the low ones, which matter most
// because the pool keeps only the bits under its hash mask.
uint32_t navHashRef(NavPolyRef a)
{
    uint64_t k = a;
    k = ~k + (k << 18);
    k = k ^ (k >> 31);
    k = k * 21;
    k = k ^ (k >> 11);
    k = k + (k << 6);
    k = k ^ (k >> 22);
    return uint32_t(k);
}

NavNodePool::~NavNodePool()
{
    navFree(m_Nodes);
    navFree(m_Next);
    navFree(m_First);
}

bool NavNodePool::init(int maxNodes, int hashSize)
{
    // At most 65535 nodes, so the largest index is 65534 and 0xffff stays free as the end of a
    // chain. A power of two lets hashSize - 1 serve as the bucket mask.
    if (maxNodes < 1 || maxNodes > 65535 || hashSize < 1 || (hashSize & (hashSize - 1)) != 0)
        return false;
    NavNode* nodes = static_cast<NavNode*>(navAlloc(sizeof(NavNode) * size_t(maxNodes)));
    uint16_t* next = nodes == nullptr ? nullptr : static_cast<uint16_t*>(navAlloc(sizeof(uint16_t) * size_t(maxNodes)));
    uint16_t* first = next == nullptr ? nullptr : static_cast<uint16_t*>(navAlloc(sizeof(uint16_t) * size_t(hashSize)));
    // Each allocation is tried only if the one before succeeded, so this test covers all three.
    // The old arrays are still in place here, and a failure leaves the pool usable as it was.
    if (first == nullptr)
    {
        navFree(next);
        navFree(nodes);
        return false;
    }
    navFree(m_Nodes);
    navFree(m_Next);
    navFree(m_First);
    m_Nodes = nodes;
    m_Next = next;
    m_First = first;
    m_MaxNodes = maxNodes;
    m_HashSize = hashSize;
    std::memset(m_Nodes, 0, sizeof(NavNode) * size_t(maxNodes));
    std::memset(m_Next, 0xff, sizeof(uint16_t) * size_t(maxNodes));
    clear();
    return true;
}

// Resetting the buckets is enough: old nodes and links become unreachable, and getNode rewrites
// both when it hands an index out again.
void NavNodePool::clear()
{
    if (m_First != nullptr)
        std::memset(m_First, 0xff, sizeof(uint16_t) * size_t(m_HashSize));
    m_NodeCount = 0;
}

NavNode* NavNodePool::findNode(NavPolyRef id) const
{
    if (m_First == nullptr)
        return nullptr;
    const uint32_t bucket = navHashRef(id) & uint32_t(m_HashSize - 1);
    for (uint16_t i = m_First[bucket]; i != kNullIndex; i = m_Next[i])
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    return nullptr;
}

NavNode* NavNodePool::getNode(NavPolyRef id)
{
    if (m_First == nullptr)
        return nullptr;
    const uint32_t bucket = navHashRef(id) & uint32_t(m_HashSize - 1);
    for (uint16_t i = m_First[bucket]; i != kNullIndex; i = m_Next[i])
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    // Checked after the lookup, so a full pool still returns the nodes it already holds.
    if (m_NodeCount >= m_MaxNodes)
        return nullptr;
    const uint16_t i = uint16_t(m_NodeCount++);
    NavNode& node = m_Nodes[i];
    node.cost = 0.0f;
    node.total = 0.0f;
    // No parent, neither open nor closed. The position is not reset and may be left from an
    // earlier search.
    node.parentAndState = 0;
    node.id = id;
    m_Next[i] = m_First[bucket];
    m_First[bucket] = i;
    return &node;
}

NavNodeQueue::~NavNodeQueue()
{
    navFree(m_Heap);
    navFree(m_Keys);
    navFree(m_Positions);
}

// Empties the queue, as entries already in it have no recorded position. From here on each pushed
// node must belong to this array, because place() uses its offset as an index.
bool NavNodeQueue::trackPositions(const NavNode* nodes, int count)
{
    int32_t* positions = static_cast<int32_t*>(navAlloc(sizeof(int32_t) * size_t(count)));
    if (positions == nullptr)
        return false;
    navFree(m_Positions);
    m_Positions = positions;
    m_Nodes = nodes;
    m_NodeCount = count;
    m_Size = 0;
    return true;
}

bool NavNodeQueue::init(int capacity)
{
    if (capacity < 1)
        return false;
    NavNode** heap = static_cast<NavNode**>(navAlloc(sizeof(NavNode*) * size_t(capacity + 1)));
    if (heap == nullptr)
        return false;
    float* keys = static_cast<float*>(navAlloc(sizeof(float) * size_t(capacity + 1)));
    if (keys == nullptr)
    {
        navFree(heap);
        return false;
    }
    navFree(m_Heap);
    navFree(m_Keys);
    m_Heap = heap;
    m_Keys = keys;
    m_Capacity = capacity;
    m_Size = 0;
    return true;
}

// Moves larger parents down into the gap and writes the node once at the end. Equal totals do not
// swap.
void NavNodeQueue::bubbleUp(int i, NavNode* node)
{
    int parent = (i - 1) / 2;
    const float total = node->total;
    while (i > 0 && m_Keys[parent] > total)
    {
        place(i, m_Heap[parent], m_Keys[parent]);
        i = parent;
        parent = (i - 1) / 2;
    }
    place(i, node, total);
}

void NavNodeQueue::trickleDown(int i, NavNode* node)
{
    // Two levels a step while all four grandchildren exist: their totals are read together with
    // the children's, so each level waits on a comparison rather than on a load. The path taken
    // is the same as one level at a time.
    while (4 * i + 6 < m_Size)
    {
        const int child = 2 * i + 1;
        const float left = m_Keys[child], right = m_Keys[child + 1];
        const float g0 = m_Keys[4 * i + 3], g1 = m_Keys[4 * i + 4], g2 = m_Keys[4 * i + 5], g3 = m_Keys[4 * i + 6];
        const bool toRight = left > right;
        const int first = child + int(toRight);
        place(i, m_Heap[first], toRight ? right : left);
        // The left child's children are at 4i + 3 and 4i + 4, the right child's at 4i + 5 and 4i +
        // 6. From i = 0 with children 5 and 3, first is 2; if its children hold 8 and 6, second is
        // 6.
        const float gLeft = toRight ? g2 : g0, gRight = toRight ? g3 : g1;
        const int second = 2 * first + 1 + int(gLeft > gRight);
        place(first, m_Heap[second], m_Keys[second]);
        i = second;
    }
    int child = i * 2 + 1;
    while (child < m_Size)
    {
        // The right child only when strictly smaller, chosen without a branch: the comparison
        // goes either way about half the time.
        if (child + 1 < m_Size)
            child += int(m_Keys[child] > m_Keys[child + 1]);
        place(i, m_Heap[child], m_Keys[child]);
        i = child;
        child = i * 2 + 1;
    }
    // The gap went down to a leaf without looking at the node's own total, so the node may have to
    // climb back.
    bubbleUp(i, node);
}

// The total must be set before the call; changing it afterwards has no effect on the order until
// modify runs.
void NavNodeQueue::push(NavNode* node)
{
    if (m_Size >= m_Capacity + 1)
        return; // never happens: the pool holds no more nodes than the list
    ++m_Size;
    bubbleUp(m_Size - 1, node);
}

NavNode* NavNodeQueue::pop()
{
    if (m_Size == 0)
        return nullptr;
    NavNode* result = m_Heap[0];
    --m_Size;
    // The last entry, now just past the end, refills the root.
    if (m_Size > 0)
        trickleDown(0, m_Heap[m_Size]);
    return result;
}

void NavNodeQueue::modify(NavNode* node)
{
    if (m_Positions != nullptr && node >= m_Nodes && node < m_Nodes + m_NodeCount)
    {
        const int i = m_Positions[node - m_Nodes];
        // Popped nodes keep their old position and unqueued ones have an arbitrary value, so the
        // slot must be in range and hold this very node. Otherwise it is not queued and nothing
        // happens.
        if (i >= 0 && i < m_Size && m_Heap[i] == node)
            bubbleUp(i, node);
        return;
    }
    for (int i = 0; i < m_Size; ++i)
        if (m_Heap[i] == node)
        {
            bubbleUp(i, node);
            return;
        }
}
