/*
 * Walks the managed object graph from a root or from static fields and passes the objects that
 * match a class filter to a callback in batches. Reach marks and queues an object, Drain reports
 * queued objects and follows their references, and Flush delivers a batch. Marks last from
 * LivenessBegin to LivenessEnd, so an object found by one walk is not reported again by a later
 * one on the same state.
 */
#include "Platform/ManagedRuntime/Liveness.h"

#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Platform/ManagedRuntime/ManagedClass.h"

#include <gc/gc_allocator.h>

#include <unordered_set>
#include <vector>

namespace Managed
{
// The mark set and work list hold managed references, so they live in memory the collector scans.
struct LivenessState
{
    ClassRecord* m_Filter;
    int m_Capacity;
    LivenessCallback m_Callback;
    void* m_User;
    std::unordered_set<ObjectHeader*, std::hash<ObjectHeader*>, std::equal_to<ObjectHeader*>,
                       traceable_allocator<ObjectHeader*>>
        m_Marked;
    std::vector<ObjectHeader*, traceable_allocator<ObjectHeader*>> m_Work;
    std::vector<ObjectHeader*, traceable_allocator<ObjectHeader*>> m_Batch;
};

namespace
{
bool IsReferenceClass(const ClassRecord* c)
{
    return c->m_Kind == ClassKind::Class || c->m_Kind == ClassKind::Interface || c->m_Kind == ClassKind::Array;
}

void Flush(LivenessState* s)
{
    // The callback receives the batch's own storage, which is cleared right afterwards, so it must
    // copy the pointers it wants to keep.
    if (!s->m_Batch.empty())
        s->m_Callback(s->m_Batch.data(), static_cast<int>(s->m_Batch.size()), s->m_User);
    s->m_Batch.clear();
}

void Reach(LivenessState* s, ObjectHeader* o)
{
    // The insert fails for an object already marked, which ends cycles: with A and B pointing at
    // each other, each is queued once.
    if (!o || !s->m_Marked.insert(o).second)
        return;
    s->m_Work.push_back(o);
}

void Drain(LivenessState* s)
{
    // An explicit work list replaces recursion, so a long linked chain does not deepen the native
    // stack.
    while (!s->m_Work.empty())
    {
        ObjectHeader* o = s->m_Work.back();
        s->m_Work.pop_back();
        ClassRecord* c = o->m_Class;
        if (ClassIsSubclassOf(c, s->m_Filter))
        {
            s->m_Batch.push_back(o);
            if (static_cast<int>(s->m_Batch.size()) >= s->m_Capacity)
                Flush(s);
        }
        char* base = reinterpret_cast<char*>(o);
        if (c->m_Kind == ClassKind::Array)
        {
            ArrayObject* a = static_cast<ArrayObject*>(o);
            ClassRecord* e = c->m_ElementClass;
            if (IsReferenceClass(e))
                for (int i = 0; i < a->m_Length; ++i)
                    Reach(s, *a->ReferenceAt(i));
            else if (e->m_HasReferences)
                for (int i = 0; i < a->m_Length; ++i)
                {
                    char* element = static_cast<char*>(a->ElementAddress(i, e->m_ValueSize));
                    // Reference offsets count from the start of a boxed object, but array elements
                    // have no header, so its size is subtracted. With a 16-byte header, offset 24
                    // would lie 8 bytes into the element.
                    for (int32_t off : e->m_ReferenceOffsets)
                        Reach(s, *reinterpret_cast<ObjectHeader**>(element + off - kObjectHeaderSize));
                }
            continue;
        }
        for (int32_t off : c->m_ReferenceOffsets)
            Reach(s, *reinterpret_cast<ObjectHeader**>(base + off));
    }
}

void VisitStatics(ImageRecord* image, void* user)
{
    LivenessState* s = static_cast<LivenessState*>(user);
    for (ClassRecord* c : image->m_Classes)
        for (FieldRecord* f : c->m_Fields)
            if (f->IsStatic() && f->m_StaticAddress && IsReferenceClass(f->m_Type->m_Class) && !f->m_Type->m_ByRef)
                Reach(s, *static_cast<ObjectHeader**>(f->m_StaticAddress));
}
} // namespace

LivenessState* LivenessBegin(ClassRecord* filter, int capacity, LivenessCallback callback, void* user)
{
    LivenessState* s = new LivenessState{filter, capacity > 0 ? capacity : 64, callback, user, {}, {}, {}};
    return s;
}

void LivenessFromRoot(ObjectHeader* root, LivenessState* state)
{
    Reach(state, root);
    Drain(state);
    Flush(state);
}

void LivenessFromStatics(LivenessState* state)
{
    ForEachImage(&VisitStatics, state);
    Drain(state);
    // Delivers the last partial batch: with capacity 64, 150 matches arrive as 64, 64 and 22.
    Flush(state);
}

void LivenessEnd(LivenessState* state)
{
    delete state;
}
} // namespace Managed
