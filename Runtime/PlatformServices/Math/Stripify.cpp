#include "Runtime/PlatformServices/Math/Stripify.h"

#include "Runtime/PlatformServices/Math/TriangleStripper.h"

bool StripifyTriangles(const uint32_t* indices, size_t indexCount, std::vector<uint32_t>& out)
{
    out.clear();
    dynamic_array<uint32_t> strip;
    if (!StripifyTriangleList(indices, indexCount, strip))
        return false;
    // Terrain keeps these strips for the mesh's lifetime: no slack capacity.
    std::vector<uint32_t>(strip.begin(), strip.end()).swap(out);
    return true;
}
