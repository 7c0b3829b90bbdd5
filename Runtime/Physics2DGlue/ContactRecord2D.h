#pragma once
// The contact record of one touching pair of 2D colliders, as the world's listener keeps it and as
// "OnCollision...2D" messages carry it (the message's argument is a copy with `flipped` set for
// the side told first). Plain data, copied by value.

#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>

class Collider2D;
class Rigidbody2D;

enum ContactState2D : int32_t
{
    kContactNone = 0,    // dropped at the next report without a message
    kContactEntered = 1, // began since the last report
    kContactExited = 2,  // ended: an exit is reported
    kContactStaying = 3, // reported, still touching
    kContactRebuilt = 4, // a collider rebuilt its fixtures: an exit follows unless the touch resumes
};

// Two colliders ordered by instance ID, lower first.
struct ColliderPair2D
{
    Collider2D* first = nullptr;
    Collider2D* second = nullptr;

    bool operator==(const ColliderPair2D& o) const { return first == o.first && second == o.second; }
    bool Contains(const Collider2D* c) const { return first == c || second == c; }
};

struct ContactRecord2D
{
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;
    int32_t fixtureContactCount = 0;
    Vector2f normal{0.0f, 0.0f}; // world, from A toward B
    Vector2f points[2] = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)};
    float separations[2] = {0.0f, 0.0f};
    Vector2f relativeVelocity{0.0f, 0.0f};
    int32_t state = kContactNone;
    uint8_t flipped = 0;
    uint8_t isTrigger = 0;
    uint8_t enterReported = 0;
    uint8_t enabled = 0;
};
