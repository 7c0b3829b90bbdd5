#pragma once
// The kit's foundation: version check, the host's allocator and error callbacks, and the error
// level mask. One foundation at a time; every other kit object is made under it.

#include <cstddef>
#include <cstdint>

constexpr uint32_t PX_PHYSICS_VERSION = 0x03030100;

struct PxErrorCode
{
    enum Enum : int
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
        eMASK_ALL = -1,
    };
};

class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() = default;
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

// Every block the kit asks for must be 16-byte aligned.
class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() = default;
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

class PxFoundation
{
public:
    void release();
    PxErrorCallback& getErrorCallback() const { return *m_ErrorCallback; }
    PxAllocatorCallback& getAllocatorCallback() const { return *m_Allocator; }
    // Codes outside the mask are not reported.
    void setErrorLevel(int mask) { m_ErrorMask = mask; }
    int getErrorLevel() const { return m_ErrorMask; }

    // Kit-internal: made by PxCreateFoundation.
    PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors) : m_Allocator(&allocator), m_ErrorCallback(&errors) {}

private:
    PxAllocatorCallback* m_Allocator;
    PxErrorCallback* m_ErrorCallback;
    int m_ErrorMask = PxErrorCode::eMASK_ALL;
};

// Null for another version, while a foundation exists, or when the test device says so.
PxFoundation* PxCreateFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback);
// The live foundation, or null.
PxFoundation* PxGetFoundation();

// Failure injection and limits for tests of the kit's callers.
struct PxTestDevice
{
    enum Creation : int
    {
        eFOUNDATION,
        ePHYSICS,
        eEXTENSIONS,
        eCOOKING,
        eSCENE,
        eMATERIAL,
        eACTOR,
        eSHAPE,
        eFABRIC,
        eCOUNT,
    };
    // The next creation of that kind fails (once).
    static void failNext(Creation what);
    // The most live materials a physics object allows (65535 unless lowered); 0 restores it.
    static void setMaterialLimit(uint32_t limit);
    // Forgets every pending failure and restores the limit.
    static void reset();
};
