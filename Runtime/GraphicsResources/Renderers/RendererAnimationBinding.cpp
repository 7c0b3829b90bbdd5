/*
 * Lets animation curves drive a renderer's material slots and its material properties, through two
 * stateless binding classes that share one pattern. GenerateBinding parses the attribute text into
 * a 32-bit word, BindValue turns that word into the one kept in the bound curve, and the getters
 * and setters then decode it on each call without touching text again. Slot curves swap material
 * references on the renderer. Property curves write to the renderer's property block, so the
 * materials themselves stay unchanged. Registration creates one instance of each class and hands
 * both to the animation module; cleanup deletes them.
 */
#include "Runtime/GraphicsResources/Renderers/RendererAnimationBinding.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/EnlightenModuleInterface.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Used both as the value type reported for slot curves and as the type check before an object is
// cast to Material.
constexpr int kMaterialClassID = 21;
constexpr char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
constexpr char kMaterialPropertyPrefix[] = "material.";
// A realtime lightmap index at or below this is a real one (0xFFFE and 0xFFFF mean none).
constexpr uint16_t kMaxRealtimeLightmapIndex = 0xFFFD;

// Owned here: created by RegisterRendererAnimationBindings, deleted by
// CleanupRendererAnimationBindings. The animation module is given the raw pointers.
RendererAnimationBinding* s_RendererSlotBinding = nullptr;
RendererMaterialAnimationBinding* s_RendererMaterialBinding = nullptr;
FastPropertyName s_EmissionColorName;

// The class check is what makes the static_cast valid, since the curve only holds an Object
// pointer. A null result makes the calling setter do nothing and the calling getter return zero.
Renderer* BoundRenderer(const BoundCurve& bind)
{
    Object* target = bind.target;
    if (target == nullptr || !target->IsDerivedFromClassID(Renderer::kClassID))
        return nullptr;
    return static_cast<Renderer*>(target);
}

// Interned on first use and cached, so the per-curve comparison in SetFloatValue is between
// integers. Cleanup resets the name, which makes the next call intern it again.
int32_t EmissionColorID()
{
    if (!s_EmissionColorName.IsValid())
        s_EmissionColorName.Init("_EmissionColor");
    return s_EmissionColorName.index;
}

// The property id of a bound word; -1 when the name was never interned (all 28 bits set).
int32_t BoundPropertyID(uint32_t attribute)
{
    const uint32_t id = attribute & kMaterialBindingPropertyMask;
    return id == kMaterialBindingPropertyMask ? -1 : int32_t(id);
}

// Two bits, so the result is 0 to 3 and can index a four-channel value without a further range
// check.
int BoundComponent(uint32_t attribute)
{
    return int((attribute >> kMaterialBindingComponentShift) & 3u);
}

// The kind sits in the topmost bits, so the shift alone isolates it and no mask is needed.
uint32_t BoundKind(uint32_t attribute)
{
    return attribute >> kMaterialBindingKindShift;
}

float ColorComponent(const ColorRGBAf& color, int component)
{
    const float values[4] = {color.r, color.g, color.b, color.a};
    return values[component];
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Material slots

float RendererAnimationBinding::GetFloatValue(const BoundCurve&) const
{
    return 0.0f;
}

void RendererAnimationBinding::SetFloatValue(const BoundCurve&, float) const {}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const
{
    Renderer* renderer = BoundRenderer(bind);
    if (renderer == nullptr)
        return;
    // The slot is compared unsigned, and the count is read at each call because it may have shrunk
    // since binding. With 2 materials, slots 0 and 1 are written and slot 2 is ignored; the array
    // is never grown from here.
    if (bind.attribute < uint32_t(renderer->GetMaterialCount()))
        renderer->SetMaterial(PPtr<Material>(instanceID), int(bind.attribute));
}

int32_t RendererAnimationBinding::GetPPtrValue(const BoundCurve& bind) const
{
    Renderer* renderer = BoundRenderer(bind);
    if (renderer == nullptr || bind.attribute >= uint32_t(renderer->GetMaterialCount()))
        return 0;
    return renderer->GetMaterial(int(bind.attribute)).GetInstanceID();
}

// Accepts paths such as "m_Materials.Array.data[2]", which yields attribute 2. Only object
// reference curves qualify, because a slot holds a material and not a number. outBinding is
// written only on success.
bool RendererAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                               GenericBinding& outBinding) const
{
    const size_t open = attribute.find('[');
    const size_t close = attribute.find(']');
    if (open == std::string::npos || close == std::string::npos)
        return false;
    // The prefix ends with its only '[', so once it matches, the bracket found above is the one
    // directly before the slot number.
    if (attribute.compare(0, sizeof(kMaterialSlotPrefix) - 1, kMaterialSlotPrefix) != 0)
        return false;
    // The slot number must be all there is between the brackets.
    const char* digits = attribute.c_str() + open + 1;
    char* end = nullptr;
    const long slot = std::strtol(digits, &end, 10);
    // Rejects "[]" (no digits read), "[2x]" (parsing stops before the bracket) and "[-1]". Whether
    // the slot exists is left to the accessors, since no renderer is known here.
    if (end == digits || *end != ']' || slot < 0 || slot > 0x7FFFFFFF)
        return false;
    if (!isPPtrCurve)
        return false;
    outBinding.attribute = uint32_t(slot);
    return true;
}

// The slot number needs no translation, so it is copied as is. The returned class ID tells the
// caller that the curve's values are materials.
int RendererAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& outBound) const
{
    outBound.attribute = binding.attribute;
    outBound.boundValue = binding.attribute;
    return kMaterialClassID;
}

std::string RendererAnimationBinding::SerializedPropertyPathToCurveAttribute(Object&, const char*) const
{
    return std::string();
}

std::string RendererAnimationBinding::CurveAttributeToSerializedPath(const BoundCurve&) const
{
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// Material properties

float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bind) const
{
    Renderer* renderer = BoundRenderer(bind);
    const int32_t id = BoundPropertyID(bind.attribute);
    if (renderer == nullptr || id < 0)
        return 0.0f;
    const uint32_t kind = BoundKind(bind.attribute);
    const int component = BoundComponent(bind.attribute);

    // The renderer's own animated value first.
    if (const MaterialPropertyBlock* block = renderer->GetPropertyBlock())
    {
        if (kind == kMaterialBindingVector)
        {
            if (const float* vector = block->GetVector(id))
                return vector[component];
        }
        else if (kind == kMaterialBindingColor)
        {
            ColorRGBAf color;
            if (block->GetColor(id, color))
                return ColorComponent(color, component);
        }
        else if (kind == kMaterialBindingFloat)
        {
            if (const float* value = block->GetFloat(id))
                return *value;
        }
    }

    // Else the first material that has the property.
    const int count = renderer->GetMaterialCount();
    for (int i = 0; i < count; ++i)
    {
        // Empty slots and references that resolve to something other than a material are skipped,
        // so a later slot can still supply the value.
        Object* object = PPtrDereference(renderer->GetMaterial(i).GetInstanceID());
        if (object == nullptr || !object->IsDerivedFromClassID(kMaterialClassID))
            continue;
        Material* material = static_cast<Material*>(object);
        if (!material->HasProperty(id))
            continue;
        // Vectors are read through the colour getter as well, so x, y, z, w map to r, g, b, a: a
        // ".y" curve has component 1 and returns g.
        if (kind == kMaterialBindingVector || kind == kMaterialBindingColor)
            return ColorComponent(material->GetColor(id), component);
        if (kind == kMaterialBindingFloat)
            return material->GetFloat(id);
        // The first material that has the property decides, even when the kind is not one of the
        // three known ones.
        return 0.0f;
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    Renderer* renderer = BoundRenderer(bind);
    // An unresolved name must not reach the block: the device reads its ids as name-table slots.
    const int32_t id = BoundPropertyID(bind.attribute);
    if (renderer == nullptr || id < 0)
        return;
    const uint32_t kind = BoundKind(bind.attribute);
    const int component = BoundComponent(bind.attribute);

    // Fetched only after the checks above, so a curve that cannot be applied does not leave an
    // empty block on the renderer.
    MaterialPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
    if (kind == kMaterialBindingVector)
        block.SetFloatComponent(id, value, 4, component);
    else if (kind == kMaterialBindingColor)
        block.SetColorComponent(id, value, 4, component);
    else if (kind == kMaterialBindingFloat)
        block.SetFloat(id, value);
    // The hash is derived from the block's contents, so it has to be recomputed after each write
    // and not before.
    block.ComputeHash();

    // Realtime GI follows the emissive colour once its last animated channel, blue, was written.
    if (component != 2 || id != EmissionColorID())
        return;
    if (renderer->GetLightmapIndexRaw(1) > kMaxRealtimeLightmapIndex)
        return;
    // The colour is read back from the block because this call carries a single channel, while the
    // GI module takes the whole colour.
    IEnlighten* gi = GetGIModule();
    ColorRGBAf color;
    if (gi != nullptr && block.GetColor(id, color))
        gi->UpdateEmissiveColor(renderer, color);
}

void RendererMaterialAnimationBinding::SetPPtrValue(const BoundCurve&, int32_t) const {}

int32_t RendererMaterialAnimationBinding::GetPPtrValue(const BoundCurve&) const
{
    return 0;
}

// Splits "material._Color.g" into the property "_Color", kind colour and component 1;
// "material._Cutoff" has no suffix and becomes a float. The word stores a hash of the name, not
// its id, so that parsing does not depend on which names are interned; BindValue resolves it.
bool RendererMaterialAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                       GenericBinding& outBinding) const
{
    if (isPPtrCurve)
        return false;
    constexpr size_t prefixLength = sizeof(kMaterialPropertyPrefix) - 1;
    if (attribute.compare(0, prefixLength, kMaterialPropertyPrefix) != 0)
        return false;
    const std::string rest = attribute.substr(prefixLength);

    const size_t dot = rest.find('.');
    if (dot == std::string::npos)
    {
        outBinding.attribute = (FastPropertyName::NameHash(rest.c_str()) & kMaterialBindingPropertyMask) |
                               (uint32_t(kMaterialBindingFloat) << kMaterialBindingKindShift);
        return true;
    }

    // Exactly one character may follow the first dot. For "_Color.r" the dot is at 6 and the size
    // is 8, which passes; "_Color.rg" has size 9 and is refused.
    if (rest.size() != dot + 2)
        return false;
    // The x, y, z and w cases keep this default; the r, g, b and a cases replace it.
    uint32_t kind = kMaterialBindingVector;
    uint32_t component;
    switch (rest[dot + 1])
    {
    case 'r': kind = kMaterialBindingColor; component = 0; break;
    case 'g': kind = kMaterialBindingColor; component = 1; break;
    case 'b': kind = kMaterialBindingColor; component = 2; break;
    case 'a': kind = kMaterialBindingColor; component = 3; break;
    case 'x': component = 0; break;
    case 'y': component = 1; break;
    case 'z': component = 2; break;
    case 'w': component = 3; break;
    default: return false;
    }
    const std::string property = rest.substr(0, dot);
    outBinding.attribute = (FastPropertyName::NameHash(property.c_str()) & kMaterialBindingPropertyMask) |
                           (component << kMaterialBindingComponentShift) | (kind << kMaterialBindingKindShift);
    return true;
}

int RendererMaterialAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& outBound) const
{
    // Swaps the name hash for the property id and keeps the component and kind bits. A failed
    // lookup gives -1, whose masked form is all 28 bits set, exactly the pattern BoundPropertyID
    // reports as unresolved. The lookup happens only here, so a name interned later is picked up
    // only by binding again.
    const int32_t id = FastPropertyName::FindByNameHash(binding.attribute & kMaterialBindingPropertyMask);
    const uint32_t word = (uint32_t(id) & kMaterialBindingPropertyMask) | (binding.attribute & ~kMaterialBindingPropertyMask);
    outBound.attribute = word;
    outBound.boundValue = word;
    return kAnimationFloatValueType;
}

std::string RendererMaterialAnimationBinding::SerializedPropertyPathToCurveAttribute(Object&, const char*) const
{
    return std::string();
}

std::string RendererMaterialAnimationBinding::CurveAttributeToSerializedPath(const BoundCurve&) const
{
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetMecanimAnimation();
    if (animation == nullptr)
        return;
    EmissionColorID();
    if (s_RendererSlotBinding == nullptr)
        s_RendererSlotBinding = new RendererAnimationBinding();
    if (s_RendererMaterialBinding == nullptr)
        s_RendererMaterialBinding = new RendererMaterialAnimationBinding();
    animation->RegisterBinding(Renderer::kClassID, kRendererSlotBindingType, s_RendererSlotBinding);
    animation->RegisterBinding(Renderer::kClassID, kRendererMaterialBindingType, s_RendererMaterialBinding);
}

// The pointers are cleared after deletion, so a second cleanup is harmless and a later
// registration creates new instances.
void CleanupRendererAnimationBindings()
{
    delete s_RendererSlotBinding;
    s_RendererSlotBinding = nullptr;
    delete s_RendererMaterialBinding;
    s_RendererMaterialBinding = nullptr;
    // The interned names are freed at engine shutdown; look the id up again afterwards.
    s_EmissionColorName = FastPropertyName();
}
