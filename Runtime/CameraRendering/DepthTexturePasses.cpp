#include "Runtime/CameraRendering/DepthTexturePasses.h"

uint32_t MakeDepthItemSortKey(int, uint32_t, float, int32_t)
{
    return 0;
}
void RenderDepthTextureFromCulling(dynamic_array<VisibleNode>&, Shader*, int32_t, bool, GlobalShaderState&) {}
void RenderDepthTextureFromList(RenderObjectList&, Shader*, int32_t, bool, GlobalShaderState&) {}
void RenderReplacementFromCulling(dynamic_array<VisibleNode>&, Shader&, const std::string&,
                                  GlobalShaderState&)
{
}
void RenderCameraDepthTexturesFromList(Camera&, RenderTexture*, RenderTexture*, RenderObjectList&, Shader*,
                                       int32_t, bool, bool, bool, GlobalShaderState&)
{
}
