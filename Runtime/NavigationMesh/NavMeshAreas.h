#pragma once
// NavMeshAreas (class ID 126, global manager 15): the project's 32 navigation areas, each a name
// and a traversal cost per unit of length. Agents copy the costs into their query filters. Main
// thread only.

#include "Runtime/ObjectModel/GameManager.h"

#include <string>

struct NavMeshAreaData
{
    std::string name;
    float cost = 1.0f;

    static const char* GetTypeString() { return "NavMeshAreaData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class NavMeshAreas : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(NavMeshAreas, GlobalGameManager, 126, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kAreaCount = 32;

    NavMeshAreas(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshAreas() override;

    // Area 0 "Walkable", 1 "Not Walkable", 2 "Jump" costing 2; every other cost 1, names kept.
    void Reset() override;

    // The cost; an index outside 0-31 logs "Index out of bounds" and gives 0.
    float GetAreaCost(int index) const;
    const NavMeshAreaData& GetArea(int index) const { return m_Areas[index]; }
    NavMeshAreaData& GetArea(int index) { return m_Areas[index]; }

private:
    NavMeshAreaData m_Areas[kAreaCount];
};

// The manager (global manager 15), or null when none is loaded.
NavMeshAreas* GetNavMeshAreasPtr();
