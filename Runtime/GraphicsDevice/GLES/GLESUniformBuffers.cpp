/*
 * Collects uniform block writes on the CPU and sends them to GL together. A block is created once,
 * looked up by name and size to get its index, written through that index and finally uploaded and
 * bound by Flush. The key and buffer vectors grow together, so an index means the same block in
 * both and stays valid until Release. A record of the name bound at each point lets repeated
 * flushes skip binds.
 */
#include "Runtime/GraphicsDevice/GLES/GLESUniformBuffers.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstring>

ConstantBuffersGLES::ConstantBuffersGLES() = default;

ConstantBuffersGLES::~ConstantBuffersGLES()
{
    // the GL buffers die with the context; only the copies are ours to free here
    for (ConstantBufferGLES& buffer : m_Buffers)
        ORVEX_FREE(kMemGfxDevice, buffer.data);
}

void ConstantBuffersGLES::GetOrCreate(int32_t nameID, int32_t size)
{
    const uint32_t key = Key(nameID, size);
    for (uint32_t existing : m_Keys)
        if (existing == key)
            return;
    ConstantBufferGLES buffer;
    buffer.size = size;
    buffer.data = static_cast<uint8_t*>(ORVEX_MALLOC(kMemGfxDevice, size_t(size > 0 ? size : 1)));
    std::memset(buffer.data, 0, size_t(size > 0 ? size : 1));
    auto& gl = GLESEntryPoints;
    gl.glGenBuffers(1, &buffer.glName);
    gl.glBindBuffer(GL_UNIFORM_BUFFER, buffer.glName);
    // Allocates the GL storage without contents; the dirty flag set below makes the next Flush
    // send the zeroed copy.
    gl.glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    buffer.dirty = 1;
    m_Buffers.push_back(buffer);
    m_Keys.push_back(key);
}

int ConstantBuffersGLES::Find(int32_t nameID, int32_t bindingPoint, int32_t size)
{
    const uint32_t key = Key(nameID, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i] != key)
            continue;
        if (bindingPoint >= 0)
            m_Buffers[i].bindingPoint = int16_t(bindingPoint);
        return int(i);
    }
    return -1;
}

// Run this before Find assigns new points. Two buffers left on one point would both be rebound on
// every Flush, with the later index winning.
void ConstantBuffersGLES::ResetBindingPoints()
{
    for (ConstantBufferGLES& buffer : m_Buffers)
        buffer.bindingPoint = -1;
}

// The index must come from a successful Find, as -1 is not checked here.
void ConstantBuffersGLES::Write(int index, int32_t offset, const void* data, int32_t length)
{
    ConstantBufferGLES& buffer = m_Buffers[size_t(index)];
    // offsets come from the driver's reflection; one outside the block is not ours to write
    if (offset < 0 || length < 0 || offset + length > buffer.size)
        return;
    uint8_t* at = buffer.data + offset;
    if (std::memcmp(at, data, size_t(length)) == 0)
        return;
    std::memcpy(at, data, size_t(length));
    buffer.dirty = 1;
}

void ConstantBuffersGLES::Flush()
{
    auto& gl = GLESEntryPoints;
    for (ConstantBufferGLES& buffer : m_Buffers)
    {
        if (buffer.dirty)
        {
            gl.glBindBuffer(GL_UNIFORM_BUFFER, buffer.glName);
            gl.glBufferData(GL_UNIFORM_BUFFER, buffer.size, buffer.data, GL_DYNAMIC_DRAW);
            gl.glBindBuffer(GL_UNIFORM_BUFFER, 0);
        }
        const int point = buffer.bindingPoint;
        if (point >= 0 && point < kGLESMaxUniformBindingPoints && m_BoundNames[point] != buffer.glName)
        {
            gl.glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(point), buffer.glName);
            NoteGLESBufferBaseBinding(GL_UNIFORM_BUFFER, buffer.glName);
            m_BoundNames[point] = buffer.glName;
        }
        // Cleared for unbound buffers too, since their bytes were uploaded above regardless of the
        // binding point.
        buffer.dirty = 0;
    }
}

void ConstantBuffersGLES::Release()
{
    for (ConstantBufferGLES& buffer : m_Buffers)
    {
        ORVEX_FREE(kMemGfxDevice, buffer.data);
        // Emptying the vectors below also leaves the destructor nothing to free a second time.
        buffer.data = nullptr;
        if (buffer.glName != 0 && GLESEntryPoints.glDeleteBuffers)
            GLESEntryPoints.glDeleteBuffers(1, &buffer.glName);
    }
    m_Buffers.clear();
    m_Keys.clear();
    std::memset(m_BoundNames, 0, sizeof(m_BoundNames));
}
