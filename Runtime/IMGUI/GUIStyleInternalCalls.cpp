#include "Runtime/IMGUI/GUIStyleInternalCalls.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

namespace
{
// The address of self's "m_Ptr" field; the offset is looked up once per class (styles are read
// several times per control). Cleanup also runs on the collector's thread: the cached pair is
// one atomic word each, and a reader that sees another class looks the field up itself.
struct StyleCallsFieldCache
{
    std::atomic<ScriptingClassPtr> klass{nullptr};
    std::atomic<int> offset{-1};
};

template <typename Record> Record** StyleCallsPointerField(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return nullptr;
    static StyleCallsFieldCache s_Cache;
    ScriptingClassPtr klass = ScriptingObjectGetClass(self);
    int offset = -1;
    // The class is stored after its offset: a reader that sees the class sees that offset.
    if (klass == s_Cache.klass.load(std::memory_order_acquire))
        offset = s_Cache.offset.load(std::memory_order_acquire);
    else
    {
        ScriptingFieldPtr field = ScriptingClassGetFieldByName(klass, "m_Ptr");
        offset = field != nullptr ? ScriptingFieldGetOffset(field) : -1;
        s_Cache.offset.store(offset, std::memory_order_release);
        s_Cache.klass.store(klass, std::memory_order_release);
    }
    return offset >= 0 ? reinterpret_cast<Record**>(reinterpret_cast<char*>(self) + offset) : nullptr;
}

template <typename Record> Record& StyleCallsRecord(ScriptingObjectPtr self)
{
    Record** field = StyleCallsPointerField<Record>(self);
    if (field == nullptr || *field == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return **field;
}

// The records alive, listed where the leak checker looks: a record is held only by a managed
// object, whose memory it does not scan, and objects still alive at exit are never finalized.
// Cleanup runs on the collector's thread, hence the lock.
struct StyleCallsLiveRecords
{
    std::mutex lock;
    std::unordered_set<const void*> records;
};
StyleCallsLiveRecords& StyleCallsLive()
{
    static StyleCallsLiveRecords* const s_Live = new StyleCallsLiveRecords();
    return *s_Live;
}

template <typename Record> void StyleCallsInit(ScriptingObjectPtr self)
{
    Record** field = StyleCallsPointerField<Record>(self);
    if (field == nullptr || *field != nullptr)
        return;
    Record* record = ORVEX_NEW(Record, kMemScriptManager);
    {
        std::lock_guard<std::mutex> guard(StyleCallsLive().lock);
        StyleCallsLive().records.insert(record);
    }
    *field = record;
}

template <typename Record> void StyleCallsCleanup(ScriptingObjectPtr self)
{
    Record** field = StyleCallsPointerField<Record>(self);
    if (field == nullptr || *field == nullptr)
        return;
    Record* record = *field;
    *field = nullptr;
    {
        std::lock_guard<std::mutex> guard(StyleCallsLive().lock);
        StyleCallsLive().records.erase(record);
    }
    ORVEX_DELETE(record, kMemScriptManager);
}

// --- GUIStyle -----------------------------------------------------------------------------------

void GUIStyle_Init(ScriptingObjectPtr self)
{
    StyleCallsInit<GUIStyle>(self);
}
void GUIStyle_Cleanup(ScriptingObjectPtr self)
{
    StyleCallsCleanup<GUIStyle>(self);
}
ScriptingStringPtr GUIStyle_get_name(ScriptingObjectPtr self)
{
    return ScriptingStringNew(StyleCallsRecord<GUIStyle>(self).m_Name.c_str());
}
void GUIStyle_set_name(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    GUIStyle& style = StyleCallsRecord<GUIStyle>(self);
    std::string name;
    if (value != nullptr)
        ScriptingStringToCpp(name, value);
    style.m_Name = std::move(name);
}
// The scripting side passes 0 to 7 and 0 to 3; anything else would point outside the record.
void* GUIStyle_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = StyleCallsRecord<GUIStyle>(self);
    if (index < 0 || index >= GUIStyle::kStateCount)
        RaiseManagedException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return &style.State(index);
}
void* GUIStyle_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = StyleCallsRecord<GUIStyle>(self);
    RectOffset* offsets[] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    if (index < 0 || index >= 4)
        RaiseManagedException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return offsets[index];
}
int32_t GUIStyle_get_imagePosition(ScriptingObjectPtr self)
{
    return StyleCallsRecord<GUIStyle>(self).m_ImagePosition;
}
bool GUIStyle_get_wordWrap(ScriptingObjectPtr self)
{
    return StyleCallsRecord<GUIStyle>(self).m_WordWrap != 0;
}
float GUIStyle_get_fixedWidth(ScriptingObjectPtr self)
{
    return StyleCallsRecord<GUIStyle>(self).m_FixedWidth;
}
float GUIStyle_get_fixedHeight(ScriptingObjectPtr self)
{
    return StyleCallsRecord<GUIStyle>(self).m_FixedHeight;
}
bool GUIStyle_get_stretchWidth(ScriptingObjectPtr self)
{
    return StyleCallsRecord<GUIStyle>(self).m_StretchWidth != 0;
}
void GUIStyle_set_stretchWidth(ScriptingObjectPtr self, bool value)
{
    StyleCallsRecord<GUIStyle>(self).m_StretchWidth = value ? 1 : 0;
}
bool GUIStyle_get_stretchHeight(ScriptingObjectPtr self)
{
    return StyleCallsRecord<GUIStyle>(self).m_StretchHeight != 0;
}
void GUIStyle_set_stretchHeight(ScriptingObjectPtr self, bool value)
{
    StyleCallsRecord<GUIStyle>(self).m_StretchHeight = value ? 1 : 0;
}

// --- GUIStyleState ------------------------------------------------------------------------------

void GUIStyleState_Init(ScriptingObjectPtr self)
{
    StyleCallsInit<GUIStyleState>(self);
}
void GUIStyleState_Cleanup(ScriptingObjectPtr self)
{
    StyleCallsCleanup<GUIStyleState>(self);
}
ScriptingObjectPtr GUIStyleState_GetBackgroundInternal(ScriptingObjectPtr self)
{
    const int32_t background = StyleCallsRecord<GUIStyleState>(self).m_Background;
    return background != 0 ? ScriptingWrapperForInstanceID(background, true) : nullptr;
}
void GUIStyleState_INTERNAL_set_textColor(ScriptingObjectPtr self, ColorRGBAf* value)
{
    StyleCallsRecord<GUIStyleState>(self).m_TextColor = *value;
}

// --- RectOffset ---------------------------------------------------------------------------------

void RectOffset_Init(ScriptingObjectPtr self)
{
    StyleCallsInit<RectOffset>(self);
}
void RectOffset_Cleanup(ScriptingObjectPtr self)
{
    StyleCallsCleanup<RectOffset>(self);
}
Rectf RectOffset_INTERNAL_CALL_Remove(ScriptingObjectPtr self, Rectf* rect)
{
    return StyleCallsRecord<RectOffset>(self).Remove(*rect);
}
} // namespace

void RegisterGUIStyleInternalCalls()
{
    AddInternalCall("OrvexEngine.GUIStyle::Init", &GUIStyle_Init);
    AddInternalCall("OrvexEngine.GUIStyle::Cleanup", &GUIStyle_Cleanup);
    AddInternalCall("OrvexEngine.GUIStyle::get_name", &GUIStyle_get_name);
    AddInternalCall("OrvexEngine.GUIStyle::set_name", &GUIStyle_set_name);
    AddInternalCall("OrvexEngine.GUIStyle::GetStyleStatePtr", &GUIStyle_GetStyleStatePtr);
    AddInternalCall("OrvexEngine.GUIStyle::GetRectOffsetPtr", &GUIStyle_GetRectOffsetPtr);
    AddInternalCall("OrvexEngine.GUIStyle::get_imagePosition", &GUIStyle_get_imagePosition);
    AddInternalCall("OrvexEngine.GUIStyle::get_wordWrap", &GUIStyle_get_wordWrap);
    AddInternalCall("OrvexEngine.GUIStyle::get_fixedWidth", &GUIStyle_get_fixedWidth);
    AddInternalCall("OrvexEngine.GUIStyle::get_fixedHeight", &GUIStyle_get_fixedHeight);
    AddInternalCall("OrvexEngine.GUIStyle::get_stretchWidth", &GUIStyle_get_stretchWidth);
    AddInternalCall("OrvexEngine.GUIStyle::set_stretchWidth", &GUIStyle_set_stretchWidth);
    AddInternalCall("OrvexEngine.GUIStyle::get_stretchHeight", &GUIStyle_get_stretchHeight);
    AddInternalCall("OrvexEngine.GUIStyle::set_stretchHeight", &GUIStyle_set_stretchHeight);
    AddInternalCall("OrvexEngine.GUIStyleState::Init", &GUIStyleState_Init);
    AddInternalCall("OrvexEngine.GUIStyleState::Cleanup", &GUIStyleState_Cleanup);
    AddInternalCall("OrvexEngine.GUIStyleState::GetBackgroundInternal", &GUIStyleState_GetBackgroundInternal);
    AddInternalCall("OrvexEngine.GUIStyleState::INTERNAL_set_textColor", &GUIStyleState_INTERNAL_set_textColor);
    AddInternalCall("OrvexEngine.RectOffset::Init", &RectOffset_Init);
    AddInternalCall("OrvexEngine.RectOffset::Cleanup", &RectOffset_Cleanup);
    AddInternalCall("OrvexEngine.RectOffset::INTERNAL_CALL_Remove", &RectOffset_INTERNAL_CALL_Remove);
}
