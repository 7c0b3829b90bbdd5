#pragma once
// The first concrete class under Object (class ID 18); no fields of its own.

#include "Runtime/ObjectModel/Object.h"

class EditorExtension : public Object
{
    ORVEX_OBJECT_CLASS(EditorExtension, Object, 18, false)
public:
    EditorExtension(MemLabelIdentifier label, ObjectCreationMode mode);
    ~EditorExtension() override;
};
