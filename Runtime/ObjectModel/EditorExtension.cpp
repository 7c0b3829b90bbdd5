/*
 * Implements EditorExtension's class registration and passes construction straight on to Object.
 */
#include "Runtime/ObjectModel/EditorExtension.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(EditorExtension)

EditorExtension::EditorExtension(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}

EditorExtension::~EditorExtension() = default;
