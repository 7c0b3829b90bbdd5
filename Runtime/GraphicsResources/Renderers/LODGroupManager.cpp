/*
 * Turns each group's screen heights into switching distances and picks the visible detail levels
 * for a camera. Groups add, update and remove their entries; ComputeLODMasks then fills one mask
 * and one fade per entry, and ComputeLODFade combines those with a renderer's own mask to get its
 * fade. Entries stay densely packed behind a placeholder in slot 0, so removing one can change
 * another group's index. The results are indexed by entry and therefore hold only until entries
 * are added or removed.
 */
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"

#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/PlatformServices/IndexFreeList.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

namespace
{
// Manager IDs: slot 0 is reserved, so the first manager is 1 and the camera's result slot 0 stays
// the global manager's by convention.
IndexFreeList* s_LODManagerIDs = nullptr;
LODGroupManager* s_GlobalLODGroupManager = nullptr;

// Created on first use, so a manager built during static initialisation finds it whatever the
// order of the initialisers.
IndexFreeList& LODManagerIDs()
{
    if (s_LODManagerIDs == nullptr)
        s_LODManagerIDs = new IndexFreeList(kMemRenderer);
    return *s_LODManagerIDs;
}

struct LODGroupManagerStartup
{
    LODGroupManagerStartup() { RegisterStaticInitCleanup(&InitializeLODGroupManager, &CleanupLODGroupManager, 0); }
};
LODGroupManagerStartup s_LODGroupManagerStartup;

// Limits a fade to 0 up to 0.999. Negative values and NaN fail the comparison with zero and end as
// 0.
float ClampLODFade(float fade)
{
    // Exactly one half would make both halves of a dither pattern equal; keep it just below.
    if (fade == 0.5f)
        return 0.499f;
    if (fade >= 0.0f)
        return fade < 0.999f ? fade : 0.999f;
    return 0.0f;
}
} // namespace

LODGroupManager::LODGroupManager(MemLabelIdentifier label)
    : m_ID(int32_t(LODManagerIDs().Acquire())), m_Entries(label)
{
    // Occupies slot 0 so that the first real group gets index 1, leaving 0 free to mean a group
    // without an entry.
    LODGroupEntry placeholder;
    std::memset(&placeholder, 0, sizeof(placeholder));
    m_Entries.push_back(placeholder);
}

LODGroupManager::~LODGroupManager()
{
    LODManagerIDs().Release(uint32_t(m_ID));
}

int LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = int(m_Entries.size());
    LODGroupEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    m_Entries.push_back(entry);
    UpdateLODGroup(index, group, worldReferencePoint, worldSize);
    m_Entries[size_t(index)].forcedLODMask = 0;
    return index;
}

// Rewrites everything derived from the group but leaves forcedLODMask alone, so a forced level
// survives an update.
void LODGroupManager::UpdateLODGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    assert(index > 0 && size_t(index) < m_Entries.size());
    LODGroupEntry& entry = m_Entries[size_t(index)];
    const LODGroup::LODArray& lods = group.GetLODs();
    // The group keeps at most eight; the entry has room for no more.
    const int count = int(lods.size()) < kMaximumLODLevels ? int(lods.size()) : kMaximumLODLevels;

    entry.worldReferencePoint = worldReferencePoint;
    entry.lodGroup = &group;
    entry.lodCount = count;
    float maxDistance = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const LOD& lod = lods[size_t(i)];
        // A lower height means a larger distance: with world size 1, heights 0.6, 0.3 and 0.1 give
        // about 1.67, 3.33 and 10. The camera's field of view is left out here and applied in
        // ComputeLODMasks.
        const float distance = worldSize / lod.screenRelativeHeight;
        entry.lodDistances[i] = distance;
        if (distance > maxDistance)
            maxDistance = distance;

        float fadeValue = 0.0f;
        if (lod.fadeMode == kLODFadeModeCrossFade)
        {
            const float width = lod.fadeTransitionWidth;
            // A narrower width leaves the value at 0, which makes the level switch without a fade.
            if (width > 1e-5f)
            {
                const float height = lod.screenRelativeHeight;
                const float previousHeight = i == 0 ? 1.0f : lods[size_t(i - 1)].screenRelativeHeight;
                // The length of the fade before the switching distance. With world size 1, height
                // 0.3, previous height 0.6 and width 0.5, the fade starts at height 0.45, distance
                // 2.22, and lasts 3.33 - 2.22 = 1.11. The first level uses 1, the full screen
                // height, as its previous height.
                fadeValue = distance - worldSize / (height + (previousHeight - height) * width);
            }
        }
        else if (lod.fadeMode == kLODFadeModeByPosition)
            fadeValue = -1.0f;
        entry.lodFadeValues[i] = fadeValue;
    }
    for (int i = count; i < kMaximumLODLevels; ++i)
    {
        entry.lodDistances[i] = 0.0f;
        entry.lodFadeValues[i] = 0.0f;
    }
    entry.maxDistanceSqr = maxDistance * maxDistance;
}

void LODGroupManager::RemoveLODGroup(int index)
{
    assert(index > 0 && size_t(index) < m_Entries.size());
    const size_t last = m_Entries.size() - 1;
    if (size_t(index) != last)
    {
        LODGroupEntry& moved = m_Entries[last];
        // The last entry fills the gap: with five entries, removing 2 moves entry 4 there. Its
        // group must learn the new index, or its later updates would go to a slot that no longer
        // exists.
        if (moved.lodGroup != nullptr)
            moved.lodGroup->SetManagerIndex(index);
        m_Entries[size_t(index)] = moved;
    }
    m_Entries.resize_uninitialized(last);
}

void LODGroupManager::Reserve(size_t count)
{
    m_Entries.reserve(count);
}

void LODGroupManager::Clear()
{
    // The placeholder stays, so the next group added gets index 1 again.
    m_Entries.resize_uninitialized(1);
}

// Both arrays need room for one value per entry, slot 0 included; masks[0] isn't written here. A
// mask of 0 means that no level is drawn.
void LODGroupManager::ComputeLODMasks(const LODCameraRecord& camera, uint8_t* masks, float* fades) const
{
    float factor;
    // Twice the tangent of half the view angle scales a camera distance to the units of the stored
    // distances. At 90 degrees the factor is 2, so a group of size 1 seen from 1 unit away
    // compares 2 with 1.67 and 3.33 and gets its second level. A larger bias shrinks the factor
    // and keeps detailed levels longer.
    if (camera.orthographic == 0)
        factor = float(2.0 * std::tan(double(camera.fieldOfView * 3.14159274f / 360.0f)));
    else
        factor = 2.0f * camera.orthoSize;
    factor = factor / m_LODBias;
    const float factorSqr = factor * factor;

    // A negative maximum level would index before the arrays.
    const int first = m_MaximumLODLevel > 0 ? m_MaximumLODLevel : 0;
    const uint32_t firstBit = first < 32 ? (1u << first) : 0u;

    fades[0] = 0.0f;
    const size_t count = m_Entries.size();
    for (size_t k = 1; k < count; ++k)
    {
        const LODGroupEntry& entry = m_Entries[k];
        masks[k] = 0;
        fades[k] = 0.0f;
        if (entry.forcedLODMask != 0)
        {
            masks[k] = uint8_t(entry.forcedLODMask & 0xFF);
            continue;
        }

        float distanceSqr;
        if (camera.orthographic == 0)
        {
            distanceSqr = SqrMagnitude(entry.worldReferencePoint - camera.position) * factorSqr;
            if (distanceSqr > entry.maxDistanceSqr)
                continue;
        }
        else
            distanceSqr = factorSqr;

        // The bit and the index advance together from the maximum level setting, so more detailed
        // levels are never chosen. A group with no level from there on keeps mask 0.
        uint32_t bit = firstBit;
        int i = first;
        for (; i < entry.lodCount; ++i, bit <<= 1)
        {
            if (distanceSqr < entry.lodDistances[i] * entry.lodDistances[i])
                break;
        }
        if (i >= entry.lodCount)
            continue;

        const float distance = entry.lodDistances[i];
        const float fadeValue = entry.lodFadeValues[i];
        // The only square root, and only for groups that fade.
        if (fadeValue < 0.0f)
        {
            const float m = camera.orthographic == 0 ? std::sqrt(distanceSqr) : factor;
            float previous;
            // The band starts where the previous level ends. For level 0 in perspective it starts
            // at the world size, the distance at which the height is 1.
            if (i >= 1)
                previous = entry.lodDistances[i - 1];
            else if (camera.orthographic == 0)
                previous = entry.lodGroup != nullptr ? entry.lodGroup->GetWorldSpaceSize() : 0.0f;
            else
                previous = 0.0f;
            masks[k] = uint8_t(bit);
            // Runs from 0 at the start of the band to 1 at its end: between 1.67 and 3.33, a
            // scaled distance of 2.5 gives 0.5.
            fades[k] = (m - previous) / (distance - previous);
        }
        else if (fadeValue > 0.0f)
        {
            const float m = camera.orthographic == 0 ? std::sqrt(distanceSqr) : factor;
            if (distance - m < fadeValue)
            {
                // Inside the fade zone this level and the next are both drawn, and the fade falls
                // from 1 to 0 at the switching distance.
                masks[k] = uint8_t(bit | (bit << 1));
                fades[k] = (distance - m) / fadeValue;
            }
            else
                masks[k] = uint8_t(bit);
        }
        else
            masks[k] = uint8_t(bit);
    }
}

// The sign tells the modes apart: a single active level returns its fade negated, a cross-fade
// returns it positive.
float LODGroupManager::ComputeLODFade(int groupIndex, uint32_t rendererLODMask, const uint8_t* masks, const float* fades)
{
    if (rendererLODMask == 0)
        return 0.0f;
    const uint32_t mask = masks[groupIndex];
    const int bitCount = std::popcount(mask);
    float fade = fades[groupIndex];

    // The renderer takes part in every active level. In a cross-fade it is drawn throughout and
    // needs no fade. An empty mask lands here too and gives 0.
    if ((mask & rendererLODMask) == mask)
        return bitCount == 1 ? -ClampLODFade(fade) : 0.0f;

    // Cross-fading and the renderer draws only one of the two LODs: the lower LOD gets the fade,
    // the higher its complement.
    uint32_t lowerBit = mask;
    if (bitCount != 1)
    {
        uint32_t smear = mask;
        smear |= smear >> 1;
        smear |= smear >> 2;
        smear |= smear >> 4;
        smear |= smear >> 8;
        smear |= smear >> 16;
        // The smear fills all bits below the highest one, so the shift yields the bit just under
        // it: mask 6 smears to 7, and 8 >> 2 gives 2.
        lowerBit = (smear + 1) >> 2;
    }
    if ((rendererLODMask & lowerBit) == 0)
        fade = 1.0f - fade;
    const float clamped = ClampLODFade(fade);
    return bitCount == 1 ? -clamped : clamped;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_GlobalLODGroupManager;
}

LODGroupManager& GetLODGroupManager()
{
    // Made on first use as well, so that code running before the initialisers (tests) finds it.
    InitializeLODGroupManager();
    return *s_GlobalLODGroupManager;
}

size_t GetLODGroupManagerCount()
{
    return LODManagerIDs().GetSize();
}

void InitializeLODGroupManager()
{
    // Does nothing when the manager exists, since GetLODGroupManager may have created it before
    // the registered initialiser runs.
    if (s_GlobalLODGroupManager == nullptr)
        s_GlobalLODGroupManager = new LODGroupManager(kMemRenderer);
}

void CleanupLODGroupManager()
{
    delete s_GlobalLODGroupManager;
    // Cleared so that a later GetLODGroupManager creates a new manager instead of returning the
    // deleted one.
    s_GlobalLODGroupManager = nullptr;
}
