/*
 * Gives scripts access to the four sides of a native offset record. Every call goes through one
 * helper that turns the managed object into a reference to its record, or raises the exception, so
 * the accessors need no checks of their own. The helper remembers where the pointer field lies in
 * the last class it saw; the two sums are computed on demand and not stored.
 */
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <cstdint>

namespace
{
// The reference points at the native record itself, so a write through it changes the record and
// not a copy.
RectOffset& RecordOrThrow(ScriptingObjectPtr self)
{
    RectOffset* record = nullptr;
    if (self != nullptr)
    {
        // Layout passes read offsets per child: the field is looked up once, for the one class.
        static ScriptingClassPtr s_Class = nullptr;
        // -1 means that the class has no such field; the record then stays null and the call
        // raises.
        static int s_Offset = -1;
        ScriptingClassPtr klass = ScriptingObjectGetClass(self);
        // True on the first call and whenever an object of another class comes in, which then
        // replaces the remembered one.
        if (klass != s_Class)
        {
            ScriptingFieldPtr field = ScriptingClassGetFieldByName(klass, "m_Ptr");
            s_Offset = field != nullptr ? ScriptingFieldGetOffset(field) : -1;
            s_Class = klass;
        }
        // The offset counts bytes from the start of the managed object, hence the step through
        // char*.
        if (s_Offset >= 0)
            record = *reinterpret_cast<RectOffset**>(reinterpret_cast<char*>(self) + s_Offset);
    }
    // Three cases end here: a null object, a class without the field, and a field that holds null.
    // The dereference below relies on the raise not returning.
    if (record == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *record;
}

// Wraps as the scripts' integer addition does.
int32_t Sum(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, unsigned addition wraps: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t RectOffset_get_left(ScriptingObjectPtr self)
{
    return RecordOrThrow(self).m_Left;
}
void RectOffset_set_left(ScriptingObjectPtr self, int32_t value)
{
    // Stored as given, with no range check, so negative sides are possible.
    RecordOrThrow(self).m_Left = value;
}
int32_t RectOffset_get_right(ScriptingObjectPtr self)
{
    return RecordOrThrow(self).m_Right;
}
void RectOffset_set_right(ScriptingObjectPtr self, int32_t value)
{
    RecordOrThrow(self).m_Right = value;
}
int32_t RectOffset_get_top(ScriptingObjectPtr self)
{
    return RecordOrThrow(self).m_Top;
}
void RectOffset_set_top(ScriptingObjectPtr self, int32_t value)
{
    RecordOrThrow(self).m_Top = value;
}
int32_t RectOffset_get_bottom(ScriptingObjectPtr self)
{
    return RecordOrThrow(self).m_Bottom;
}
void RectOffset_set_bottom(ScriptingObjectPtr self, int32_t value)
{
    RecordOrThrow(self).m_Bottom = value;
}
int32_t RectOffset_get_horizontal(ScriptingObjectPtr self)
{
    const RectOffset& record = RecordOrThrow(self);
    // A left of 3 and a right of 5 give 8; negative sides lower the sum.
    return Sum(record.m_Left, record.m_Right);
}
int32_t RectOffset_get_vertical(ScriptingObjectPtr self)
{
    const RectOffset& record = RecordOrThrow(self);
    return Sum(record.m_Top, record.m_Bottom);
}
} // namespace

void RegisterRectOffsetInternalCalls()
{
    AddInternalCall("OrvexEngine.RectOffset::get_left", &RectOffset_get_left);
    AddInternalCall("OrvexEngine.RectOffset::set_left", &RectOffset_set_left);
    AddInternalCall("OrvexEngine.RectOffset::get_right", &RectOffset_get_right);
    AddInternalCall("OrvexEngine.RectOffset::set_right", &RectOffset_set_right);
    AddInternalCall("OrvexEngine.RectOffset::get_top", &RectOffset_get_top);
    AddInternalCall("OrvexEngine.RectOffset::set_top", &RectOffset_set_top);
    AddInternalCall("OrvexEngine.RectOffset::get_bottom", &RectOffset_get_bottom);
    AddInternalCall("OrvexEngine.RectOffset::set_bottom", &RectOffset_set_bottom);
    // The sums have getters only, since a total can't tell how to divide itself between two sides.
    AddInternalCall("OrvexEngine.RectOffset::get_horizontal", &RectOffset_get_horizontal);
    AddInternalCall("OrvexEngine.RectOffset::get_vertical", &RectOffset_get_vertical);
}
