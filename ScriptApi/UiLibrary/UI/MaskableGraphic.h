#pragma once
// MaskableGraphic: the base of the graphics that stencil masks can clip (images, texts, raw
// images). It counts the enabled masks among its ancestors (at most 8) and draws with the shared
// stencil variant of its material whose reference is 2^depth - 1, so it shows only where all its
// masks drew. It holds at most one reference in the stencil cache: taken at the first material
// read after a clear, given back whenever its material is dirtied or it is disabled. Enabling,
// re-parenting and a parent mask's notice make it work out its depth again at the next read.

#include "ScriptApi/UiLibrary/UI/Graphic.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct MaskableGraphic : Graphic
{
    // The deepest stencil nesting the 8-bit stencil buffer holds.
    static constexpr int32_t kMaxStencilDepth = 8;

    // Not saved: every graphic starts maskable and recalculates. Set by the default member
    // initialisers; the graphic's constructor reads none of them.
    bool m_Maskable = true;
    Ref<Material> m_MaskMaterial;
    bool m_IncludeForMasking = false;
    int32_t m_StencilValue = 0;
    bool m_ShouldRecalculate = true;

    bool get_maskable() const { return m_Maskable; }
    // A change dirties the material; the new value counts from the next recalculation.
    void set_maskable(bool value);

    // The stencil variant while the graphic is under a mask, else Graphic's material.
    Ref<Material> get_material();
    void set_material(Ref<Material> value) { Graphic::set_material(value); }
    // Graphic's marking, then the held variant is given back.
    void SetMaterialDirty();
    void ParentMaskStateChanged();

    void OnEnable();
    void OnDisable();
    void OnTransformParentChanged();

protected:
    void UpdateInternalState();
    // The enabled masks among the ancestors, one per ancestor at most, 0..8.
    int32_t GetStencilForGraphic();
    void ClearMaskMaterial();

public:
    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
