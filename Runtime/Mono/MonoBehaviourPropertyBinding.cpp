/*
 * Maps a behaviour's enabled flag to and from a float so that a value curve can drive it;
 * reference curves are refused at binding, which leaves the two reference operations empty.
 */
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include "Runtime/ObjectModel/Behaviour.h"

#include <cstring>

float MonoBehaviourPropertyBinding::GetFloatValue(const Behaviour& behaviour) const
{
    return behaviour.GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(Behaviour& behaviour, float value) const
{
    // A value of 0.5 or -1 enables, while 0.0005 still counts as off.
    behaviour.SetEnabled(value > 0.001f || value < -0.001f);
}

void MonoBehaviourPropertyBinding::SetPPtrValue(Behaviour&, int) const {}

int MonoBehaviourPropertyBinding::GetPPtrValue(const Behaviour&) const
{
    return 0;
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const char* attribute, bool pptrCurve) const
{
    return !pptrCurve && attribute != nullptr && std::strcmp(attribute, "m_Enabled") == 0;
}

int MonoBehaviourPropertyBinding::GetValueType() const
{
    return kBoolValueType;
}
