#pragma once
// GUIElement (class 133): the abstract base of the screen elements a camera's GUI layer draws after
// the scene (GUIText). Its least form: enabled at construction and the four operations the GUI
// layer calls; the GUI manager that registers enabled elements, the layer's drawing walk and its
// hit test come with the legacy overlays.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Rect.h"

class GUIElement : public Behaviour
{
    ORVEX_OBJECT_CLASS(GUIElement, Behaviour, 133, true)
public:
    GUIElement(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GUIElement() override;

    // Joining and leaving the GUI manager (nothing to join until it exists).
    void AddToManager() override;
    void RemoveFromManager() override;
    // Draws the element for a camera whose pixel rectangle is `cameraRect`.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The pixels the element covers, for the hit test.
    virtual Rectf GetScreenRect() = 0;
};
