#pragma once
// The world's contact listener and contact filter. During a step the library calls them and they
// only record; ReportContacts sends the messages after the write-back. For now they record
// nothing and let every pair collide; the colliders' contacts complete them here.

#include <box2d/box2d.h>

class Collider2D;
class Rigidbody2D;

class CollisionListener2D : public b2ContactListener
{
public:
    void ReportContacts() {}
    void InvalidateColliderContacts(Collider2D*, bool) {}
    void RemoveColliderContacts(Collider2D*) {}
    void RemoveRigidbodyContacts(Rigidbody2D*) {}
};

class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture*, b2Fixture*) override { return true; }
};

// The world record's listener (a single instance with static lifetime).
CollisionListener2D& GetCollisionListener2D();
