#pragma once
// An object with a name (class ID 130, abstract): assets and most things a file stores by name.

#include "Runtime/ObjectModel/ConstantString.h"
#include "Runtime/ObjectModel/EditorExtension.h"

class NamedObject : public EditorExtension
{
    ORVEX_OBJECT_CLASS(NamedObject, EditorExtension, 130, true)
    ORVEX_DECLARE_TRANSFER
public:
    NamedObject(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // No change when the text is the current one; otherwise a copy with the object's own label.
    void SetName(const char* name) override;

private:
    ConstantString m_Name;
};
