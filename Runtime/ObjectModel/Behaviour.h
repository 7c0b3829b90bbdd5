#pragma once
// Behaviour (class ID 8): a component with its own on/off switch. While it is enabled and its game
// object is active in hierarchy it is in its managers (added exactly once, removed exactly once);
// the subclass says which managers through AddToManager and RemoveFromManager.

#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/ObjectModel/Component.h"

#include <cstdint>

class Behaviour : public Component
{
    ORVEX_OBJECT_CLASS(Behaviour, Component, 8, true)
    ORVEX_DECLARE_TRANSFER
public:
    Behaviour(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Behaviour() override;

    // The per-frame operations the managers' passes call; empty here.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    // Stores the switch and adds to or removes from the managers as the game object's state allows.
    virtual void SetEnabled(bool enabled);
    // Join and leave this class's managers. A behaviour of no manager keeps these empty.
    virtual void AddToManager();
    virtual void RemoveFromManager();

    // Runs the enabled-state machine with the game object's active-in-hierarchy value.
    void AfterLoad(int mode) override;
    // Leaves the managers when in them.
    void Deactivate(int mode) override;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_AddedToManager != 0; }
    // The state machine: in the managers exactly while enabled and active.
    void UpdateManagerState(bool active);

    // Class 8's initialisation and clean-up: the four global managers.
    static void InitializeClass();
    static void CleanupClass();

private:
    uint8_t m_Enabled = 1;
    uint8_t m_AddedToManager = 0;
};

// The bases of engine behaviours whose classes live in modules above the object model but whose
// membership is fixed: ConstantForce and the 2D physics update behaviours take the fixed pass at key
// -1, Cloth the late pass at key -1. The class table's fallback lines produce these bases.
class FixedPassBehaviour : public Behaviour
{
public:
    static constexpr int kSortKey = -1;
    FixedPassBehaviour(MemLabelIdentifier label, ObjectCreationMode mode);
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    BehaviourListNode m_FixedNode;
};

class LatePassBehaviour : public Behaviour
{
public:
    static constexpr int kSortKey = -1;
    LatePassBehaviour(MemLabelIdentifier label, ObjectCreationMode mode);
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    BehaviourListNode m_LateNode;
};
