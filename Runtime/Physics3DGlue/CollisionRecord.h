#pragma once
// The physics manager's record of one contact pair of a step (its ContactPairRecord): the
// argument of the three collision messages, read by the conversion into the script's
// "Collision". Fields in the record's order, pointers pointer-sized on 64-bit.

#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class Object; // the rigidbodies and colliders are engine objects

// The previous and next links of the record's intrusive contact list.
struct CollisionListNode
{
    CollisionListNode* previous;
    CollisionListNode* next;
};

struct CollisionContact : CollisionListNode
{
    Object* colliderA; // null when the contact holds no collider
    Object* colliderB;
    Vector3f point;
    Vector3f normal; // as seen from body A
};

// A circular list: an empty list's head points at itself.
struct CollisionContactList
{
    CollisionListNode head;
    int32_t count;
};

enum CollisionEventFlags : int32_t
{
    kCollisionEnter = 4,
    kCollisionStay = 8,
    kCollisionExit = 0x10,
};

struct CollisionRecord
{
    // The kit's pair events: kCollisionEnter, kCollisionStay, kCollisionExit (several may be set).
    int32_t eventFlags;
    // 0 while the message goes to body A, 1 while it goes to body B.
    uint8_t sideFlag;
    Object* rigidbodyA; // null for a body without rigidbody
    Object* rigidbodyB;
    Object* colliderA;
    Object* colliderB;
    // Sum of the contact points' impulses; zero when the kit delivered none. Not passed to scripts.
    Vector3f impulse;
    Vector3f reserved; // zero
    // Linear velocity of body A minus that of body B at the report (zero for a static body).
    Vector3f relativeVelocity;
    CollisionContactList contacts;
};
