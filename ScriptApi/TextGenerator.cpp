/*
 * Connects the managed Font, CharacterInfo, TextGenerationSettings and TextGenerator classes to
 * the engine's text natives, which are reached through internal call slots. A generator is
 * constructed first, which makes its result lists and calls Init. Populate then either reuses the
 * last result or goes through PopulateAlways, which drops the cached lists, adapts the settings to
 * the font and calls the native layout. The vertices, characters and lines are fetched only when
 * they are asked for, and then kept until the next layout. Font passes texture rebuilds on, first
 * to the static event's subscribers and then to the font's own callback.
 */
#include "ScriptApi/TextGenerator.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/Internal/ProtectedFinalizer.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <algorithm>

namespace OrvexEngine
{
namespace
{
using TextArg = ScriptingObjectPtr;

// A slot pairs a C++ signature with the managed signature as text. The compiler cannot compare the
// two, so a change to one has to be made in the other by hand.
InternalCallSlot<TextArg(TextArg)> s_FontGetMaterial{"OrvexEngine.Font::get_material()"};
InternalCallSlot<bool(TextArg, char16_t)> s_FontHasCharacter{"OrvexEngine.Font::HasCharacter(System.Char)"};
InternalCallSlot<bool(TextArg)> s_FontGetDynamic{"OrvexEngine.Font::get_dynamic()"};
InternalCallSlot<int32_t(TextArg)> s_FontGetFontSize{"OrvexEngine.Font::get_fontSize()"};

// Init is called at the end of Construct, and its counterpart through Dispose, either by a script
// or by the finalizer.
InternalCallSlot<void(TextArg)> s_GeneratorInit{"OrvexEngine.TextGenerator::Init()"};
InternalCallSlot<void(TextArg)> s_GeneratorDispose{"OrvexEngine.TextGenerator::Dispose_cpp()"};
// The colour goes by address, enums as 32-bit integers and the two vectors as four separate
// floats. The text pieces are joined by the compiler, so the commas at their ends are part of the
// signature.
InternalCallSlot<bool(TextArg, ScriptingStringPtr, TextArg, ColorRGBAf*, int32_t, float, int32_t, bool, bool, int32_t,
                      int32_t, int32_t, int32_t, bool, int32_t, float, float, float, float, bool)>
    s_GeneratorPopulate{
        "OrvexEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(OrvexEngine.TextGenerator,System.String,"
        "OrvexEngine.Font,OrvexEngine.Color&,System.Int32,System.Single,OrvexEngine.FontStyle,System.Boolean,"
        "System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,OrvexEngine.TextAnchor,"
        "System.Single,System.Single,System.Single,System.Single,System.Boolean)"};
// The one native here that returns its value type directly, as the text module registers it.
InternalCallSlot<Rectf(TextArg)> s_GeneratorGetRectExtents{"OrvexEngine.TextGenerator::get_rectExtents()"};
InternalCallSlot<int32_t(TextArg)> s_GeneratorGetVertexCount{"OrvexEngine.TextGenerator::get_vertexCount()"};
InternalCallSlot<int32_t(TextArg)> s_GeneratorGetCharacterCount{"OrvexEngine.TextGenerator::get_characterCount()"};
InternalCallSlot<int32_t(TextArg)> s_GeneratorGetLineCount{"OrvexEngine.TextGenerator::get_lineCount()"};
InternalCallSlot<int32_t(TextArg)> s_GeneratorGetFontSizeUsedForBestFit{
    "OrvexEngine.TextGenerator::get_fontSizeUsedForBestFit()"};
// These three natives fill a list the caller supplies, while the array versions further down
// return a managed array instead.
InternalCallSlot<void(TextArg, TextArg)> s_GeneratorGetVertices{"OrvexEngine.TextGenerator::GetVerticesInternal(System.Object)"};
InternalCallSlot<void(TextArg, TextArg)> s_GeneratorGetCharacters{
    "OrvexEngine.TextGenerator::GetCharactersInternal(System.Object)"};
InternalCallSlot<void(TextArg, TextArg)> s_GeneratorGetLines{"OrvexEngine.TextGenerator::GetLinesInternal(System.Object)"};
InternalCallSlot<ScriptingArrayPtr(TextArg)> s_GeneratorGetVerticesArray{"OrvexEngine.TextGenerator::GetVerticesArray()"};
InternalCallSlot<ScriptingArrayPtr(TextArg)> s_GeneratorGetCharactersArray{
    "OrvexEngine.TextGenerator::GetCharactersArray()"};
InternalCallSlot<ScriptingArrayPtr(TextArg)> s_GeneratorGetLinesArray{"OrvexEngine.TextGenerator::GetLinesArray()"};

constexpr const char* kSizeAndStyleWarning = "Font size and style overrides are only supported for dynamic fonts.";
constexpr const char* kBestFitWarning = "BestFit is only suppoerted for dynamic fonts."; // sic: the system's text

// The slots take a non-const object, so the const getters need the constness removed for the call.
TextArg TextSelf(const Managed::ObjectHeader* object)
{
    return const_cast<Managed::ObjectHeader*>(object);
}

// The list's class is looked up by its element type, which ties the managed list to the C++ cast.
template <typename Element> Managed::List<Element>* NewResultList(int capacity)
{
    return static_cast<Managed::List<Element>*>(Managed::ListNew(Managed::ClassOf<Managed::List<Element>>(), capacity));
}

// Runs a delegate and raises its exception in the caller. DelegateInvoke hands the exception back
// through a pointer, so without the test a failing callback would go unnoticed.
void InvokeTextDelegate(Managed::DelegateObject* callback, void** args)
{
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(callback, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}
} // namespace

// The unnamed pointer only selects the overload for the enum type and is not read. The three
// registrations below work the same way.
void RegisterManagedClass(FontStyle*)
{
    Managed::ClassBuilder<FontStyle>(kEngineAssemblyFileName, kEngine, "FontStyle", nullptr, kSealed).Done();
}
void RegisterManagedClass(TextAnchor*)
{
    Managed::ClassBuilder<TextAnchor>(kEngineAssemblyFileName, kEngine, "TextAnchor", nullptr, kSealed).Done();
}
void RegisterManagedClass(VerticalWrapMode*)
{
    Managed::ClassBuilder<VerticalWrapMode>(kEngineAssemblyFileName, kEngine, "VerticalWrapMode", nullptr, kSealed)
        .Done();
}
void RegisterManagedClass(HorizontalWrapMode*)
{
    Managed::ClassBuilder<HorizontalWrapMode>(kEngineAssemblyFileName, kEngine, "HorizontalWrapMode", nullptr, kSealed)
        .Done();
}

// --- Font ----------------------------------------------------------------------------------------

FontTextureRebuildCallback* FontTextureRebuildCallback::New(Managed::ObjectHeader* target,
                                                            const Managed::MethodRecord* method)
{
    return static_cast<FontTextureRebuildCallback*>(
        Managed::DelegateNew(Managed::ClassOf<FontTextureRebuildCallback>(), target, method));
}

// The callback has no parameters, hence the null argument array.
void FontTextureRebuildCallback::Invoke() { InvokeTextDelegate(this, nullptr); }

void FontTextureRebuildCallback::RegisterManagedClass()
{
    // The slash in the name marks a type nested in Font, and the multicast delegate class is its
    // parent.
    Managed::ClassBuilder<FontTextureRebuildCallback>(kEngineAssemblyFileName, kEngine,
                                                      "Font/FontTextureRebuildCallback",
                                                      Managed::Corlib().m_MulticastDelegate, kSealed)
        .Done();
}

// The event is static and so shared by all fonts. The combined delegate is cast to the
// one-argument action class before the field is assigned, so a cast that raises leaves the earlier
// subscribers in place.
void Font::add_textureRebuilt(Managed::DelegateObject* value)
{
    Managed::DelegateObject* combined = Managed::DelegateCombine(textureRebuilt, value);
    textureRebuilt =
        static_cast<Managed::DelegateObject*>(Managed::ObjectCastChecked(combined, Events::OrvexActionClass(1)));
}

// Removing the last subscriber leaves null, which InvokeTextureRebuilt_Internal tests before it
// calls the event.
void Font::remove_textureRebuilt(Managed::DelegateObject* value)
{
    Managed::DelegateObject* left = Managed::DelegateRemove(textureRebuilt, value);
    textureRebuilt =
        static_cast<Managed::DelegateObject*>(Managed::ObjectCastChecked(left, Events::OrvexActionClass(1)));
}

Ref<Material> Font::get_material() const { return static_cast<Material*>(s_FontGetMaterial(TextSelf(this))); }
bool Font::HasCharacter(char16_t c) const { return s_FontHasCharacter(TextSelf(this), c); }
bool Font::get_dynamic() const { return s_FontGetDynamic(TextSelf(this)); }
int32_t Font::get_fontSize() const { return s_FontGetFontSize(TextSelf(this)); }

// Tells scripts that a font's texture was rebuilt. An exception from a subscriber of the static
// event leaves the method at once, and the font's own callback is then not called.
void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    if (textureRebuilt != nullptr)
    {
        // The font is a reference type, so the argument array holds the object pointer itself and
        // not the address of a variable.
        void* args[1] = {font};
        InvokeTextDelegate(textureRebuilt, args);
    }
    // The font's own callback is a member, so a null font raises here, after the static event has
    // already been called with it.
    if (font == nullptr)
        Binding::RaiseNullReference();
    if (font->m_FontTextureRebuildCallback != nullptr)
        font->m_FontTextureRebuildCallback->Invoke();
}

void Font::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<Font>(kEngineAssemblyFileName, kEngine, "Font", ClassOf<Object>(), kSealed)
        .Field("m_FontTextureRebuildCallback", &Font::m_FontTextureRebuildCallback, kFieldPrivate)
        .StaticField("textureRebuilt", &Font::textureRebuilt, kFieldPrivate)
        .Method<&Font::add_textureRebuilt>("add_textureRebuilt")
        .Method<&Font::remove_textureRebuilt>("remove_textureRebuilt")
        .Method<&Font::get_material>("get_material")
        .Method<&Font::HasCharacter>("HasCharacter")
        .Method<&Font::get_dynamic>("get_dynamic")
        .Method<&Font::get_fontSize>("get_fontSize")
        // The engine looks this up once when the scripting runtime starts.
        .Method<&Font::InvokeTextureRebuilt_Internal>("InvokeTextureRebuilt_Internal", kPrivateStaticMethod)
        .Done();
    // The returned class is not used; the call is made for its effect alone.
    ClassOf<FontTextureRebuildCallback>();
}

// --- Glyphs and settings -------------------------------------------------------------------------

void CharacterInfo::RegisterManagedClass()
{
    using namespace Managed;
    using C = CharacterInfo;
    // The corner coordinates are registered in two sets, with and without the UnFlipped ending,
    // and scripts find them by these exact names.
    ClassBuilder<C>(kEngineAssemblyFileName, kEngine, "CharacterInfo", nullptr, kSealed)
        .Field("index", &C::index)
        .Field("uv", &C::uv)
        .Field("vert", &C::vert)
        .Field("width", &C::width)
        .Field("size", &C::size)
        .Field("style", &C::style)
        .Field("flipped", &C::flipped)
        .Field("ascent", &C::ascent)
        .Method<&C::get_advance>("get_advance")
        .Method<&C::get_glyphWidth>("get_glyphWidth")
        .Method<&C::get_glyphHeight>("get_glyphHeight")
        .Method<&C::get_bearing>("get_bearing")
        .Method<&C::get_minY>("get_minY")
        .Method<&C::get_maxY>("get_maxY")
        .Method<&C::get_minX>("get_minX")
        .Method<&C::get_maxX>("get_maxX")
        .Method<&C::get_uvBottomLeftUnFlipped>("get_uvBottomLeftUnFlipped")
        .Method<&C::get_uvBottomRightUnFlipped>("get_uvBottomRightUnFlipped")
        .Method<&C::get_uvTopRightUnFlipped>("get_uvTopRightUnFlipped")
        .Method<&C::get_uvTopLeftUnFlipped>("get_uvTopLeftUnFlipped")
        .Method<&C::get_uvBottomLeft>("get_uvBottomLeft")
        .Method<&C::get_uvBottomRight>("get_uvBottomRight")
        .Method<&C::get_uvTopRight>("get_uvTopRight")
        .Method<&C::get_uvTopLeft>("get_uvTopLeft")
        .Done();
}

// Compares after conversion to Color32, whose channels are bytes, so colours too close to differ
// in a byte count as equal and cause no new layout.
bool TextGenerationSettings::CompareColors(Color left, Color right)
{
    const Color32 a(left), b(right);
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Both components must be approximately equal, so rounding noise in an extent or pivot does not
// force a new layout.
bool TextGenerationSettings::CompareVector2(Vector2 left, Vector2 right)
{
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

// Decides in Populate whether the last layout can be reused. Integers, enums and flags must match
// exactly, while the line spacing and the vectors may differ by rounding. The chain stops at the
// first difference.
bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    return CompareColors(color, other.color) && fontSize == other.fontSize &&
           resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize &&
           fontStyle == other.fontStyle && richText == other.richText && textAnchor == other.textAnchor &&
           resizeTextForBestFit == other.resizeTextForBestFit && updateBounds == other.updateBounds &&
           horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow &&
           Mathf::Approximately(lineSpacing, other.lineSpacing) &&
           CompareVector2(generationExtents, other.generationExtents) && CompareVector2(pivot, other.pivot) &&
           font == other.font;
}

void TextGenerationSettings::RegisterManagedClass()
{
    using namespace Managed;
    using S = TextGenerationSettings;
    using EqualsOf = bool (S::*)(const S&) const;
    // Equals is cast to its const one-argument signature, which states exactly which overload is
    // registered.
    ClassBuilder<S>(kEngineAssemblyFileName, kEngine, "TextGenerationSettings", nullptr, kSealed)
        .Field("font", &S::font)
        .Field("color", &S::color)
        .Field("fontSize", &S::fontSize)
        .Field("lineSpacing", &S::lineSpacing)
        .Field("richText", &S::richText)
        .Field("fontStyle", &S::fontStyle)
        .Field("textAnchor", &S::textAnchor)
        .Field("resizeTextForBestFit", &S::resizeTextForBestFit)
        .Field("resizeTextMinSize", &S::resizeTextMinSize)
        .Field("resizeTextMaxSize", &S::resizeTextMaxSize)
        .Field("updateBounds", &S::updateBounds)
        .Field("verticalOverflow", &S::verticalOverflow)
        .Field("horizontalOverflow", &S::horizontalOverflow)
        .Field("generationExtents", &S::generationExtents)
        .Field("pivot", &S::pivot)
        .Field("generateOutOfBounds", &S::generateOutOfBounds)
        .Method<static_cast<EqualsOf>(&S::Equals)>("Equals")
        .Method<&S::CompareColors>("CompareColors", kPrivateStaticMethod)
        .Method<&S::CompareVector2>("CompareVector2", kPrivateStaticMethod)
        .Done();
}

// --- The generator -------------------------------------------------------------------------------

TextGenerator::~TextGenerator()
{
    // The lambda captures nothing and gets the object back as a plain header, hence the cast
    // before Finalize is called.
    RunFinalizerOnCollectorThread([](Managed::ObjectHeader* generator) { static_cast<TextGenerator*>(generator)->Finalize(); },
                                  this);
}

// The finalizer takes the same way as a script's call: Dispose, then Dispose_cpp, then the native.
void TextGenerator::Finalize()
{
    FinalizeProtected(this, [this] { Dispose(); });
}

// The default of 50 characters gives room for 51 * 4 = 204 vertices and 51 characters.
void TextGenerator::Construct() { Construct(50); }

void TextGenerator::Construct(int32_t initialCapacity)
{
    // Four vertices per character plus one spare character; the engine grows them when short.
    m_Verts = NewResultList<UIVertex>((initialCapacity + 1) * 4);
    // The same spare character as for the vertices. The line list starts at 20 whatever capacity
    // is asked for.
    m_Characters = NewResultList<UICharInfo>(initialCapacity + 1);
    m_Lines = NewResultList<UILineInfo>(20);
    // Runs last, when the three lists already exist.
    Init();
}

TextGenerator* TextGenerator::New()
{
    // ObjectNew and the constructor are separate steps. Construct has to follow before the object
    // is handed out, since it makes the lists that get_verts, get_characters and get_lines pass to
    // the natives.
    auto* made = static_cast<TextGenerator*>(Managed::ObjectNew(Managed::ClassOf<TextGenerator>()));
    made->Construct();
    return made;
}

TextGenerator* TextGenerator::New(int32_t initialCapacity)
{
    // As above, but sized by the caller: 100 gives room for 404 vertices and 101 characters.
    auto* made = static_cast<TextGenerator*>(Managed::ObjectNew(Managed::ClassOf<TextGenerator>()));
    made->Construct(initialCapacity);
    return made;
}

void TextGenerator::Init() { s_GeneratorInit(this); }
void TextGenerator::Dispose_cpp() { s_GeneratorDispose(this); }
void TextGenerator::Dispose() { Dispose_cpp(); }

bool TextGenerator::Populate(Managed::StringObject* str, TextGenerationSettings settings)
{
    // Strings are compared by content, so an equal text in another string object also reuses the
    // layout. The stored result is returned even when it is false, so a failed layout is not
    // repeated for the same input. m_HasGenerated keeps a new generator's initial fields from
    // passing for an earlier result.
    if (m_HasGenerated && Managed::StringEquals(str, m_LastString) && settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(str, settings);
}

// Lays the text out without looking at the last result. The three flags are cleared first, so the
// next read of each list fetches it from the native again.
bool TextGenerator::PopulateAlways(Managed::StringObject* str, TextGenerationSettings settings)
{
    m_LastString = str;
    m_HasGenerated = true;
    m_CachedVerts = false;
    m_CachedCharacters = false;
    m_CachedLines = false;
    m_LastSettings = settings; // as given: the cache compares what callers pass
    // Only the native call sees the adapted settings. With a font that is not dynamic and size 20,
    // 20 is remembered and 0 is passed on, so a second Populate with 20 reuses the result. Were
    // the 0 remembered, the comparison would fail each time, with a new layout and a new warning.
    const TextGenerationSettings valid = ValidatedSettings(settings);
    // The vertical wrap mode goes before the horizontal one. Both become plain integers in the
    // next step, where the compiler no longer notices a swap.
    m_LastValid = Populate_Internal(str, valid.font, valid.color, valid.fontSize, valid.lineSpacing, valid.fontStyle,
                                    valid.richText, valid.resizeTextForBestFit, valid.resizeTextMinSize,
                                    valid.resizeTextMaxSize, valid.verticalOverflow, valid.horizontalOverflow,
                                    valid.updateBounds, valid.textAnchor, valid.generationExtents, valid.pivot,
                                    valid.generateOutOfBounds);
    return m_LastValid;
}

// Works on a copy, so the caller's settings stay as they are. A dynamic font takes them unchanged,
// while a missing font is treated like one that is not dynamic.
TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings) const
{
    // The font is tested first, so get_dynamic is not called without one.
    if (settings.font && settings.font->get_dynamic())
        return settings;
    // Size 0 with the normal style asks for nothing special and passes without a warning. Size 14
    // in another style gives one warning and becomes 0 and Normal.
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        Debug::LogWarning(Managed::StringNew(kSizeAndStyleWarning));
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    // Tested apart from the size, so one call can log both warnings. The minimum and maximum sizes
    // stay, as only the flag is switched off.
    if (settings.resizeTextForBestFit)
    {
        Debug::LogWarning(Managed::StringNew(kBestFitWarning));
        settings.resizeTextForBestFit = false;
    }
    return settings;
}

// Turns the typed arguments into the flat form of the native: wrap modes into integers, each
// vector into two floats.
bool TextGenerator::Populate_Internal(Managed::StringObject* str, Ref<Font> font, Color color, int32_t fontSize,
                                      float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit,
                                      int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                                      VerticalWrapMode verticalOverFlow, HorizontalWrapMode horizontalOverflow,
                                      bool updateBounds, TextAnchor anchor, Vector2 extents, Vector2 pivot,
                                      bool generateOutOfBounds)
{
    return Populate_Internal_cpp(str, font, color, fontSize, lineSpacing, style, richText, resizeTextForBestFit,
                                 resizeTextMinSize, resizeTextMaxSize, static_cast<int32_t>(verticalOverFlow),
                                 static_cast<int32_t>(horizontalOverflow), updateBounds, anchor, extents.x, extents.y,
                                 pivot.x, pivot.y, generateOutOfBounds);
}

bool TextGenerator::Populate_Internal_cpp(Managed::StringObject* str, Ref<Font> font, Color color, int32_t fontSize,
                                          float lineSpacing, FontStyle style, bool richText,
                                          bool resizeTextForBestFit, int32_t resizeTextMinSize,
                                          int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                                          int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor,
                                          float extentsX, float extentsY, float pivotX, float pivotY,
                                          bool generateOutOfBounds)
{
    // The native takes the colour by address, so it needs a variable of the engine's own colour
    // type that lives until the call returns.
    ColorRGBAf local(color.r, color.g, color.b, color.a);
    return s_GeneratorPopulate(this, str, font.Get(), &local, fontSize, lineSpacing, static_cast<int32_t>(style),
                               richText, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow,
                               horizontalOverflow, updateBounds, static_cast<int32_t>(anchor), extentsX, extentsY,
                               pivotX, pivotY, generateOutOfBounds);
}

// Measures by laying the text out: both overflow modes are opened so that the extents do not limit
// the width, and the bounds are switched on because they are what is read afterwards. The changed
// settings are remembered as the last ones, and the vertices, characters and lines then belong to
// this measurement. A later Populate with the caller's own settings therefore lays out again if
// they differ.
float TextGenerator::GetPreferredWidth(Managed::StringObject* str, TextGenerationSettings settings)
{
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().m_Width;
}

// The horizontal mode stays as given, unlike in GetPreferredWidth, so a wrapping text is still
// broken at its extents and the height includes the extra lines. This layout also replaces the
// last one.
float TextGenerator::GetPreferredHeight(Managed::StringObject* str, TextGenerationSettings settings)
{
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().m_Height;
}

Rect TextGenerator::get_rectExtents() const
{
    // The native returns the engine's rectangle type, which is copied field by field into the
    // scripts' type.
    const Rectf extents = s_GeneratorGetRectExtents(TextSelf(this));
    return Rect(extents.x, extents.y, extents.width, extents.height);
}

int32_t TextGenerator::get_vertexCount() const { return s_GeneratorGetVertexCount(TextSelf(this)); }
int32_t TextGenerator::get_characterCount() const { return s_GeneratorGetCharacterCount(TextSelf(this)); }
int32_t TextGenerator::get_lineCount() const { return s_GeneratorGetLineCount(TextSelf(this)); }
int32_t TextGenerator::get_fontSizeUsedForBestFit() const { return s_GeneratorGetFontSizeUsedForBestFit(TextSelf(this)); }

// Derives the count from the vertices, four to a character. For "abc" with 16 vertices it is (16 -
// 4) / 4 = 3. For ten characters of which only four were laid out, 20 vertices give 4. With no
// vertices the quotient is -1 and is raised to 0, and the text's length is the upper limit.
int32_t TextGenerator::get_characterCountVisible() const
{
    if (m_LastString == nullptr || m_LastString->m_Length == 0)
        return 0;
    // The generator ends its vertices with one extra quad.
    return std::min(m_LastString->m_Length, std::max(0, (get_vertexCount() - 4) / 4));
}

// These fill the caller's list straight from the native on each call. They neither read nor set
// the cached flags, so the generator's own lists are unaffected.
void TextGenerator::GetVertices(Managed::List<UIVertex>* vertices) { s_GeneratorGetVertices(this, vertices); }
void TextGenerator::GetCharacters(Managed::List<UICharInfo>* characters) { s_GeneratorGetCharacters(this, characters); }
void TextGenerator::GetLines(Managed::List<UILineInfo>* lines) { s_GeneratorGetLines(this, lines); }

// Asks the native again on each call, unlike get_verts, so a caller that reads it repeatedly
// should keep the array.
Managed::Array<UIVertex>* TextGenerator::GetVerticesArray()
{
    return static_cast<Managed::Array<UIVertex>*>(s_GeneratorGetVerticesArray(this));
}

Managed::Array<UICharInfo>* TextGenerator::GetCharactersArray()
{
    return static_cast<Managed::Array<UICharInfo>*>(s_GeneratorGetCharactersArray(this));
}

Managed::Array<UILineInfo>* TextGenerator::GetLinesArray()
{
    return static_cast<Managed::Array<UILineInfo>*>(s_GeneratorGetLinesArray(this));
}

// Fetches the vertices on the first read after a layout and returns the kept list after that. It
// is the same list object each time, so a reference held from an earlier layout changes its
// contents when this is next read after a new one.
Managed::List<UIVertex>* TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVertices(m_Verts);
        // Set only after the fetch, so if that raises, the next read tries again.
        m_CachedVerts = true;
    }
    return m_Verts;
}

// Has a flag of its own, so reading the characters does not fetch vertices or lines.
Managed::List<UICharInfo>* TextGenerator::get_characters()
{
    if (!m_CachedCharacters)
    {
        GetCharacters(m_Characters);
        m_CachedCharacters = true;
    }
    return m_Characters;
}

// Follows the same pattern for the lines, with the list and flag that belong to them.
Managed::List<UILineInfo>* TextGenerator::get_lines()
{
    if (!m_CachedLines)
    {
        GetLines(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}

void TextGenerator::RegisterManagedClass()
{
    using namespace Managed;
    using G = TextGenerator;
    using Construct0 = void (G::*)();
    using Construct1 = void (G::*)(int32_t);
    // Dispose implements IDisposable, so it has to be virtual, and final keeps it from being
    // overridden.
    const uint16_t implFlags = kMethodPublic | kMethodVirtual | kMethodFinal;
    // Both Construct overloads are registered as ".ctor", with the casts telling them apart. They
    // are the same two that New calls, so objects made by scripts and by C++ are set up alike.
    ClassBuilder<G>(kEngineAssemblyFileName, kEngine, "TextGenerator", nullptr, kSealed)
        .Field("m_Ptr", &G::m_Ptr, kFieldPrivate)
        .Field("m_LastString", &G::m_LastString, kFieldPrivate)
        .Field("m_LastSettings", &G::m_LastSettings, kFieldPrivate)
        .Field("m_HasGenerated", &G::m_HasGenerated, kFieldPrivate)
        .Field("m_LastValid", &G::m_LastValid, kFieldPrivate)
        .Field("m_Verts", &G::m_Verts, kFieldPrivate)
        .Field("m_Characters", &G::m_Characters, kFieldPrivate)
        .Field("m_Lines", &G::m_Lines, kFieldPrivate)
        .Field("m_CachedVerts", &G::m_CachedVerts, kFieldPrivate)
        .Field("m_CachedCharacters", &G::m_CachedCharacters, kFieldPrivate)
        .Field("m_CachedLines", &G::m_CachedLines, kFieldPrivate)
        .Method<static_cast<Construct0>(&G::Construct)>(".ctor")
        .Method<static_cast<Construct1>(&G::Construct)>(".ctor")
        .Method<&G::Init>("Init", kMethodPrivate)
        .Method<&G::Dispose_cpp>("Dispose_cpp", kMethodPrivate)
        .Method<&G::Dispose>("Dispose", implFlags)
        .Method<&G::Invalidate>("Invalidate")
        .Method<&G::Populate>("Populate")
        .Method<&G::PopulateAlways>("PopulateAlways", kMethodPrivate)
        .Method<&G::ValidatedSettings>("ValidatedSettings", kMethodPrivate)
        .Method<&G::Populate_Internal>("Populate_Internal", kMethodPrivate)
        .Method<&G::Populate_Internal_cpp>("Populate_Internal_cpp", kMethodPrivate)
        .Method<&G::GetPreferredWidth>("GetPreferredWidth")
        .Method<&G::GetPreferredHeight>("GetPreferredHeight")
        .Method<&G::get_rectExtents>("get_rectExtents")
        .Method<&G::get_vertexCount>("get_vertexCount")
        .Method<&G::get_characterCount>("get_characterCount")
        .Method<&G::get_characterCountVisible>("get_characterCountVisible")
        .Method<&G::get_lineCount>("get_lineCount")
        .Method<&G::get_fontSizeUsedForBestFit>("get_fontSizeUsedForBestFit")
        .Method<&G::GetVertices>("GetVertices")
        .Method<&G::GetCharacters>("GetCharacters")
        .Method<&G::GetLines>("GetLines")
        .Method<&G::GetVerticesArray>("GetVerticesArray")
        .Method<&G::GetCharactersArray>("GetCharactersArray")
        .Method<&G::GetLinesArray>("GetLinesArray")
        .Method<&G::get_verts>("get_verts")
        .Method<&G::get_characters>("get_characters")
        .Method<&G::get_lines>("get_lines")
        .Interface(Corlib().m_IDisposable)
        .Done();
}
} // namespace OrvexEngine
