#pragma once
// Counting stand-ins for the text module's and the canvas module's natives, registered under the
// names and C++ types the wrappers resolve (TextGenerator.cpp, Canvas.cpp, RectTransformUtility.cpp).
// The wrapper tests read what the wrappers passed; the slot walk of the binding frame resolves
// against them until those modules register their own natives in this program.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/TextGenerator.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TextAndCanvasStandIns
{
using Self = ScriptingObjectPtr;

// What the stand-ins saw and what they answer.
struct State
{
    // Counters grow with each call, while the argument fields below keep only the latest one.
    // Their -1 defaults tell a call that never came from one that passed 0.
    int inits = 0;
    int layouts = 0;
    int vertexCopies = 0;
    // The last layout's arguments.
    int32_t fontSize = -1;
    int32_t fontStyle = -1;
    int32_t verticalOverflow = -1;
    int32_t horizontalOverflow = -1;
    bool updateBounds = false;
    bool bestFit = false;
    bool generateOutOfBounds = false;
    ColorRGBAf color{};
    // Answers.
    bool fontDynamic = true;
    int32_t vertexCount = 0;
    Rectf rectExtents{};
    // The canvas renderer's vertex calls: -1 until called.
    int32_t listCountPassed = -1;
    int32_t arraySizePassed = -1;
    ScriptingArrayPtr arrayPassed = nullptr;
};
inline State g_State;

inline void Init(Self self)
{
    // The address of a static int serves as a non-null native handle. Generators all share it and
    // nothing reads through it, so it only shows that Init ran and Dispose has not.
    ++g_State.inits;
    static int native = 0;
    static_cast<OrvexEngine::TextGenerator*>(self)->m_Ptr = &native;
}
// Also reached from the collector's finalizer thread: it touches only its own generator.
inline void Dispose(Self self)
{
    // The fields of g_State are plain and unsynchronised, so counting disposals there would race
    // with the test's own thread.
    static_cast<OrvexEngine::TextGenerator*>(self)->m_Ptr = nullptr;
}
// The unnamed parameters are ignored but must stay, because Put registers the function under its
// full C++ type. The colour arrives by pointer and is copied, so it must not be null. The layout
// always reports success.
inline bool Populate(Self, ScriptingStringPtr, Self, ColorRGBAf* color, int32_t fontSize, float, int32_t style, bool,
                     bool bestFit, int32_t, int32_t, int32_t vertical, int32_t horizontal, bool updateBounds, int32_t,
                     float, float, float, float, bool generateOutOfBounds)
{
    ++g_State.layouts;
    g_State.fontSize = fontSize;
    g_State.fontStyle = style;
    g_State.bestFit = bestFit;
    g_State.verticalOverflow = vertical;
    g_State.horizontalOverflow = horizontal;
    g_State.updateBounds = updateBounds;
    g_State.generateOutOfBounds = generateOutOfBounds;
    g_State.color = *color;
    return true;
}
inline Rectf RectExtents(Self) { return g_State.rectExtents; }
inline int32_t VertexCount(Self) { return g_State.vertexCount; }
inline int32_t Zero(Self) { return 0; }
// Registered for vertices, characters and lines alike, so vertexCopies rises for any of the three.
// The list is left as it came.
inline void FillList(Self, Self list)
{
    ++g_State.vertexCopies;
    (void)list;
}
inline ScriptingArrayPtr NoArray(Self) { return nullptr; }
inline bool FontDynamic(Self) { return g_State.fontDynamic; }
inline Self NoObject(Self) { return nullptr; }
// Takes no self because the two default-material getters it stands in for are registered without
// an instance argument.
inline Self NoStaticObject() { return nullptr; }
inline bool HasCharacter(Self, char16_t) { return false; }
inline bool False(Self) { return false; }
inline float One(Self) { return 1.0f; }
inline void SetFloat(Self, float) {}
inline void SetBool(Self, bool) {}
inline void GetRect(Self, Rectf* value) { *value = Rectf(); }
inline void SetColor(Self, ColorRGBAf*) {}
// The result pointer comes first and self second, the reverse of GetRect above; the order is part
// of the registered type.
inline void GetColor(ColorRGBAf* result, Self) { *result = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f); }
inline void SetMaterial(Self, Self, Self) {}
inline void SetVerticesList(Self, Self list)
{
    // Records the number of elements in use. A null list gives 0, which still differs from the -1
    // that means no call was made.
    g_State.listCountPassed = list != nullptr ? static_cast<Managed::ListObject*>(list)->m_Size : 0;
}
// Keeps the array and the size apart, so a test can see a size that differs from the array's own
// length.
inline void SetVerticesArray(Self, ScriptingArrayPtr array, int32_t size)
{
    g_State.arrayPassed = array;
    g_State.arraySizePassed = size;
}
inline void Nothing(Self) {}
inline bool ContainsScreenPoint(Self, Vector2f*, Self) { return true; }
inline void PixelAdjustPoint(Vector2f* point, Self, Self, Vector2f* output) { *output = *point; }
inline void PixelAdjustRect(Rectf* result, Self, Self) { *result = Rectf(); }

// Under the names the wrappers resolve; a later registration of a name replaces its entry.
// An entry the stand-ins replaced, put back by Uninstall.
struct SavedEntry
{
    // Holds its own copy of the name, but only points to the signature, which therefore has to
    // outlive the entry.
    std::string name;
    InternalCallFunction function;
    const InternalCallSignature* signature;
};
inline std::vector<SavedEntry> g_Saved;
// True only while Install runs Register, so calling Register directly replaces natives without
// saving them.
inline bool g_Saving = false;

template <typename R, typename... A> void Put(const char* name, R (*function)(A...))
{
    if (g_Saving)
    {
        // The lookup has to precede AddInternalCall, which replaces the entry. A name with no
        // earlier native saves nothing, so Uninstall leaves it alone.
        const InternalCallSignature* signature = nullptr;
        if (InternalCallFunction previous = FindInternalCall(name, &signature))
            g_Saved.push_back({name, previous, signature});
    }
    AddInternalCall(name, function);
}

inline void Register()
{
    Put("OrvexEngine.Font::get_material", &NoObject);
    Put("OrvexEngine.Font::HasCharacter", &HasCharacter);
    Put("OrvexEngine.Font::get_dynamic", &FontDynamic);
    Put("OrvexEngine.Font::get_fontSize", &Zero);

    Put("OrvexEngine.TextGenerator::Init", &Init);
    Put("OrvexEngine.TextGenerator::Dispose_cpp", &Dispose);
    Put("OrvexEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", &Populate);
    Put("OrvexEngine.TextGenerator::get_rectExtents", &RectExtents);
    Put("OrvexEngine.TextGenerator::get_vertexCount", &VertexCount);
    Put("OrvexEngine.TextGenerator::get_characterCount", &Zero);
    Put("OrvexEngine.TextGenerator::get_lineCount", &Zero);
    Put("OrvexEngine.TextGenerator::get_fontSizeUsedForBestFit", &Zero);
    Put("OrvexEngine.TextGenerator::GetVerticesInternal", &FillList);
    Put("OrvexEngine.TextGenerator::GetCharactersInternal", &FillList);
    Put("OrvexEngine.TextGenerator::GetLinesInternal", &FillList);
    Put("OrvexEngine.TextGenerator::GetVerticesArray", &NoArray);
    Put("OrvexEngine.TextGenerator::GetCharactersArray", &NoArray);
    Put("OrvexEngine.TextGenerator::GetLinesArray", &NoArray);

    Put("OrvexEngine.Canvas::get_renderMode", &Zero);
    Put("OrvexEngine.Canvas::get_isRootCanvas", &False);
    Put("OrvexEngine.Canvas::get_worldCamera", &NoObject);
    Put("OrvexEngine.Canvas::INTERNAL_get_pixelRect", &GetRect);
    Put("OrvexEngine.Canvas::get_scaleFactor", &One);
    Put("OrvexEngine.Canvas::set_scaleFactor", &SetFloat);
    Put("OrvexEngine.Canvas::get_referencePixelsPerUnit", &One);
    Put("OrvexEngine.Canvas::set_referencePixelsPerUnit", &SetFloat);
    Put("OrvexEngine.Canvas::get_pixelPerfect", &False);
    Put("OrvexEngine.Canvas::get_renderOrder", &Zero);
    Put("OrvexEngine.Canvas::get_sortingOrder", &Zero);
    Put("OrvexEngine.Canvas::get_sortingLayerID", &Zero);
    Put("OrvexEngine.Canvas::GetDefaultCanvasMaterial", &NoStaticObject);
    Put("OrvexEngine.Canvas::GetDefaultCanvasTextMaterial", &NoStaticObject);

    Put("OrvexEngine.CanvasGroup::get_alpha", &One);
    Put("OrvexEngine.CanvasGroup::set_alpha", &SetFloat);
    Put("OrvexEngine.CanvasGroup::get_interactable", &False);
    Put("OrvexEngine.CanvasGroup::set_interactable", &SetBool);
    Put("OrvexEngine.CanvasGroup::get_blocksRaycasts", &False);
    Put("OrvexEngine.CanvasGroup::set_blocksRaycasts", &SetBool);
    Put("OrvexEngine.CanvasGroup::get_ignoreParentGroups", &False);

    Put("OrvexEngine.CanvasRenderer::INTERNAL_CALL_SetColor", &SetColor);
    Put("OrvexEngine.CanvasRenderer::GetColor", &GetColor);
    Put("OrvexEngine.CanvasRenderer::set_isMask", &SetBool);
    Put("OrvexEngine.CanvasRenderer::SetMaterial", &SetMaterial);
    Put("OrvexEngine.CanvasRenderer::GetMaterial", &NoObject);
    Put("OrvexEngine.CanvasRenderer::SetVerticesInternal", &SetVerticesList);
    Put("OrvexEngine.CanvasRenderer::SetVerticesInternalArray", &SetVerticesArray);
    Put("OrvexEngine.CanvasRenderer::Clear", &Nothing);
    Put("OrvexEngine.CanvasRenderer::get_absoluteDepth", &Zero);

    Put("OrvexEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
                    &ContainsScreenPoint);
    Put("OrvexEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint", &PixelAdjustPoint);
    Put("OrvexEngine.RectTransformUtility::PixelAdjustRect", &PixelAdjustRect);
}

// The classes whose natives these stand in for.
inline constexpr const char* kFamilies[] = {"OrvexEngine.Font::", "OrvexEngine.TextGenerator::",
                                            "OrvexEngine.Canvas::", "OrvexEngine.CanvasGroup::",
                                            "OrvexEngine.CanvasRenderer::", "OrvexEngine.RectTransformUtility::"};

// Makes every slot of those classes resolve again on its next call.
inline void ResetSlots()
{
    // The family names end in "::", so "OrvexEngine.Canvas::" does not match a CanvasGroup or
    // CanvasRenderer slot. Matching slots lose their cached function; the others keep theirs.
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        for (const char* family : kFamilies)
            if (std::strncmp(slot->GetText(), family, std::strlen(family)) == 0)
                slot->Exchange(nullptr);
}

// Registers the stand-ins, keeping the natives they replace, and starts the state afresh; the
// wrappers' slots reach the stand-ins from their next call.
inline void Install()
{
    g_Saved.clear();
    g_Saving = true;
    Register();
    g_Saving = false;
    g_State = State{};
    ResetSlots();
}

// Puts back what Install replaced (names that had no native keep the stand-in).
inline void Uninstall()
{
    for (const SavedEntry& entry : g_Saved)
        AddInternalCallWithSignature(entry.name.c_str(), entry.function, entry.signature);
    g_Saved.clear();
    ResetSlots();
}
} // namespace TextAndCanvasStandIns
