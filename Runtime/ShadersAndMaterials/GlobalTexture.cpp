/*
 * Puts a render texture into the global property sheet and, if the sheet answers with an
 * environment, resets its tiling and offset.
 */
#include "Runtime/ShadersAndMaterials/GlobalTexture.h"

#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

namespace ShaderLab
{
void SetGlobalTexture(RenderTexture* texture, FastPropertyName name)
{
    if (TexEnv* env = GetGlobalShaderState().sheet.SetTexture(name, texture))
    {
        env->SetScale(1.0f, 1.0f);
        env->SetOffset(0.0f, 0.0f);
    }
}
} // namespace ShaderLab
