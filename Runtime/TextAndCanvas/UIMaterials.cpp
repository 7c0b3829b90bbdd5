/*
 * Supplies the shared default UI materials and the pairs of stencil materials that masks draw
 * with. The defaults are created on demand and remembered by instance ID. For a mask, the
 * renderer's material is copied twice, the copies are given stencil values worked out from the
 * source's reference, and their IDs are stored on the renderer until they are destroyed.
 */
#include "Runtime/TextAndCanvas/UIMaterials.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"

#include <cmath>
#include <cstdint>

namespace UI
{
namespace
{
// Kept as instance IDs: a slot never points at a destroyed material.
int32_t s_UIDefaultMaterial = 0;
int32_t s_UIDefaultTextMaterial = 0;

Material* UIDefaultMaterialIn(int32_t& slot, const char* shaderName, const char* materialName)
{
    // An ID whose material has been destroyed no longer resolves, so the code falls through and
    // makes a new one.
    if (Material* existing = DereferenceAs<Material>(slot))
        return existing;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    // Failure leaves the slot as it was, so the next call tries again.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kUIMaterialHideFlags);
    if (material == nullptr)
        return nullptr;
    material->SetName(materialName);
    slot = material->GetInstanceID();
    return material;
}

struct UIStencilPropertyIDs
{
    int32_t stencil;
    int32_t stencilOp;
    int32_t readMask;
    int32_t writeMask;
    int32_t colorMask;
};

const UIStencilPropertyIDs& UIStencilIDs()
{
    // Looked up once, on the first call, and kept for later ones.
    static const UIStencilPropertyIDs ids = {
        FastPropertyName("_Stencil").index,         FastPropertyName("_StencilOp").index,
        FastPropertyName("_StencilReadMask").index, FastPropertyName("_StencilWriteMask").index,
        FastPropertyName("_ColorMask").index,
    };
    return ids;
}
} // namespace

Material* GetDefaultCanvasMaterial()
{
    return UIDefaultMaterialIn(s_UIDefaultMaterial, "UI/Default", "Default UI Material");
}

Material* GetDefaultCanvasTextMaterial()
{
    return UIDefaultMaterialIn(s_UIDefaultTextMaterial, "UI/Default Font", "Default Text Material");
}

int StencilValueFromFloat(float value)
{
    // Converting NaN or an out-of-range float to int is undefined, so those cases are settled
    // before the cast.
    if (std::isnan(value))
        return 0;
    // As a float this constant rounds up to 2147483648, the first value too large for an int, so
    // no valid input is cut off.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int(value);
}

unsigned StencilBitFor(int stencil)
{
    // A mask's graphic draws with the reference of the masks above it (one bit each, 2^depth - 1);
    // its own shape goes into the lowest bit still clear. A negative value has no bit.
    if (stencil < 0)
        return 0u;
    const unsigned value = unsigned(stencil);
    // Adding 1 carries through the low set bits into the lowest clear one, and the AND keeps only
    // that: 0 gives 1, 3 gives 4, and 5 gives 2.
    return ~value & (value + 1u);
}

void CreateStencilMaterials(CanvasRenderer& renderer)
{
    Material* source = renderer.GetMaterial();
    if (source == nullptr)
        return;
    const UIStencilPropertyIDs& ids = UIStencilIDs();
    const bool hasStencil = source->HasProperty(ids.stencil);
    const bool hasOp = source->HasProperty(ids.stencilOp);
    const bool hasRead = source->HasProperty(ids.readMask);
    const bool hasWrite = source->HasProperty(ids.writeMask);
    const int s = hasStencil ? StencilValueFromFloat(source->GetFloat(ids.stencil)) : 0;
    const unsigned bit = StencilBitFor(s);
    // With a reference of 3 the new bit is 4 and the combined value 7.
    const float combined = float(int(unsigned(s) | bit));

    Material* push = Material::CreateCopy(*source, kUIMaterialHideFlags);
    Material* pop = Material::CreateCopy(*source, kUIMaterialHideFlags);
    if (push == nullptr || pop == nullptr)
    {
        // One copy may have succeeded, so both go to the destroy call and the renderer keeps its
        // previous IDs.
        DestroyObjectChecked(push, false);
        DestroyObjectChecked(pop, false);
        return;
    }
    if (hasOp)
        push->SetFloat(ids.stencilOp, 2.0f);
    // The read mask covers just the outer masks' bits and the write mask just the new one: for a
    // reference of 3, read 3 and write 4.
    if (hasRead && hasStencil)
        push->SetFloat(ids.readMask, float(s));
    if (hasWrite && hasStencil)
        push->SetFloat(ids.writeMask, float(bit));
    if (hasStencil)
        push->SetFloat(ids.stencil, combined);

    pop->SetFloat(ids.stencilOp, 1.0f);
    pop->SetFloat(ids.colorMask, 0.0f);
    // Reads the mask's own bit as well, 7 in the same example, but still writes only bit 4.
    if (hasRead && hasStencil)
        pop->SetFloat(ids.readMask, combined);
    if (hasWrite && hasStencil)
        pop->SetFloat(ids.writeMask, float(bit));
    if (hasStencil)
        pop->SetFloat(ids.stencil, combined);

    renderer.SetStencilMaterials(push->GetInstanceID(), pop->GetInstanceID());
}

void DestroyStencilMaterials(CanvasRenderer& renderer)
{
    if (Material* push = DereferenceAs<Material>(renderer.GetStencilPushMaterial()))
        DestroyObjectChecked(push, false);
    if (Material* pop = DereferenceAs<Material>(renderer.GetStencilPopMaterial()))
        DestroyObjectChecked(pop, false);
    // Resets the IDs so the renderer does not go on naming destroyed materials.
    renderer.SetStencilMaterials(0, 0);
}
} // namespace UI
