#pragma once
// The process-wide list of native plug-in records, in registration order (a record's index is its
// place in that order). Plug-ins take render events from the graphics device through it and offer
// audio effect definitions to the mixer. The list exists from RunStaticInitializers to
// RunStaticCleanups; records are appended before the first render event and the mixer's first
// refresh, and never change afterwards, so readers on different threads need no lock.

#include <cstdint>

// Belongs to the audio mixer; the list only hands out pointers to them.
struct AudioEffectDefinition;

using NativePluginRenderEventFunction = void (*)(int32_t eventCode);
// Stores the address of an array of definition pointers in *slot and returns how many there are.
using NativePluginEffectDefinitionsFunction = int32_t (*)(AudioEffectDefinition*** slot);

// Four pointer-sized words, as plug-ins lay them out.
struct NativePluginRecord
{
    void* reserved0 = nullptr; // never read by the engine
    void* reserved1 = nullptr; // never read by the engine
    NativePluginRenderEventFunction renderEvent = nullptr;
    NativePluginEffectDefinitionsFunction effectDefinitions = nullptr;
};

void CreateNativePluginRegistry();
// Releases the records and the list; nothing when it is absent.
void DestroyNativePluginRegistry();
bool NativePluginRegistryExists();

// Appends a record at the end; false when the list is absent.
bool RegisterNativePlugin(const NativePluginRecord& record);
// 0 when the list is absent.
uint32_t GetNativePluginCount();
// The record at index, or null at or past the count.
const NativePluginRecord* GetNativePluginRecord(uint32_t index);
// Calls the record's effect-definitions function with the slot and returns its count; 0, slot left
// alone, past the count or without the function.
int32_t GetNativePluginEffectDefinitions(uint32_t index, AudioEffectDefinition*** slot);
