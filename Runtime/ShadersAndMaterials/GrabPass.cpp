#include "Runtime/ShadersAndMaterials/GrabPass.h"

#include "Runtime/ShadersAndMaterials/Pass.h"

namespace ShaderLab
{
void GrabPass::Grab(const Pass&) {}
void GrabPass::ReleaseFrameTextures() {}
void GrabPass::ForgetFrameTextures() {}
} // namespace ShaderLab
