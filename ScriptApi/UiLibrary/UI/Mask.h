#pragma once
// Mask: clips the maskable graphics below its object to the shape of the graphic on its object.
// While active it flags that graphic's canvas renderer as a mask (the canvas then writes the
// stencil around it), draws the graphic through a colour-mask copy of its material (hidden when
// showMaskGraphic is off: the stencil is still written), rejects pointer hits outside its rect and
// tells the maskable graphics below it that the mask state changed. A mask without a graphic
// clips nothing.

#include "ScriptApi/Camera.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"
#include "ScriptApi/Vector2.h"

namespace OrvexEngine
{
namespace UI
{
struct Graphic;

struct Mask : EventSystems::UIBehaviour
{
    bool m_ShowMaskGraphic = true;
    // The colour-mask copy of the graphic's material, owned here (hidden, not saved).
    Ref<Material> m_RenderMaterial;
    Ref<Graphic> m_Graphic;
    Ref<RectTransform> m_RectTransform;

    bool get_showMaskGraphic() const { return m_ShowMaskGraphic; }
    // A change dirties the graphic's material.
    void set_showMaskGraphic(bool value);
    // The graphic on the same object, looked up again while absent.
    Ref<Graphic> get_graphic();
    // Looked up once.
    Ref<RectTransform> get_rectTransform();

    // Active and a graphic on the object.
    bool MaskEnabled();
    void OnSiblingGraphicEnabledDisabled();
    // Inside the mask's rect as the camera sees it.
    bool IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera);
    // A new colour-mask copy of the base at each call (the previous one destroyed); the base
    // itself while the mask is not active.
    Ref<Material> GetModifiedMaterial(Ref<Material> baseMaterial);

    void OnEnable();
    void OnDisable();

protected:
    void NotifyMaskStateChanged();
    void ClearCachedMaterial();

public:
    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
