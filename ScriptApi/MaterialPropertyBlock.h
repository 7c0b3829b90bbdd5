#pragma once
// OrvexEngine.MaterialPropertyBlock: a script's list of per-draw shader values. The wrapper holds
// one reference of a native block record from its constructor until DestroyBlock or its finalizer.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector4.h"

#include <cstdint>

namespace OrvexEngine
{
struct MaterialPropertyBlock : Managed::ObjectHeader
{
    void* m_Ptr; // the native block record (first field after the header); null once destroyed

    MaterialPropertyBlock(const MaterialPropertyBlock&) = delete;
    // Runs Finalize on the collector's finalizer thread.
    ~MaterialPropertyBlock();
    // The finalizer: DestroyBlock inside a protected region, then always the root finalizer; an
    // exception of DestroyBlock is raised again after it.
    void Finalize();

    // The managed constructor: InitBlock.
    void Construct();
    static MaterialPropertyBlock* New();
    void InitBlock();
    void DestroyBlock();
    void AddFloat(int32_t nameID, float value);
    void AddVector(int32_t nameID, Vector4 value);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
