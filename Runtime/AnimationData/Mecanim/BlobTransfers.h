#pragma once
// Writing blob values into one contiguous image through the blob writer (the animator's runtime
// memory records): a value gets a block of its own when the writer asks for one.

#include "Runtime/AnimationData/Mecanim/BlobTypes.h"

class BlobWriter;

namespace mecanim
{
void Float4Transfer(const float4& value, BlobWriter& writer);
void XFormTransfer(const xform& value, BlobWriter& writer);
// The elements of an offset-pointed uint32 array, in one block of their own; nothing when empty.
void UInt32ArrayTransfer(const BlobArray<uint32_t>& values, BlobWriter& writer);
} // namespace mecanim
