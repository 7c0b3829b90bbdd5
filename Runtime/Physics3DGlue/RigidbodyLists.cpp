/*
 * Splices nodes into and out of circular lists by rewriting neighbour pointers; both inserts
 * unlink first, so a node changes lists in one call and a sentinel needs no special case.
 */
#include "Runtime/Physics3DGlue/RigidbodyLists.h"

void RigidbodyListNode::Unlink()
{
    next->prev = prev;
    prev->next = next;
    next = this;
    prev = this;
}

void RigidbodyListNode::InsertBefore(RigidbodyListNode& sentinel)
{
    Unlink();
    prev = sentinel.prev;
    next = &sentinel;
    sentinel.prev->next = this;
    sentinel.prev = this;
}

void RigidbodyListNode::InsertAfter(RigidbodyListNode& sentinel)
{
    Unlink();
    next = sentinel.next;
    prev = &sentinel;
    sentinel.next->prev = this;
    sentinel.next = this;
}
