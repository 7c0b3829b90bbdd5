#include "ScriptApi/UiLibrary/UI/FontData.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>

namespace OrvexEngine
{
namespace UI
{
namespace
{
int32_t ClampedSize(int32_t size)
{
    return std::clamp(size, 0, 300);
}
} // namespace

FontData* FontData::get_defaultFontData()
{
    auto* data = static_cast<FontData*>(Managed::ObjectNew(Managed::ClassOf<FontData>()));
    data->m_FontSize = 14;
    data->m_LineSpacing = 1.0f;
    data->m_MinSize = 10;
    data->m_MaxSize = 40;
    data->m_RichText = true;
    return data;
}

void FontData::OnAfterDeserialize()
{
    m_FontSize = ClampedSize(m_FontSize);
    m_MinSize = ClampedSize(m_MinSize);
    m_MaxSize = ClampedSize(m_MaxSize);
}

void FontData::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* receiver =
        ClassFromName(ImageFind(kEngineAssemblyFileName), "OrvexEngine", "ISerializationCallbackReceiver");
    if (receiver == nullptr)
    {
        RegisterScriptApiClasses();
        if (ManagedClassSlot<FontData>::s_Record != nullptr)
            return;
        receiver = ClassFromName(ImageFind(kEngineAssemblyFileName), "OrvexEngine",
                                 "ISerializationCallbackReceiver");
    }
    // Private fields that the scene data holds: each carries the serialize-field attribute.
    ClassRecord* stored = ClassOf<SerializeField>();
    ClassBuilder<FontData> builder(kUiAssemblyFileName, kUiNamespace, "FontData", nullptr,
                                   kTypeAttrPublic | kTypeAttrSerializable);
    if (receiver != nullptr)
        builder.Interface(receiver);
    builder.Field("m_Font", &FontData::m_Font, kFieldPrivate, {stored}, {"font"})
        .Field("m_FontSize", &FontData::m_FontSize, kFieldPrivate, {stored}, {"fontSize"})
        .Field("m_FontStyle", &FontData::m_FontStyle, kFieldPrivate, {stored}, {"fontStyle"})
        .Field("m_BestFit", &FontData::m_BestFit, kFieldPrivate, {stored})
        .Field("m_MinSize", &FontData::m_MinSize, kFieldPrivate, {stored})
        .Field("m_MaxSize", &FontData::m_MaxSize, kFieldPrivate, {stored})
        .Field("m_Alignment", &FontData::m_Alignment, kFieldPrivate, {stored}, {"alignment"})
        .Field("m_RichText", &FontData::m_RichText, kFieldPrivate, {stored}, {"richText"})
        .Field("m_HorizontalOverflow", &FontData::m_HorizontalOverflow, kFieldPrivate, {stored})
        .Field("m_VerticalOverflow", &FontData::m_VerticalOverflow, kFieldPrivate, {stored})
        .Field("m_LineSpacing", &FontData::m_LineSpacing, kFieldPrivate, {stored})
        .Method<&FontData::get_defaultFontData>("get_defaultFontData")
        .Method<&FontData::get_font>("get_font")
        .Method<&FontData::set_font>("set_font")
        .Method<&FontData::get_fontSize>("get_fontSize")
        .Method<&FontData::set_fontSize>("set_fontSize")
        .Method<&FontData::get_fontStyle>("get_fontStyle")
        .Method<&FontData::set_fontStyle>("set_fontStyle")
        .Method<&FontData::get_bestFit>("get_bestFit")
        .Method<&FontData::set_bestFit>("set_bestFit")
        .Method<&FontData::get_minSize>("get_minSize")
        .Method<&FontData::set_minSize>("set_minSize")
        .Method<&FontData::get_maxSize>("get_maxSize")
        .Method<&FontData::set_maxSize>("set_maxSize")
        .Method<&FontData::get_alignment>("get_alignment")
        .Method<&FontData::set_alignment>("set_alignment")
        .Method<&FontData::get_richText>("get_richText")
        .Method<&FontData::set_richText>("set_richText")
        .Method<&FontData::get_horizontalOverflow>("get_horizontalOverflow")
        .Method<&FontData::set_horizontalOverflow>("set_horizontalOverflow")
        .Method<&FontData::get_verticalOverflow>("get_verticalOverflow")
        .Method<&FontData::set_verticalOverflow>("set_verticalOverflow")
        .Method<&FontData::get_lineSpacing>("get_lineSpacing")
        .Method<&FontData::set_lineSpacing>("set_lineSpacing")
        .Method<&FontData::OnBeforeSerialize>("OnBeforeSerialize", kMethodPublic | kMethodVirtual)
        .Method<&FontData::OnAfterDeserialize>("OnAfterDeserialize", kMethodPublic | kMethodVirtual)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
