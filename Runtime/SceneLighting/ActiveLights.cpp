/*
 * Appends and clears a camera's light records and finds where each group starts by summing the
 * counts before it, so counts 1, 2, 3 put group 2 at record 3.
 */
#include "Runtime/SceneLighting/ActiveLights.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

ActiveLights::ActiveLights() : lights(kMemCulling)
{
}

ActiveLight* ActiveLights::AddRecord()
{
    const size_t index = lights.size();
    if (!lights.resize_uninitialized(index + 1))
        return nullptr;
    return &lights[index];
}

void ActiveLights::Clear()
{
    lights.resize_uninitialized(0);
    hasMainLight = 0;
    for (int32_t& count : numLights)
        count = 0;
    hasDirectionalShadowLights = 0;
}

int ActiveLights::GetGroupStart(int group) const
{
    int start = 0;
    for (int i = 0; i < group; ++i)
        start += numLights[i];
    return start;
}
