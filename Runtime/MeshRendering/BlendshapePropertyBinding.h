#pragma once
// Animation curves of blend-shape weights ("blendShape." + channel name) on skinned mesh renderers:
// the name hashes to the attribute (CRC-32), binding maps it to the renderer's mesh channel, and
// evaluation reads and writes the renderer's weights. Stateless.

#include "Runtime/ObjectModel/AnimationModuleInterface.h"

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override;
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bind) const override;
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                         GenericBinding& outBinding) const override;
    // -1 when the target has no mesh or its mesh no channel of that hash.
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override;
    std::string SerializedPropertyPathToCurveAttribute(Object& target,
                                                       const char* propertyPath) const override;
    std::string CurveAttributeToSerializedPath(const BoundCurve& bind) const override;
};
