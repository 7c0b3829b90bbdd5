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
        // Lists this one calls; the new list takes over their references.
        std::vector<GfxDisplayList*> calledLists;
    };

    ThreadedDisplayList(GfxDeviceClient* client, const Recorded& recorded);
    ~ThreadedDisplayList() override;

    void Call(const ShaderLab::PropertySheet* props) override;

    // Worker side: the bytes to play (patched in place before each playback) and their patches.
    uint8_t* GetData() { return m_Data.data(); }
    uint32_t GetSize() const { return uint32_t(m_Data.size()); }
    const PatchTable& GetPatchTable() const { return m_Patches; }
    const PatchTable& GetPatches() const { return m_Patches; }

    // Writes a call's values (floats, vectors, matrices, texture bindings, buffers, in the sizes
    // of GfxCommandStream.h) into out, GfxPatchValuesSize(table) bytes.
    static void ComputePatchValues(const PatchTable& table, const ShaderLab::PropertySheet* props, uint8_t* out);
    // Writes the values laid out as ComputePatchValues makes them into data at their offsets.
    static void ApplyPatchValues(const PatchTable& table, const uint8_t* values, uint8_t* data);

    // Released with this label (the list's memory).
    static constexpr MemLabelIdentifier kLabel = kMemGfxDevice;

private:
    void UpdateClientMirror(const ShaderLab::PropertySheet* props);

    GfxDeviceClient* m_Client;
    std::vector<uint8_t> m_Data;
    PatchTable m_Patches;
    std::vector<uint8_t> m_FogBlock;
    PatchTable m_FogPatches;
    bool m_HasShaderState = false;
    uint8_t m_ActiveKinds[6] = {};
    int32_t m_FogState = -1; // -1 none, -2 disabled, else the fog parameters' offset in the block
    int32_t m_StencilRef = 0;
    std::vector<GfxDisplayList*> m_CalledLists;
};
