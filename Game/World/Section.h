#pragma once
// cSection: one piece of track. In its least form so far: what the run reads of a section (its
// kind, the lanes its obstacles close, the sections that follow, its area and its place and name);
// laying out and filling sections come with the world.

#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

enum eLane : int32_t;

struct cSection : OrvexEngine::MonoBehaviour
{
    eSectionType m_Type = TYPE_STRAIGHT;
    eLaneBlocked m_LaneBlocked = eLaneBlocked::NONE;
    Managed::Array<cSection*>* m_NextSectionLink = nullptr; // entries may be null or destroyed
    bool m_bTransitionToBase = false;
    eEnvironment m_EnvironmentType = eEnvironment::JUNGLE;
    int32_t m_PlacedOnEnvironment = 0;
    Managed::StringObject* m_SectionName = nullptr;
    int32_t m_SectionNumberFromName = 0;
    Managed::StringObject* m_CurrentSectionSetNumber = nullptr;

    // The first live entry of m_NextSectionLink, or null.
    cSection* GetFirstNextSection() const;
    // Whether this section's blocked lanes leave the lane open; a value outside the three lanes
    // is open.
    bool IsLaneFree(eLane lane) const;

    static void RegisterManagedClass();
};
