#pragma once
// Fixed-width names the transfers use, and the two flag words every backend carries: the meta flags
// of one field (stored in its type-tree node) and the transfer flags of one whole transfer.

#include <cstdint>

using SInt8 = int8_t;
using UInt8 = uint8_t;
using SInt16 = int16_t;
using UInt16 = uint16_t;
using SInt32 = int32_t;
using UInt32 = uint32_t;
using SInt64 = int64_t;
using UInt64 = uint64_t;

// Meta flags of a field. Bits not named here pass through the backends unchanged.
enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kStrongPPtrMask = 0x40,             // followed when referenced objects are collected
    kNoIndexMask = 0x1000,              // with kOmitFlaggedIndices the node gets index -1
    kAlignBytesFlag = 0x4000,           // the stream is aligned to 4 bytes after this field
    kAnyChildUsesAlignBytesFlag = 0x8000 // set by the generator only, never by a class
};

// Flags of one transfer, given to every backend (plain constants: they are combined freely).
using TransferInstructionFlags = UInt32;
constexpr UInt32 kNoTransferInstructionFlags = 0;
constexpr UInt32 kReadWriteFromSerializedFile = 0x1; // references are file-local identifiers
constexpr UInt32 kOmitFlaggedIndices = 0x20;         // nodes carrying kNoIndexMask get index -1
constexpr UInt32 kSerializedFileOptions = 0x100;
constexpr UInt32 kSwapEndianess = 0x200;             // the stored data is in the other byte order
constexpr UInt32 kGenerateForComparison = 0x2000;
constexpr UInt32 kIsCloningObject = 0x4000;
constexpr UInt32 kLoadByPersistentManager = 0x800000;
constexpr UInt32 kBuiltinResourceObject = 0x1000000;

inline TransferMetaFlags operator|(TransferMetaFlags a, TransferMetaFlags b)
{
    return TransferMetaFlags(uint32_t(a) | uint32_t(b));
}
