#include "Runtime/CameraRendering/GUIElement.h"

#include "Runtime/CameraRendering/GUILayer.h"
#include "Runtime/ObjectModel/EngineClassTable.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(GUIElement)

namespace
{
const bool s_GUIElementProvided = []
{
    ProvideEngineClassRegistration(
        ClassRegistration{GUIElement::kClassID, &GUIElement::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

// Behaviour's enabled flag starts set, which is what a GUI element needs.
GUIElement::GUIElement(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUIElement::~GUIElement() = default;

void GUIElement::AddToManager()
{
    if (GUIElementRegistry* registry = GetGUIElementRegistry())
        registry->QueueChange(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    if (GUIElementRegistry* registry = GetGUIElementRegistry())
        registry->QueueChange(false, GetInstanceID());
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}
