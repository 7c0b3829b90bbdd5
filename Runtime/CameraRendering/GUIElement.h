#pragma once
// GUIElement (class 133): the abstract base of the screen elements a camera's GUI layer draws after
// the scene (GUIText, GUITexture). While enabled on an active game object an element is queued
// into the GUI layer's registry, which applies the queue at the start of each GUI layer render.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

class GUIElement : public Behaviour
{
    ORVEX_OBJECT_CLASS(GUIElement, Behaviour, 133, true)
public:
    GUIElement(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GUIElement() override;

    // Queue an add or a remove of the element's instance ID in the registry.
    void AddToManager() override;
    void RemoveFromManager() override;
    // Draws the element for a camera whose pixel rectangle is `cameraRect`.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The pixels the element covers for a camera whose pixel rectangle is `cameraRect`, relative
    // to that rectangle's origin, y upwards.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // Left and bottom edges inside, right and top edges outside.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
};
