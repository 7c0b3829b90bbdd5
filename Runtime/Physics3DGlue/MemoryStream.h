#pragma once
// The in-memory byte stream that cooked meshes go through: the kit writes into it when cooking
// and reads from it when making a mesh. It owns its buffer unless it wraps the caller's.

#include "Platform/PhysicsKit/PxMesh.h"

#include <cstdint>

class MemoryStream : public PxOutputStream, public PxInputStream
{
public:
    // With a buffer: wraps it, not owned; its `length` bytes are the stream's content. Without
    // one: an owned, empty buffer of `length` bytes.
    MemoryStream(uint8_t* buffer, uint32_t length);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Appends; grows by 4096 bytes for a write of at most 4096, else by twice the write. A
    // wrapped buffer is copied into an owned one, never freed.
    uint32_t write(const void* source, uint32_t count) override;
    // Copies from the read position, never past the written size.
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetWrittenSize() const { return m_WrittenSize; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

private:
    bool m_OwnsBuffer = false;
    uint32_t m_ReadPosition = 0;
    uint32_t m_WrittenSize = 0;
    uint32_t m_Capacity = 0;
    uint8_t* m_Buffer = nullptr;
};
