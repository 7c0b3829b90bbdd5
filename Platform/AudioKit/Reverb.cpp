/*
 * Blends the positioned reverbs of a system into one shared effect unit. createReverb makes that
 * unit on first use and lists each new reverb; the setters only store values in the reverb, and
 * UpdateReverbUnit later turns the listed ones into a single set of parameters. The list, the unit
 * and the reverbs' fields are used under the system's lock.
 */
#include "Platform/AudioKit/Reverb.h"

#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/Internal/KitCall.h"
#include "Platform/AudioKit/System.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace FMOD
{
namespace
{
using ReverbLock = std::lock_guard<std::recursive_mutex>;
} // namespace

RESULT System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return RESULT_INVALID_PARAMETER;
    *reverb = nullptr;
    ReverbLock lock(m_Lock);
    ORVEX_KIT_ENTER("System::createReverb");
    if (!m_Initialized)
        return RESULT_NOT_INITIALIZED;
    // The one unit every 3D reverb feeds, pulled by the root beside the master group.
    if (m_ReverbUnit == nullptr)
    {
        DSP* unit = nullptr;
        const RESULT made = createDSPByType(DSP_TYPE_SFXREVERB, &unit);
        if (made != RESULT_OK)
            return made;
        // The unit is kept only once it is connected. Otherwise it is freed and m_ReverbUnit stays
        // null, so the next call tries again.
        if (m_Root->Connect(unit, nullptr) != RESULT_OK)
        {
            FreeUnit(unit);
            return RESULT_NOT_ENOUGH_MEMORY;
        }
        m_ReverbUnit = unit;
    }
    // If this fails, the shared unit stays in place for the next createReverb.
    Reverb* made = Internal::KitNew<Reverb>(MEMORY_NORMAL);
    if (made == nullptr)
        return RESULT_NOT_ENOUGH_MEMORY;
    made->m_System = this;
    m_Reverbs.push_back(made);
    *reverb = made;
    return RESULT_OK;
}

// Lock held. The active reverbs' properties weighed by listener 0's distance; none in reach
// leaves the unit at "off" (Room -10000).
void System::UpdateReverbUnit()
{
    if (m_ReverbUnit == nullptr)
        return;
    double weightSum = 0.0;
    // Slot i sums the unit's parameter i. Slot 0 is padding that keeps the indexes equal, and the
    // last loop starts at 1.
    double fields[14] = {};
    for (const Reverb* reverb : m_Reverbs)
    {
        if (!reverb->m_Active)
            continue;
        const float dx = reverb->m_Position.x - m_ListenerPosition.x,
                    dy = reverb->m_Position.y - m_ListenerPosition.y,
                    dz = reverb->m_Position.z - m_ListenerPosition.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        double weight = 0.0;
        // Between the two distances the weight falls in a straight line: with 10 and 30, a
        // distance of 25 gives (30 - 25) / (30 - 10) = 0.25. Equal distances never reach the
        // division, as nothing lies above one and below the other.
        if (distance <= reverb->m_MinDistance)
            weight = 1.0;
        else if (distance < reverb->m_MaxDistance)
            weight = (reverb->m_MaxDistance - distance) / (reverb->m_MaxDistance - reverb->m_MinDistance);
        if (weight <= 0.0)
            continue;
        const REVERB_PROPERTIES& p = reverb->m_Properties;
        // This is the unit's parameter order, not the order of the record's fields; moving an
        // entry sends its value to another parameter.
        const double values[14] = {0.0,
                                   double(p.Room),
                                   double(p.RoomHF),
                                   p.DecayTime,
                                   p.DecayHFRatio,
                                   double(p.Reflections),
                                   p.ReflectionsDelay,
                                   double(p.Reverb),
                                   p.ReverbDelay,
                                   p.Diffusion,
                                   p.Density,
                                   p.HFReference,
                                   double(p.RoomLF),
                                   p.LFReference};
        for (int i = 0; i < 14; ++i)
            fields[i] += weight * values[i];
        weightSum += weight;
    }
    // Also keeps zero out of the division below. Only parameter 1 is written, so the others hold
    // their last values.
    if (weightSum <= 0.0)
    {
        m_ReverbUnit->setParameter(1, -10000.0f);
        return;
    }
    // A weighted mean, not a sum: Room -1000 at weight 1 and Room -3000 at weight 0.25 give (-1000
    // - 750) / 1.25 = -1400. With a single reverb in reach the weight cancels out.
    for (int i = 1; i < 14; ++i)
        m_ReverbUnit->setParameter(i, float(fields[i] / weightSum));
}

RESULT Reverb::release()
{
    ReverbLock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("Reverb::release");
    System* system = m_System;
    // The reverb leaves the list before it is deleted, because UpdateReverbUnit walks that list.
    // The lock guard refers to the system's mutex, so it can still unlock afterwards.
    system->m_Reverbs.erase(std::remove(system->m_Reverbs.begin(), system->m_Reverbs.end(), this),
                            system->m_Reverbs.end());
    Internal::KitDelete(this, MEMORY_NORMAL);
    return RESULT_OK;
}

RESULT Reverb::set3DAttributes(const VECTOR* position, float minDistance, float maxDistance)
{
    ReverbLock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("Reverb::set3DAttributes", "%g %g", double(minDistance), double(maxDistance));
    // A null position keeps the old one, while both distances are replaced on each call.
    if (position != nullptr)
        m_Position = *position;
    m_MinDistance = minDistance;
    // A maximum below the minimum is raised to it: 20 and 5 are stored as 20 and 20. The weight
    // formula in UpdateReverbUnit relies on this order.
    m_MaxDistance = std::max(maxDistance, minDistance);
    return RESULT_OK;
}

RESULT Reverb::get3DAttributes(VECTOR* position, float* minDistance, float* maxDistance)
{
    ReverbLock lock(m_System->m_Lock);
    if (position != nullptr)
        *position = m_Position;
    if (minDistance != nullptr)
        *minDistance = m_MinDistance;
    if (maxDistance != nullptr)
        *maxDistance = m_MaxDistance;
    return RESULT_OK;
}

RESULT Reverb::setProperties(const REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return RESULT_INVALID_PARAMETER;
    ReverbLock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("Reverb::setProperties", "%d %d %g %g", properties->Environment, properties->Room,
                    double(properties->LFReference), double(properties->ModulationTime));
    m_Properties = *properties;
    return RESULT_OK;
}

RESULT Reverb::getProperties(REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return RESULT_INVALID_PARAMETER;
    ReverbLock lock(m_System->m_Lock);
    *properties = m_Properties;
    return RESULT_OK;
}

RESULT Reverb::setActive(bool active)
{
    ReverbLock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("Reverb::setActive", "%d", active ? 1 : 0);
    // An inactive reverb stays listed and keeps its values; UpdateReverbUnit passes over it.
    m_Active = active;
    return RESULT_OK;
}

RESULT Reverb::getActive(bool* active)
{
    if (active == nullptr)
        return RESULT_INVALID_PARAMETER;
    ReverbLock lock(m_System->m_Lock);
    *active = m_Active;
    return RESULT_OK;
}
} // namespace FMOD
