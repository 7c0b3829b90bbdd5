#pragma once
// The script content's conversion, inlined where controls make one per call (the label and button
// internal calls); GUIContent::TempFromManaged is the same conversion out of line.

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Object.h"

namespace GUIContentConversion
{
// The field offsets of the last class converted (-1: the class has no such field).
struct FieldOffsets
{
    ScriptingClassPtr klass = nullptr;
    int text = -1;
    int image = -1;
};
extern FieldOffsets g_Offsets;
// The one shared content; exists from static initialisation to exit.
extern GUIContent* g_Temp;

// Kept out of the conversion's path: it runs once per class.
[[gnu::noinline, gnu::cold]] void LookUpOffsets(ScriptingClassPtr klass);
[[gnu::noinline, gnu::cold]] GUIContent& TempFromNull(GUIContent& temp);

// A few loads and stores: the field offsets are looked up once per class, the text is a view of
// the script string, and the object headers are read in place.
[[gnu::always_inline]] inline GUIContent& TempFromManaged(ScriptingObjectPtr content)
{
    GUIContent& temp = *g_Temp;
    if (temp.m_Text.owns)
        temp.m_Text.Clear();
    if (content == nullptr)
        return TempFromNull(temp);
    ScriptingClassPtr klass = Managed::ObjectGetClass(content);
    if (klass != g_Offsets.klass)
        LookUpOffsets(klass);
    const char* base = reinterpret_cast<const char*>(content);
    ScriptingStringPtr text = nullptr;
    if (g_Offsets.text >= 0)
        text = *reinterpret_cast<const ScriptingStringPtr*>(base + g_Offsets.text);
    temp.m_Text.text = text != nullptr ? reinterpret_cast<const uint16_t*>(text->Chars()) : nullptr;
    temp.m_Text.length = text != nullptr ? text->m_Length : 0;
    int32_t id = 0;
    if (g_Offsets.image >= 0)
    {
        ScriptingObjectPtr image = *reinterpret_cast<const ScriptingObjectPtr*>(base + g_Offsets.image);
        if (image != nullptr)
            id = static_cast<const Managed::WrapperObject*>(image)->m_InstanceID;
        // A wrapper whose object is gone gives no image.
        if (id != 0 && PPtrDereference(id) == nullptr)
            id = 0;
    }
    temp.m_Image = id;
    return temp;
}
} // namespace GUIContentConversion
