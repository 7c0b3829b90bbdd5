#include "ScriptApi/InternalCallSlot.h"

InternalCallSlotBase::InternalCallSlotBase(const char* text, const InternalCallSignature* signature)
    : m_Text(text), m_Signature(signature), m_Next(s_First)
{
    s_First = this;
}

InternalCallFunction InternalCallSlotBase::Resolve()
{
    // Raises when the name is missing or typed otherwise; never stores null.
    InternalCallFunction f = ResolveInternalCallWithSignature(m_Text, m_Signature);
    m_Function.store(f, std::memory_order_release);
    return f;
}
