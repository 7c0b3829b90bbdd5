#pragma once
// The intrusive lists the physics manager keeps of bodies: the depth buckets (bodies ordered by
// how many parents their Transform has, so parents are written back before children) and the
// interpolation list (only bodies that interpolate or extrapolate). Circular; an unlinked node
// points at itself, and a list is a sentinel node.

#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class Rigidbody;

struct RigidbodyListNode
{
    RigidbodyListNode* next = this;
    RigidbodyListNode* prev = this;
    Rigidbody* owner = nullptr;

    RigidbodyListNode() = default;
    explicit RigidbodyListNode(Rigidbody* body) : owner(body) {}
    RigidbodyListNode(const RigidbodyListNode&) = delete;
    RigidbodyListNode& operator=(const RigidbodyListNode&) = delete;
    ~RigidbodyListNode() { Unlink(); }

    bool IsLinked() const { return next != this; }
    void Unlink();
    // Appends this node before the sentinel (at the list's end); unlinks it first.
    void InsertBefore(RigidbodyListNode& sentinel);
    // Puts this node right after the sentinel (at the list's head); unlinks it first.
    void InsertAfter(RigidbodyListNode& sentinel);
};

// The pose a body had before the last step, for interpolation. Owned by its Rigidbody.
struct RigidbodyInterpolationRecord
{
    RigidbodyListNode node;
    Vector3f previousPosition{0.0f, 0.0f, 0.0f};
    Quaternionf previousRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Rigidbody* body = nullptr;
    // Non-zero while no valid previous pose exists (a new record, a teleport).
    int32_t reset = 1;
};
