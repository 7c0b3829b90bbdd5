#pragma once
// FixedJoint (class ID 138): welds the body to its connected body or the world (a kit fixed
// joint). Its anchors and axis are not serialized.

#include "Runtime/Physics3DGlue/Joint.h"

class FixedJoint : public Joint
{
    ORVEX_OBJECT_CLASS(FixedJoint, Joint, 138, false)
    ORVEX_DECLARE_TRANSFER
public:
    FixedJoint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~FixedJoint() override;
    void Reset() override;
    void Create() override;
};
