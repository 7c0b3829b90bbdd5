#pragma once
// The OpenGL ES device's buffers. A DrawBufferGLES (the device's vertex or index buffer) owns at
// most one DataBufferGLES (one GL buffer object) at a time; the buffer manager pools released GL
// buffers per binding kind. A GL buffer drawn in this or the previous frame is never overwritten:
// a write to it swaps in a pooled one, and the old one returns to the pool once it has been idle
// for two frames. The manager and every buffer belong to the GL thread; nothing is locked.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/VertexDeclarationCache.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>
#include <map>
#include <vector>

class BufferManagerGLES;

// Binding kinds: 0 array static, 1 array dynamic, 2 transform feedback, 3 element static,
// 4 element dynamic, 5 uniform static, 6 uniform dynamic.
enum
{
    kGLESBindingKindCount = 7,
};

// The kind of a vertex or index buffer for an interface usage code.
struct VertexBufferUsageMapperGLES
{
    static int Map(int usage);
    enum { kDefaultKind = 0 };
};
struct IndexBufferUsageMapperGLES
{
    static int Map(int usage);
    enum { kDefaultKind = 3 };
};

class DataBufferGLES
{
public:
    // A kind above 6 says so on the console and still makes a usable (copy-write, dynamic) buffer.
    static DataBufferGLES* Create(BufferManagerGLES& manager, int32_t size, int kind);
    // glDeleteBuffers and free.
    void Destroy();

    void AllocateStorage(int32_t size, const void* data);
    void EnsureStorage(int32_t size);
    // Returns the manager's frame counter.
    uint32_t Upload(int32_t offset, int32_t length, const void* data);
    // New contents from the buffer's start, the rest undefined: once the buffer has storage, that
    // storage is given up (glBufferData) before the data goes in.
    uint32_t Replace(int32_t length, const void* data);
    void* MapRange(int32_t offset, int32_t length, uint32_t access);
    void FlushMappedRange(int32_t offset, int32_t length);
    uint32_t Unmap();
    void MarkUsed();
    // Drawn in this or the previous frame.
    bool InUse() const;

    uint32_t GetName() const { return m_Name; }
    int32_t GetSize() const { return m_Size; }
    int GetKind() const { return m_Kind; }
    uint32_t GetTarget() const { return m_Target; }
    uint32_t GetUsage() const { return m_Usage; }
    bool HasStorage() const { return m_HasStorage != 0; }
    uint32_t GetLastDrawFrame() const { return m_LastDrawFrame; }
    uint32_t GetLastUploadFrame() const { return m_LastUploadFrame; }

private:
    DataBufferGLES() = default;
    ~DataBufferGLES() = default;
    void Bind() const;

    BufferManagerGLES* m_Manager = nullptr;
    uint32_t m_Name = 0;
    int32_t m_Size = 0;
    int m_Kind = 0;
    uint32_t m_Target = 0;
    uint32_t m_Usage = 0;
    uint8_t m_HasStorage = 0;
    uint32_t m_LastAllocFrame = 0;
    uint32_t m_LastUploadFrame = 0;
    uint32_t m_LastDrawFrame = 0;
};

class BufferManagerGLES
{
public:
    // The smallest free buffer of the kind holding size bytes but less than twice that, else a new one.
    DataBufferGLES* Acquire(int32_t size, int kind);
    // Free at once when idle for two frames, else pending until then.
    void Release(DataBufferGLES* buffer);
    // Next frame: pending buffers that became idle go free; every tenth frame idle free buffers
    // are destroyed (large ones after 9 idle frames, small ones after 59).
    void EndOfFrame();
    // Destroys every pending and free buffer (lost context, tests).
    void ReleaseAll();

    uint32_t GetFrame() const { return m_Frame; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount(int kind) const;

private:
    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<int32_t, DataBufferGLES*> m_Free[kGLESBindingKindCount];
};

// The one manager, made on first use and never destroyed.
BufferManagerGLES& GetBufferManagerGLES();

// The device's vertex and index buffers; identical apart from the usage mapping and default kind.
template <class Base, class UsageMapper>
class DrawBufferGLES : public Base
{
public:
    DrawBufferGLES();
    ~DrawBufferGLES() override;

    void Update(int32_t usage, int32_t kindWord, uint32_t size, const void* data);
    // Size 0 means the whole buffer.
    void* BeginWrite(uint32_t offset, uint32_t size);
    void EndWrite(uint32_t bytesWritten);

    // Before the GPU writes the whole buffer (transform feedback): a GL buffer of the buffer's
    // size that the GPU is not reading any more; null when none can be had.
    DataBufferGLES* PrepareDataBuffer()
    {
        EnsureDataBuffer(this->size);
        return m_Data;
    }
    DataBufferGLES* GetDataBuffer() const { return m_Data; }
    // The GL buffer backing it now, 0 before the first update or write.
    uint32_t GetGLName() const { return m_Data ? m_Data->GetName() : 0; }
    int GetBindingKind() const { return m_BindingKind; }
    size_t GetStagingCapacity() const { return m_Staging.capacity(); }

private:
    void EnsureDataBuffer(uint32_t size);
    void ReleaseDataBuffer();

    DataBufferGLES* m_Data = nullptr;
    int m_BindingKind = UsageMapper::kDefaultKind;
    dynamic_array<uint8_t> m_Staging;
    uint8_t m_Mapped = 0;
    uint32_t m_WriteOffset = 0;
};

using VertexBufferGLES = DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
using IndexBufferGLES = DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;
extern template class DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
extern template class DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;

// The GL names of the GL objects a buffer is drawn from: the device's buffers are the GLES ones.
inline DataBufferGLES* GetDataBufferGLES(const VertexBuffer* buffer)
{
    return buffer ? static_cast<const VertexBufferGLES*>(buffer)->GetDataBuffer() : nullptr;
}
inline DataBufferGLES* GetDataBufferGLES(const IndexBuffer* buffer)
{
    return buffer ? static_cast<const IndexBufferGLES*>(buffer)->GetDataBuffer() : nullptr;
}

// A declaration is only its channel layout: attribute pointers are set at draw time.
class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelLayout& layout) : m_Layout(layout) {}
    ~VertexDeclarationGLES() override = default;
    const VertexChannelLayout& GetLayout() const { return m_Layout; }

private:
    VertexChannelLayout m_Layout;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
