#pragma once
// LightProbeGroup (class ID 220): marks a game object as a source of light probes. The baked
// result lives in the scene's LightProbes asset, so the component stores only the behaviour part;
// while enabled on an active game object it is in the global light probe group list (nothing
// reads the list at run time). Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"

class LightProbeGroup;

// A node of the circular group list; null links mean "not listed".
struct LightProbeGroupNode
{
    LightProbeGroupNode* next = nullptr;
    LightProbeGroupNode* previous = nullptr;
    LightProbeGroup* owner = nullptr;

    bool IsListed() const { return next != nullptr; }
    // At the front, right after the head; a listed node is unlinked first. The head itself stays.
    void InsertAfterHead(LightProbeGroupNode& head);
    // Joins the neighbours and clears the links; an unlisted node is left alone.
    void Unlink();
};

class LightProbeGroup : public Behaviour
{
    ORVEX_OBJECT_CLASS(LightProbeGroup, Behaviour, 220, false)
    ORVEX_DECLARE_TRANSFER
public:
    LightProbeGroup(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LightProbeGroup() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    const LightProbeGroupNode& GetListNode() const { return m_ListNode; }

private:
    LightProbeGroupNode m_ListNode;
};

// The sentinel head of the enabled groups; its links point to itself when the list is empty.
LightProbeGroupNode& GetLightProbeGroupList();
