#pragma once
// StencilMaterial: the process-wide cache of the stencil variants that masked graphics draw with,
// one per (base material, stencil reference), counted by holders. Graphics of one material at one
// mask depth share a variant and so batch together. The variants are hidden, unsaved copies (61)
// that draw only where the stencil equals the reference; the last Remove releases one through
// Misc::DestroyImmediate. One static managed list, searched linearly. Main thread only.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/RenderingClasses.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct StencilMaterial : Managed::ObjectHeader
{
    struct MatEntry : Managed::ObjectHeader
    {
        Ref<Material> baseMat;
        Ref<Material> customMat;
        int32_t count = 0;
        int32_t stencilID = 0;

        static void RegisterManagedClass();
    };
    using EntryList = Managed::List<MatEntry*>;

    // Created empty with the class; the collector scans it.
    static inline EntryList* m_List = nullptr;

    // The shared variant of `baseMat` for the reference, or null: for a reference of 0 or less, a
    // null or destroyed base, and a base without "_Stencil" (warned with the base as context).
    static Ref<Material> Add(Ref<Material> baseMat, int32_t stencilID);
    // Gives back one hold of the variant; the last one destroys it and drops its entry. A null or
    // unknown material does nothing.
    static void Remove(Ref<Material> customMat);

    static EntryList* List();
    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
