/*
 * Builds and rewrites the half-edge mesh and evaluates the plane predicates that measure points
 * against edges. Vertices, faces and edge pairs are raw pool items, and the Make functions fill in
 * their fields. The public mesh operations combine one ring splice with Make and Kill calls that
 * keep the origin and left-face labels matching the rings. Order matters in them: an old ring is
 * relabelled before it is spliced, a new one after. Vertices, faces and edges also sit in circular
 * lists around the head members. A failed block allocation throws out of the operation half way,
 * with no rollback.
 */
#include "Runtime/PlatformServices/Internal/TessellatorMesh.h"

#include <cassert>
#include <cstring>
#include <functional>

// ---- pools ----

TessPool::TessPool(const TessAllocator& alloc, const char* name, size_t itemSize, int32_t bucketSize)
    : m_Alloc(alloc), m_Name(name), m_BucketSize(bucketSize)
{
    // Items hold the free-list link while free; keep them pointer-aligned.
    const size_t align = alignof(void*);
    // A free item must have room for the link. The size is then rounded up to pointer alignment:
    // with 8-byte pointers, 20 becomes (20 + 7) / 8 * 8 = 24.
    m_ItemSize = (itemSize < sizeof(void*) ? sizeof(void*) : itemSize);
    m_ItemSize = (m_ItemSize + align - 1) / align * align;
}

TessPool::~TessPool()
{
    while (m_Blocks)
    {
        // The link lives inside the block, so it has to be read before the block is freed.
        void* next = *static_cast<void**>(m_Blocks);
        m_Alloc.free(m_Alloc.userData, m_Blocks);
        m_Blocks = next;
    }
}

void* TessPool::Alloc()
{
    if (!m_FreeList)
    {
        // The block's first word chains the blocks; the items follow.
        const size_t header = sizeof(void*);
        unsigned char* block = static_cast<unsigned char*>(
            m_Alloc.alloc(m_Alloc.userData, header + m_ItemSize * size_t(m_BucketSize)));
        if (!block)
            throw TessOutOfMemory{};
        *reinterpret_cast<void**>(block) = m_Blocks;
        // Reached only after the null check, so a failed allocation leaves both the block chain
        // and the free list as they were.
        m_Blocks = block;
        // Thread the items so the first one is handed out first.
        for (int32_t i = m_BucketSize - 1; i >= 0; --i)
        {
            // Counting down pushes item 0 last, which puts it at the head of the list.
            void* item = block + header + m_ItemSize * size_t(i);
            *static_cast<void**>(item) = m_FreeList;
            m_FreeList = item;
        }
    }
    void* item = m_FreeList;
    m_FreeList = *static_cast<void**>(item);
    return item;
}

// The link overwrites the item's first word, which is the next pointer in vertices, faces and
// half-edges. Read whatever is still needed from an item before freeing it.
void TessPool::Free(void* item)
{
    *static_cast<void**>(item) = m_FreeList;
    m_FreeList = item;
}

// ---- mesh ----

TessMesh::TessMesh(const TessAllocator& alloc)
    : edgePool(alloc, "Mesh Edges", sizeof(TessEdgePair), alloc.edgeBucketSize),
      vertexPool(alloc, "Mesh Vertices", sizeof(TessVertex), alloc.vertexBucketSize),
      facePool(alloc, "Mesh Faces", sizeof(TessFace), alloc.faceBucketSize)
{
    // An empty list is a head linked to itself, so insertion and removal need no null checks. The
    // heads are zero-initialised, so fHead.inside is false and a face made next to it starts
    // outside.
    vHead.next = vHead.prev = &vHead;
    vHead.idx = kTessUndefined;
    fHead.next = fHead.prev = &fHead;
    TessHalfEdge* e = &eHead.e;
    TessHalfEdge* eSym = &eHead.eSym;
    e->next = e;
    e->Sym = eSym;
    eSym->next = eSym;
    eSym->Sym = e;
}

namespace
{
bool TessIsUpperHalf(const TessHalfEdge* e)
{
    // The lower half is the first member of its pair and so has the smaller address; a Sym below e
    // means e is the upper half.
    return std::less<const TessHalfEdge*>()(e->Sym, e);
}
} // namespace

TessHalfEdge* TessMesh::MakeEdgePair(TessHalfEdge* eNext)
{
    TessEdgePair* pair = static_cast<TessEdgePair*>(edgePool.Alloc());
    TessHalfEdge* e = &pair->e;
    TessHalfEdge* eSym = &pair->eSym;
    // Insert the pair before eNext's pair in the edge list.
    if (TessIsUpperHalf(eNext))
        eNext = eNext->Sym;
    // The upper halves are chained backward, so the Sym's next is the upper half of the preceding
    // pair. That gives a doubly linked list with a single next pointer per half.
    TessHalfEdge* ePrev = eNext->Sym->next;
    eSym->next = ePrev;
    ePrev->Sym->next = e;
    e->next = eNext;
    eNext->Sym->next = eSym;

    e->Sym = eSym;
    // Each end starts as an origin ring of one edge, while the two halves form one left loop: out
    // along e and back along eSym. Org and Lface stay null until the caller sets them.
    e->Onext = e;
    e->Lnext = eSym;
    e->Org = nullptr;
    e->Lface = nullptr;
    e->winding = 0;
    e->activeRegion = nullptr;

    eSym->Sym = e;
    eSym->Onext = eSym;
    eSym->Lnext = e;
    eSym->Org = nullptr;
    eSym->Lface = nullptr;
    eSym->winding = 0;
    eSym->activeRegion = nullptr;
    return e;
}

// Inserts the vertex before vNext and labels the whole origin ring of eOrig with it, so the ring
// must already have its final shape. The position is left at zero for the caller to fill in.
void TessMesh::MakeVertex(TessHalfEdge* eOrig, TessVertex* vNext)
{
    TessVertex* vNew = static_cast<TessVertex*>(vertexPool.Alloc());
    TessVertex* vPrev = vNext->prev;
    vNew->prev = vPrev;
    vPrev->next = vNew;
    vNew->next = vNext;
    vNext->prev = vNew;
    vNew->anEdge = eOrig;
    vNew->coords[0] = vNew->coords[1] = vNew->coords[2] = 0.0f;
    vNew->s = vNew->t = 0.0f;
    vNew->pqHandle = 0;
    vNew->n = kTessUndefined;
    vNew->idx = kTessUndefined;
    TessHalfEdge* e = eOrig;
    do
    {
        e->Org = vNew;
        e = e->Onext;
    } while (e != eOrig);
}

// Labels the whole left loop of eOrig, so it must run after the splice that formed the loop. fNext
// gives both the list position and the inside flag.
void TessMesh::MakeFace(TessHalfEdge* eOrig, TessFace* fNext)
{
    TessFace* fNew = static_cast<TessFace*>(facePool.Alloc());
    TessFace* fPrev = fNext->prev;
    fNew->prev = fPrev;
    fPrev->next = fNew;
    fNew->next = fNext;
    fNext->prev = fNew;
    fNew->anEdge = eOrig;
    fNew->n = kTessUndefined;
    // A face split off another starts on the same side of the boundary.
    fNew->inside = fNext->inside;
    TessHalfEdge* e = eOrig;
    do
    {
        e->Lface = fNew;
        e = e->Lnext;
    } while (e != eOrig);
}

void TessMesh::KillEdge(TessHalfEdge* eDel)
{
    // The cast below is valid only for the lower half, whose address is that of the pair. The
    // rings are not touched here, so the edge must already be spliced out of them.
    if (TessIsUpperHalf(eDel))
        eDel = eDel->Sym;
    TessHalfEdge* eNext = eDel->next;
    TessHalfEdge* ePrev = eDel->Sym->next;
    eNext->Sym->next = ePrev;
    ePrev->Sym->next = eNext;
    edgePool.Free(reinterpret_cast<TessEdgePair*>(eDel));
}

// Walks the ring by Onext to hand its edges to newOrg, so it must run while the ring is still
// separate. Null is passed when the last edge at the vertex is going away.
void TessMesh::KillVertex(TessVertex* vDel, TessVertex* newOrg)
{
    TessHalfEdge* eStart = vDel->anEdge;
    TessHalfEdge* e = eStart;
    do
    {
        e->Org = newOrg;
        e = e->Onext;
    } while (e != eStart);
    vDel->prev->next = vDel->next;
    vDel->next->prev = vDel->prev;
    vertexPool.Free(vDel);
}

void TessMesh::KillFace(TessFace* fDel, TessFace* newLface)
{
    TessHalfEdge* eStart = fDel->anEdge;
    TessHalfEdge* e = eStart;
    do
    {
        e->Lface = newLface;
        e = e->Lnext;
    } while (e != eStart);
    fDel->prev->next = fDel->next;
    fDel->next->prev = fDel->prev;
    facePool.Free(fDel);
}

namespace
{
// The primitive: exchanges a->Onext and b->Onext, which joins two origin rings or splits one,
// and likewise splits or joins the left-face loops.
void TessSpliceRings(TessHalfEdge* a, TessHalfEdge* b)
{
    // Keeps the rule x->Onext->Sym->Lnext == x, on which Oprev and the other derived steps rest.
    // Org and Lface are not updated, and a second call with the same pair undoes the first.
    TessHalfEdge* aOnext = a->Onext;
    TessHalfEdge* bOnext = b->Onext;
    aOnext->Sym->Lnext = b;
    bOnext->Sym->Lnext = a;
    a->Onext = bOnext;
    b->Onext = aOnext;
}
} // namespace

TessHalfEdge* TessMesh::MakeEdge()
{
    TessHalfEdge* e = MakeEdgePair(&eHead.e);
    MakeVertex(e, &vHead);
    MakeVertex(e->Sym, &vHead);
    MakeFace(e, &fHead);
    return e;
}

void TessMesh::Splice(TessHalfEdge* eOrg, TessHalfEdge* eDst)
{
    // Splicing an edge with itself would change nothing in the rings, yet the code below would
    // take it for a split and make a spare vertex and face.
    if (eOrg == eDst)
        return;
    bool joiningVertices = false;
    bool joiningLoops = false;
    if (eDst->Org != eOrg->Org)
    {
        joiningVertices = true;
        // Must precede the splice: afterwards the walk would cover the joined ring. eOrg's vertex
        // and face are the ones that survive.
        KillVertex(eDst->Org, eOrg->Org);
    }
    if (eDst->Lface != eOrg->Lface)
    {
        joiningLoops = true;
        KillFace(eDst->Lface, eOrg->Lface);
    }
    TessSpliceRings(eDst, eOrg);
    if (!joiningVertices)
    {
        // One ring became two: the new one gets a vertex of its own.
        MakeVertex(eDst, eOrg->Org);
        // The old anEdge may now lie on the ring that was split off, so it is reset to an edge
        // known to have stayed.
        eOrg->Org->anEdge = eOrg;
    }
    if (!joiningLoops)
    {
        MakeFace(eDst, eOrg->Lface);
        eOrg->Lface->anEdge = eOrg;
    }
}

void TessMesh::Delete(TessHalfEdge* eDel)
{
    TessHalfEdge* eDelSym = eDel->Sym;
    bool joiningLoops = false;
    if (eDel->Lface != eDel->Rface())
    {
        joiningLoops = true;
        // The right face survives and the left one is freed. MergeConvexFaces relies on this to
        // choose which face it keeps.
        KillFace(eDel->Lface, eDel->Rface());
    }
    if (eDel->Onext == eDel)
        KillVertex(eDel->Org, nullptr);
    else
    {
        // The face and the vertex may point at the edge being removed, so both are moved to
        // neighbours before the splice.
        eDel->Rface()->anEdge = eDel->Oprev();
        eDel->Org->anEdge = eDel->Onext;
        TessSpliceRings(eDel, eDel->Oprev());
        if (!joiningLoops)
        {
            // The loop was split in two: the new part gets a face of its own.
            MakeFace(eDel, eDel->Lface);
        }
    }
    // By now the origin end is detached. If the destination has no other edge either, the loop
    // holds just these two halves, and its vertex and face go with the edge. For a dangling edge
    // that face is the one made just above.
    if (eDelSym->Onext == eDelSym)
    {
        KillVertex(eDelSym->Org, nullptr);
        KillFace(eDelSym->Lface, nullptr);
    }
    else
    {
        eDel->Lface->anEdge = eDelSym->Oprev();
        eDelSym->Org->anEdge = eDelSym->Onext;
        TessSpliceRings(eDelSym, eDelSym->Oprev());
    }
    KillEdge(eDel);
}

TessHalfEdge* TessMesh::AddEdgeVertex(TessHalfEdge* eOrg)
{
    TessHalfEdge* eNew = MakeEdgePair(eOrg);
    TessHalfEdge* eNewSym = eNew->Sym;
    // eOrg->Lnext leaves from eOrg's destination, so the splice attaches eNew there. The edge
    // dangles into the left face, so no loop is split and both halves get the same face.
    TessSpliceRings(eNew, eOrg->Lnext);
    eNew->Org = eOrg->Dst();
    MakeVertex(eNewSym, eNew->Org);
    eNew->Lface = eNewSym->Lface = eOrg->Lface;
    return eNew;
}

TessHalfEdge* TessMesh::SplitEdge(TessHalfEdge* eOrg)
{
    TessHalfEdge* eNew = AddEdgeVertex(eOrg)->Sym;
    // Move eOrg's destination to the new vertex.
    TessSpliceRings(eOrg->Sym, eOrg->Sym->Oprev());
    // The Sym has just been detached from the old destination and now joins the ring of the new
    // vertex. Raw splices leave the labels alone, so the lines below repair Org, anEdge and Rface
    // by hand.
    TessSpliceRings(eOrg->Sym, eNew);
    eOrg->Dst() = eNew->Org;
    eNew->Dst()->anEdge = eNew->Sym;
    eNew->Rface() = eOrg->Rface();
    // Both parts must carry the same winding, or the winding number would differ along what was
    // one edge.
    eNew->winding = eOrg->winding;
    eNew->Sym->winding = eOrg->Sym->winding;
    return eNew;
}

TessHalfEdge* TessMesh::Connect(TessHalfEdge* eOrg, TessHalfEdge* eDst)
{
    // The new edge has winding 0. If both ends were on one face, the edge cuts it in two: eNewSym
    // keeps the old face and the loop of eNew gets the new one.
    TessHalfEdge* eNew = MakeEdgePair(eOrg);
    TessHalfEdge* eNewSym = eNew->Sym;
    const bool joiningLoops = eDst->Lface != eOrg->Lface;
    if (joiningLoops)
        KillFace(eDst->Lface, eOrg->Lface);
    TessSpliceRings(eNew, eOrg->Lnext);
    TessSpliceRings(eNewSym, eDst);
    eNew->Org = eOrg->Dst();
    eNewSym->Org = eDst->Org;
    eNew->Lface = eNewSym->Lface = eOrg->Lface;
    // Make sure the old face points to a valid half-edge.
    eOrg->Lface->anEdge = eNewSym;
    if (!joiningLoops)
        MakeFace(eNew, eOrg->Lface);
    return eNew;
}

void TessMesh::ZapFace(TessFace* fZap)
{
    TessHalfEdge* eStart = fZap->anEdge;
    TessHalfEdge* eNext = eStart->Lnext;
    TessHalfEdge* e;
    do
    {
        // The successor is read before e can be freed. Starting after eStart makes eStart the last
        // edge handled, so it still exists when the walk reaches it. An edge with this face on
        // both sides loses one label on the first visit and is removed on the second.
        e = eNext;
        eNext = e->Lnext;
        e->Lface = nullptr;
        if (e->Rface() == nullptr)
        {
            // Neither side has a face any more: the edge goes.
            if (e->Onext == e)
                KillVertex(e->Org, nullptr);
            else
            {
                e->Org->anEdge = e->Onext;
                TessSpliceRings(e, e->Oprev());
            }
            TessHalfEdge* eSym = e->Sym;
            if (eSym->Onext == eSym)
                KillVertex(eSym->Org, nullptr);
            else
            {
                eSym->Org->anEdge = eSym->Onext;
                TessSpliceRings(eSym, eSym->Oprev());
            }
            KillEdge(e);
        }
    } while (e != eStart);
    fZap->prev->next = fZap->next;
    fZap->next->prev = fZap->prev;
    facePool.Free(fZap);
}

void TessMesh::KeepOnlyBoundary(int32_t value)
{
    TessHalfEdge* eNext;
    for (TessHalfEdge* e = eHead.e.next; e != &eHead.e; e = eNext)
    {
        // Delete frees the edge, so its successor is taken first. The two faces it merges have
        // equal inside flags, so the survivor's flag stays right. The winding is written on the
        // lower half alone.
        eNext = e->next;
        if (e->Rface()->inside != e->Lface->inside)
            e->winding = e->Lface->inside ? value : -value;
        else
            Delete(e);
    }
}

namespace
{
int TessCountFaceVertices(const TessFace* f)
{
    const TessHalfEdge* e = f->anEdge;
    int n = 0;
    do
    {
        ++n;
        e = e->Lnext;
    } while (e != f->anEdge);
    return n;
}
} // namespace

void TessMesh::MergeConvexFaces(int maxVerticesPerFace)
{
    for (TessFace* f = fHead.next; f != &fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        TessHalfEdge* eCur = f->anEdge;
        // The end of the walk is recognised by vertex, because the starting edge may itself be
        // merged away.
        const TessVertex* vStart = eCur->Org;
        for (;;)
        {
            TessHalfEdge* eNext = eCur->Lnext;
            TessHalfEdge* eSym = eCur->Sym;
            if (eSym->Lface && eSym->Lface->inside && eSym->Lface != f &&
                TessCountFaceVertices(f) + TessCountFaceVertices(eSym->Lface) - 2 <= maxVerticesPerFace &&
                VertCCW(eCur->Lprev()->Org, eCur->Org, eSym->Lnext->Lnext->Org) &&
                VertCCW(eSym->Lprev()->Org, eSym->Org, eCur->Lnext->Lnext->Org))
            {
                // The shared edge goes and its two ends are counted once, so two triangles give 3
                // + 3 - 2 = 4 vertices. The walk goes on with the absorbed face's edges, and the
                // null eCur skips the end test for this round.
                eNext = eSym->Lnext;
                Delete(eSym); // f takes in the face on the other side
                eCur = nullptr;
            }
            if (eCur && eCur->Lnext->Org == vStart)
                break;
            eCur = eNext;
        }
    }
}

// ---- predicates ----

// The callers keep u <= v <= w; rounding, or the sentinels of input on one vertical line, may
// bend that slightly, which only makes the answer 0 or a tiny distance.
float EdgeEval(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    // Measures from the nearer end, so the fraction is at most one half and rounding stays small.
    // For u (0,0), v (1,3), w (4,4) the gaps are 1 and 3, giving 3 + (0 - 4) * 1/4 = 2.
    const float gapL = v->s - u->s;
    const float gapR = w->s - v->s;
    if (gapL + gapR > 0.0f)
    {
        if (gapL < gapR)
            return (v->t - u->t) + (u->t - w->t) * (gapL / (gapL + gapR));
        return (v->t - w->t) + (w->t - u->t) * (gapR / (gapL + gapR));
    }
    return 0.0f; // vertical line
}

float EdgeSign(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    // The result is EdgeEval times the total gap: (0,0), (1,3), (4,4) gives -1 * 1 + 3 * 3 = 8,
    // which is 2 * 4. Magnitudes compare only between calls with the same u and w.
    const float gapL = v->s - u->s;
    const float gapR = w->s - v->s;
    if (gapL + gapR > 0.0f)
        return (v->t - w->t) * gapL + (v->t - u->t) * gapR;
    return 0.0f;
}

float TransEval(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    const float gapL = v->t - u->t;
    const float gapR = w->t - v->t;
    if (gapL + gapR > 0.0f)
    {
        if (gapL < gapR)
            return (v->s - u->s) + (u->s - w->s) * (gapL / (gapL + gapR));
        return (v->s - w->s) + (w->s - u->s) * (gapR / (gapL + gapR));
    }
    return 0.0f;
}

float TransSign(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    const float gapL = v->t - u->t;
    const float gapR = w->t - v->t;
    if (gapL + gapR > 0.0f)
        return (v->s - w->s) * gapL + (v->s - u->s) * gapR;
    return 0.0f;
}

bool VertCCW(const TessVertex* u, const TessVertex* v, const TessVertex* w)
{
    // This is twice the signed area. (0,0), (1,0), (0,1) gives 1, and swapping the last two gives
    // -1. Collinear points give 0 and count as counter-clockwise.
    return (u->s * (v->t - w->t) + v->s * (w->t - u->t) + w->s * (u->t - v->t)) >= 0.0f;
}

namespace
{
// x + (y - x) * a / (a + b), a and b clamped at 0: the point between x and y weighted towards the
// nearer one; the midpoint when both weights are 0.
float TessInterpolate(float a, float x, float b, float y)
{
    // Rounding can leave a small negative weight; clamping keeps the result between x and y.
    // Weights 1 and 3 between 0 and 8 give 0 + 8 * 1/4 = 2.
    a = a < 0.0f ? 0.0f : a;
    b = b < 0.0f ? 0.0f : b;
    if (a <= b)
        return b == 0.0f ? (x + y) / 2.0f : x + (y - x) * (a / (a + b));
    return y + (x - y) * (b / (a + b));
}

template <typename T> void TessSwap(T*& a, T*& b)
{
    T* t = a;
    a = b;
    b = t;
}
} // namespace

void EdgeIntersect(const TessVertex* o1, const TessVertex* d1, const TessVertex* o2, const TessVertex* d2,
                   TessVertex* v)
{
    // s first: sort so that o1 <= o2 <= d1 (or the ranges do not overlap), then interpolate.
    if (!VertLeq(o1, d1))
        TessSwap(o1, d1);
    if (!VertLeq(o2, d2))
        TessSwap(o2, d2);
    if (!VertLeq(o1, o2))
    {
        TessSwap(o1, o2);
        TessSwap(d1, d2);
    }
    if (!VertLeq(o2, d1))
        v->s = (o2->s + d1->s) / 2.0f; // no overlap: the middle of the gap
    else if (VertLeq(d1, d2))
    {
        // Interpolate between o2 and d1.
        float z1 = EdgeEval(o1, o2, d1);
        // For crossing edges, z1 and z2 are the gaps between them at o2 and at d1, with the same
        // sign. A negative sum means the edges lie the other way up, so both are flipped before
        // the clamp.
        float z2 = EdgeEval(o2, d1, d2);
        if (z1 + z2 < 0.0f)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->s = TessInterpolate(z1, o2->s, z2, d1->s);
    }
    else
    {
        // Interpolate between o2 and d2.
        float z1 = EdgeSign(o1, o2, d1);
        // Both calls use the edge o1-d1, so their common scale cancels in the ratio. For
        // (0,0)-(4,4) and (0,4)-(4,0) both weights are 16, and s is halfway between 0 and 4, at 2.
        float z2 = -EdgeSign(o1, d2, d1);
        if (z1 + z2 < 0.0f)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->s = TessInterpolate(z1, o2->s, z2, d2->s);
    }

    // Then t, the same way in the transposed order.
    if (!TransLeq(o1, d1))
        TessSwap(o1, d1);
    // The s pass may have swapped the pointers already. That does no harm, because the pairs are
    // sorted afresh by t and swaps never mix the ends of the two edges.
    if (!TransLeq(o2, d2))
        TessSwap(o2, d2);
    if (!TransLeq(o1, o2))
    {
        TessSwap(o1, o2);
        TessSwap(d1, d2);
    }
    if (!TransLeq(o2, d1))
        v->t = (o2->t + d1->t) / 2.0f;
    else if (TransLeq(d1, d2))
    {
        float z1 = TransEval(o1, o2, d1);
        float z2 = TransEval(o2, d1, d2);
        if (z1 + z2 < 0.0f)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->t = TessInterpolate(z1, o2->t, z2, d1->t);
    }
    else
    {
        float z1 = TransSign(o1, o2, d1);
        float z2 = -TransSign(o1, d2, d1);
        if (z1 + z2 < 0.0f)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->t = TessInterpolate(z1, o2->t, z2, d2->t);
    }
}
