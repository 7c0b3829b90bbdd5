#include "Runtime/CameraRendering/GUIElement.h"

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

void GUIElement::AddToManager() {}

void GUIElement::RemoveFromManager() {}
