#pragma once
// The tessellator's working structures: fixed-size item pools drawn from the caller's allocator
// record, the half-edge mesh the contours are built into and the sweep rewrites, and the plane
// predicates everything is decided by. Only the tessellator's .cpp files include this.

#include "Runtime/PlatformServices/PolygonTessellator.h"

#include <cstddef>
#include <cstdint>

// Thrown by every allocation that fails while a tessellator works; the public calls catch it.
struct TessOutOfMemory
{
};

// Items of one size carved from blocks of bucketSize items. Blocks come from the record's alloc
// when the free list is empty and go back only when the pool is destroyed.
class TessPool
{
public:
    TessPool(const TessAllocator& alloc, const char* name, size_t itemSize, int32_t bucketSize);
    ~TessPool();
    TessPool(const TessPool&) = delete;
    TessPool& operator=(const TessPool&) = delete;

    void* Alloc(); // throws TessOutOfMemory
    void Free(void* item);
    const char* GetName() const { return m_Name; }

private:
    const TessAllocator& m_Alloc;
    const char* m_Name;
    size_t m_ItemSize;
    int32_t m_BucketSize;
    void* m_FreeList = nullptr;
    void* m_Blocks = nullptr; // chained through each block's first word
};

struct TessHalfEdge;

struct TessVertex
{
    TessVertex* next; // vertex list
    TessVertex* prev;
    TessHalfEdge* anEdge; // one edge leaving this vertex
    float coords[3];
    float s, t; // projected
    int32_t pqHandle;
    int32_t n;   // output number
    int32_t idx; // input index; -1 for vertices made at crossings
};

struct TessFace
{
    TessFace* next; // face list
    TessFace* prev;
    TessHalfEdge* anEdge; // one edge with this face on its left
    int32_t n;            // output number
    bool inside;
};

struct TessActiveRegion;

struct TessHalfEdge
{
    TessHalfEdge* next; // edge list: lower halves forward, upper halves backward
    TessHalfEdge* Sym;
    TessHalfEdge* Onext; // next edge counter-clockwise around the origin
    TessHalfEdge* Lnext; // next edge counter-clockwise around the left face
    TessVertex* Org;
    TessFace* Lface;
    TessActiveRegion* activeRegion; // the region this edge is the upper edge of, while swept
    int32_t winding;                // change in winding number crossing from the right face to the left

    TessFace*& Rface() { return Sym->Lface; }
    TessVertex*& Dst() { return Sym->Org; }
    TessHalfEdge* Oprev() const { return Sym->Lnext; }
    TessHalfEdge* Lprev() const { return Onext->Sym; }
    TessHalfEdge* Dprev() const { return Lnext->Sym; }
    TessHalfEdge* Rprev() const { return Sym->Onext; }
    TessHalfEdge* Dnext() const { return Rprev()->Sym; }
    TessHalfEdge* Rnext() const { return Oprev()->Sym; }
};

// Both halves of an edge live together, the lower half first.
struct TessEdgePair
{
    TessHalfEdge e;
    TessHalfEdge eSym;
};

// Every mesh change below throws TessOutOfMemory when a pool cannot grow; the mesh is then left
// for the caller to discard.
class TessMesh
{
public:
    explicit TessMesh(const TessAllocator& alloc);
    TessMesh(const TessMesh&) = delete;
    TessMesh& operator=(const TessMesh&) = delete;

    // A loop-free edge with two new vertices and one face on both sides.
    TessHalfEdge* MakeEdge();
    // Joins or splits the origin rings of a and b (and correspondingly their left faces).
    void Splice(TessHalfEdge* eOrg, TessHalfEdge* eDst);
    // Removes an edge, joining or splitting faces and dropping vertices it leaves alone.
    void Delete(TessHalfEdge* eDel);
    // A new edge eNew = eOrg->Lnext with a new vertex at its destination, on eOrg's left face.
    TessHalfEdge* AddEdgeVertex(TessHalfEdge* eOrg);
    // Splits eOrg in two at a new vertex; the returned edge is the second half (eOrg->Lnext).
    TessHalfEdge* SplitEdge(TessHalfEdge* eOrg);
    // A new edge from eOrg->Dst to eDst->Org; its left face is eOrg's left face.
    TessHalfEdge* Connect(TessHalfEdge* eOrg, TessHalfEdge* eDst);
    // Removes a face, and every edge and vertex only it used.
    void ZapFace(TessFace* fZap);

    // Deletes every edge not separating an inside face from an outside one, giving the others
    // winding value on their inside side.
    void KeepOnlyBoundary(int32_t value);
    // Removes edges between inside faces where the two together stay convex with at most
    // maxVerticesPerFace vertices.
    void MergeConvexFaces(int maxVerticesPerFace);

    TessVertex vHead{};
    TessFace fHead{};
    TessEdgePair eHead{};

private:
    void MakeVertex(TessHalfEdge* eOrig, TessVertex* vNext);
    void MakeFace(TessHalfEdge* eOrig, TessFace* fNext);
    TessHalfEdge* MakeEdgePair(TessHalfEdge* eNext);
    void KillEdge(TessHalfEdge* eDel);
    void KillVertex(TessVertex* vDel, TessVertex* newOrg);
    void KillFace(TessFace* fDel, TessFace* newLface);

public:
    TessPool edgePool;
    TessPool vertexPool;
    TessPool facePool;
};

// ---- predicates in the (s, t) plane ----

inline bool VertEq(const TessVertex* u, const TessVertex* v)
{
    return u->s == v->s && u->t == v->t;
}
inline bool VertLeq(const TessVertex* u, const TessVertex* v)
{
    return u->s < v->s || (u->s == v->s && u->t <= v->t);
}
// The same with s and t swapped.
inline bool TransLeq(const TessVertex* u, const TessVertex* v)
{
    return u->t < v->t || (u->t == v->t && u->s <= v->s);
}
inline bool EdgeGoesLeft(TessHalfEdge* e)
{
    return VertLeq(e->Dst(), e->Org);
}
inline bool EdgeGoesRight(TessHalfEdge* e)
{
    return VertLeq(e->Org, e->Dst());
}

// With u <= v <= w: the t distance of v above the segment uw at v's s (0 when uw is vertical).
float EdgeEval(const TessVertex* u, const TessVertex* v, const TessVertex* w);
// The sign of EdgeEval, cheaper and without division.
float EdgeSign(const TessVertex* u, const TessVertex* v, const TessVertex* w);
float TransEval(const TessVertex* u, const TessVertex* v, const TessVertex* w);
float TransSign(const TessVertex* u, const TessVertex* v, const TessVertex* w);
bool VertCCW(const TessVertex* u, const TessVertex* v, const TessVertex* w);
// Where segments o1-d1 and o2-d2 cross (s and t of v), kept inside both edges' ranges.
void EdgeIntersect(const TessVertex* o1, const TessVertex* d1, const TessVertex* o2, const TessVertex* d2,
                   TessVertex* v);
