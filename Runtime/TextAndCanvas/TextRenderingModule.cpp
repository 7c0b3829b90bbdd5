/*
 * Joins the engine core's text interface to the text mesh cache and to fonts. Mesh, cursor and
 * flush calls go through one table of function pointers, while counting the characters that fit
 * goes straight to the font. A static initialiser hands the module's registration function to the
 * static-module table; that function later hooks set-up and tear-down, which publish and withdraw
 * the module object.
 */
#include "Runtime/TextAndCanvas/TextRenderingModule.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"

namespace
{
// Starts with null pointers from the struct's member initialisers, so calls made before a table is
// installed get the fallback answers below.
TextMeshCacheOperations s_CacheOperations;

void EmptyTextRenderingModuleFunction() {}

void FlushCacheHook()
{
    if (s_CacheOperations.flushTextMeshCache != nullptr)
        s_CacheOperations.flushTextMeshCache();
}
} // namespace

// Replaces the whole table at once: a pointer left null in the argument switches that operation
// off, even if it was set before.
void SetTextMeshCacheOperations(const TextMeshCacheOperations& operations)
{
    s_CacheOperations = operations;
}

TextMeshCacheEntry* TextRenderingModule::GetTextMesh(const uint16_t* text, int length, Font* font, int anchor, int alignment,
                                                float width, float tabSize, float lineSpacing, bool richText,
                                                bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle)
{
    if (s_CacheOperations.getTextMesh == nullptr)
        return nullptr;
    return s_CacheOperations.getTextMesh(text, length, font, anchor, alignment, width, tabSize, lineSpacing, richText,
                                         pixelCorrect, color, fontSize, fontStyle);
}

Vector2f TextRenderingModule::GetCursorPosition(TextMeshCacheEntry* entry, const Rectf& rect, int index)
{
    return s_CacheOperations.getCursorPosition != nullptr ? s_CacheOperations.getCursorPosition(entry, rect, index)
                                                          : Vector2f(0.0f, 0.0f);
}

int TextRenderingModule::GetCursorIndex(TextMeshCacheEntry* entry, const Rectf& rect, const Vector2f& point)
{
    return s_CacheOperations.getCursorIndex != nullptr ? s_CacheOperations.getCursorIndex(entry, rect, point) : 0;
}

void TextRenderingModule::FlushTextMeshCache()
{
    FlushCacheHook();
}

int TextRenderingModule::CountCharactersThatFit(Font* font, const uint16_t* text, int length, float width, int size,
                                                unsigned style)
{
    return font != nullptr ? font->CountCharactersThatFit(text, length, width, size, style) : 0;
}

void RegisterTextRenderingClasses()
{
    RegisterClassList(EngineClassList::kTextRendering);
}

void CreateTextRenderingModule()
{
    SetTextRenderingModule(ORVEX_NEW(TextRenderingModule, kMemFont));
    // A font read before the device existed gets its texture when graphics start.
    GlobalCallbacks::Get().didInitializeGraphics.Register(&RebuildAllDynamicFonts);
    InstallTextMeshCache();
}

void DestroyTextRenderingModule()
{
    GlobalCallbacks::Get().didInitializeGraphics.Unregister(&RebuildAllDynamicFonts);
    // Fetched before the slot is cleared, or the pointer needed for the delete would be lost. The
    // cast relies on the registered object being the one set-up made.
    auto* module = static_cast<TextRenderingModule*>(GetTextRenderingModule());
    // Cleared before the delete, so the getter never hands out a destroyed module.
    SetTextRenderingModule(nullptr);
    if (module != nullptr)
        ORVEX_DELETE(module, kMemFont);
    RemoveTextMeshCache();
}

void RegisterTextRenderingModuleCallbacks()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&CreateTextRenderingModule);
    table.perModule.Register(&EmptyTextRenderingModuleFunction);
    table.cleanup.Register(&DestroyTextRenderingModule);
}

namespace
{
// The constant exists for its initialiser, which runs the registration call during static
// initialisation.
const bool s_TextRenderingModuleProvided =
    ProvideStaticModuleRegistration("TextRendering", &RegisterTextRenderingModuleCallbacks);
} // namespace
