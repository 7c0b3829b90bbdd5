#pragma once
// Effector2D (class ID 248, abstract): changes how bodies behave while they touch the colliders of
// its game object that are marked "used by effector". It may restrict which colliders touch them
// (the collider mask), hears each contact begin and pre-solve, and the kinds that act every step
// keep a list of their current contacts, which the 2D manager hands them before the world step.
// The kinds: AreaEffector2D, PointEffector2D (force fields), PlatformEffector2D (one-way
// platforms), SurfaceEffector2D (conveyors). Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"

#include <cstdint>
#include <vector>

class b2Body;
class b2Contact;
class b2Fixture;
class Collider2D;

// One contact seen from the effector's side.
struct EffectorContact
{
    b2Body* thisBody = nullptr;
    Collider2D* thisCollider = nullptr;
    b2Fixture* thisFixture = nullptr;
    int32_t thisChildIndex = 0;
    b2Body* otherBody = nullptr;
    Collider2D* otherCollider = nullptr;
    b2Fixture* otherFixture = nullptr;
    int32_t otherChildIndex = 0;
    b2Contact* contact = nullptr;
    // The library's manifold normal points from fixture A to B.
    bool thisIsFixtureA = false;
};

// Each effector's own xorshift128 generator, so its draws are the same every run whatever else
// draws from the engine's generator.
struct XorshiftRandom
{
    uint32_t x = 0;
    uint32_t y = 1;
    uint32_t z = 1812433254u;
    uint32_t w = 1900727103u;
    uint32_t Get()
    {
        uint32_t t = x ^ (x << 11);
        t ^= t >> 8;
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t;
        return w;
    }
    // The low 23 bits of a draw in [0, 1], both ends included.
    static float Value01(uint32_t draw) { return float(draw & 8388607u) * 1.1920930e-07f; }
    float GetValue01() { return Value01(Get()); }
};

class Effector2D : public Behaviour
{
    ORVEX_OBJECT_CLASS(Effector2D, Behaviour, 248, true)
    ORVEX_DECLARE_TRANSFER
public:
    Effector2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Effector2D() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    virtual void OnContactBegin(const EffectorContact& contact) = 0;
    virtual void OnContactPreSolve(const EffectorContact&) {}
    virtual void UpdateEffector(float dt) = 0;
    virtual bool KeepsContactList() const = 0;

    // Makes the world filter the contacts of this effector's colliders again.
    void RefilterColliders();

    const std::vector<EffectorContact>& GetContacts() const { return m_Contacts; }
    // The world is going and takes its contacts with it.
    void ClearContacts() { m_Contacts.clear(); }
    bool GetUseColliderMask() const { return m_UseColliderMask; }
    uint32_t GetColliderMask() const { return m_ColliderMask.m_Bits; }

    bool m_UseColliderMask = true;
    BitField m_ColliderMask;

protected:
    std::vector<EffectorContact> m_Contacts;

    friend void NotifyEffectorsContactBegin(b2Contact* contact);
    friend void RemoveEffectorContacts(b2Contact* contact);
};

// The contact listener's and filter's calls.
void NotifyEffectorsContactBegin(b2Contact* contact);
void NotifyEffectorsPreSolve(b2Contact* contact);
void RemoveEffectorContacts(b2Contact* contact);
// Whether either collider uses its effector's mask.
bool UsesEffectorMask(const Collider2D& a, const Collider2D& b);
// The mask test that replaces the layer matrix for such pairs.
bool EffectorAllowsContact(const Collider2D& a, const Collider2D& b);
