/*
 * Implements intrusive reference counting and labels for Metal objects, plus a process-wide count
 * of live ones. An object starts with one reference, and the Release that takes the count from 1
 * to 0 deletes it.
 */
#include "Platform/Metal/Object.h"

#include <cassert>

namespace Metal
{
namespace
{
std::atomic<int> s_LiveObjects{0};
}

Object::Object()
{
    s_LiveObjects.fetch_add(1, std::memory_order_relaxed);
}

Object::~Object()
{
    s_LiveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void Retain(Object* object)
{
    if (object != nullptr)
        object->m_RetainCount.fetch_add(1, std::memory_order_relaxed);
}

void Release(Object* object)
{
    if (object == nullptr)
        return;
    // fetch_sub returns the old count, so 1 means this was the last reference. Acquire-release
    // ordering makes other threads' earlier writes visible before the delete.
    const int before = object->m_RetainCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "Metal object released more often than retained");
    if (before == 1)
        delete object;
}

int GetRetainCount(const Object* object)
{
    return object != nullptr ? object->m_RetainCount.load(std::memory_order_relaxed) : 0;
}

void SetLabel(Object* object, const char* label)
{
    if (object != nullptr)
        object->m_Label = label != nullptr ? label : "";
}

const char* GetLabel(const Object* object)
{
    if (object == nullptr || object->m_Label.empty())
        return nullptr;
    // Points into the object's own string, so it is good only until the label changes or the
    // object dies.
    return object->m_Label.c_str();
}

int GetLiveObjectCount()
{
    return s_LiveObjects.load(std::memory_order_relaxed);
}
} // namespace Metal
