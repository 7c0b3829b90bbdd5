#include "ScriptApi/UiLibrary/UI/ColorBlock.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
constexpr Color ColorFromBytes(int r, int g, int b, int a)
{
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
}
} // namespace

ColorBlock ColorBlock::get_defaultColorBlock()
{
    ColorBlock block;
    block.m_NormalColor = ColorFromBytes(255, 255, 255, 255);
    block.m_HighlightedColor = ColorFromBytes(245, 245, 245, 255);
    block.m_PressedColor = ColorFromBytes(200, 200, 200, 255);
    block.m_DisabledColor = ColorFromBytes(200, 200, 200, 128);
    block.m_ColorMultiplier = 1.0f;
    block.m_FadeDuration = 0.1f;
    return block;
}

void ColorBlock::RegisterManagedClass()
{
    using namespace Managed;
    using B = ColorBlock;
    ClassRecord* stored = ClassOf<SerializeField>();
    ClassBuilder<B>(kUiAssemblyFileName, kUiNamespace, "ColorBlock", nullptr,
                    kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable)
        .Field("m_NormalColor", &B::m_NormalColor, kFieldPrivate, {stored}, {"normalColor"})
        .Field("m_HighlightedColor", &B::m_HighlightedColor, kFieldPrivate, {stored},
               {"highlightedColor", "m_SelectedColor"})
        .Field("m_PressedColor", &B::m_PressedColor, kFieldPrivate, {stored}, {"pressedColor"})
        .Field("m_DisabledColor", &B::m_DisabledColor, kFieldPrivate, {stored}, {"disabledColor"})
        .Field("m_ColorMultiplier", &B::m_ColorMultiplier, kFieldPrivate, {stored})
        .Field("m_FadeDuration", &B::m_FadeDuration, kFieldPrivate, {stored}, {"fadeDuration"})
        .Method<&B::get_normalColor>("get_normalColor")
        .Method<&B::set_normalColor>("set_normalColor")
        .Method<&B::get_highlightedColor>("get_highlightedColor")
        .Method<&B::set_highlightedColor>("set_highlightedColor")
        .Method<&B::get_pressedColor>("get_pressedColor")
        .Method<&B::set_pressedColor>("set_pressedColor")
        .Method<&B::get_disabledColor>("get_disabledColor")
        .Method<&B::set_disabledColor>("set_disabledColor")
        .Method<&B::get_colorMultiplier>("get_colorMultiplier")
        .Method<&B::set_colorMultiplier>("set_colorMultiplier")
        .Method<&B::get_fadeDuration>("get_fadeDuration")
        .Method<&B::set_fadeDuration>("set_fadeDuration")
        .Method<&B::get_defaultColorBlock>("get_defaultColorBlock")
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
