/*
 * Condenses a gathered render object into the draw state the loops compare, and decides whether
 * two such states may share a batch. Set unpacks the subshader field and follows the object's node
 * to its renderer, so both must be alive when it runs; Differs then works on the stored values
 * alone.
 */
#include "Runtime/CameraRendering/RenderObjectList.h"

#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <cmath>

int RenderObjectData::GetSubShaderIndex() const
{
    // 15-bit field: 0x7fff reads -1
    const int value = int(subShaderIndex & kRenderObjectSubShaderMask);
    return value == kRenderObjectOwnSubShader ? -1 : value;
}

void DrawState::Set(const RenderObjectData& object)
{
    material = object.material;
    shader = object.shader;
    const MaterialPropertyBlock* block = object.visibleNode->renderer->GetPropertyBlock();
    // the block's value hash: equal blocks draw alike, so they may share a pass set-up
    propertyBlockID = block != nullptr ? int32_t(block->GetHash() | 1u) : 0;
    subShaderIndex = object.GetSubShaderIndex();
    oddNegativeScale = (object.subShaderIndex & kRenderObjectOddNegativeScale) != 0 ? 1 : 0;
    lodFade = object.visibleNode->lodFade;
    lightmapIndex = object.lightmapIndex;
}

namespace
{
int DrawStateFadeSign(float fade)
{
    return fade > 0.0f ? 1 : (fade < 0.0f ? -1 : 0);
}
} // namespace

bool DrawState::Differs(const DrawState& previous, const DrawState& current)
{
    if (previous.material != current.material || previous.shader != current.shader ||
        previous.subShaderIndex != current.subShaderIndex ||
        previous.propertyBlockID != current.propertyBlockID ||
        previous.oddNegativeScale != current.oddNegativeScale)
        return true;
    const float a = previous.lodFade;
    const float b = current.lodFade;
    // Signs go first, so 0 against 0.01 differs although both lie in sixteenth 0. For 0.5 and
    // 0.55, 16 times the fade floors to 8 both times and they match; 0.6 floors to 9 and forces a
    // flush.
    if (DrawStateFadeSign(a) != DrawStateFadeSign(b))
        return true;
    // cross-fades are quantised to sixteenths; percentage fades compare nearly exactly
    if (a >= 0.0f && b >= 0.0f)
    {
        if (std::floor(16.0f * a) != std::floor(16.0f * b))
            return true;
    }
    else if (std::fabs(a - b) > 1e-6f)
        return true;
    return previous.lightmapIndex != current.lightmapIndex;
}
