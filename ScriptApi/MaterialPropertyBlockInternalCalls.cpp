// OrvexEngine.MaterialPropertyBlock's natives over the shader layer's block.

#include "ScriptApi/MaterialPropertyBlockInternalCalls.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "ScriptApi/MaterialPropertyBlock.h"

namespace
{
// Raised after a record is allocated and lowered after it is freed. It orders no other memory, so
// relaxed operations are enough.
std::atomic<int32_t> s_LiveBlockRecords{0};

// Turns null and objects of another class into null, leaving the reaction to the caller: init and
// destroy return quietly, the adds raise. The cast is valid only behind the class check, since
// m_Ptr would otherwise be read out of an unrelated object.
OrvexEngine::MaterialPropertyBlock* ManagedBlock(ScriptingObjectPtr self)
{
    if (self == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(self),
                                                       Managed::ClassOf<OrvexEngine::MaterialPropertyBlock>()))
        return nullptr;
    return static_cast<OrvexEngine::MaterialPropertyBlock*>(self);
}

// The finalizer thread may destroy while nothing else touches the object; an exchange keeps a
// second destroy (DestroyBlock, then the finalizer) from dropping the reference twice.
std::atomic_ref<void*> BlockField(OrvexEngine::MaterialPropertyBlock& managed)
{
    return std::atomic_ref<void*>(managed.m_Ptr);
}

// Hands out the block without taking a reference, so it is valid only as long as the object keeps
// its record. Null, a wrong class and a destroyed block all end in the same exception.
MaterialPropertyBlock& BlockOrThrow(ScriptingObjectPtr self)
{
    ScriptingPropertyBlockRecord* record = GetScriptingPropertyBlockRecord(self);
    if (record == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return record->block;
}
} // namespace

ScriptingPropertyBlockRecord* GetScriptingPropertyBlockRecord(ScriptingObjectPtr self)
{
    OrvexEngine::MaterialPropertyBlock* managed = ManagedBlock(self);
    if (managed == nullptr)
        return nullptr;
    // The acquire pairs with the release half of the exchange in InitBlock: a thread that sees the
    // pointer also sees the finished record.
    return static_cast<ScriptingPropertyBlockRecord*>(BlockField(*managed).load(std::memory_order_acquire));
}

void RetainScriptingPropertyBlockRecord(ScriptingPropertyBlockRecord* record)
{
    // Relaxed is enough because the caller must already be covered by a live reference; a count
    // that has reached zero cannot be revived.
    if (record)
        record->referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseScriptingPropertyBlockRecord(ScriptingPropertyBlockRecord* record)
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last holder. With two
    // holders the first release reads 2 and returns, the second reads 1 and frees. The
    // acquire-release order makes the other holders' writes visible before the delete.
    if (record == nullptr || record->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The memory label has to stay the one InitBlock allocates with.
    ORVEX_DELETE(record, kMemShader);
    s_LiveBlockRecords.fetch_sub(1, std::memory_order_relaxed);
}

int32_t GetLiveScriptingPropertyBlockRecordCount()
{
    return s_LiveBlockRecords.load(std::memory_order_relaxed);
}

void MaterialPropertyBlock_InitBlock(ScriptingObjectPtr self)
{
    OrvexEngine::MaterialPropertyBlock* managed = ManagedBlock(self);
    if (managed == nullptr)
        return;
    // The record is complete, with its count of 1 belonging to the object, before the exchange
    // below publishes it.
    ScriptingPropertyBlockRecord* record = ORVEX_NEW(ScriptingPropertyBlockRecord, kMemShader);
    if (record == nullptr)
        return; // out of memory (reported): the block stays without a record, so adds raise
    s_LiveBlockRecords.fetch_add(1, std::memory_order_relaxed);
    // a second construction must not leak the first record
    if (void* previous = BlockField(*managed).exchange(record, std::memory_order_acq_rel))
        ReleaseScriptingPropertyBlockRecord(static_cast<ScriptingPropertyBlockRecord*>(previous));
}

// Drops only the object's own reference. If another holder has retained the record, the count goes
// from 2 to 1 and the record lives on until that holder releases it.
void MaterialPropertyBlock_DestroyBlock(ScriptingObjectPtr self)
{
    OrvexEngine::MaterialPropertyBlock* managed = ManagedBlock(self);
    if (managed == nullptr)
        return;
    // Emptied, not left pointing at freed memory: later natives raise "GetRef" and a second
    // destroy gives back nothing.
    if (void* record = BlockField(*managed).exchange(nullptr, std::memory_order_acq_rel))
        ReleaseScriptingPropertyBlockRecord(static_cast<ScriptingPropertyBlockRecord*>(record));
}

void MaterialPropertyBlock_AddFloat(ScriptingObjectPtr self, int32_t nameID, float value)
{
    BlockOrThrow(self).AddProperty(nameID, &value, 1, 1, 1);
}

void MaterialPropertyBlock_INTERNAL_CALL_AddVector(ScriptingObjectPtr self, int32_t nameID, Vector4f* value)
{
    MaterialPropertyBlock& block = BlockOrThrow(self);
    // Checked here because the address of its x is taken below.
    if (value == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    block.AddProperty(nameID, &value->x, 1, 4, 1);
}

void RegisterMaterialPropertyBlockInternalCalls()
{
    // These names equal the slot strings of the managed class up to the parameter list; renaming a
    // method means changing both.
    AddInternalCall("OrvexEngine.MaterialPropertyBlock::InitBlock", &MaterialPropertyBlock_InitBlock);
    AddInternalCall("OrvexEngine.MaterialPropertyBlock::DestroyBlock", &MaterialPropertyBlock_DestroyBlock);
    AddInternalCall("OrvexEngine.MaterialPropertyBlock::AddFloat", &MaterialPropertyBlock_AddFloat);
    AddInternalCall("OrvexEngine.MaterialPropertyBlock::INTERNAL_CALL_AddVector",
                    &MaterialPropertyBlock_INTERNAL_CALL_AddVector);
}
