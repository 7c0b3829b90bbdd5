/*
 * Gives the rest of the kit plain structs passed by value, whose defaults are usable as they
 * stand: a zero vector, and a pose with no offset and no rotation. Each enumeration sits inside a
 * struct, so its names need the struct's prefix yet still convert to integers. Flag sets use one
 * bit per name and are combined with |, which yields an int that is stored back in a narrow
 * integer. Modes are numbered in sequence and must not be combined.
 */
#pragma once
// The kit's value types and flag sets: vectors, poses, bounds, filter data and the enumerations
// the engine passes across. Plain data; nothing here touches the simulation backend.

#include <cstdint>

// Any kit object the host may release without knowing its kind (the object's own release).
class PxBase
{
public:
    virtual void release() = 0;

protected:
    // Protected, so deleting through a PxBase pointer does not compile; outside code has to go
    // through release().
    virtual ~PxBase() = default;
};

struct PxVec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    PxVec3() = default;
    PxVec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    PxVec3 operator+(const PxVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    PxVec3 operator-(const PxVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    PxVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Exact comparison without tolerance: values that differ by rounding are unequal, and a vector
    // holding a NaN does not equal even itself.
    bool operator==(const PxVec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Controller positions are double so that large worlds keep their precision.
struct PxExtendedVec3
{
    // At 100,000 units a float moves in steps of about 0.008, while a double still resolves far
    // below that. No conversion to PxVec3 exists, so narrowing has to be written out.
    double x = 0.0, y = 0.0, z = 0.0;
    PxExtendedVec3() = default;
    PxExtendedVec3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
};

struct PxQuat
{
    // The real part w comes last and defaults to 1, which makes the default the identity rotation.
    // The constructor stores its arguments without normalising them.
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    PxQuat() = default;
    PxQuat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    // Compares components, not rotations: q and -q turn a body the same way but are unequal here.
    bool operator==(const PxQuat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

struct PxTransform
{
    PxVec3 p;
    PxQuat q;
    PxTransform() = default;
    // Explicit, so a bare position is not silently taken for a pose.
    explicit PxTransform(const PxVec3& position) : p(position) {}
    PxTransform(const PxVec3& position, const PxQuat& rotation) : p(position), q(rotation) {}
    bool operator==(const PxTransform& o) const { return p == o.p && q == o.q; }
};

struct PxBounds3
{
    // The default is a single point at the origin, not an empty box; growing it would wrongly keep
    // the origin inside.
    PxVec3 minimum, maximum;
};

// Four words per shape. word1 carries an engine pointer, so it is pointer-sized; the others are 32-bit.
struct PxFilterData
{
    uint32_t word0 = 0;
    // Where pointers are 64-bit, padding precedes this word, so compare with operator== and not
    // byte by byte.
    uintptr_t word1 = 0;
    uint32_t word2 = 0;
    uint32_t word3 = 0;
    PxFilterData() = default;
    PxFilterData(uint32_t w0, uintptr_t w1, uint32_t w2, uint32_t w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
    bool operator==(const PxFilterData& o) const
    {
        return word0 == o.word0 && word1 == o.word1 && word2 == o.word2 && word3 == o.word3;
    }
};

struct PxTolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

struct PxForceMode
{
    enum Enum : int
    {
        eFORCE = 0,
        eIMPULSE = 1,
        eVELOCITY_CHANGE = 2,
        eACCELERATION = 3,
    };
};

struct PxCombineMode
{
    // Ordered by precedence: of two surfaces the higher mode wins.
    enum Enum : int
    {
        // The numbers carry the precedence: eMIN (1) against eMULTIPLY (2) gives eMULTIPLY.
        // Renumbering would change which mode wins.
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3,
    };
};

struct PxMaterialFlag
{
    enum Enum : uint16_t
    {
        eDISABLE_FRICTION = 1 << 0,
        eDISABLE_STRONG_FRICTION = 1 << 1,
    };
};

struct PxShapeFlag
{
    enum Enum : uint8_t
    {
        eSIMULATION_SHAPE = 1 << 0,
        eSCENE_QUERY_SHAPE = 1 << 1,
        eTRIGGER_SHAPE = 1 << 2,
        eVISUALIZATION = 1 << 3,
    };
};

struct PxActorFlag
{
    enum Enum : uint8_t
    {
        eVISUALIZATION = 1 << 0,
        eDISABLE_GRAVITY = 1 << 1,
        eSEND_SLEEP_NOTIFIES = 1 << 2,
        eDISABLE_SIMULATION = 1 << 3,
    };
};

struct PxRigidBodyFlag
{
    enum Enum : uint8_t
    {
        eKINEMATIC = 1 << 0,
        eUSE_KINEMATIC_TARGET_FOR_SCENE_QUERIES = 1 << 1,
        eENABLE_CCD = 1 << 2,
    };
};

struct PxActorTypeSelectionFlag
{
    enum Enum : uint32_t
    {
        eRIGID_STATIC = 1 << 0,
        eRIGID_DYNAMIC = 1 << 1,
    };
};

// What the filter shader is told about a shape's actor.
struct PxFilterObjectFlag
{
    enum Enum : uint32_t
    {
        // Zero has no bit to test, so a static actor is recognised by the absence of
        // eRIGID_DYNAMIC.
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
        eKINEMATIC = 1 << 4,
        eTRIGGER = 1 << 5,
    };
};
using PxFilterObjectAttributes = uint32_t;

struct PxFilterFlag
{
    enum Enum : uint16_t
    {
        eDEFAULT = 0,
        eKILL = 1 << 0,
        eSUPPRESS = 1 << 1,
        eCALLBACK = 1 << 2,
        // Contains the eCALLBACK bit (4 | 8 = 12), so a test for eCALLBACK matches both; telling
        // them apart means comparing both bits.
        eNOTIFY = eCALLBACK | (1 << 3),
    };
};
using PxFilterFlags = uint16_t;

// The filter shader fills these in through its pairFlags reference, while its return value carries
// the PxFilterFlags.
struct PxPairFlag
{
    enum Enum : uint16_t
    {
        eSOLVE_CONTACT = 1 << 0,
        eMODIFY_CONTACTS = 1 << 1,
        eNOTIFY_TOUCH_FOUND = 1 << 2,
        eNOTIFY_TOUCH_PERSISTS = 1 << 3,
        eNOTIFY_TOUCH_LOST = 1 << 4,
        eNOTIFY_THRESHOLD_FORCE_FOUND = 1 << 5,
        eNOTIFY_THRESHOLD_FORCE_PERSISTS = 1 << 6,
        eNOTIFY_THRESHOLD_FORCE_LOST = 1 << 7,
        eNOTIFY_CONTACT_POINTS = 1 << 9,
        eDETECT_DISCRETE_CONTACT = 1 << 10,
        eDETECT_CCD_CONTACT = 1 << 11,
    };
};
using PxPairFlags = uint16_t;

using PxSimulationFilterShader = PxFilterFlags (*)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                   PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                   PxPairFlags& pairFlags, const void* constantBlock,
                                                   uint32_t constantBlockSize);
