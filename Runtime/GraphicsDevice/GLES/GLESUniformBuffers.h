#pragma once
// The OpenGL ES 3 device's uniform buffers: one CPU copy and one GL buffer per {block name, size},
// written by the per-draw uploads and sent to GL (one glBufferData of the whole block) only when
// their bytes changed. glBindBufferBase runs only when a binding point gets another buffer.

#include <cstddef>
#include <cstdint>
#include <vector>

enum { kGLESMaxUniformBindingPoints = 16 };

struct ConstantBufferGLES
{
    uint8_t* data = nullptr; // size bytes, zero at creation
    uint32_t glName = 0;
    int32_t size = 0;
    int16_t bindingPoint = -1; // -1: not bound
    uint8_t dirty = 0;
};

class ConstantBuffersGLES
{
public:
    ConstantBuffersGLES();
    ~ConstantBuffersGLES();
    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    static uint32_t Key(int32_t nameID, int32_t size) { return uint32_t(nameID) | (uint32_t(size) << 16); }

    // Creates the buffer on first request of the name and size.
    void GetOrCreate(int32_t nameID, int32_t size);
    // The buffer's index or -1; a binding point of 0 or more becomes the buffer's.
    int Find(int32_t nameID, int32_t bindingPoint, int32_t size);
    void ResetBindingPoints();
    // Someone else changed what GL has at the point: the next Flush binds again.
    void ForgetBoundName(int point)
    {
        if (point >= 0 && point < kGLESMaxUniformBindingPoints)
            m_BoundNames[point] = 0;
    }
    // Copies the bytes when they differ; the buffer becomes dirty only then.
    void Write(int index, int32_t offset, const void* data, int32_t length);
    // Sends dirty buffers and binds the bound ones at their points.
    void Flush();
    // Frees every copy and deletes every GL buffer (device destruction).
    void Release();

    int Count() const { return int(m_Buffers.size()); }
    const ConstantBufferGLES& GetBuffer(int index) const { return m_Buffers[size_t(index)]; }
    uint32_t GetBoundName(int point) const { return m_BoundNames[point]; }

private:
    std::vector<uint32_t> m_Keys;
    std::vector<ConstantBufferGLES> m_Buffers;
    uint32_t m_BoundNames[kGLESMaxUniformBindingPoints] = {};
};
