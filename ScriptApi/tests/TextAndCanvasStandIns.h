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

namespace TextAndCanvasStandIns
{
using Self = ScriptingObjectPtr;

// What the stand-ins saw and what they answer.
struct State
{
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
    ++g_State.inits;
    static int native = 0;
    static_cast<OrvexEngine::TextGenerator*>(self)->m_Ptr = &native;
}
// Also reached from the collector's finalizer thread: it touches only its own generator.
inline void Dispose(Self self)
{
    static_cast<OrvexEngine::TextGenerator*>(self)->m_Ptr = nullptr;
}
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
inline void FillList(Self, Self list)
{
    ++g_State.vertexCopies;
    (void)list;
}
inline ScriptingArrayPtr NoArray(Self) { return nullptr; }
inline bool FontDynamic(Self) { return g_State.fontDynamic; }
inline Self NoObject(Self) { return nullptr; }
inline Self NoStaticObject() { return nullptr; }
inline bool HasCharacter(Self, char16_t) { return false; }
inline bool False(Self) { return false; }
inline float One(Self) { return 1.0f; }
inline void SetFloat(Self, float) {}
inline void SetBool(Self, bool) {}
inline void GetRect(Self, Rectf* value) { *value = Rectf(); }
inline void SetColor(Self, ColorRGBAf*) {}
inline void GetColor(ColorRGBAf* result, Self) { *result = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f); }
inline void SetMaterial(Self, Self, Self) {}
inline void SetVerticesList(Self, Self list)
{
    g_State.listCountPassed = list != nullptr ? static_cast<Managed::ListObject*>(list)->m_Size : 0;
}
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
inline void Register()
{
    AddInternalCall("OrvexEngine.Font::get_material", &NoObject);
    AddInternalCall("OrvexEngine.Font::HasCharacter", &HasCharacter);
    AddInternalCall("OrvexEngine.Font::get_dynamic", &FontDynamic);
    AddInternalCall("OrvexEngine.Font::get_fontSize", &Zero);

    AddInternalCall("OrvexEngine.TextGenerator::Init", &Init);
    AddInternalCall("OrvexEngine.TextGenerator::Dispose_cpp", &Dispose);
    AddInternalCall("OrvexEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", &Populate);
    AddInternalCall("OrvexEngine.TextGenerator::get_rectExtents", &RectExtents);
    AddInternalCall("OrvexEngine.TextGenerator::get_vertexCount", &VertexCount);
    AddInternalCall("OrvexEngine.TextGenerator::get_characterCount", &Zero);
    AddInternalCall("OrvexEngine.TextGenerator::get_lineCount", &Zero);
    AddInternalCall("OrvexEngine.TextGenerator::get_fontSizeUsedForBestFit", &Zero);
    AddInternalCall("OrvexEngine.TextGenerator::GetVerticesInternal", &FillList);
    AddInternalCall("OrvexEngine.TextGenerator::GetCharactersInternal", &FillList);
    AddInternalCall("OrvexEngine.TextGenerator::GetLinesInternal", &FillList);
    AddInternalCall("OrvexEngine.TextGenerator::GetVerticesArray", &NoArray);
    AddInternalCall("OrvexEngine.TextGenerator::GetCharactersArray", &NoArray);
    AddInternalCall("OrvexEngine.TextGenerator::GetLinesArray", &NoArray);

    AddInternalCall("OrvexEngine.Canvas::get_renderMode", &Zero);
    AddInternalCall("OrvexEngine.Canvas::get_isRootCanvas", &False);
    AddInternalCall("OrvexEngine.Canvas::get_worldCamera", &NoObject);
    AddInternalCall("OrvexEngine.Canvas::INTERNAL_get_pixelRect", &GetRect);
    AddInternalCall("OrvexEngine.Canvas::get_scaleFactor", &One);
    AddInternalCall("OrvexEngine.Canvas::set_scaleFactor", &SetFloat);
    AddInternalCall("OrvexEngine.Canvas::get_referencePixelsPerUnit", &One);
    AddInternalCall("OrvexEngine.Canvas::set_referencePixelsPerUnit", &SetFloat);
    AddInternalCall("OrvexEngine.Canvas::get_pixelPerfect", &False);
    AddInternalCall("OrvexEngine.Canvas::get_renderOrder", &Zero);
    AddInternalCall("OrvexEngine.Canvas::get_sortingOrder", &Zero);
    AddInternalCall("OrvexEngine.Canvas::get_sortingLayerID", &Zero);
    AddInternalCall("OrvexEngine.Canvas::GetDefaultCanvasMaterial", &NoStaticObject);
    AddInternalCall("OrvexEngine.Canvas::GetDefaultCanvasTextMaterial", &NoStaticObject);

    AddInternalCall("OrvexEngine.CanvasGroup::get_alpha", &One);
    AddInternalCall("OrvexEngine.CanvasGroup::set_alpha", &SetFloat);
    AddInternalCall("OrvexEngine.CanvasGroup::get_interactable", &False);
    AddInternalCall("OrvexEngine.CanvasGroup::set_interactable", &SetBool);
    AddInternalCall("OrvexEngine.CanvasGroup::get_blocksRaycasts", &False);
    AddInternalCall("OrvexEngine.CanvasGroup::set_blocksRaycasts", &SetBool);
    AddInternalCall("OrvexEngine.CanvasGroup::get_ignoreParentGroups", &False);

    AddInternalCall("OrvexEngine.CanvasRenderer::INTERNAL_CALL_SetColor", &SetColor);
    AddInternalCall("OrvexEngine.CanvasRenderer::GetColor", &GetColor);
    AddInternalCall("OrvexEngine.CanvasRenderer::set_isMask", &SetBool);
    AddInternalCall("OrvexEngine.CanvasRenderer::SetMaterial", &SetMaterial);
    AddInternalCall("OrvexEngine.CanvasRenderer::GetMaterial", &NoObject);
    AddInternalCall("OrvexEngine.CanvasRenderer::SetVerticesInternal", &SetVerticesList);
    AddInternalCall("OrvexEngine.CanvasRenderer::SetVerticesInternalArray", &SetVerticesArray);
    AddInternalCall("OrvexEngine.CanvasRenderer::Clear", &Nothing);
    AddInternalCall("OrvexEngine.CanvasRenderer::get_absoluteDepth", &Zero);

    AddInternalCall("OrvexEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
                    &ContainsScreenPoint);
    AddInternalCall("OrvexEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint", &PixelAdjustPoint);
    AddInternalCall("OrvexEngine.RectTransformUtility::PixelAdjustRect", &PixelAdjustRect);
}

// The classes whose natives these stand in for.
inline constexpr const char* kFamilies[] = {"OrvexEngine.Font::", "OrvexEngine.TextGenerator::",
                                            "OrvexEngine.Canvas::", "OrvexEngine.CanvasGroup::",
                                            "OrvexEngine.CanvasRenderer::", "OrvexEngine.RectTransformUtility::"};

// Registers the stand-ins and makes every slot of those classes resolve again, so a slot that
// resolved to another native earlier in the program reaches them; starts the state afresh.
inline void Install()
{
    Register();
    g_State = State{};
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        for (const char* family : kFamilies)
            if (std::strncmp(slot->GetText(), family, std::strlen(family)) == 0)
                slot->Exchange(nullptr);
}
} // namespace TextAndCanvasStandIns
