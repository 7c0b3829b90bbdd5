#pragma once
// ComputeShader (class ID 72): compiled compute programs, one variant per target renderer, each with
// its kernels and constant-buffer layout. Loading builds the device programs and constant buffers of
// the running renderer's variant; nothing in the engine sets parameters or dispatches yet.

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/NamedObject.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The fixed tables have room for this many constant buffers per variant and entries of each
// resource kind per kernel; the rest of a bigger stored list is ignored (with a warning).
constexpr int kComputeMaxBindings = 16;

struct ComputeShaderResource
{
    FastPropertyName name;
    int32_t bindPoint = 0;
    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0; // built-in sampler code
    int32_t bindPoint = 0;
    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Stored as loaded: no run-time code reads these.
struct ComputeShaderParam
{
    FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;
    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderCB
{
    FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;
    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderKernel
{
    FastPropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    dynamic_array<uint8_t> code{kMemShader}; // the compiled program
    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderVariant
{
    int32_t targetRenderer = 0; // as the device reports its renderer (8, 11, 16)
    int32_t targetLevel = 0;    // stored, not used at run time
    std::vector<ComputeShaderKernel> kernels;
    std::vector<ComputeShaderCB> constantBuffers;
    static const char* GetTypeString() { return "ComputeShaderVariant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One kernel's device program and bind points. Programs and bound values are pointer-sized: they
// hold device objects.
struct ComputeKernelBindings
{
    ComputeProgramHandle program;
    int32_t cbBindPoints[kComputeMaxBindings];   // per constant buffer of the variant; -1 unused
    int32_t textureBindPoints[kComputeMaxBindings];
    uintptr_t textureValues[kComputeMaxBindings];
    uint32_t samplerWords[kComputeMaxBindings];  // bindPoint in the low 16 bits, sampler above
    int32_t inBufferBindPoints[kComputeMaxBindings];
    uintptr_t inBufferValues[kComputeMaxBindings];
    int32_t outBufferBindPoints[kComputeMaxBindings];
    uintptr_t outBufferValues[kComputeMaxBindings];
    uintptr_t outBufferValues2[kComputeMaxBindings];
};

class ComputeShader : public NamedObject
{
    ORVEX_OBJECT_CLASS(ComputeShader, NamedObject, 72, false)
    ORVEX_DECLARE_TRANSFER
public:
    // The renderer argument that stands for the running device's renderer.
    static constexpr int32_t kRunningRenderer = 17;

    ComputeShader(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ComputeShader() override;

    void PrepareForDestroy() override;
    // Releases the previous device objects and builds them again for the loaded variants.
    void AfterLoad(int mode) override;

    // The first variant for the renderer (17: the running device's; the level is not compared);
    // when there is none, an empty one for it is appended and answered.
    ComputeShaderVariant& FindVariant(int32_t renderer, int32_t level);
    // Device programs, binding tables and constant buffers of the running renderer's variant.
    void CreateGpuResources();
    // Destroys the device programs and constant buffers (the tables stay until FreeBindings).
    void ReleaseGpuResources();
    void FreeBindings();

    std::vector<ComputeShaderVariant>& GetVariants() { return m_Variants; }
    const std::vector<ComputeShaderVariant>& GetVariants() const { return m_Variants; }
    int GetKernelCount() const { return m_KernelCount; }
    const ComputeKernelBindings* GetKernelBindings() const { return m_KernelBindings; }
    int GetConstantBufferCount() const { return m_ConstantBufferCount; }
    int32_t GetConstantBufferDataSize() const { return m_ConstantBufferDataSize; }
    const uint8_t* GetConstantBufferData() const { return m_ConstantBufferData; }
    int32_t GetConstantBufferOffset(int index) const { return m_ConstantBufferOffsets[index]; }
    uint32_t GetConstantBufferSize(int index) const { return m_ConstantBufferSizes[index]; }
    ConstantBufferHandle GetConstantBufferHandle(int index) const { return m_ConstantBufferHandles[index]; }

private:
    // Logs once per list that is longer than the tables; answers how many entries are used.
    int UsedEntries(size_t stored, const char* what) const;

    std::vector<ComputeShaderVariant> m_Variants;
    ComputeKernelBindings* m_KernelBindings = nullptr;
    int32_t m_KernelCount = 0;
    uint8_t* m_ConstantBufferData = nullptr;
    int32_t m_ConstantBufferDataSize = 0;
    // What CreateComputeConstantBuffers was given, so the release frees exactly those buffers even
    // when the stored variants changed in between (a reload).
    int32_t m_ConstantBufferCount = 0;
    int32_t m_ConstantBufferOffsets[kComputeMaxBindings] = {};
    uint32_t m_ConstantBufferSizes[kComputeMaxBindings] = {};
    ConstantBufferHandle m_ConstantBufferHandles[kComputeMaxBindings] = {};
    // Names read on a loading thread, interned by AfterLoad on the main thread.
    std::vector<std::pair<FastPropertyName*, std::string>> m_PendingNames;
};
