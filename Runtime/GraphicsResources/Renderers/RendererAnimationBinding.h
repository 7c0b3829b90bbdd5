#pragma once
// The two custom curve bindings through which animation clips drive renderers: object curves
// "m_Materials.Array.data[N]" swap the material of slot N, float curves "material.<property>"
// (optionally ".x" to ".w" or ".r" to ".a") animate shader values. Animated values go into the
// renderer's own property block, never into the shared materials, so every renderer animates on
// its own. Both objects are stateless; the Renderer class registers them with the animation
// module for class 25 (types 21 and 22) when that module is present.

#include "Runtime/ObjectModel/AnimationModuleInterface.h"

#include <cstdint>

// Material-property attribute word: bits 0-27 the property (the name hash after GenerateBinding,
// the property id after BindValue), 28-29 the component (x/r .. w/a), 30-31 the kind.
enum RendererMaterialBindingKind : uint32_t
{
    kMaterialBindingVector = 0,
    kMaterialBindingColor = 1,
    kMaterialBindingFloat = 2,
};
constexpr uint32_t kMaterialBindingPropertyMask = 0x0FFFFFFFu;
constexpr int kMaterialBindingComponentShift = 28;
constexpr int kMaterialBindingKindShift = 30;

constexpr int kRendererSlotBindingType = 21;
constexpr int kRendererMaterialBindingType = 22;

class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override;
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bind) const override;
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override;
    std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const override;
    std::string CurveAttributeToSerializedPath(const BoundCurve& bind) const override;
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override;
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bind) const override;
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override;
    std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const override;
    std::string CurveAttributeToSerializedPath(const BoundCurve& bind) const override;
};

// The Renderer class's animation callback: creates both bindings and registers them when the
// animation module exists (nothing otherwise). Clean-up frees them.
void RegisterRendererAnimationBindings();
void CleanupRendererAnimationBindings();
