#pragma once
// The base of every object of the Metal layer: a reference count and a label.
//
// Conventions of the whole layer:
// - A function named New... (and NewObject) hands the caller one reference; Release gives it back.
//   Every other function returns a pointer the caller does not own.
// - Objects are opaque and reached only through free functions; each of them accepts a null object
//   and then does nothing and answers zero (null, 0, false), as messages to nil do.
// - Descriptors (Descriptors.h) are the exception: plain records whose fields the caller fills.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Metal
{
class Object
{
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

protected:
    virtual ~Object();

private:
    friend void Retain(Object*);
    friend void Release(Object*);
    friend int GetRetainCount(const Object*);
    friend void SetLabel(Object*, const char*);
    friend const char* GetLabel(const Object*);

    std::atomic<int> m_RetainCount{1};
    std::string m_Label;
};

void Retain(Object* object);
// The last release destroys the object (on whichever thread releases it).
void Release(Object* object);
int GetRetainCount(const Object* object);

// Labels name objects in validation messages; null clears the label.
void SetLabel(Object* object, const char* label);
// Null when the object has no label.
const char* GetLabel(const Object* object);

// Objects of the layer alive in the process, for leak checks in tests.
int GetLiveObjectCount();

// The objects, opaque (their functions are in Device.h and CommandBuffer.h); each derives from
// Object so that Retain, Release and the labels take it.
class Device : public Object
{
protected:
    Device() = default;
};
class CommandQueue : public Object
{
protected:
    CommandQueue() = default;
};
class CommandBuffer : public Object
{
protected:
    CommandBuffer() = default;
};
class CommandEncoder : public Object
{
protected:
    CommandEncoder() = default;
};
class RenderCommandEncoder : public CommandEncoder
{
protected:
    RenderCommandEncoder() = default;
};
class BlitCommandEncoder : public CommandEncoder
{
protected:
    BlitCommandEncoder() = default;
};
class Buffer : public Object
{
protected:
    Buffer() = default;
};
class Texture : public Object
{
protected:
    Texture() = default;
};
class Drawable : public Object
{
protected:
    Drawable() = default;
};
class SamplerState : public Object
{
protected:
    SamplerState() = default;
};
class DepthStencilState : public Object
{
protected:
    DepthStencilState() = default;
};
class RenderPipelineState : public Object
{
protected:
    RenderPipelineState() = default;
};
class Library : public Object
{
protected:
    Library() = default;
};
class Function : public Object
{
protected:
    Function() = default;
};
class Error : public Object
{
protected:
    Error() = default;
};

// A strong reference: retains what it is given, releases it when overwritten or destroyed.
template <class T>
class Ref
{
public:
    Ref() = default;
    // Takes an extra reference (the caller keeps its own).
    explicit Ref(T* object) : m_Object(object) { Retain(m_Object); }
    Ref(const Ref& other) : m_Object(other.m_Object) { Retain(m_Object); }
    Ref(Ref&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
    ~Ref() { Release(m_Object); }
    Ref& operator=(const Ref& other)
    {
        Reset(other.m_Object);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other)
        {
            Release(m_Object);
            m_Object = other.m_Object;
            other.m_Object = nullptr;
        }
        return *this;
    }
    // Retains the new object before releasing the old one.
    void Reset(T* object = nullptr)
    {
        Retain(object);
        Release(m_Object);
        m_Object = object;
    }
    // Takes over a reference the caller owns (the result of a New... function).
    static Ref Adopt(T* object)
    {
        Ref ref;
        ref.m_Object = object;
        return ref;
    }
    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    T* m_Object = nullptr;
};
} // namespace Metal
