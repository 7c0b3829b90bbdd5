#pragma once
// The query filter: a cost per unit of length for each of the 32 areas, and the include flags a
// polygon's or connection's flags must share.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"

#include <cstdint>

class dtQueryFilter
{
public:
    dtQueryFilter()
    {
        for (float& cost : m_AreaCost)
            cost = 1.0f;
    }

    bool passFilter(uint32_t flags) const { return (flags & m_IncludeFlags) != 0; }
    // area 0-31
    float getAreaCost(int area) const { return m_AreaCost[area]; }
    void setAreaCost(int area, float cost) { m_AreaCost[area] = cost; }
    uint32_t getIncludeFlags() const { return m_IncludeFlags; }
    void setIncludeFlags(uint32_t flags) { m_IncludeFlags = flags; }

private:
    float m_AreaCost[kNavMaxAreas];
    uint32_t m_IncludeFlags = 0xffffffffu;
};
