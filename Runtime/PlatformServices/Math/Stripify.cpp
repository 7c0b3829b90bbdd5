#include "Runtime/PlatformServices/Math/Stripify.h"

#include "Runtime/PlatformServices/Math/TriangleStripper.h"

bool StripifyTriangles(const uint32_t* indices, size_t indexCount, std::vector<uint32_t>& out)
{
    out.clear();
    if (indexCount == 0)
        return false;
    StripperInput input;
    input.faceCount = uint32_t(indexCount / 3);
    input.indices32 = indices;
    TriangleStripper stripper;
    StripperResult result;
    if (!stripper.Init(input) || !stripper.Compute(result) || result.stripCount != 1)
        return false;
    const uint32_t length = result.stripLengths[0];
    // Terrain keeps these strips for the mesh's lifetime: no slack capacity.
    if (out.capacity() != length)
        std::vector<uint32_t>(length).swap(out);
    out.assign(result.stripIndices, result.stripIndices + length);
    return true;
}
