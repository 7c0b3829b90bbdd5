#pragma once
// The four natives of OrvexEngine.MaterialPropertyBlock and the native block record behind a
// script's block.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <atomic>
#include <cstdint>

struct Vector4f;

// The record a script's block points at. Its first part is the block a renderer keeps for itself
// (records, values, hash), so a renderer copies from either; holders on other threads may share
// it, hence the atomic count.
struct ScriptingPropertyBlockRecord
{
    MaterialPropertyBlock block;
    std::atomic<int32_t> referenceCount{1};
};

void RegisterMaterialPropertyBlockInternalCalls();

// Makes a record (count 1) and stores its address in the object's first field.
void MaterialPropertyBlock_InitBlock(ScriptingObjectPtr self);
// Empties the first field and drops that reference; the last one frees the record. A block
// already destroyed (or never made) is left alone.
void MaterialPropertyBlock_DestroyBlock(ScriptingObjectPtr self);
// Append to the record; without one: System.NullReferenceException "GetRef".
void MaterialPropertyBlock_AddFloat(ScriptingObjectPtr self, int32_t nameID, float value);
void MaterialPropertyBlock_INTERNAL_CALL_AddVector(ScriptingObjectPtr self, int32_t nameID, Vector4f* value);

// The record of a script's block; null for null, another class, or a destroyed block.
ScriptingPropertyBlockRecord* GetScriptingPropertyBlockRecord(ScriptingObjectPtr self);
// Another holder's reference; ReleaseScriptingPropertyBlockRecord gives it back.
void RetainScriptingPropertyBlockRecord(ScriptingPropertyBlockRecord* record);
void ReleaseScriptingPropertyBlockRecord(ScriptingPropertyBlockRecord* record);
// Records alive now (tests count frees with it).
int32_t GetLiveScriptingPropertyBlockRecordCount();
