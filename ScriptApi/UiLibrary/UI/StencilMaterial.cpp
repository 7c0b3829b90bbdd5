/*
 * Hands out shared, counted material variants for stencil masking. Add looks for an entry with the
 * same base material and reference, and only when there is none copies the base, sets the stencil
 * properties on the copy and appends an entry. Remove finds the entry by its variant and takes one
 * off the count, so each successful Add needs one matching Remove. Both work on a single static
 * list, which class registration creates, so they reach it through List().
 */
#include "ScriptApi/UiLibrary/UI/StencilMaterial.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/HideFlags.h"
#include "ScriptApi/UiLibrary/UI/Internal/ManagedListEdits.h"
#include "ScriptApi/UiLibrary/UI/Misc.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>

namespace OrvexEngine
{
namespace UI
{
namespace
{
// The engine's comparison code for "equal".
constexpr int32_t kCompareEqual = 3;

// Creates the managed string on the first call and keeps it in the caller's slot, so later calls
// with that slot allocate nothing.
Managed::StringObject* PropertyName(Managed::StringObject*& slot, const char* name)
{
    if (slot == nullptr)
        slot = Managed::StringNew(name);
    return slot;
}
// In the data segment, which the collector scans.
Managed::StringObject* s_StencilName = nullptr;
Managed::StringObject* s_StencilCompName = nullptr;

// A material without a name gives an empty string, so the messages and names built from it still
// work.
std::string NameOf(Material* material)
{
    Managed::StringObject* name = material->get_name();
    return name != nullptr ? Managed::StringToUTF8(name) : std::string();
}
} // namespace

StencilMaterial::EntryList* StencilMaterial::List()
{
    // Registering the class is what creates m_List, so the class is asked for before the field is
    // read.
    Managed::ClassOf<StencilMaterial>();
    return m_List;
}

Ref<Material> StencilMaterial::Add(Ref<Material> baseMat, int32_t stencilID)
{
    if (stencilID <= 0 || !baseMat)
        return nullptr;
    Managed::StringObject* stencil = PropertyName(s_StencilName, "_Stencil");
    if (!baseMat->HasProperty(stencil))
    {
        const std::string message = "Material " + NameOf(baseMat.Get()) + " doesn't have stencil properties";
        Debug::LogWarning(Managed::StringNew(message.c_str()), baseMat.Get());
        return nullptr;
    }
    EntryList* list = List();
    for (int32_t i = 0; i < list->m_Size; ++i)
    {
        // The list stores pointers, so the element address points at a slot that holds the entry
        // pointer.
        MatEntry* entry = *static_cast<MatEntry**>(Managed::ListElementAddress(list, i));
        if (entry->baseMat == baseMat && entry->stencilID == stencilID)
        {
            // A second Add for the same pair returns the existing variant and only raises the
            // count, for example from 1 to 2.
            ++entry->count;
            return entry->customMat;
        }
    }

    auto* entry = static_cast<MatEntry*>(Managed::ObjectNewConstructed(Managed::ClassOf<MatEntry>()));
    entry->count = 1;
    entry->baseMat = baseMat;
    Material* custom = Material::New(baseMat.Get());
    entry->customMat = custom;
    const std::string name = "Stencil " + std::to_string(stencilID) + " (" + NameOf(baseMat.Get()) + ")";
    custom->set_name(Managed::StringNew(name.c_str()));
    custom->set_hideFlags(HideFlags::HideAndDontSave);
    entry->stencilID = stencilID;
    Managed::StringObject* comp = PropertyName(s_StencilCompName, "_StencilComp");
    // The comparison property is optional and is set only if the base has it. "_Stencil" was
    // already checked above, so it is set without a test.
    if (baseMat->HasProperty(comp))
        custom->SetInt(comp, kCompareEqual);
    custom->SetInt(stencil, stencilID);
    Managed::ListAdd(list, &entry);
    return entry->customMat;
}

void StencilMaterial::Remove(Ref<Material> customMat)
{
    if (!customMat)
        return;
    EntryList* list = List();
    for (int32_t i = 0; i < list->m_Size; ++i)
    {
        MatEntry* entry = *static_cast<MatEntry**>(Managed::ListElementAddress(list, i));
        if (entry->customMat != customMat)
            continue;
        // With two holders the count goes from 2 to 1 and the variant stays; the next Remove
        // brings it to 0 and destroys it.
        if (--entry->count == 0)
        {
            Misc::DestroyImmediate(entry->customMat);
            entry->baseMat = nullptr;
            ListRemoveAt(list, i);
        }
        // The search ends at the first match, so the loop never goes on over a list that
        // ListRemoveAt has just shortened.
        return;
    }
}

void StencilMaterial::MatEntry::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<MatEntry>(kUiAssemblyFileName, kUiNamespace, "StencilMaterial/MatEntry", nullptr,
                           kTypeAttrPublic)
        .Field("baseMat", &MatEntry::baseMat)
        .Field("customMat", &MatEntry::customMat)
        .Field("count", &MatEntry::count)
        .Field("stencilID", &MatEntry::stencilID)
        .Done();
}

void StencilMaterial::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<StencilMaterial>(kUiAssemblyFileName, kUiNamespace, "StencilMaterial", nullptr,
                                  kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSealed)
        .StaticField("m_List", &StencilMaterial::m_List, kFieldPrivate)
        .Method<&StencilMaterial::Add>("Add")
        .Method<&StencilMaterial::Remove>("Remove")
        .Done();
    // The static constructor's empty list.
    if (m_List == nullptr)
        m_List = static_cast<EntryList*>(ListNew(ClassOf<EntryList>(), 0));
}
} // namespace UI
} // namespace OrvexEngine
