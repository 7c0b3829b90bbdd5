// The sweep. Invariants while it runs: the dictionary lists the active regions bottom to top by
// where their upper edges cross the sweep line; each such edge points right to left (its Dst is
// the processed end); a region marked fixUpperEdge has a temporary upper edge, made only so a
// vertex with no right-going edge is linked, and replaced by a real one as soon as one appears.

#include "Runtime/PlatformServices/Internal/TessellatorSweep.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <initializer_list>

struct TessDictNode
{
    TessActiveRegion* key;
    TessDictNode* next;
    TessDictNode* prev;
};

struct TessActiveRegion
{
    TessHalfEdge* eUp; // upper edge, pointing right to left
    TessDictNode* nodeUp;
    int32_t windingNumber;
    bool inside;
    bool sentinel;     // one of the two bounding edges
    bool dirty;        // upper or lower edge changed: check them against each other
    bool fixUpperEdge; // the upper edge is temporary
};

namespace
{
constexpr uint32_t kSortSeed = 2016473283u;
constexpr uint32_t kSortMultiplier = 1539415821u;
constexpr int kSortStackDepth = 50;
constexpr int kInsertionSortMax = 11;

bool TessGrowQueue(const TessAllocator& alloc, void*& block, size_t bytes)
{
    if (!alloc.realloc)
        return false; // the queue grows only through realloc
    void* grown = alloc.realloc(alloc.userData, block, bytes);
    if (!grown)
        return false;
    block = grown;
    return true;
}

// ---- event queue: the input vertices sorted once, vertices made later in a binary heap ----

class TessEventQueue
{
public:
    explicit TessEventQueue(const TessAllocator& alloc) : m_Alloc(alloc) {}
    ~TessEventQueue()
    {
        for (void* block : {static_cast<void*>(m_Keys), static_cast<void*>(m_Order),
                            static_cast<void*>(m_Nodes), static_cast<void*>(m_Handles)})
            if (block)
                m_Alloc.free(m_Alloc.userData, block);
    }
    TessEventQueue(const TessEventQueue&) = delete;
    TessEventQueue& operator=(const TessEventQueue&) = delete;

    void Create(int32_t capacity)
    {
        m_Max = capacity;
        m_HeapMax = capacity;
        m_Keys = static_cast<TessVertex**>(Allocate(sizeof(TessVertex*) * size_t(capacity)));
        m_Nodes = static_cast<int32_t*>(Allocate(sizeof(int32_t) * (size_t(capacity) + 1)));
        m_Handles = static_cast<HeapHandle*>(Allocate(sizeof(HeapHandle) * (size_t(capacity) + 1)));
        m_Nodes[1] = 1;
        m_Handles[1].key = nullptr;
    }

    // Before Sort: into the array (handles below 0); afterwards: into the heap (handles above 0).
    int32_t Insert(TessVertex* v)
    {
        if (m_Sorted)
            return HeapInsert(v);
        const int32_t curr = m_Size;
        if (++m_Size >= m_Max)
        {
            void* block = m_Keys;
            if (!TessGrowQueue(m_Alloc, block, sizeof(TessVertex*) * size_t(m_Max) * 2))
                throw TessOutOfMemory{};
            m_Keys = static_cast<TessVertex**>(block);
            m_Max *= 2;
        }
        m_Keys[curr] = v;
        return -(curr + 1);
    }

    // Sorts the array into descending order, so the next event is at its end: a quicksort with a
    // pseudo-random pivot (always the same sequence), insertion sort on short ranges.
    void Sort()
    {
        m_Order = static_cast<int32_t*>(Allocate(sizeof(int32_t) * (size_t(m_Size) + 1)));
        for (int32_t i = 0; i < m_Size; ++i)
            m_Order[i] = i;
        struct Range
        {
            int32_t p, r;
        } stack[kSortStackDepth];
        int top = 0;
        stack[top++] = Range{0, m_Size - 1};
        uint32_t seed = kSortSeed;
        while (--top >= 0)
        {
            int32_t p = stack[top].p;
            int32_t r = stack[top].r;
            while (r > p + (kInsertionSortMax - 1))
            {
                seed = seed * kSortMultiplier + 1u;
                int32_t i = p + int32_t(seed % uint32_t(r - p + 1));
                const int32_t piv = m_Order[i];
                m_Order[i] = m_Order[p];
                m_Order[p] = piv;
                i = p - 1;
                int32_t j = r + 1;
                do
                {
                    do
                        ++i;
                    while (Greater(m_Order[i], piv));
                    do
                        --j;
                    while (Less(m_Order[j], piv));
                    SwapOrder(i, j);
                } while (i < j);
                SwapOrder(i, j); // undo the last swap
                if (i - p < r - j)
                {
                    stack[top++] = Range{j + 1, r};
                    r = i - 1;
                }
                else
                {
                    stack[top++] = Range{p, i - 1};
                    p = j + 1;
                }
                assert(top < kSortStackDepth);
            }
            for (int32_t i = p + 1; i <= r; ++i)
            {
                const int32_t piv = m_Order[i];
                int32_t j = i;
                for (; j > p && Less(m_Order[j - 1], piv); --j)
                    m_Order[j] = m_Order[j - 1];
                m_Order[j] = piv;
            }
        }
        m_Max = m_Size;
        m_Sorted = true;
        for (int32_t i = m_HeapSize; i >= 1; --i)
            FloatDown(i);
    }

    bool IsEmpty() const { return m_Size == 0 && m_HeapSize == 0; }

    // The least vertex, or null; the heap's on a tie.
    TessVertex* Minimum() const
    {
        if (m_Size == 0)
            return HeapMinimum();
        TessVertex* sortMin = m_Keys[m_Order[m_Size - 1]];
        if (m_HeapSize > 0)
        {
            TessVertex* heapMin = HeapMinimum();
            if (VertLeq(heapMin, sortMin))
                return heapMin;
        }
        return sortMin;
    }

    TessVertex* ExtractMin()
    {
        if (m_Size == 0)
            return HeapExtractMin();
        TessVertex* sortMin = m_Keys[m_Order[m_Size - 1]];
        if (m_HeapSize > 0 && VertLeq(HeapMinimum(), sortMin))
            return HeapExtractMin();
        do
            --m_Size;
        while (m_Size > 0 && m_Keys[m_Order[m_Size - 1]] == nullptr);
        return sortMin;
    }

    void Delete(int32_t handle)
    {
        if (handle >= 0)
        {
            HeapDelete(handle);
            return;
        }
        const int32_t curr = -(handle + 1);
        assert(curr < m_Max && m_Keys[curr] != nullptr);
        m_Keys[curr] = nullptr;
        while (m_Size > 0 && m_Keys[m_Order[m_Size - 1]] == nullptr)
            --m_Size;
    }

private:
    struct HeapHandle
    {
        TessVertex* key;
        int32_t node;
    };

    void* Allocate(size_t bytes)
    {
        void* block = m_Alloc.alloc(m_Alloc.userData, bytes);
        if (!block)
            throw TessOutOfMemory{};
        return block;
    }
    bool Less(int32_t a, int32_t b) const { return !VertLeq(m_Keys[b], m_Keys[a]); }
    bool Greater(int32_t a, int32_t b) const { return !VertLeq(m_Keys[a], m_Keys[b]); }
    void SwapOrder(int32_t i, int32_t j)
    {
        const int32_t t = m_Order[i];
        m_Order[i] = m_Order[j];
        m_Order[j] = t;
    }

    TessVertex* HeapMinimum() const { return m_Handles[m_Nodes[1]].key; }

    void FloatDown(int32_t curr)
    {
        const int32_t hCurr = m_Nodes[curr];
        for (;;)
        {
            int32_t child = curr << 1;
            if (child < m_HeapSize &&
                VertLeq(m_Handles[m_Nodes[child + 1]].key, m_Handles[m_Nodes[child]].key))
                ++child;
            if (child > m_HeapSize || VertLeq(m_Handles[hCurr].key, m_Handles[m_Nodes[child]].key))
            {
                m_Nodes[curr] = hCurr;
                m_Handles[hCurr].node = curr;
                return;
            }
            const int32_t hChild = m_Nodes[child];
            m_Nodes[curr] = hChild;
            m_Handles[hChild].node = curr;
            curr = child;
        }
    }

    void FloatUp(int32_t curr)
    {
        const int32_t hCurr = m_Nodes[curr];
        for (;;)
        {
            const int32_t parent = curr >> 1;
            const int32_t hParent = m_Nodes[parent];
            if (parent == 0 || VertLeq(m_Handles[hParent].key, m_Handles[hCurr].key))
            {
                m_Nodes[curr] = hCurr;
                m_Handles[hCurr].node = curr;
                return;
            }
            m_Nodes[curr] = hParent;
            m_Handles[hParent].node = curr;
            curr = parent;
        }
    }

    int32_t HeapInsert(TessVertex* v)
    {
        const int32_t curr = m_HeapSize + 1;
        if (curr > m_HeapMax)
        {
            // Full: double both arrays.
            const size_t grownMax = size_t(m_HeapMax) * 2;
            void* nodes = m_Nodes;
            if (!TessGrowQueue(m_Alloc, nodes, sizeof(int32_t) * (grownMax + 1)))
                throw TessOutOfMemory{};
            m_Nodes = static_cast<int32_t*>(nodes);
            void* handles = m_Handles;
            if (!TessGrowQueue(m_Alloc, handles, sizeof(HeapHandle) * (grownMax + 1)))
                throw TessOutOfMemory{};
            m_Handles = static_cast<HeapHandle*>(handles);
            m_HeapMax = int32_t(grownMax);
        }
        m_HeapSize = curr;
        int32_t handle;
        if (m_FreeList == 0)
            handle = curr;
        else
        {
            handle = m_FreeList;
            m_FreeList = m_Handles[handle].node;
        }
        m_Nodes[curr] = handle;
        m_Handles[handle].node = curr;
        m_Handles[handle].key = v;
        if (m_Sorted)
            FloatUp(curr);
        return handle;
    }

    TessVertex* HeapExtractMin()
    {
        const int32_t hMin = m_Nodes[1];
        TessVertex* min = m_Handles[hMin].key;
        if (m_HeapSize > 0)
        {
            m_Nodes[1] = m_Nodes[m_HeapSize];
            m_Handles[m_Nodes[1]].node = 1;
            m_Handles[hMin].key = nullptr;
            m_Handles[hMin].node = m_FreeList;
            m_FreeList = hMin;
            if (--m_HeapSize > 0)
                FloatDown(1);
        }
        return min;
    }

    void HeapDelete(int32_t hCurr)
    {
        const int32_t curr = m_Handles[hCurr].node;
        m_Nodes[curr] = m_Nodes[m_HeapSize];
        m_Handles[m_Nodes[curr]].node = curr;
        if (curr <= --m_HeapSize)
        {
            if (curr <= 1 || VertLeq(m_Handles[m_Nodes[curr >> 1]].key, m_Handles[m_Nodes[curr]].key))
                FloatDown(curr);
            else
                FloatUp(curr);
        }
        m_Handles[hCurr].key = nullptr;
        m_Handles[hCurr].node = m_FreeList;
        m_FreeList = hCurr;
    }

    const TessAllocator& m_Alloc;
    TessVertex** m_Keys = nullptr;
    int32_t* m_Order = nullptr; // key indices, descending
    int32_t m_Size = 0;
    int32_t m_Max = 0;
    bool m_Sorted = false;
    int32_t* m_Nodes = nullptr; // heap position -> handle
    HeapHandle* m_Handles = nullptr;
    int32_t m_HeapSize = 0;
    int32_t m_HeapMax = 0;
    int32_t m_FreeList = 0;
};

// ---- edge dictionary ----

TessActiveRegion* RegionBelow(TessActiveRegion* r)
{
    return r->nodeUp->prev->key;
}
TessActiveRegion* RegionAbove(TessActiveRegion* r)
{
    return r->nodeUp->next->key;
}

void TessAddWinding(TessHalfEdge* eDst, TessHalfEdge* eSrc)
{
    eDst->winding += eSrc->winding;
    eDst->Sym->winding += eSrc->Sym->winding;
}

class TessSweep
{
public:
    TessSweep(TessMesh& mesh, TessPool& regionPool, const TessAllocator& alloc, int windingRule)
        : m_Mesh(mesh), m_RegionPool(regionPool),
          m_DictPool(alloc, "Dict", sizeof(TessDictNode), alloc.dictBucketSize), m_Queue(alloc),
          m_WindingRule(windingRule), m_ExtraVertices(alloc.extraVertices)
    {
        m_Head.key = nullptr;
        m_Head.next = m_Head.prev = &m_Head;
    }
    ~TessSweep()
    {
        // Regions come from the tessellator's own pool: hand back any a failed run left.
        for (TessDictNode* node = m_Head.next; node != &m_Head; node = node->next)
            m_RegionPool.Free(node->key);
    }
    TessSweep(const TessSweep&) = delete;
    TessSweep& operator=(const TessSweep&) = delete;

    void Run(const float bmin[2], const float bmax[2]);

private:
    // Dictionary.
    bool EdgeLeq(TessActiveRegion* reg1, TessActiveRegion* reg2) const;
    TessDictNode* DictInsertBefore(TessDictNode* node, TessActiveRegion* key);
    TessDictNode* DictSearch(TessActiveRegion* key);
    void DictDelete(TessDictNode* node);

    bool IsWindingInside(int32_t n) const;
    void DeleteRegion(TessActiveRegion* reg);
    void FixUpperEdge(TessActiveRegion* reg, TessHalfEdge* newEdge);
    TessActiveRegion* TopLeftRegion(TessActiveRegion* reg);
    TessActiveRegion* TopRightRegion(TessActiveRegion* reg);
    TessActiveRegion* AddRegionBelow(TessActiveRegion* regAbove, TessHalfEdge* eNewUp);
    void ComputeWinding(TessActiveRegion* reg);
    void FinishRegion(TessActiveRegion* reg);
    TessHalfEdge* FinishLeftRegions(TessActiveRegion* regFirst, TessActiveRegion* regLast);
    void AddRightEdges(TessActiveRegion* regUp, TessHalfEdge* eFirst, TessHalfEdge* eLast,
                       TessHalfEdge* eTopLeft, bool cleanUp);
    void GetIntersectData(TessVertex* isect, TessVertex* orgUp, TessVertex* dstUp, TessVertex* orgLo,
                          TessVertex* dstLo);
    bool CheckForRightSplice(TessActiveRegion* regUp);
    bool CheckForLeftSplice(TessActiveRegion* regUp);
    bool CheckForIntersect(TessActiveRegion* regUp);
    void WalkDirtyRegions(TessActiveRegion* regUp);
    void ConnectRightVertex(TessActiveRegion* regUp, TessHalfEdge* eBottomLeft);
    void ConnectLeftDegenerate(TessActiveRegion* regUp, TessVertex* vEvent);
    void ConnectLeftVertex(TessVertex* vEvent);
    void SweepEvent(TessVertex* vEvent);
    void AddSentinel(float smin, float smax, float t);
    void RemoveDegenerateEdges();
    void InitQueue();
    void DoneEdgeDict();
    void RemoveDegenerateFaces();

    TessMesh& m_Mesh;
    TessPool& m_RegionPool;
    TessPool m_DictPool;
    TessDictNode m_Head{};
    TessEventQueue m_Queue;
    TessVertex* m_Event = nullptr;
    int m_WindingRule;
    int32_t m_ExtraVertices;
};

bool TessSweep::EdgeLeq(TessActiveRegion* reg1, TessActiveRegion* reg2) const
{
    // Both edges cross the sweep line; reg1 <= reg2 when e1 is at or below e2 there.
    TessVertex* event = m_Event;
    TessHalfEdge* e1 = reg1->eUp;
    TessHalfEdge* e2 = reg2->eUp;
    if (e1->Dst() == event)
    {
        if (e2->Dst() == event)
        {
            // Two edges right of the sweep line meeting at the event: sort by slope.
            if (VertLeq(e1->Org, e2->Org))
                return EdgeSign(e2->Dst(), e1->Org, e2->Org) <= 0.0f;
            return EdgeSign(e1->Dst(), e2->Org, e1->Org) >= 0.0f;
        }
        return EdgeSign(e2->Dst(), event, e2->Org) <= 0.0f;
    }
    if (e2->Dst() == event)
        return EdgeSign(e1->Dst(), event, e1->Org) >= 0.0f;
    // The general case: compare the signed distances of the event from both edges.
    const float t1 = EdgeEval(e1->Dst(), event, e1->Org);
    const float t2 = EdgeEval(e2->Dst(), event, e2->Org);
    return t1 >= t2;
}

TessDictNode* TessSweep::DictInsertBefore(TessDictNode* node, TessActiveRegion* key)
{
    do
        node = node->prev;
    while (node->key != nullptr && !EdgeLeq(node->key, key));
    TessDictNode* newNode = static_cast<TessDictNode*>(m_DictPool.Alloc());
    newNode->key = key;
    newNode->next = node->next;
    node->next->prev = newNode;
    newNode->prev = node;
    node->next = newNode;
    return newNode;
}

TessDictNode* TessSweep::DictSearch(TessActiveRegion* key)
{
    TessDictNode* node = &m_Head;
    do
        node = node->next;
    while (node->key != nullptr && !EdgeLeq(key, node->key));
    return node;
}

void TessSweep::DictDelete(TessDictNode* node)
{
    node->next->prev = node->prev;
    node->prev->next = node->next;
    m_DictPool.Free(node);
}

bool TessSweep::IsWindingInside(int32_t n) const
{
    switch (m_WindingRule)
    {
    case kTessWindingOdd:
        return (n & 1) != 0;
    case kTessWindingNonZero:
        return n != 0;
    case kTessWindingPositive:
        return n > 0;
    case kTessWindingNegative:
        return n < 0;
    case kTessWindingAbsGeqTwo:
        return n >= 2 || n <= -2;
    default:
        return false;
    }
}

void TessSweep::DeleteRegion(TessActiveRegion* reg)
{
    if (reg->fixUpperEdge)
    {
        // A region with a temporary upper edge may only go once that edge changes nothing.
        assert(reg->eUp->winding == 0);
    }
    reg->eUp->activeRegion = nullptr;
    DictDelete(reg->nodeUp);
    m_RegionPool.Free(reg);
}

void TessSweep::FixUpperEdge(TessActiveRegion* reg, TessHalfEdge* newEdge)
{
    assert(reg->fixUpperEdge);
    m_Mesh.Delete(reg->eUp);
    reg->fixUpperEdge = false;
    reg->eUp = newEdge;
    newEdge->activeRegion = reg;
}

TessActiveRegion* TessSweep::TopLeftRegion(TessActiveRegion* reg)
{
    TessVertex* org = reg->eUp->Org;
    // Find the region above the uppermost edge with the same origin.
    do
        reg = RegionAbove(reg);
    while (reg->eUp->Org == org);
    // A temporary upper edge there must become a real one now, or the walk would use it.
    if (reg->fixUpperEdge)
    {
        TessHalfEdge* e = m_Mesh.Connect(RegionBelow(reg)->eUp->Sym, reg->eUp->Lnext);
        FixUpperEdge(reg, e);
        reg = RegionAbove(reg);
    }
    return reg;
}

TessActiveRegion* TessSweep::TopRightRegion(TessActiveRegion* reg)
{
    TessVertex* dst = reg->eUp->Dst();
    // Find the region above the uppermost edge with the same destination.
    do
        reg = RegionAbove(reg);
    while (reg->eUp->Dst() == dst);
    return reg;
}

TessActiveRegion* TessSweep::AddRegionBelow(TessActiveRegion* regAbove, TessHalfEdge* eNewUp)
{
    TessActiveRegion* regNew = static_cast<TessActiveRegion*>(m_RegionPool.Alloc());
    regNew->eUp = eNewUp;
    regNew->windingNumber = 0;
    regNew->inside = false;
    regNew->fixUpperEdge = false;
    regNew->sentinel = false;
    regNew->dirty = false;
    try
    {
        regNew->nodeUp = DictInsertBefore(regAbove->nodeUp, regNew);
    }
    catch (const TessOutOfMemory&)
    {
        m_RegionPool.Free(regNew);
        throw;
    }
    eNewUp->activeRegion = regNew;
    return regNew;
}

void TessSweep::ComputeWinding(TessActiveRegion* reg)
{
    reg->windingNumber = RegionAbove(reg)->windingNumber + reg->eUp->winding;
    reg->inside = IsWindingInside(reg->windingNumber);
}

void TessSweep::FinishRegion(TessActiveRegion* reg)
{
    // The region is closed off: its face is decided, and the face's edge is one the
    // triangulation can start from.
    TessHalfEdge* e = reg->eUp;
    TessFace* f = e->Lface;
    f->inside = reg->inside;
    f->anEdge = e;
    DeleteRegion(reg);
}

TessHalfEdge* TessSweep::FinishLeftRegions(TessActiveRegion* regFirst, TessActiveRegion* regLast)
{
    // Finishes the regions from regFirst up to (not including) regLast, whose upper and lower
    // edges all end at the event, linking the mesh edges in dictionary order on the way. Returns
    // the lowest left-going edge at the event (regLast null: to the first region that does not).
    TessActiveRegion* regPrev = regFirst;
    TessHalfEdge* ePrev = regFirst->eUp;
    while (regPrev != regLast)
    {
        regPrev->fixUpperEdge = false; // placement was right
        TessActiveRegion* reg = RegionBelow(regPrev);
        TessHalfEdge* e = reg->eUp;
        if (e->Org != ePrev->Org)
        {
            if (!reg->fixUpperEdge)
            {
                // The last left-going edge: later edges at this origin may still be in the mesh,
                // so the region is finished, not just deleted.
                FinishRegion(regPrev);
                break;
            }
            // A temporary edge below: now it can be replaced.
            e = m_Mesh.Connect(ePrev->Lprev(), e->Sym);
            FixUpperEdge(reg, e);
        }
        // Relink so that ePrev->Onext == e.
        if (ePrev->Onext != e)
        {
            m_Mesh.Splice(e->Oprev(), e);
            m_Mesh.Splice(ePrev, e);
        }
        FinishRegion(regPrev); // may change reg->eUp
        ePrev = reg->eUp;
        regPrev = reg;
    }
    return ePrev;
}

void TessSweep::AddRightEdges(TessActiveRegion* regUp, TessHalfEdge* eFirst, TessHalfEdge* eLast,
                              TessHalfEdge* eTopLeft, bool cleanUp)
{
    // Inserts the right-going edges eFirst .. eLast (exclusive, around their common origin) below
    // regUp, then walks every right-going edge at that origin in dictionary order, giving the
    // new regions their winding numbers and relinking the mesh to match the dictionary.
    TessHalfEdge* e = eFirst;
    do
    {
        assert(VertLeq(e->Org, e->Dst()));
        AddRegionBelow(regUp, e->Sym);
        e = e->Onext;
    } while (e != eLast);

    if (eTopLeft == nullptr)
        eTopLeft = RegionBelow(regUp)->eUp->Rprev();
    TessActiveRegion* regPrev = regUp;
    TessHalfEdge* ePrev = eTopLeft;
    TessActiveRegion* reg;
    bool firstTime = true;
    for (;;)
    {
        reg = RegionBelow(regPrev);
        e = reg->eUp->Sym;
        if (e->Org != ePrev->Org)
            break;
        if (e->Onext != ePrev)
        {
            // Unlink e from its place and relink it below ePrev.
            m_Mesh.Splice(e->Oprev(), e);
            m_Mesh.Splice(ePrev->Oprev(), e);
        }
        reg->windingNumber = regPrev->windingNumber - e->winding;
        reg->inside = IsWindingInside(reg->windingNumber);
        // Two outgoing edges with the same slope are merged before any crossing test.
        regPrev->dirty = true;
        if (!firstTime && CheckForRightSplice(regPrev))
        {
            TessAddWinding(e, ePrev);
            DeleteRegion(regPrev);
            m_Mesh.Delete(ePrev);
        }
        firstTime = false;
        regPrev = reg;
        ePrev = e;
    }
    regPrev->dirty = true;
    assert(regPrev->windingNumber - e->winding == reg->windingNumber);
    if (cleanUp)
        WalkDirtyRegions(regPrev); // crossings between the newly adjacent edges
}

void TessVertexWeights(TessVertex* isect, const TessVertex* org, const TessVertex* dst)
{
    // Each end weighs in by the other end's share of the L1 distances, half for each edge.
    const float t1 = std::abs(org->s - isect->s) + std::abs(org->t - isect->t);
    const float t2 = std::abs(dst->s - isect->s) + std::abs(dst->t - isect->t);
    const float w0 = 0.5f * t2 / (t1 + t2);
    const float w1 = 0.5f * t1 / (t1 + t2);
    for (int i = 0; i < 3; ++i)
        isect->coords[i] += w0 * org->coords[i] + w1 * dst->coords[i];
}

void TessSweep::GetIntersectData(TessVertex* isect, TessVertex* orgUp, TessVertex* dstUp, TessVertex* orgLo,
                                 TessVertex* dstLo)
{
    isect->coords[0] = isect->coords[1] = isect->coords[2] = 0.0f;
    isect->idx = kTessUndefined;
    TessVertexWeights(isect, orgUp, dstUp);
    TessVertexWeights(isect, orgLo, dstLo);
}

bool TessSweep::CheckForRightSplice(TessActiveRegion* regUp)
{
    // The upper edge's and the lower edge's right ends must be in dictionary order; when they
    // are not (a numerical slip, or edges with the same start), one end is spliced into the
    // other edge. True when the mesh changed.
    TessActiveRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;
    if (VertLeq(eUp->Org, eLo->Org))
    {
        if (EdgeSign(eLo->Dst(), eUp->Org, eLo->Org) > 0.0f)
            return false;
        // eUp->Org appears to be below eLo.
        if (!VertEq(eUp->Org, eLo->Org))
        {
            // Splice eUp->Org into eLo.
            m_Mesh.SplitEdge(eLo->Sym);
            m_Mesh.Splice(eUp, eLo->Oprev());
            regUp->dirty = regLo->dirty = true;
        }
        else if (eUp->Org != eLo->Org)
        {
            // Merge the two vertices, discarding eUp->Org.
            m_Queue.Delete(eUp->Org->pqHandle);
            m_Mesh.Splice(eLo->Oprev(), eUp);
        }
    }
    else
    {
        if (EdgeSign(eUp->Dst(), eLo->Org, eUp->Org) < 0.0f)
            return false;
        // eLo->Org appears to be above eUp: splice it into eUp.
        RegionAbove(regUp)->dirty = regUp->dirty = true;
        m_Mesh.SplitEdge(eUp->Sym);
        m_Mesh.Splice(eLo->Oprev(), eUp);
    }
    return true;
}

bool TessSweep::CheckForLeftSplice(TessActiveRegion* regUp)
{
    // The same for the left ends (both already processed).
    TessActiveRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;
    assert(!VertEq(eUp->Dst(), eLo->Dst()));
    if (VertLeq(eUp->Dst(), eLo->Dst()))
    {
        if (EdgeSign(eUp->Dst(), eLo->Dst(), eUp->Org) < 0.0f)
            return false;
        // eLo->Dst is above eUp: splice it into eUp.
        RegionAbove(regUp)->dirty = regUp->dirty = true;
        TessHalfEdge* e = m_Mesh.SplitEdge(eUp);
        m_Mesh.Splice(eLo->Sym, e);
        e->Lface->inside = regUp->inside;
    }
    else
    {
        if (EdgeSign(eLo->Dst(), eUp->Dst(), eLo->Org) > 0.0f)
            return false;
        // eUp->Dst is below eLo: splice it into eLo.
        regUp->dirty = regLo->dirty = true;
        TessHalfEdge* e = m_Mesh.SplitEdge(eLo);
        m_Mesh.Splice(eUp->Lnext, eLo->Sym);
        e->Rface()->inside = regUp->inside;
    }
    return true;
}

bool TessSweep::CheckForIntersect(TessActiveRegion* regUp)
{
    // Checks the upper and lower edges of regUp for a crossing right of the sweep line and, when
    // there is one, splits both there. True when it had to handle the region's surroundings
    // itself (and WalkDirtyRegions was called from here).
    TessActiveRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;
    TessVertex* orgUp = eUp->Org;
    TessVertex* orgLo = eLo->Org;
    TessVertex* dstUp = eUp->Dst();
    TessVertex* dstLo = eLo->Dst();
    assert(!VertEq(dstLo, dstUp));
    assert(orgUp != m_Event && orgLo != m_Event);
    assert(!regUp->fixUpperEdge && !regLo->fixUpperEdge);

    if (orgUp == orgLo)
        return false; // the right ends are the same
    const float tMinUp = orgUp->t < dstUp->t ? orgUp->t : dstUp->t;
    const float tMaxLo = orgLo->t > dstLo->t ? orgLo->t : dstLo->t;
    if (tMinUp > tMaxLo)
        return false; // the t ranges do not overlap
    if (VertLeq(orgUp, orgLo))
    {
        if (EdgeSign(dstLo, orgUp, orgLo) > 0.0f)
            return false;
    }
    else
    {
        if (EdgeSign(dstUp, orgLo, orgUp) < 0.0f)
            return false;
    }

    // The edges cross, at least marginally.
    TessVertex isect{};
    EdgeIntersect(dstUp, orgUp, dstLo, orgLo, &isect);
    if (VertLeq(&isect, m_Event))
    {
        // A crossing slightly left of the sweep line (a rounding slip): take the event itself.
        isect.s = m_Event->s;
        isect.t = m_Event->t;
    }
    // One right of the leftmost right end would make degenerate input very slow: clamp it too.
    TessVertex* orgMin = VertLeq(orgUp, orgLo) ? orgUp : orgLo;
    if (VertLeq(orgMin, &isect))
    {
        isect.s = orgMin->s;
        isect.t = orgMin->t;
    }

    if (VertEq(&isect, orgUp) || VertEq(&isect, orgLo))
    {
        // The crossing is at one of the right ends.
        (void)CheckForRightSplice(regUp);
        return false;
    }

    if ((!VertEq(dstUp, m_Event) && EdgeSign(dstUp, m_Event, &isect) >= 0.0f) ||
        (!VertEq(dstLo, m_Event) && EdgeSign(dstLo, m_Event, &isect) <= 0.0f))
    {
        // Rare: a split edge would pass on the wrong side of the event, or through it.
        if (dstLo == m_Event)
        {
            // Splice dstLo into eUp, and process the new regions.
            m_Mesh.SplitEdge(eUp->Sym);
            m_Mesh.Splice(eLo->Sym, eUp);
            regUp = TopLeftRegion(regUp);
            eUp = RegionBelow(regUp)->eUp;
            FinishLeftRegions(RegionBelow(regUp), regLo);
            AddRightEdges(regUp, eUp->Oprev(), eUp, eUp, true);
            return true;
        }
        if (dstUp == m_Event)
        {
            // Splice dstUp into eLo, and process the new regions.
            m_Mesh.SplitEdge(eLo->Sym);
            m_Mesh.Splice(eUp->Lnext, eLo->Oprev());
            regLo = regUp;
            regUp = TopRightRegion(regUp);
            TessHalfEdge* e = RegionBelow(regUp)->eUp->Rprev();
            regLo->eUp = eLo->Oprev();
            eLo = FinishLeftRegions(regLo, nullptr);
            AddRightEdges(regUp, eLo->Onext, eUp->Rprev(), e, true);
            return true;
        }
        // Called from ConnectRightVertex: split an edge passing on the wrong side of the event
        // there, and leave the splice to the caller.
        if (EdgeSign(dstUp, m_Event, &isect) >= 0.0f)
        {
            RegionAbove(regUp)->dirty = regUp->dirty = true;
            m_Mesh.SplitEdge(eUp->Sym);
            eUp->Org->s = m_Event->s;
            eUp->Org->t = m_Event->t;
        }
        if (EdgeSign(dstLo, m_Event, &isect) <= 0.0f)
        {
            regUp->dirty = regLo->dirty = true;
            m_Mesh.SplitEdge(eLo->Sym);
            eLo->Org->s = m_Event->s;
            eLo->Org->t = m_Event->t;
        }
        return false;
    }

    // The general case: split both edges and splice them into one new vertex. The splice takes
    // the processed side's (smaller) face as the one it walks.
    m_Mesh.SplitEdge(eUp->Sym);
    m_Mesh.SplitEdge(eLo->Sym);
    m_Mesh.Splice(eLo->Oprev(), eUp);
    eUp->Org->s = isect.s;
    eUp->Org->t = isect.t;
    eUp->Org->pqHandle = m_Queue.Insert(eUp->Org);
    GetIntersectData(eUp->Org, orgUp, dstUp, orgLo, dstLo);
    RegionAbove(regUp)->dirty = regUp->dirty = regLo->dirty = true;
    return false;
}

void TessSweep::WalkDirtyRegions(TessActiveRegion* regUp)
{
    // Restores the dictionary's order and splits crossing edges, from the lowest dirty region
    // upwards, until no region is dirty.
    TessActiveRegion* regLo = RegionBelow(regUp);
    for (;;)
    {
        while (regLo->dirty)
        {
            regUp = regLo;
            regLo = RegionBelow(regLo);
        }
        if (!regUp->dirty)
        {
            regLo = regUp;
            regUp = RegionAbove(regUp);
            if (regUp == nullptr || !regUp->dirty)
                return; // every dirty region is walked
        }
        regUp->dirty = false;
        TessHalfEdge* eUp = regUp->eUp;
        TessHalfEdge* eLo = regLo->eUp;
        if (eUp->Dst() != eLo->Dst())
        {
            // The left ends must be in dictionary order too.
            if (CheckForLeftSplice(regUp))
            {
                // A temporary edge on either side is not needed any more: it stood in for a
                // right-going edge that now exists.
                if (regLo->fixUpperEdge)
                {
                    DeleteRegion(regLo);
                    m_Mesh.Delete(eLo);
                    regLo = RegionBelow(regUp);
                    eLo = regLo->eUp;
                }
                else if (regUp->fixUpperEdge)
                {
                    DeleteRegion(regUp);
                    m_Mesh.Delete(eUp);
                    regUp = RegionAbove(regLo);
                    eUp = regUp->eUp;
                }
            }
        }
        if (eUp->Org != eLo->Org)
        {
            if (eUp->Dst() != eLo->Dst() && !regUp->fixUpperEdge && !regLo->fixUpperEdge &&
                (eUp->Dst() == m_Event || eLo->Dst() == m_Event))
            {
                // The crossing test may fall back on the event as the crossing, so it needs the
                // event between the two edges and neither edge temporary.
                if (CheckForIntersect(regUp))
                    return; // walked from inside already
            }
            else
            {
                // The right ends may still be out of order.
                (void)CheckForRightSplice(regUp);
            }
        }
        if (eUp->Org == eLo->Org && eUp->Dst() == eLo->Dst())
        {
            // A loop of two edges: delete one.
            TessAddWinding(eLo, eUp);
            DeleteRegion(regUp);
            m_Mesh.Delete(eUp);
            regUp = RegionAbove(regLo);
        }
    }
}

void TessSweep::ConnectRightVertex(TessActiveRegion* regUp, TessHalfEdge* eBottomLeft)
{
    // The event has edges to its left only. Without a right-going edge it would be unreachable by
    // later events, so a temporary edge links it to the nearer right end of the edges above and
    // below (unless one of them passes through it).
    TessHalfEdge* eTopLeft = eBottomLeft->Onext;
    TessActiveRegion* regLo = RegionBelow(regUp);
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;
    bool degenerate = false;
    if (eUp->Dst() != eLo->Dst())
        (void)CheckForIntersect(regUp);

    // The upper or lower edge may now pass through the event, or end at a new crossing there.
    if (VertEq(eUp->Org, m_Event))
    {
        m_Mesh.Splice(eTopLeft->Oprev(), eUp);
        regUp = TopLeftRegion(regUp);
        eTopLeft = RegionBelow(regUp)->eUp;
        FinishLeftRegions(RegionBelow(regUp), regLo);
        degenerate = true;
    }
    if (VertEq(eLo->Org, m_Event))
    {
        m_Mesh.Splice(eBottomLeft, eLo->Oprev());
        eBottomLeft = FinishLeftRegions(regLo, nullptr);
        degenerate = true;
    }
    if (degenerate)
    {
        AddRightEdges(regUp, eBottomLeft->Onext, eTopLeft, eTopLeft, true);
        return;
    }

    // Connect to the closer of eLo->Org and eUp->Org.
    TessHalfEdge* eNew = VertLeq(eLo->Org, eUp->Org) ? eLo->Oprev() : eUp;
    eNew = m_Mesh.Connect(eBottomLeft->Lprev(), eNew);
    // No cleanup yet: eNew must be marked temporary before anything can remove it.
    AddRightEdges(regUp, eNew, eNew->Onext, eNew->Onext, false);
    eNew->Sym->activeRegion->fixUpperEdge = true;
    WalkDirtyRegions(regUp);
}

void TessSweep::ConnectLeftDegenerate(TessActiveRegion* regUp, TessVertex* vEvent)
{
    // The event lies on the upper edge of regUp.
    TessHalfEdge* e = regUp->eUp;
    if (VertEq(e->Org, vEvent))
    {
        // e->Org is not processed yet: merge the two and wait for it.
        m_Mesh.Splice(e, vEvent->anEdge);
        return;
    }
    if (!VertEq(e->Dst(), vEvent))
    {
        // The general case: split e at the event.
        m_Mesh.SplitEdge(e->Sym);
        if (regUp->fixUpperEdge)
        {
            // A temporary edge: drop the rest of it.
            m_Mesh.Delete(e->Onext);
            regUp->fixUpperEdge = false;
        }
        m_Mesh.Splice(vEvent->anEdge, e);
        SweepEvent(vEvent); // again, now with edges to its left
        return;
    }
    // The event is e->Dst, processed already: splice in the extra right-going edges.
    regUp = TopRightRegion(regUp);
    TessActiveRegion* reg = RegionBelow(regUp);
    TessHalfEdge* eTopRight = reg->eUp->Sym;
    TessHalfEdge* eTopLeft = eTopRight->Onext;
    TessHalfEdge* eLast = eTopLeft;
    if (reg->fixUpperEdge)
    {
        // e->Dst had only a temporary right-going edge; real ones replace it.
        assert(eTopLeft != eTopRight);
        DeleteRegion(reg);
        m_Mesh.Delete(eTopRight);
        eTopRight = eTopLeft->Oprev();
    }
    m_Mesh.Splice(vEvent->anEdge, eTopRight);
    if (!EdgeGoesLeft(eTopLeft))
        eTopLeft = nullptr; // e->Dst had no left-going edge
    AddRightEdges(regUp, eTopRight->Onext, eLast, eTopLeft, true);
}

void TessSweep::ConnectLeftVertex(TessVertex* vEvent)
{
    // The event has edges to its right only: find the region it lies in.
    TessActiveRegion tmp{};
    tmp.eUp = vEvent->anEdge->Sym;
    TessActiveRegion* regUp = DictSearch(&tmp)->key;
    TessActiveRegion* regLo = RegionBelow(regUp);
    if (!regLo)
        return; // only for input with no extent (every vertex on one line)
    TessHalfEdge* eUp = regUp->eUp;
    TessHalfEdge* eLo = regLo->eUp;

    // On the upper edge: merge with it.
    if (EdgeSign(eUp->Dst(), vEvent, eUp->Org) == 0.0f)
    {
        ConnectLeftDegenerate(regUp, vEvent);
        return;
    }

    // Link the event to the rightmost processed end of either edge.
    TessActiveRegion* reg = VertLeq(eLo->Dst(), eUp->Dst()) ? regUp : regLo;
    if (regUp->inside || reg->fixUpperEdge)
    {
        TessHalfEdge* eNew;
        if (reg == regUp)
            eNew = m_Mesh.Connect(vEvent->anEdge->Sym, eUp->Lnext);
        else
            eNew = m_Mesh.Connect(eLo->Dnext(), vEvent->anEdge)->Sym;
        if (reg->fixUpperEdge)
            FixUpperEdge(reg, eNew);
        else
            ComputeWinding(AddRegionBelow(regUp, eNew));
        SweepEvent(vEvent);
    }
    else
    {
        // Outside the polygon: the vertex needs no link to the rest of the mesh.
        AddRightEdges(regUp, vEvent->anEdge, vEvent->anEdge, nullptr, true);
    }
}

void TessSweep::SweepEvent(TessVertex* vEvent)
{
    m_Event = vEvent;
    // An edge ending here that is in the dictionary saves the search for where the event goes.
    TessHalfEdge* e = vEvent->anEdge;
    while (e->activeRegion == nullptr)
    {
        e = e->Onext;
        if (e == vEvent->anEdge)
        {
            // Every edge goes right: nothing processed touches the event.
            ConnectLeftVertex(vEvent);
            return;
        }
    }
    // First finish the regions closed off by the event (both edges end here), deciding their
    // faces; that handles every left-going edge.
    TessActiveRegion* regUp = TopLeftRegion(e->activeRegion);
    TessActiveRegion* reg = RegionBelow(regUp);
    TessHalfEdge* eTopLeft = reg->eUp;
    TessHalfEdge* eBottomLeft = FinishLeftRegions(reg, nullptr);
    // Then the right-going edges get regions.
    if (eBottomLeft->Onext == eTopLeft)
        ConnectRightVertex(regUp, eBottomLeft); // none: add a temporary one
    else
        AddRightEdges(regUp, eBottomLeft->Onext, eTopLeft, eTopLeft, true);
}

void TessSweep::AddSentinel(float smin, float smax, float t)
{
    TessActiveRegion* reg = static_cast<TessActiveRegion*>(m_RegionPool.Alloc());
    TessHalfEdge* e;
    try
    {
        e = m_Mesh.MakeEdge();
    }
    catch (const TessOutOfMemory&)
    {
        m_RegionPool.Free(reg);
        throw;
    }
    e->Org->s = smax;
    e->Org->t = t;
    e->Dst()->s = smin;
    e->Dst()->t = t;
    m_Event = e->Dst(); // so the dictionary can compare before the first event
    reg->eUp = e;
    reg->windingNumber = 0;
    reg->inside = false;
    reg->fixUpperEdge = false;
    reg->sentinel = true;
    reg->dirty = false;
    try
    {
        reg->nodeUp = DictInsertBefore(&m_Head, reg);
    }
    catch (const TessOutOfMemory&)
    {
        m_RegionPool.Free(reg);
        throw;
    }
}

void TessSweep::RemoveDegenerateEdges()
{
    // Zero-length edges go, and so do contours of one or two edges.
    TessHalfEdge* eHead = &m_Mesh.eHead.e;
    TessHalfEdge* eNext;
    for (TessHalfEdge* e = eHead->next; e != eHead; e = eNext)
    {
        eNext = e->next;
        TessHalfEdge* eLnext = e->Lnext;
        if (VertEq(e->Org, e->Dst()) && e->Lnext->Lnext != e)
        {
            // Zero length, in a contour of at least three edges: merge its ends.
            m_Mesh.Splice(eLnext, e); // deletes e->Org
            m_Mesh.Delete(e);         // e is a self-loop now
            e = eLnext;
            eLnext = e->Lnext;
        }
        if (eLnext->Lnext == e)
        {
            // A contour of one or two edges.
            if (eLnext != e)
            {
                if (eLnext == eNext || eLnext == eNext->Sym)
                    eNext = eNext->next;
                m_Mesh.Delete(eLnext);
            }
            if (e == eNext || e == eNext->Sym)
                eNext = eNext->next;
            m_Mesh.Delete(e);
        }
    }
}

void TessSweep::InitQueue()
{
    int64_t count = 0;
    for (TessVertex* v = m_Mesh.vHead.next; v != &m_Mesh.vHead; v = v->next)
        ++count;
    // Room for the vertices made at crossings too.
    count += m_ExtraVertices > 8 ? m_ExtraVertices : 8;
    if (count > INT32_MAX / 2)
        throw TessOutOfMemory{};
    m_Queue.Create(int32_t(count));
    for (TessVertex* v = m_Mesh.vHead.next; v != &m_Mesh.vHead; v = v->next)
        v->pqHandle = m_Queue.Insert(v);
    m_Queue.Sort();
}

void TessSweep::DoneEdgeDict()
{
    // Left: the two sentinels and at most one temporary edge.
    int fixedEdges = 0;
    (void)fixedEdges;
    while (m_Head.next != &m_Head)
    {
        TessActiveRegion* reg = m_Head.next->key;
        if (!reg->sentinel)
        {
            assert(reg->fixUpperEdge);
            assert(++fixedEdges == 1);
        }
        assert(reg->windingNumber == 0);
        DeleteRegion(reg);
    }
}

void TessSweep::RemoveDegenerateFaces()
{
    // Faces of two edges go; their winding moves to the edge that stays.
    TessFace* fNext;
    for (TessFace* f = m_Mesh.fHead.next; f != &m_Mesh.fHead; f = fNext)
    {
        fNext = f->next;
        TessHalfEdge* e = f->anEdge;
        assert(e->Lnext != e);
        if (e->Lnext->Lnext == e)
        {
            TessAddWinding(e->Onext, e);
            m_Mesh.Delete(e);
        }
    }
}

void TessSweep::Run(const float bmin[2], const float bmax[2])
{
    RemoveDegenerateEdges();
    InitQueue();

    // Two sentinel edges, well outside the box, bound the dictionary.
    const float w = bmax[0] - bmin[0];
    const float h = bmax[1] - bmin[1];
    const float smin = bmin[0] - w;
    const float smax = bmax[0] + w;
    AddSentinel(smin, smax, bmin[1] - h);
    AddSentinel(smin, smax, bmax[1] + h);

    while (TessVertex* v = m_Queue.ExtractMin())
    {
        // Vertices at exactly the same place become one before the event is processed.
        for (;;)
        {
            TessVertex* vNext = m_Queue.Minimum();
            if (vNext == nullptr || !VertEq(vNext, v))
                break;
            vNext = m_Queue.ExtractMin();
            m_Mesh.Splice(v->anEdge, vNext->anEdge);
        }
        SweepEvent(v);
    }
    m_Event = m_Head.next->key->eUp->Org;
    DoneEdgeDict();
    RemoveDegenerateFaces();
}
} // namespace

size_t TessActiveRegionSize()
{
    return sizeof(TessActiveRegion);
}

void TessComputeInterior(TessMesh& mesh, TessPool& regionPool, const TessAllocator& alloc, int windingRule,
                         const float bmin[2], const float bmax[2])
{
    TessSweep sweep(mesh, regionPool, alloc, windingRule);
    sweep.Run(bmin, bmax);
}

namespace
{
void TessellateMonoRegion(TessMesh& mesh, TessFace* face)
{
    // The face's edges run counter-clockwise and it is monotone in s. Start from the edge whose
    // origin is rightmost (the sweep left face->anEdge near it), then walk the upper chain (up)
    // and the lower chain (lo) leftwards, cutting off triangles while the turn allows.
    TessHalfEdge* up = face->anEdge;
    assert(up->Lnext != up && up->Lnext->Lnext != up);
    for (; VertLeq(up->Dst(), up->Org); up = up->Lprev())
    {
    }
    for (; VertLeq(up->Org, up->Dst()); up = up->Lnext)
    {
    }
    TessHalfEdge* lo = up->Lprev();
    while (up->Lnext != lo)
    {
        if (VertLeq(up->Dst(), lo->Org))
        {
            // up->Dst is on the left: triangles from lo->Org are safe. EdgeGoesLeft keeps it
            // moving even where triangles come out clockwise, as the chains are monotone.
            while (lo->Lnext != up &&
                   (EdgeGoesLeft(lo->Lnext) || EdgeSign(lo->Org, lo->Dst(), lo->Lnext->Dst()) <= 0.0f))
                lo = mesh.Connect(lo->Lnext, lo)->Sym;
            lo = lo->Lprev();
        }
        else
        {
            // lo->Org is on the left: counter-clockwise triangles from up->Dst.
            while (lo->Lnext != up &&
                   (EdgeGoesRight(up->Lprev()) || EdgeSign(up->Dst(), up->Org, up->Lprev()->Org) >= 0.0f))
                up = mesh.Connect(up, up->Lprev())->Sym;
            up = up->Lnext;
        }
    }
    // Now lo->Org == up->Dst, the leftmost vertex: fan out the rest from it.
    assert(lo->Lnext != up);
    while (lo->Lnext->Lnext != up)
        lo = mesh.Connect(lo->Lnext, lo)->Sym;
}
} // namespace

void TessTessellateInterior(TessMesh& mesh)
{
    TessFace* next;
    for (TessFace* f = mesh.fHead.next; f != &mesh.fHead; f = next)
    {
        next = f->next; // the triangles made here are inserted before f, never walked
        if (f->inside)
            TessellateMonoRegion(mesh, f);
    }
}
