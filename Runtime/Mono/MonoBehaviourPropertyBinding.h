#pragma once
// Lets an animation curve drive a script behaviour's enabled flag. One instance per process; the
// script behaviour's class set-up registers it with the animation module (class 114, binding
// type 24) when that module is present, and its clean-up frees it. The operations are those of
// the animation module's curve bindings, in their order.

class Behaviour;

class MonoBehaviourPropertyBinding
{
public:
    static constexpr int kBindingType = 24;
    // The type code of a bool value.
    static constexpr int kBoolValueType = 100001;

    virtual ~MonoBehaviourPropertyBinding() = default;

    // 1 when enabled, else 0.
    virtual float GetFloatValue(const Behaviour& behaviour) const;
    // Enabled unless the value is within 0.001 of zero.
    virtual void SetFloatValue(Behaviour& behaviour, float value) const;
    // The enabled flag holds no reference: these do nothing and answer 0.
    virtual void SetPPtrValue(Behaviour& behaviour, int instanceID) const;
    virtual int GetPPtrValue(const Behaviour& behaviour) const;
    // Only "m_Enabled", and only by a value curve, binds.
    virtual bool GenerateBinding(const char* attribute, bool pptrCurve) const;
    virtual int GetValueType() const;
};
