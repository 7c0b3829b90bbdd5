/*
 * Allocates a texture-combiner record and its stage array as one 16-byte-aligned block, so a
 * single delete of the record's address frees both.
 */
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <new>

namespace
{
// Rounds the record size up to a multiple of 16 so the stages start aligned: 40 bytes would give
// 48.
constexpr size_t kStagesOffset = (sizeof(ClientDeviceTextureCombiners) + 15u) & ~size_t(15);
} // namespace

ClientDeviceTextureCombiners* NewClientTextureCombiners(int32_t count)
{
    // A negative count becomes 0, giving a record with no stages.
    const size_t stages = size_t(count > 0 ? count : 0);
    const size_t total = kStagesOffset + stages * sizeof(FixedFunctionStageValues);
    uint8_t* block = static_cast<uint8_t*>(NewWithLabel(total, kMemGfxDevice, true, 16, __FILE__, __LINE__));
    ClientDeviceTextureCombiners* record = new (block) ClientDeviceTextureCombiners;
    record->count = int32_t(stages);
    record->stages = reinterpret_cast<FixedFunctionStageValues*>(block + kStagesOffset);
    for (size_t i = 0; i < stages; ++i)
        new (&record->stages[i]) FixedFunctionStageValues;
    return record;
}

void DeleteClientTextureCombiners(ClientDeviceTextureCombiners* combiners)
{
    if (combiners)
        DeleteWithLabel(combiners, kMemGfxDevice);
}
