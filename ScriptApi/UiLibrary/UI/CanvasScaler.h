#pragma once
// CanvasScaler: on the game object of a root canvas, sets every frame the canvas's scale factor
// (screen pixels per UI unit) and its reference pixels per unit, so that one layout serves every
// screen: a constant pixel size, a size scaled with the screen against a reference resolution, or
// a constant physical size from the screen's density. A world-space canvas only gets the density
// of its dynamic content. Values reach the canvas only when they differ from the last ones written
// (1 and 100 at first), so a first request for 1 or 100 writes nothing.

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct CanvasScaler : EventSystems::UIBehaviour
{
    enum class ScaleMode : int32_t
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };
    enum class ScreenMatchMode : int32_t
    {
        MatchWidthOrHeight = 0,
        Expand = 1,
        Shrink = 2,
    };
    enum class Unit : int32_t
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    };

    static constexpr float kLogBase = 2.0f;

    ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
    float m_ReferencePixelsPerUnit = 100.0f;
    float m_ScaleFactor = 1.0f;
    Vector2 m_ReferenceResolution{800.0f, 600.0f};
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0.0f; // 0 matches the width, 1 the height
    Unit m_PhysicalUnit = Unit::Points;
    float m_FallbackScreenDPI = 96.0f;
    float m_DefaultSpriteDPI = 96.0f;
    float m_DynamicPixelsPerUnit = 1.0f;
    // Run time only.
    Ref<Canvas> m_Canvas;
    float m_PrevScaleFactor = 1.0f;
    float m_PrevReferencePixelsPerUnit = 100.0f;

    // Plain reads and writes; a write shows at the next Update.
    ScaleMode get_uiScaleMode() const { return m_UiScaleMode; }
    void set_uiScaleMode(ScaleMode value) { m_UiScaleMode = value; }
    float get_referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float get_scaleFactor() const { return m_ScaleFactor; }
    void set_scaleFactor(float value) { m_ScaleFactor = value; }
    Vector2 get_referenceResolution() const { return m_ReferenceResolution; }
    void set_referenceResolution(Vector2 value) { m_ReferenceResolution = value; }
    ScreenMatchMode get_screenMatchMode() const { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
    float get_matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    Unit get_physicalUnit() const { return m_PhysicalUnit; }
    void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
    float get_fallbackScreenDPI() const { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float get_defaultSpriteDPI() const { return m_DefaultSpriteDPI; }
    void set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = value; }
    float get_dynamicPixelsPerUnit() const { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable();
    void OnDisable();
    void Update() { Handle(); }
    // Nothing without a live root canvas; then the world-space rule or the scale mode's.
    void Handle();
    void HandleWorldCanvas();
    void HandleConstantPixelSize();
    void HandleScaleWithScreenSize();
    void HandleConstantPhysicalSize();

    static void RegisterManagedClass();

private:
    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float referencePixelsPerUnit);
};
void RegisterManagedClass(CanvasScaler::ScaleMode*);
void RegisterManagedClass(CanvasScaler::ScreenMatchMode*);
void RegisterManagedClass(CanvasScaler::Unit*);
} // namespace UI
} // namespace OrvexEngine
