#pragma once
// MaskableGraphic: the base of the graphics that stencil masks can clip (images, texts, raw
// images). Its masking state starts as "maskable, to be worked out"; the material getter and the
// material dirtying are its hooks into the graphic, and forward to it here.

#include "ScriptApi/UiLibrary/UI/Graphic.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct MaskableGraphic : Graphic
{
    // Not saved: every graphic starts maskable and recalculates. Set by the default member
    // initialisers; the graphic's constructor reads none of them.
    bool m_Maskable = true;
    Ref<Material> m_MaskMaterial;
    bool m_IncludeForMasking = false;
    int32_t m_StencilValue = 0;
    bool m_ShouldRecalculate = true;

    Ref<Material> get_material() { return Graphic::get_material(); }
    void set_material(Ref<Material> value) { Graphic::set_material(value); }
    void SetMaterialDirty() { Graphic::SetMaterialDirty(); }

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
