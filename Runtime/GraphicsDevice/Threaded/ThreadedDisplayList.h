#pragma once
// A recorded piece of the device command stream that plays again with the property values of
// each call. Made by the client's EndRecording; reference counted because the worker may still
// play it when its owner lets go.

#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"

#include <cstdint>
#include <vector>

class GfxDeviceClient;
namespace ShaderLab
{
class PropertySheet;
}

class GfxDisplayList : public ThreadSharedObject
{
public:
    // Plays the list with the values of the sheet (null: recorded defaults and lookups only).
    virtual void Call(const ShaderLab::PropertySheet* props) = 0;
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // What EndRecording hands over: the recorded bytes (ending with the end-of-list code), their
    // patches and the state the client's mirror takes after each call.
    struct Recorded
    {
        const void* data = nullptr;
        uint32_t size = 0;
        const PatchTable* patches = nullptr;
        bool hasShaderState = false;
        uint8_t activeKinds[6] = {};
        int32_t fogPosition = -1; // -1 none, -2 disabled, else the fog record's stream position
        int32_t stencilRef = 0;
    };

    ThreadedDisplayList(GfxDeviceClient* client, const Recorded& recorded);
    ~ThreadedDisplayList() override;

    void Call(const ShaderLab::PropertySheet* props) override;

    // Worker side: the bytes to play (patched in place before each playback) and their patches.
    uint8_t* GetData() { return m_Data.data(); }
    uint32_t GetSize() const { return uint32_t(m_Data.size()); }
    const PatchTable& GetPatches() const { return m_Patches; }

    // Size in the stream of the values one call writes after the call code.
    uint32_t GetPatchValuesSize() const;
    // Writes the call's values (floats, vectors, matrices, texture bindings, buffers) into out.
    void ComputePatchValues(const ShaderLab::PropertySheet* props, uint8_t* out) const;
    // Copies values laid out as ComputePatchValues writes them into the data at their offsets
    // (texture bindings copy 9 of their 12 bytes).
    static void ApplyPatchValues(const PatchTable& patches, const uint8_t* values, uint8_t* data);

    // Released with this label (the list's memory).
    static constexpr MemLabelIdentifier kLabel = kMemGfxDevice;

private:
    void UpdateClientMirror(const uint8_t* values);

    GfxDeviceClient* m_Client;
    std::vector<uint8_t> m_Data;
    PatchTable m_Patches;
    std::vector<uint8_t> m_FogBlock;
    PatchTable m_FogPatches;
    bool m_HasShaderState = false;
    uint8_t m_ActiveKinds[6] = {};
    int32_t m_FogState = -1; // -1 none, -2 disabled, else the fog parameters' offset in the block
    int32_t m_StencilRef = 0;
};

// Byte sizes of one patch value of each kind in the stream (buffers are pointer-sized).
enum : uint32_t
{
    kPatchFloatSize = 4,
    kPatchVectorSize = 16,
    kPatchMatrixSize = 64,
    kPatchTexEnvSize = 12,
    kPatchBufferSize = 8,
};
