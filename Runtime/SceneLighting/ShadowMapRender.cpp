#include "Runtime/SceneLighting/ShadowMapRender.h"

RenderTexture* ShadowMapRender(ShadowCullData&, const ActiveLight&, const MinMaxAABB&, GlobalShaderState&,
                               Matrix4x4f*)
{
    return nullptr;
}
