#include "Platform/UIKit/ObjectClass.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace UIKit
{
namespace
{
// Made on first use: class records are function-local statics made in any order.
std::vector<ObjectClass*>& AllClasses()
{
    static auto* s_Classes = new std::vector<ObjectClass*>;
    return *s_Classes;
}

const char* const kSelectorNames[] = {
    "layerClass",
    "willRotateToInterfaceOrientation:duration:",
    "didRotateFromInterfaceOrientation:",
    "viewWillTransitionToSize:withTransitionCoordinator:",
};
static_assert(sizeof(kSelectorNames) / sizeof(kSelectorNames[0]) == size_t(Selector::kCount));

int Index(Selector selector)
{
    const int index = int(selector);
    assert(index >= 0 && index < int(Selector::kCount));
    return index;
}
} // namespace

const char* SelectorName(Selector selector)
{
    return kSelectorNames[Index(selector)];
}

ObjectClass::ObjectClass(const char* name, ObjectClass* superclass) : m_Name(name), m_Superclass(superclass)
{
    assert(name != nullptr);
    AllClasses().push_back(this);
}

ObjectClass::~ObjectClass()
{
    auto& all = AllClasses();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool ObjectClass::IsSubclassOf(const ObjectClass& other) const
{
    for (const ObjectClass* c = this; c != nullptr; c = c->m_Superclass)
        if (c == &other)
            return true;
    return false;
}

MethodImplementation ObjectClass::OwnMethod(Selector selector) const
{
    return m_Slots[Index(selector)].m_Implementation;
}

const ObjectClass::Slot* ObjectClass::FindSlot(Selector selector) const
{
    const int index = Index(selector);
    for (const ObjectClass* c = this; c != nullptr; c = c->m_Superclass)
        if (c->m_Slots[index].m_Implementation != nullptr)
            return &c->m_Slots[index];
    return nullptr;
}

MethodImplementation ObjectClass::FindMethod(Selector selector) const
{
    const Slot* slot = FindSlot(selector);
    return slot != nullptr ? slot->m_Implementation : nullptr;
}

const char* ObjectClass::FindTypeEncoding(Selector selector) const
{
    const Slot* slot = FindSlot(selector);
    return slot != nullptr ? slot->m_TypeEncoding : nullptr;
}

void ObjectClass::SetOwnMethod(Selector selector, MethodImplementation implementation,
                               const char* typeEncoding)
{
    Slot& slot = m_Slots[Index(selector)];
    slot.m_Implementation = implementation;
    slot.m_TypeEncoding = implementation != nullptr ? typeEncoding : nullptr;
}

void ObjectClass::RemoveOwnMethod(Selector selector)
{
    m_Slots[Index(selector)] = Slot();
}

ObjectClass* ObjectClass::Find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (ObjectClass* c : AllClasses())
        if (strcmp(c->m_Name, name) == 0)
            return c;
    return nullptr;
}
} // namespace UIKit
