/*
 * Connects animation curves to blend-shape weights by turning a channel name into a hash, the hash
 * into a channel index, and the index into a weight access. GenerateBinding works from the
 * attribute text alone, while BindValue needs the target's mesh to find the channel. The two path
 * functions translate between curve attributes and serialized array paths, which name a weight by
 * index instead of by channel name.
 */
#include "Runtime/MeshRendering/BlendshapePropertyBinding.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/PlatformServices/Crc32.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char kBlendShapePrefix[] = "blendShape.";
constexpr const char kBlendShapeWeightsPath[] = "m_BlendShapeWeights.Array.data[";

SkinnedMeshRenderer* BoundRenderer(const BoundCurve& bind)
{
    // Gives null for a null target or another type, so reads then return 0 and writes do nothing.
    return dynamic_cast<SkinnedMeshRenderer*>(bind.target);
}
} // namespace

float BlendshapePropertyBinding::GetFloatValue(const BoundCurve& bind) const
{
    SkinnedMeshRenderer* renderer = BoundRenderer(bind);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(bind.boundValue) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    if (SkinnedMeshRenderer* renderer = BoundRenderer(bind))
        renderer->SetBlendShapeWeight(bind.boundValue, value);
}

void BlendshapePropertyBinding::SetPPtrValue(const BoundCurve&, int32_t) const {}

int32_t BlendshapePropertyBinding::GetPPtrValue(const BoundCurve&) const
{
    return 0;
}

bool BlendshapePropertyBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                GenericBinding& outBinding) const
{
    const size_t prefix = sizeof(kBlendShapePrefix) - 1;
    if (isPPtrCurve || attribute.compare(0, prefix, kBlendShapePrefix) != 0)
        return false;
    // Only the part after the prefix is hashed: "blendShape.Smile" stores the CRC of "Smile",
    // which BindValue looks up among the mesh's channels.
    outBinding.attribute = Crc32Compute(attribute.data() + prefix, attribute.size() - prefix);
    return true;
}

int BlendshapePropertyBinding::BindValue(Object& target, const GenericBinding& binding,
                                         BoundCurve& outBound) const
{
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return -1;
    const int channel = mesh->GetBlendShapeChannelIndexByHash(binding.attribute);
    if (channel < 0)
        return -1;
    // The index is valid for the mesh the renderer has now; evaluation uses it without looking up
    // the name again.
    outBound.boundValue = uint32_t(channel);
    return kAnimationFloatValueType;
}

std::string BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object& target,
                                                                              const char* propertyPath) const
{
    const size_t prefix = sizeof(kBlendShapeWeightsPath) - 1;
    if (propertyPath == nullptr || std::strncmp(propertyPath, kBlendShapeWeightsPath, prefix) != 0)
        return std::string();
    // Parsing stops at the closing bracket, so "data[3]" gives 3. Text without digits gives 0, and
    // the range check below rejects indices the mesh does not have.
    const long index = std::strtol(propertyPath + prefix, nullptr, 10);
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || index < 0 || index >= mesh->GetBlendShapeChannelCount())
        return std::string();
    return std::string(kBlendShapePrefix) + mesh->GetBlendShapeChannelName(int(index));
}

std::string BlendshapePropertyBinding::CurveAttributeToSerializedPath(const BoundCurve& bind) const
{
    // Needs neither renderer nor mesh, since the bound value is already the array index.
    return std::string(kBlendShapeWeightsPath) + std::to_string(int32_t(bind.boundValue)) + "]";
}
