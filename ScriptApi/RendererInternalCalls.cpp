/*
 * Implements the native side of the script Renderer class: flags, materials, lightmap data,
 * property block and sorting. Calls first resolve the script wrapper through RendererSelf and then
 * forward to the native renderer. Materials are exposed in two forms, one through
 * GetMaterialInstance and one through the stored references, which ResolvedMaterial turns into
 * objects. The functions take effect for scripts once RegisterRendererInternalCalls has bound them
 * by name.
 */
#include "ScriptApi/RendererInternalCalls.h"

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "ScriptApi/MaterialPropertyBlockInternalCalls.h"

#include <cstdint>

namespace
{
// Raises a script exception when the wrapper has no native renderer, so the functions below can
// use the result without a check. The parameter is a reference because the lookup takes the
// wrapper's address.
Renderer& RendererSelf(ScriptingObjectPtr& self)
{
    return *GetNativeOrThrow<Renderer>(&self);
}

// A stored reference resolved (loaded when needed); null when it names no material.
Material* ResolvedMaterial(PPtr<Material> reference)
{
    // Works from the instance ID, then checks the class before the cast, so an ID that belongs to
    // another kind of object also gives null.
    Object* object = PPtrDereference(reference.GetInstanceID());
    return object != nullptr && object->IsDerivedFromClassID(Material::kClassID) ? static_cast<Material*>(object)
                                                                                  : nullptr;
}

bool Renderer_get_enabled(ScriptingObjectPtr self)
{
    return RendererSelf(self).GetEnabled();
}

void Renderer_set_enabled(ScriptingObjectPtr self, bool enabled)
{
    RendererSelf(self).SetEnabled(enabled);
}

void Renderer_set_castShadows(ScriptingObjectPtr self, bool on)
{
    RendererSelf(self).SetCastShadows(on ? 1 : 0);
}

void Renderer_set_receiveShadows(ScriptingObjectPtr self, bool on)
{
    RendererSelf(self).SetReceiveShadows(on);
}

ScriptingObjectPtr Renderer_get_material(ScriptingObjectPtr self)
{
    // Asks for slot 0's material instance, whereas get_sharedMaterial wraps whatever the stored
    // reference names.
    return ScriptingWrapperFor(RendererSelf(self).GetMaterialInstance(0, false));
}

// set_material and set_sharedMaterial alike: slot 0, keeping at least one slot.
void Renderer_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = RendererSelf(self);
    const int count = renderer.GetMaterialCount();
    // The slot must exist before it is written. A renderer with no slots grows to 1, and one with
    // three keeps three, so slots 1 and 2 retain their materials.
    renderer.SetMaterialCount(count <= 1 ? 1 : count);
    // A null material is stored as instance ID 0, which empties the slot without removing it.
    renderer.SetMaterial(PPtr<Material>(material != nullptr ? ScriptingObjectInstanceID(material) : 0), 0);
}

ScriptingObjectPtr Renderer_get_sharedMaterial(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererSelf(self);
    // With no slots there is no reference to read at index 0, so scripts get null.
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    return ScriptingWrapperFor(ResolvedMaterial(renderer.GetMaterial(0)));
}

ScriptingArrayPtr Renderer_get_materials(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererSelf(self);
    const int count = renderer.GetMaterialCount();
    // Each call allocates a new script array. Storing into it does not change the renderer's
    // slots; a script has to go through a setter for that.
    ScriptingArrayPtr array = ScriptingArrayNew(ClassIDToScriptingClass(Material::kClassID), count);
    for (int i = 0; i < count; ++i)
        ScriptingArraySetElement(array, i, ScriptingWrapperFor(renderer.GetMaterialInstance(i, false)));
    return array;
}

ScriptingArrayPtr Renderer_get_sharedMaterials(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererSelf(self);
    const auto& materials = renderer.GetMaterialArray();
    const int count = int(materials.size());
    ScriptingArrayPtr array = ScriptingArrayNew(ClassIDToScriptingClass(Material::kClassID), count);
    // Every slot gets a turn, including one whose reference resolves to nothing, so array indexes
    // keep matching material slots.
    for (int i = 0; i < count; ++i)
        ScriptingArraySetElement(array, i, ScriptingWrapperFor(ResolvedMaterial(materials[size_t(i)])));
    return array;
}

void Renderer_set_lightmapIndex(ScriptingObjectPtr self, int32_t index)
{
    RendererSelf(self).SetLightmapIndex(0, index);
}

// The struct is returned through a pointer, so the caller must supply a valid Vector4 to write
// into.
void Renderer_INTERNAL_get_lightmapScaleOffset(ScriptingObjectPtr self, Vector4f* out)
{
    *out = RendererSelf(self).GetLightmapST(0);
}

void Renderer_SetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr block)
{
    Renderer& renderer = RendererSelf(self);
    // When the script object yields no record, the renderer's current block is cleared rather than
    // left in force.
    ScriptingPropertyBlockRecord* record = GetScriptingPropertyBlockRecord(block);
    if (record == nullptr)
        renderer.ClearPropertyBlock();
    else
        renderer.SetPropertyBlock(record->block);
}

int32_t Renderer_get_sortingLayerID(ScriptingObjectPtr self)
{
    return RendererSelf(self).GetSortingLayerID();
}

void Renderer_set_sortingLayerID(ScriptingObjectPtr self, int32_t id)
{
    RendererSelf(self).SetSortingLayerID(id);
}

int32_t Renderer_get_sortingOrder(ScriptingObjectPtr self)
{
    return RendererSelf(self).GetSortingOrder();
}

// Orders from -32768 to 32767 are kept as given. Larger ones wrap, so 65536 is stored as 0 and
// sorts as if no order had been set.
void Renderer_set_sortingOrder(ScriptingObjectPtr self, int32_t order)
{
    // Truncated to 16 bits, sign-extended: 40000 stores -25536.
    RendererSelf(self).SetSortingOrder(int16_t(uint16_t(uint32_t(order) & 0xFFFFu)));
}
} // namespace

void RegisterRendererInternalCalls()
{
    AddInternalCall("OrvexEngine.Renderer::get_enabled", &Renderer_get_enabled);
    AddInternalCall("OrvexEngine.Renderer::set_enabled", &Renderer_set_enabled);
    AddInternalCall("OrvexEngine.Renderer::set_castShadows", &Renderer_set_castShadows);
    AddInternalCall("OrvexEngine.Renderer::set_receiveShadows", &Renderer_set_receiveShadows);
    AddInternalCall("OrvexEngine.Renderer::get_material", &Renderer_get_material);
    // Bound to the same function as set_sharedMaterial, so assigning through either property
    // stores a reference to the given material itself; no copy is made in the setter.
    AddInternalCall("OrvexEngine.Renderer::set_material", &Renderer_set_sharedMaterial);
    AddInternalCall("OrvexEngine.Renderer::get_sharedMaterial", &Renderer_get_sharedMaterial);
    AddInternalCall("OrvexEngine.Renderer::set_sharedMaterial", &Renderer_set_sharedMaterial);
    AddInternalCall("OrvexEngine.Renderer::get_materials", &Renderer_get_materials);
    AddInternalCall("OrvexEngine.Renderer::get_sharedMaterials", &Renderer_get_sharedMaterials);
    AddInternalCall("OrvexEngine.Renderer::set_lightmapIndex", &Renderer_set_lightmapIndex);
    AddInternalCall("OrvexEngine.Renderer::INTERNAL_get_lightmapScaleOffset", &Renderer_INTERNAL_get_lightmapScaleOffset);
    AddInternalCall("OrvexEngine.Renderer::SetPropertyBlock", &Renderer_SetPropertyBlock);
    AddInternalCall("OrvexEngine.Renderer::get_sortingLayerID", &Renderer_get_sortingLayerID);
    AddInternalCall("OrvexEngine.Renderer::set_sortingLayerID", &Renderer_set_sortingLayerID);
    AddInternalCall("OrvexEngine.Renderer::get_sortingOrder", &Renderer_get_sortingOrder);
    AddInternalCall("OrvexEngine.Renderer::set_sortingOrder", &Renderer_set_sortingOrder);
}
