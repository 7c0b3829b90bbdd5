/*
 * Supplies vertex and index buffers with GL buffer objects from a pool sorted by binding kind and
 * size. A DrawBufferGLES fills its data through Update or a BeginWrite/EndWrite pair; both go
 * through EnsureDataBuffer, which swaps a buffer that is too small or recently drawn for another
 * one from the manager. The manager's frame counter ties it together: buffers stamp it when drawn,
 * allocated or uploaded, and EndOfFrame advances it, recycles released buffers and trims idle
 * ones. Vertex declarations are created and destroyed at the end.
 */
#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace
{
struct KindInfo
{
    GLenum target;
    GLenum usage;
};

// The row number is the binding kind: 0 and 1 static and dynamic vertices, 2 transform feedback, 3
// and 4 static and dynamic indices, 5 and 6 uniforms. The usage mappers return these numbers, so
// rows can't be reordered alone.
const KindInfo kKinds[kGLESBindingKindCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},         {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STREAM_DRAW}, {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW}, {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
};

// Unsynchronized is safe: a buffer the GPU may still read is swapped for a pooled one before it is
// mapped, so GL never needs to wait.
constexpr GLbitfield kWriteMapAccess =
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
static_assert(kWriteMapAccess == 0x3A, "write mapping access bits");
} // namespace

// Gives a row of kKinds: usage 0 is static vertex data, 3 is transform feedback output, and any
// other value counts as dynamic.
int VertexBufferUsageMapperGLES::Map(int usage)
{
    switch (usage)
    {
    case 0: return 0;
    case 3: return 2;
    default: return 1;
    }
}

int IndexBufferUsageMapperGLES::Map(int usage)
{
    return usage == 0 ? 3 : 4;
}

// ---- DataBufferGLES ----

DataBufferGLES* DataBufferGLES::Create(BufferManagerGLES& manager, int32_t size, int kind)
{
    void* block = NewWithLabel(sizeof(DataBufferGLES), kMemGfxDevice, true, 16, __FILE__, __LINE__);
    if (!block)
        return nullptr;
    // Constructed in place in a labelled block, so Destroy has to run the destructor and free the
    // block itself; a plain delete would not match.
    DataBufferGLES* buffer = new (block) DataBufferGLES();
    buffer->m_Manager = &manager;
    buffer->m_Size = size;
    buffer->m_Kind = kind;
    if (kind >= 0 && kind < kGLESBindingKindCount)
    {
        buffer->m_Target = kKinds[kind].target;
        buffer->m_Usage = kKinds[kind].usage;
    }
    else
    {
        // An unknown kind still yields a usable buffer on a neutral target. The manager gives such
        // buffers no free list and destroys them once they are idle.
        PrintConsole("ERROR: Invalid DataBufferGLES binding: %d", kind);
        PrintConsole("ERROR: Invalid DataBufferGLES usage: %d", kind);
        buffer->m_Target = GL_COPY_WRITE_BUFFER;
        buffer->m_Usage = GL_DYNAMIC_DRAW;
    }
    if (GLESEntryPoints.glGenBuffers)
        GLESEntryPoints.glGenBuffers(1, &buffer->m_Name);
    return buffer;
}

// The object is gone when this returns, so the caller has to drop its pointer or list entry.
void DataBufferGLES::Destroy()
{
    // the tables are empty once the back end is torn down (tests): the GL objects went with it
    if (m_Name != 0 && GLESEntryPoints.glDeleteBuffers)
        GLESEntryPoints.glDeleteBuffers(1, &m_Name);
    this->~DataBufferGLES();
    DeleteWithLabel(this, kMemGfxDevice);
}

void DataBufferGLES::Bind() const
{
    GLESEntryPoints.glBindBuffer(m_Target, m_Name);
}

// Replaces any storage the GL object had, so earlier contents are lost; with null data the new
// contents are undefined. The buffer stays bound to its target afterwards.
void DataBufferGLES::AllocateStorage(int32_t size, const void* data)
{
    Bind();
    GLESEntryPoints.glBufferData(m_Target, size, data, m_Usage);
    m_Size = size;
    m_HasStorage = 1;
    m_LastAllocFrame = m_Manager->GetFrame();
}

// Only grows. Storage that is already large enough keeps its size and contents.
void DataBufferGLES::EnsureStorage(int32_t size)
{
    if (!m_HasStorage || m_Size < size)
        AllocateStorage(size, nullptr);
}

// Writes a range, creating storage of the full recorded size first if there is none. Null data
// only makes sure storage exists, yet the upload frame is still stamped and returned.
uint32_t DataBufferGLES::Upload(int32_t offset, int32_t length, const void* data)
{
    if (!m_HasStorage)
    {
        if (offset == 0 && length == m_Size)
        {
            // the first upload of the whole buffer is one glBufferData with the data
            AllocateStorage(m_Size, data);
            m_LastUploadFrame = m_Manager->GetFrame();
            return m_LastUploadFrame;
        }
        AllocateStorage(m_Size, nullptr);
    }
    if (data)
    {
        Bind();
        GLESEntryPoints.glBufferSubData(m_Target, offset, length, data);
    }
    m_LastUploadFrame = m_Manager->GetFrame();
    return m_LastUploadFrame;
}

// Replaces the contents from offset 0. For 600 bytes into a 1000-byte buffer it allocates 1000
// fresh bytes and copies 600; with equal lengths the allocation takes the data in one call.
// Without storage or data there is nothing to replace, and Upload covers both cases.
uint32_t DataBufferGLES::Replace(int32_t length, const void* data)
{
    if (!m_HasStorage || data == nullptr)
        return Upload(0, length, data);
    // Written over in place, storage a queued draw may still read makes the driver copy the data
    // through a staging buffer of its own (Mesa's threaded no-op driver overruns its transfer pool
    // on that path) or wait; fresh storage takes the data directly.
    AllocateStorage(m_Size, length == m_Size ? data : nullptr);
    // No Bind is needed here, as AllocateStorage has just bound the buffer.
    if (length != m_Size)
        GLESEntryPoints.glBufferSubData(m_Target, 0, length, data);
    m_LastUploadFrame = m_Manager->GetFrame();
    return m_LastUploadFrame;
}

void* DataBufferGLES::MapRange(int32_t offset, int32_t length, uint32_t access)
{
    // GL can't map a range of a buffer that has no storage yet.
    if (!m_HasStorage)
        EnsureStorage(m_Size);
    Bind();
    return GLESEntryPoints.glMapBufferRange(m_Target, offset, length, access);
}

// The offset counts from the start of the mapped range, not of the buffer, as GL defines it for
// explicit flushes.
void DataBufferGLES::FlushMappedRange(int32_t offset, int32_t length)
{
    if (!gGraphicsCaps.gles.hasMapBufferRange)
        return;
    Bind();
    GLESEntryPoints.glFlushMappedBufferRange(m_Target, offset, length);
}

uint32_t DataBufferGLES::Unmap()
{
    Bind();
    GLESEntryPoints.glUnmapBuffer(m_Target);
    m_LastUploadFrame = m_Manager->GetFrame();
    return m_LastUploadFrame;
}

void DataBufferGLES::MarkUsed()
{
    m_LastDrawFrame = m_Manager->GetFrame();
}

// A buffer drawn in frame 10 is in use during frames 10 and 11 and free from 12. The subtraction
// is unsigned, so it still holds when the counter wraps.
bool DataBufferGLES::InUse() const
{
    return m_Manager->GetFrame() - m_LastDrawFrame < 2u;
}

// ---- BufferManagerGLES ----

BufferManagerGLES& GetBufferManagerGLES()
{
    // never destroyed: buffers may be released by objects that outlive static destruction
    static BufferManagerGLES* s_Manager = new BufferManagerGLES();
    return *s_Manager;
}

DataBufferGLES* BufferManagerGLES::Acquire(int32_t size, int kind)
{
    if (kind >= 0 && kind < kGLESBindingKindCount)
    {
        auto& list = m_Free[kind];
        auto it = list.lower_bound(size);
        // lower_bound finds the smallest free buffer that fits, and the limit keeps a small
        // request from tying up a large one: for 1000 bytes a 1999-byte buffer is taken, a
        // 2000-byte one is not. The 64-bit product can't overflow. Callers may therefore get more
        // than they asked for, with old contents still in it.
        if (it != list.end() && int64_t(it->first) < 2 * int64_t(size))
        {
            DataBufferGLES* buffer = it->second;
            list.erase(it);
            return buffer;
        }
    }
    return DataBufferGLES::Create(*this, size, kind);
}

// Takes the buffer back from its holder, which must not use it afterwards. One drawn in this frame
// or the previous one waits in m_Pending until EndOfFrame finds it idle.
void BufferManagerGLES::Release(DataBufferGLES* buffer)
{
    if (!buffer)
        return;
    const int kind = buffer->GetKind();
    if (kind < 0 || kind >= kGLESBindingKindCount)
    {
        // no free list of its own: only a draw could still need it, and pending keeps it for that
        m_Pending.push_back(buffer);
        return;
    }
    if (m_Frame - buffer->GetLastDrawFrame() > 1u)
        m_Free[kind].emplace(buffer->GetSize(), buffer);
    else
        m_Pending.push_back(buffer);
}

void BufferManagerGLES::EndOfFrame()
{
    // Advanced before the scan, so the ages below are measured against the new frame.
    ++m_Frame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (m_Frame - buffer->GetLastDrawFrame() > 1u)
        {
            // The last entry fills the gap, and the loop continues without advancing i so that the
            // moved entry is examined too.
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
            const int kind = buffer->GetKind();
            if (kind >= 0 && kind < kGLESBindingKindCount)
                m_Free[kind].emplace(buffer->GetSize(), buffer);
            else
                buffer->Destroy();
            continue;
        }
        ++i;
    }
    // Free lists are trimmed on every tenth frame only.
    if (m_Frame % 10 != 0)
        return;
    for (auto& list : m_Free)
    {
        for (auto it = list.begin(); it != list.end();)
        {
            DataBufferGLES* buffer = it->second;
            const float idle = float(m_Frame - buffer->GetLastDrawFrame());
            // Larger buffers are dropped sooner. The bonus reaches its cap of 50 at 300000 bytes,
            // so such a buffer goes after 9 idle frames, while one of 6000 bytes has a bonus of 1
            // and lasts 58. Either then waits for the next trimming frame.
            const float sizeBonus = std::min(float(buffer->GetSize()) / 6000.0f, 50.0f);
            if (idle + sizeBonus >= 59.0f)
            {
                buffer->Destroy();
                it = list.erase(it);
            }
            else
                ++it;
        }
    }
}

// Destroys pooled buffers whatever their last draw frame. Buffers still held by a DrawBufferGLES
// are not in these lists and stay alive.
void BufferManagerGLES::ReleaseAll()
{
    for (DataBufferGLES* buffer : m_Pending)
        buffer->Destroy();
    m_Pending.clear();
    for (auto& list : m_Free)
    {
        for (auto& entry : list)
            entry.second->Destroy();
        list.clear();
    }
}

size_t BufferManagerGLES::GetFreeCount(int kind) const
{
    return kind >= 0 && kind < kGLESBindingKindCount ? m_Free[kind].size() : 0;
}

// ---- DrawBufferGLES ----

template <class Base, class UsageMapper>
DrawBufferGLES<Base, UsageMapper>::DrawBufferGLES() : m_Staging(kMemDynamicArray)
{
    // The members come from a base that depends on a template parameter, so they need this-> to be
    // found.
    this->usageMode = kBufferUsageStatic;
    this->kind = 0;
    this->size = 0;
}

template <class Base, class UsageMapper>
DrawBufferGLES<Base, UsageMapper>::~DrawBufferGLES()
{
    ReleaseDataBuffer();
    m_Staging.clear();
}

// Hands the GL buffer back to the manager instead of deleting it, since a recent draw may still
// read it. Safe to repeat, as the pointer is cleared.
template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::ReleaseDataBuffer()
{
    if (m_Data)
        GetBufferManagerGLES().Release(m_Data);
    m_Data = nullptr;
}

// Leaves m_Data with room for at least size bytes and no recent draw, or null if creation failed.
// Contents are not carried over when the buffer is swapped.
template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::EnsureDataBuffer(uint32_t size)
{
    if (m_Data)
    {
        if (uint32_t(m_Data->GetSize()) < size || m_Data->InUse())
            ReleaseDataBuffer();
        else if (m_BindingKind == 2)
            m_Data->EnsureStorage(int32_t(size));
    }
    if (!m_Data)
    {
        m_Data = GetBufferManagerGLES().Acquire(int32_t(size), m_BindingKind);
        // transform feedback writes into the buffer: it needs storage before any use
        if (m_Data && m_BindingKind == 2)
            m_Data->EnsureStorage(int32_t(size));
    }
}

template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::Update(int32_t usage, int32_t kindWord, uint32_t size, const void* data)
{
    this->kind = kindWord;
    if (usage != this->usageMode)
    {
        // A data buffer's target and usage are fixed when it is created, so a new binding kind
        // needs another buffer. The old one returns to the list of its own kind, which it carries
        // with it.
        this->usageMode = usage;
        m_BindingKind = UsageMapper::Map(usage);
        ReleaseDataBuffer();
    }
    this->size = size;
    EnsureDataBuffer(size);
    if (m_Data)
        m_Data->Replace(int32_t(size), data);
}

// Returns a pointer to the byte at offset, either in mapped GL memory or in a staging copy, or
// null on failure. EndWrite must follow to commit the bytes; m_Mapped tells it which path was
// taken. A size of 0 stands for the whole buffer.
template <class Base, class UsageMapper>
void* DrawBufferGLES<Base, UsageMapper>::BeginWrite(uint32_t offset, uint32_t size)
{
    if (size == 0)
        size = this->size;
    if (gGraphicsCaps.gles.hasMapBufferRange)
    {
        m_Mapped = 1;
        // room for the whole range written, not only its length
        EnsureDataBuffer(offset + size);
        if (!m_Data)
            return nullptr;
        return m_Data->MapRange(int32_t(offset), int32_t(size), kWriteMapAccess);
    }
    m_Mapped = 0;
    // never a staging copy shorter than the range the caller writes
    const size_t needed = std::max<size_t>(this->size, size_t(offset) + size);
    if (!m_Staging.resize_uninitialized(needed))
        return nullptr;
    m_WriteOffset = offset;
    return m_Staging.data() + offset;
}

template <class Base, class UsageMapper>
void DrawBufferGLES<Base, UsageMapper>::EndWrite(uint32_t bytesWritten)
{
    if (m_Mapped)
    {
        if (m_Data)
        {
            // Starts at 0 because the mapping itself began at the write offset. The mapping was
            // made with explicit flushing, so bytes that are not flushed are not guaranteed to
            // reach the buffer.
            m_Data->FlushMappedRange(0, int32_t(bytesWritten));
            m_Data->Unmap();
        }
        m_Mapped = 0;
        return;
    }
    // Clamps the count to what staging holds: with 768 bytes, offset 256 and 600 written, the end
    // of 856 is too far and 512 are uploaded. The sum is 64-bit so that it can't wrap past the
    // test.
    const uint64_t end = uint64_t(m_WriteOffset) + bytesWritten;
    if (end > m_Staging.size())
        bytesWritten = m_Staging.size() > m_WriteOffset ? uint32_t(m_Staging.size() - m_WriteOffset) : 0;
    EnsureDataBuffer(m_WriteOffset + bytesWritten);
    if (m_Data && bytesWritten > 0)
        m_Data->Upload(int32_t(m_WriteOffset), int32_t(bytesWritten), m_Staging.data() + m_WriteOffset);
    // Static buffers drop the staging copy after the upload; other usages keep it for the next
    // write.
    if (this->usageMode == kBufferUsageStatic)
        m_Staging.clear();
}

// The member definitions are in this source file, so both variants have to be instantiated here
// for other files to link against them.
template class DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;
template class DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;

// ---- declarations ----

VertexDeclarationCacheGLES::~VertexDeclarationCacheGLES()
{
    // Called while the object is still of this class; during a base destructor, virtual calls
    // would no longer reach the overrides below.
    Clear();
}

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    return ORVEX_NEW(VertexDeclarationGLES, kMemGfxDevice, layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    // The cast is unchecked, so the declaration must come from CreateVertexDeclaration above,
    // which also uses the same memory label.
    ORVEX_DELETE(static_cast<VertexDeclarationGLES*>(declaration), kMemGfxDevice);
}
