#pragma once
// Height fields that shapes share: rows of 16-bit samples along x, columns along z, sample (0, 0)
// at the shape's origin. A field lives while the caller or a shape holds it: release drops the
// caller's reference. Over Bullet one diagonal serves the whole field (the tessellation bit of
// sample (0, 0) picks it), and the field has no thickness below its surface.

#include "Platform/PhysicsKit/PxKitTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct PxHeightFieldFormat
{
    enum Enum : int32_t
    {
        // A 16-bit height in the low half of each 32-bit sample; material 0 in bits 16..22, the
        // tessellation flag in bit 23, material 1 in the top byte.
        eS16_TM = 1,
    };
};

struct PxHeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    int32_t format = PxHeightFieldFormat::eS16_TM;
    uint32_t samplesStride = 4;
    const void* samples = nullptr;
    float thickness = -1.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;
};

struct PxHeightFieldBackend;

class PxHeightField : public PxBase
{
public:
    void release() override { removeReference(); }
    uint32_t getReferenceCount() const { return m_References.load(); }
    uint32_t getNbRows() const { return m_Rows; }
    uint32_t getNbColumns() const { return m_Columns; }
    int16_t getHeight(uint32_t row, uint32_t column) const { return m_Heights[size_t(column) * m_Rows + row]; }
    int16_t getMinHeight() const { return m_MinHeight; }
    int16_t getMaxHeight() const { return m_MaxHeight; }
    // The tessellation flag of sample (0, 0), which decides the diagonal of every cell.
    bool getTessFlag() const { return m_TessFlag; }
    float getThickness() const { return m_Thickness; }
    float getConvexEdgeThreshold() const { return m_ConvexEdgeThreshold; }

    // Kit-internal: made by PxPhysics::createHeightField from a checked description.
    explicit PxHeightField(const PxHeightFieldDesc& desc);
    ~PxHeightField();
    PxHeightField(const PxHeightField&) = delete;
    PxHeightField& operator=(const PxHeightField&) = delete;
    void addReference() { m_References.fetch_add(1); }
    void removeReference();
    // Heights column-major (x fastest), as Bullet reads them.
    const int16_t* heights() const { return m_Heights.data(); }
    // The field's own unscaled Bullet shape (queries read it from any thread); null when it could
    // not be made.
    const PxHeightFieldBackend* backend() const { return m_Backend; }

private:
    uint32_t m_Rows;
    uint32_t m_Columns;
    std::vector<int16_t> m_Heights;
    int16_t m_MinHeight = 0;
    int16_t m_MaxHeight = 0;
    bool m_TessFlag = false;
    float m_Thickness;
    float m_ConvexEdgeThreshold;
    PxHeightFieldBackend* m_Backend = nullptr;
    std::atomic<uint32_t> m_References{1};
};

// Checks what createHeightField accepts: at least 2 x 2 samples, the one format, a stride that
// holds a sample, samples given.
bool PxHeightFieldDescIsValid(const PxHeightFieldDesc& desc);
