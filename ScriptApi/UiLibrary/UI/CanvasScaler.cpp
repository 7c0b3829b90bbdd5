/*
 * Computes two numbers for a root canvas, the scale factor and the reference pixels per unit, and
 * pushes them through two setters that remember what was last written. OnEnable finds the canvas
 * and applies at once, Update repeats Handle, and OnDisable puts 1 and 100 back. Handle picks the
 * rule afresh on each call, so changes to the settings, the render mode or the screen need no
 * notification.
 */
#include "ScriptApi/UiLibrary/UI/CanvasScaler.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
} // namespace

// The unnamed pointer is never read; its type only selects the overload for this enum. The two
// functions below work the same way.
void RegisterManagedClass(CanvasScaler::ScaleMode*)
{
    Managed::ClassBuilder<CanvasScaler::ScaleMode>(kUiAssemblyFileName, kUiNamespace, "CanvasScaler/ScaleMode",
                                                   nullptr, kSealedEnum)
        .Done();
}

void RegisterManagedClass(CanvasScaler::ScreenMatchMode*)
{
    Managed::ClassBuilder<CanvasScaler::ScreenMatchMode>(kUiAssemblyFileName, kUiNamespace,
                                                         "CanvasScaler/ScreenMatchMode", nullptr, kSealedEnum)
        .Done();
}

void RegisterManagedClass(CanvasScaler::Unit*)
{
    Managed::ClassBuilder<CanvasScaler::Unit>(kUiAssemblyFileName, kUiNamespace, "CanvasScaler/Unit", nullptr,
                                              kSealedEnum)
        .Done();
}

void CanvasScaler::OnEnable()
{
    UIBehaviour::OnEnable();
    // Looked up at each enabling and before Handle, which does nothing while this reference is
    // empty.
    m_Canvas = GetComponent<Canvas>();
    Handle();
}

void CanvasScaler::OnDisable()
{
    // These calls pass through the change test too. If no canvas was found, the remembered values
    // are still 1 and 100, so both return before using the reference.
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
    UIBehaviour::OnDisable();
}

void CanvasScaler::Handle()
{
    // A nested canvas is left alone; only the root one is scaled.
    if (!m_Canvas || !m_Canvas->get_isRootCanvas())
        return;
    // World space is tested first, so it overrides whatever scale mode is set.
    if (m_Canvas->get_renderMode() == RenderMode::WorldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    switch (m_UiScaleMode)
    {
    case ScaleMode::ConstantPixelSize:
        HandleConstantPixelSize();
        break;
    case ScaleMode::ScaleWithScreenSize:
        HandleScaleWithScreenSize();
        break;
    case ScaleMode::ConstantPhysicalSize:
        HandleConstantPhysicalSize();
        break;
    }
}

void CanvasScaler::HandleWorldCanvas()
{
    // The dynamic pixel density takes the place of the scale factor here; m_ScaleFactor is not
    // used for a world-space canvas.
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreenSize()
{
    // Read from the screen on each call, which is how a resize or a rotation is followed.
    const Vector2 screenSize(static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height()));
    float scaleFactor = 0.0f;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight:
    {
        // Blended in logarithms, so that a weight of 0.5 gives the geometric mean of the ratios.
        const float logWidth = Mathf::Log(screenSize.x / m_ReferenceResolution.x, kLogBase);
        const float logHeight = Mathf::Log(screenSize.y / m_ReferenceResolution.y, kLogBase);
        // Logarithms let opposite ratios cancel. A 1600 by 300 screen against 800 by 600 has
        // ratios 2 and 0.5, with logs 1 and -1; a weight of 0.5 gives 0 and so a scale of 1, where
        // a plain average would give 1.25.
        const float logWeightedAverage = Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight);
        // The base has to be the one used for the logarithms above, or the power does not undo
        // them.
        scaleFactor = Mathf::Pow(kLogBase, logWeightedAverage);
        break;
    }
    case ScreenMatchMode::Expand:
        // The smaller ratio leaves at least the reference size in units on both axes. 1600 by 900
        // against 800 by 600 gives min(2, 1.5) = 1.5, a canvas about 1067 by 600 units.
        scaleFactor = Mathf::Min(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    case ScreenMatchMode::Shrink:
        // The larger ratio keeps both axes within the reference size. The same screen gives 2, a
        // canvas of 800 by 450 units, so part of a reference-sized layout falls outside.
        scaleFactor = Mathf::Max(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    }
    SetScaleFactor(scaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPhysicalSize()
{
    const float currentDpi = Screen::get_dpi();
    // A reported density of exactly 0 is taken as unknown and replaced by the fallback.
    const float dpi = currentDpi == 0.0f ? m_FallbackScreenDPI : currentDpi;
    float targetDpi = 1.0f;
    // targetDpi becomes the number of chosen units in one inch.
    switch (m_PhysicalUnit)
    {
    case Unit::Centimeters:
        targetDpi = 2.54f;
        break;
    case Unit::Millimeters:
        targetDpi = 25.4f;
        break;
    case Unit::Inches:
        targetDpi = 1.0f;
        break;
    case Unit::Points:
        targetDpi = 72.0f;
        break;
    case Unit::Picas:
        targetDpi = 6.0f;
        break;
    }
    // Dots per inch over units per inch gives pixels per unit: at 96 dpi with points, 96 / 72 is
    // about 1.33.
    SetScaleFactor(dpi / targetDpi);
    // Depends on the unit but not on the screen: with the default settings and points it is 100 *
    // 72 / 96 = 75 at any density.
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * targetDpi / m_DefaultSpriteDPI);
}

// The comparison is with the last value written from here, not with the canvas. If other code
// changes the canvas's scale, it stays changed until a different value is requested. A differing
// value needs m_Canvas to be set.
void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    if (scaleFactor == m_PrevScaleFactor)
        return;
    m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    // Same rule as for the scale factor, with its own remembered value, so one can be written
    // without the other.
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit)
        return;
    m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}

void CanvasScaler::RegisterManagedClass()
{
    using namespace Managed;
    using C = CanvasScaler;
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    // The remembered values are not saved, so a loaded component starts again from 1 and 100 and
    // writes whatever differs from them.
    const uint16_t runTime = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kUiAssemblyFileName, kUiNamespace, "CanvasScaler", ClassOf<EventSystems::UIBehaviour>())
        .Field("m_UiScaleMode", &C::m_UiScaleMode, kFieldPrivate, {stored})
        .Field("m_ReferencePixelsPerUnit", &C::m_ReferencePixelsPerUnit, kFieldFamily, {stored})
        .Field("m_ScaleFactor", &C::m_ScaleFactor, kFieldFamily, {stored})
        .Field("m_ReferenceResolution", &C::m_ReferenceResolution, kFieldFamily, {stored})
        .Field("m_ScreenMatchMode", &C::m_ScreenMatchMode, kFieldFamily, {stored})
        .Field("m_MatchWidthOrHeight", &C::m_MatchWidthOrHeight, kFieldFamily, {stored})
        .Field("m_PhysicalUnit", &C::m_PhysicalUnit, kFieldFamily, {stored})
        .Field("m_FallbackScreenDPI", &C::m_FallbackScreenDPI, kFieldFamily, {stored})
        .Field("m_DefaultSpriteDPI", &C::m_DefaultSpriteDPI, kFieldFamily, {stored})
        .Field("m_DynamicPixelsPerUnit", &C::m_DynamicPixelsPerUnit, kFieldFamily, {stored})
        .Field("m_Canvas", &C::m_Canvas, runTime)
        .Field("m_PrevScaleFactor", &C::m_PrevScaleFactor, runTime)
        .Field("m_PrevReferencePixelsPerUnit", &C::m_PrevReferencePixelsPerUnit, runTime)
        .Method<&C::get_uiScaleMode>("get_uiScaleMode")
        .Method<&C::set_uiScaleMode>("set_uiScaleMode")
        .Method<&C::get_referencePixelsPerUnit>("get_referencePixelsPerUnit")
        .Method<&C::set_referencePixelsPerUnit>("set_referencePixelsPerUnit")
        .Method<&C::get_scaleFactor>("get_scaleFactor")
        .Method<&C::set_scaleFactor>("set_scaleFactor")
        .Method<&C::get_referenceResolution>("get_referenceResolution")
        .Method<&C::set_referenceResolution>("set_referenceResolution")
        .Method<&C::get_screenMatchMode>("get_screenMatchMode")
        .Method<&C::set_screenMatchMode>("set_screenMatchMode")
        .Method<&C::get_matchWidthOrHeight>("get_matchWidthOrHeight")
        .Method<&C::set_matchWidthOrHeight>("set_matchWidthOrHeight")
        .Method<&C::get_physicalUnit>("get_physicalUnit")
        .Method<&C::set_physicalUnit>("set_physicalUnit")
        .Method<&C::get_fallbackScreenDPI>("get_fallbackScreenDPI")
        .Method<&C::set_fallbackScreenDPI>("set_fallbackScreenDPI")
        .Method<&C::get_defaultSpriteDPI>("get_defaultSpriteDPI")
        .Method<&C::set_defaultSpriteDPI>("set_defaultSpriteDPI")
        .Method<&C::get_dynamicPixelsPerUnit>("get_dynamicPixelsPerUnit")
        .Method<&C::set_dynamicPixelsPerUnit>("set_dynamicPixelsPerUnit")
        .Method<&C::OnEnable>("OnEnable", callback)
        .Method<&C::OnDisable>("OnDisable", callback)
        .Method<&C::Update>("Update", callback)
        .Method<&C::Handle>("Handle", callback)
        .Method<&C::HandleWorldCanvas>("HandleWorldCanvas", callback)
        .Method<&C::HandleConstantPixelSize>("HandleConstantPixelSize", callback)
        .Method<&C::HandleScaleWithScreenSize>("HandleScaleWithScreenSize", callback)
        .Method<&C::HandleConstantPhysicalSize>("HandleConstantPhysicalSize", callback)
        .Method<&C::SetScaleFactor>("SetScaleFactor", EventSystems::kMethodProtected)
        .Method<&C::SetReferencePixelsPerUnit>("SetReferencePixelsPerUnit", EventSystems::kMethodProtected)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
