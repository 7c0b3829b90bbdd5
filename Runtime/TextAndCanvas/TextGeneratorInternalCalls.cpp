#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/StackDynamicArray.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/NativeTextGenerator.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
ScriptingClassPtr s_ResultClassOverride[3] = {nullptr, nullptr, nullptr};

NativeTextGenerator*& GeneratorSlot(ScriptingObjectPtr self)
{
    return *reinterpret_cast<NativeTextGenerator**>(reinterpret_cast<char*>(self) +
                                                    Managed::kObjectHeaderSize);
}

NativeTextGenerator& GetRef(ScriptingObjectPtr self)
{
    if (self == nullptr || GeneratorSlot(self) == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *GeneratorSlot(self);
}

ScriptingClassPtr ResultClass(int which)
{
    if (s_ResultClassOverride[which] != nullptr)
        return s_ResultClassOverride[which];
    MonoManager* mono = GetMonoManagerPtr();
    if (mono == nullptr)
        return nullptr;
    const CommonScriptingClasses& classes = mono->GetCommonClasses();
    return which == 0 ? classes.uiVertex : which == 1 ? classes.uiCharInfo : classes.uiLineInfo;
}

// Copies the records over the list's items, replacing the backing array when it is too short; a
// script record shorter than ours takes what fits.
template <typename Record>
void FillList(ScriptingObjectPtr results, const std::vector<Record>& records, int which)
{
    if (results == nullptr)
        RaiseArgumentException("The results list cannot be null");
    auto* list = static_cast<Managed::ListObject*>(results);
    const int count = int(records.size());
    if (list->m_Items == nullptr || list->m_Items->m_Length < count)
    {
        ScriptingClassPtr element = nullptr;
        ScriptingClassPtr listClass = ScriptingObjectGetClass(results);
        if (listClass != nullptr && !listClass->m_GenericArguments.empty())
            element = listClass->m_GenericArguments[0];
        else if (list->m_Items != nullptr)
            element = ScriptingObjectGetClass(list->m_Items)->m_ElementClass;
        else
            element = ResultClass(which);
        if (element == nullptr)
            RaiseArgumentException("The results list cannot be null");
        list->m_Items = ScriptingArrayNew(element, count);
    }
    const int elementSize = ScriptingObjectGetClass(list->m_Items)->m_ElementClass->m_ValueSize;
    const size_t copied = std::min(size_t(std::max(elementSize, 0)), sizeof(Record));
    for (int i = 0; i < count; ++i)
        std::memcpy(ScriptingArrayElementAddress(list->m_Items, i, elementSize), &records[size_t(i)], copied);
    list->m_Size = count;
    list->m_Version += 1;
}

template <typename Record> ScriptingArrayPtr NewArray(const Record* records, int count, int which)
{
    ScriptingClassPtr element = ResultClass(which);
    if (element == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(element, count);
    const int elementSize = element->m_ValueSize;
    const size_t copied = std::min(size_t(std::max(elementSize, 0)), sizeof(Record));
    for (int i = 0; i < count; ++i)
        std::memcpy(ScriptingArrayElementAddress(array, i, elementSize), &records[i], copied);
    return array;
}

// Booleans from scripts may carry any non-zero byte.
bool ScriptBool(bool value)
{
    return *reinterpret_cast<const unsigned char*>(&value) != 0;
}

uint8_t ColorByte(float c)
{
    if (!(c > 0.0f))
        return 0;
    return c >= 1.0f ? 255 : uint8_t(c * 255.0f);
}

void TextGenerator_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    // A second Init replaces the generator rather than leak it.
    NativeTextGenerator*& slot = GeneratorSlot(self);
    ORVEX_DELETE(slot, kMemFont);
    slot = ORVEX_NEW(NativeTextGenerator, kMemFont);
}

void TextGenerator_Dispose_cpp(ScriptingObjectPtr self)
{
    if (self == nullptr || GeneratorSlot(self) == nullptr)
        return;
    ORVEX_DELETE(GeneratorSlot(self), kMemFont);
    GeneratorSlot(self) = nullptr;
}

bool TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
    ScriptingObjectPtr self, ScriptingStringPtr str, ScriptingObjectPtr font, ColorRGBAf* color, int fontSize,
    float lineSpacing, int style, bool richText, bool resizeTextForBestFit, int resizeTextMinSize,
    int resizeTextMaxSize, int verticalOverflow, int horizontalOverflow, bool updateBounds, int anchor,
    float extentsX, float extentsY, float pivotX, float pivotY, bool generateOutOfBounds)
{
    NativeTextGenerator& generator = GetRef(self);
    // Text of the usual length on the stack; only the UTF-8 length of the text is needed, not its bytes.
    StackDynamicArray<uint16_t, 256> textSlots(kMemTempAlloc);
    dynamic_array<uint16_t>& text = *textSlots;
    size_t utf8Length = 0;
    if (str != nullptr && str->m_Length > 0)
    {
        text.resize_uninitialized(size_t(str->m_Length));
        for (int i = 0; i < str->m_Length; ++i)
            text[size_t(i)] = uint16_t(str->Chars()[i]);
        utf8Length = Managed::UTF16ToUTF8Length(str->Chars(), str->m_Length);
    }
    Font* native = font != nullptr ? static_cast<Font*>(GetCachedNativePointer(font)) : nullptr;
    TextGenerationRequest request;
    if (color != nullptr)
        request.color =
            ColorRGBA32(ColorByte(color->r), ColorByte(color->g), ColorByte(color->b), ColorByte(color->a));
    request.fontSize = fontSize;
    request.lineSpacing = lineSpacing;
    request.style = style;
    request.richText = ScriptBool(richText);
    request.resizeTextForBestFit = ScriptBool(resizeTextForBestFit);
    request.resizeTextMinSize = resizeTextMinSize;
    request.resizeTextMaxSize = resizeTextMaxSize;
    request.verticalOverflow = verticalOverflow;
    request.horizontalOverflow = horizontalOverflow;
    request.updateBounds = ScriptBool(updateBounds);
    request.anchor = anchor;
    request.extents = Vector2f(extentsX, extentsY);
    request.pivot = Vector2f(pivotX, pivotY);
    request.generateOutOfBounds = ScriptBool(generateOutOfBounds);
    return generator.Populate(text.data(), int(text.size()), int(utf8Length), native, request);
}

Rectf TextGenerator_get_rectExtents(ScriptingObjectPtr self)
{
    NativeTextGenerator& generator = GetRef(self);
    return Rectf(0.0f, 0.0f, generator.GetExtentsWidth(), generator.GetExtentsHeight());
}

int TextGenerator_get_vertexCount(ScriptingObjectPtr self)
{
    NativeTextGenerator& generator = GetRef(self);
    return generator.IsValid() ? generator.GetVertexCount() : 0;
}

void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr results)
{
    NativeTextGenerator& generator = GetRef(self);
    FillList(results, generator.GetVertices(), 0);
}

ScriptingArrayPtr TextGenerator_GetVerticesArray(ScriptingObjectPtr self)
{
    NativeTextGenerator& generator = GetRef(self);
    const int count = generator.IsValid() ? generator.GetVertexCount() : 0;
    return NewArray(generator.GetVertices().data(), count, 0);
}

int TextGenerator_get_characterCount(ScriptingObjectPtr self)
{
    NativeTextGenerator& generator = GetRef(self);
    return generator.IsValid() ? int(generator.GetCharacters().size()) : 0;
}

void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr results)
{
    NativeTextGenerator& generator = GetRef(self);
    FillList(results, generator.GetCharacters(), 1);
}

ScriptingArrayPtr TextGenerator_GetCharactersArray(ScriptingObjectPtr self)
{
    NativeTextGenerator& generator = GetRef(self);
    const int count = generator.IsValid() ? int(generator.GetCharacters().size()) : 0;
    return NewArray(generator.GetCharacters().data(), count, 1);
}

int TextGenerator_get_lineCount(ScriptingObjectPtr self)
{
    NativeTextGenerator& generator = GetRef(self);
    return generator.IsValid() ? int(generator.GetLines().size()) : 0;
}

void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr results)
{
    NativeTextGenerator& generator = GetRef(self);
    FillList(results, generator.GetLines(), 2);
}

ScriptingArrayPtr TextGenerator_GetLinesArray(ScriptingObjectPtr self)
{
    NativeTextGenerator& generator = GetRef(self);
    const int count = generator.IsValid() ? int(generator.GetLines().size()) : 0;
    return NewArray(generator.GetLines().data(), count, 2);
}

int TextGenerator_get_fontSizeUsedForBestFit(ScriptingObjectPtr self)
{
    return GetRef(self).GetFontSizeUsedForBestFit();
}

ScriptingObjectPtr Font_get_material(ScriptingObjectPtr self)
{
    Font* font = GetNativeOrThrow<Font>(&self);
    return ScriptingWrapperForInstanceID(font->m_DefaultMaterial.GetInstanceID(), false);
}

bool Font_HasCharacter(ScriptingObjectPtr self, char16_t c)
{
    return GetNativeOrThrow<Font>(&self)->CanRenderCharacter(int(c), 0, 0);
}

bool Font_get_dynamic(ScriptingObjectPtr self)
{
    return GetNativeOrThrow<Font>(&self)->IsDynamic();
}

int Font_get_fontSize(ScriptingObjectPtr self)
{
    return GetNativeOrThrow<Font>(&self)->m_FontSize;
}
} // namespace

void SetTextGeneratorResultClassesForTests(ScriptingClassPtr vertex, ScriptingClassPtr character,
                                           ScriptingClassPtr line)
{
    s_ResultClassOverride[0] = vertex;
    s_ResultClassOverride[1] = character;
    s_ResultClassOverride[2] = line;
}

void RegisterTextGeneratorInternalCalls()
{
    AddInternalCall("OrvexEngine.TextGenerator::Init", &TextGenerator_Init);
    AddInternalCall("OrvexEngine.TextGenerator::Dispose_cpp", &TextGenerator_Dispose_cpp);
    AddInternalCall("OrvexEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
                    &TextGenerator_INTERNAL_CALL_Populate_Internal_cpp);
    AddInternalCall("OrvexEngine.TextGenerator::get_rectExtents", &TextGenerator_get_rectExtents);
    AddInternalCall("OrvexEngine.TextGenerator::get_vertexCount", &TextGenerator_get_vertexCount);
    AddInternalCall("OrvexEngine.TextGenerator::GetVerticesInternal", &TextGenerator_GetVerticesInternal);
    AddInternalCall("OrvexEngine.TextGenerator::GetVerticesArray", &TextGenerator_GetVerticesArray);
    AddInternalCall("OrvexEngine.TextGenerator::get_characterCount", &TextGenerator_get_characterCount);
    AddInternalCall("OrvexEngine.TextGenerator::GetCharactersInternal", &TextGenerator_GetCharactersInternal);
    AddInternalCall("OrvexEngine.TextGenerator::GetCharactersArray", &TextGenerator_GetCharactersArray);
    AddInternalCall("OrvexEngine.TextGenerator::get_lineCount", &TextGenerator_get_lineCount);
    AddInternalCall("OrvexEngine.TextGenerator::GetLinesInternal", &TextGenerator_GetLinesInternal);
    AddInternalCall("OrvexEngine.TextGenerator::GetLinesArray", &TextGenerator_GetLinesArray);
    AddInternalCall("OrvexEngine.TextGenerator::get_fontSizeUsedForBestFit",
                    &TextGenerator_get_fontSizeUsedForBestFit);
    AddInternalCall("OrvexEngine.Font::get_material", &Font_get_material);
    AddInternalCall("OrvexEngine.Font::HasCharacter", &Font_HasCharacter);
    AddInternalCall("OrvexEngine.Font::get_dynamic", &Font_get_dynamic);
    AddInternalCall("OrvexEngine.Font::get_fontSize", &Font_get_fontSize);
}
