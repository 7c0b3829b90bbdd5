#pragma once
// The one registration point of a managed class: ClassBuilder<T> declares the class record of the
// C++ type T with every field (static and private ones too; the serializer selects) and every
// method with its invoker, which is generated from the member function pointer.
//
//   struct Player : WrapperObject { float m_Speed; StringObject* m_Name; void Update(); };
//   void Player::RegisterManagedClass()
//   {
//       ClassBuilder<Player>("Assembly-CSharp.dll", "", "Player", ClassOf<MonoBehaviourObject>())
//           .Field("m_Speed", &Player::m_Speed).Field("m_Name", &Player::m_Name, kFieldPrivate)
//           .Method<&Player::Update>("Update").Done();
//   }
//
// ClassOf<T>() calls T::RegisterManagedClass() (or a free RegisterManagedClass(T*) found by
// argument lookup, for enums and foreign types) the first time and returns the record.
// Registration happens on the main thread, before other threads use the class.
//
// C++ types map to managed ones: arithmetic types to the class library's primitives, a pointer
// to a type derived from ObjectHeader to a reference of its class, Array<E> to E[], List<E> to
// List`1; a pointer or lvalue reference to a value (or P** for a reference) is passed by reference.

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace Managed
{
struct DelegateObject;

template <typename T>
struct ManagedClassSlot
{
    static inline ClassRecord* s_Record = nullptr;
};

namespace Detail
{
template <typename T>
constexpr bool kIsReference = std::is_pointer_v<T> &&
                              std::is_base_of_v<ObjectHeader, std::remove_cv_t<std::remove_pointer_t<T>>>;

// A reference wrapper (a struct of one managed pointer naming its target as ManagedRefTarget)
// stands for a reference of its target's class.
template <typename T, typename = void>
struct IsRefView : std::false_type {};
template <typename T>
struct IsRefView<T, std::void_t<typename T::ManagedRefTarget>> : std::true_type {};

template <typename T, typename = void>
struct IsArrayView : std::false_type {};
template <typename T>
struct IsArrayView<T, std::void_t<typename T::ArrayElementType>> : std::true_type {};
template <typename T, typename = void>
struct IsArray2View : std::false_type {};
template <typename T>
struct IsArray2View<T, std::void_t<typename T::Array2ElementType>> : std::true_type {};
template <typename T, typename = void>
struct IsListView : std::false_type {};
template <typename T>
struct IsListView<T, std::void_t<typename T::ListElementType>> : std::true_type {};

ClassRecord* ClassBegin(const char* imageName, const char* nameSpace, const char* name, ClassRecord* parent,
                        ClassKind kind, uint32_t flags, int32_t instanceSize, int32_t valueSize);
FieldRecord* AddField(ClassRecord* klass, const char* name, TypeRecord* type, int32_t offset, uint16_t flags,
                      void* staticAddress, std::initializer_list<ClassRecord*> attributes,
                      std::initializer_list<const char*> formerNames);
MethodRecord* AddMethod(ClassRecord* klass, const char* name, uint16_t flags, InvokerFunction invoker);
void ClassEnd(ClassRecord* klass, void (*finalizer)(ObjectHeader*));
// To be called after a class's parent or interfaces change outside ClassBegin and ClassEnd: the
// remembered subclass answers are dropped.
void ClassGraphChanged();
} // namespace Detail

template <typename T>
ClassRecord* ClassOf();

// Element class of a C++ element type: P* gives P's class, a value its own.
template <typename E>
ClassRecord* ElementClassOf()
{
    if constexpr (std::is_pointer_v<E>)
        return ClassOf<std::remove_cv_t<std::remove_pointer_t<E>>>();
    else if constexpr (Detail::IsRefView<E>::value)
        return ClassOf<typename E::ManagedRefTarget>();
    else
        return ClassOf<E>();
}

template <typename T>
ClassRecord* ClassOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_void_v<U>) return Corlib().m_Void;
    else if constexpr (std::is_same_v<U, bool>) return Corlib().m_Boolean;
    else if constexpr (std::is_same_v<U, char16_t>) return Corlib().m_Char;
    else if constexpr (std::is_same_v<U, int8_t> || std::is_same_v<U, char>) return Corlib().m_SByte;
    else if constexpr (std::is_same_v<U, uint8_t>) return Corlib().m_Byte;
    else if constexpr (std::is_same_v<U, int16_t>) return Corlib().m_Int16;
    else if constexpr (std::is_same_v<U, uint16_t>) return Corlib().m_UInt16;
    else if constexpr (std::is_same_v<U, int32_t>) return Corlib().m_Int32;
    else if constexpr (std::is_same_v<U, uint32_t>) return Corlib().m_UInt32;
    else if constexpr (std::is_integral_v<U> && std::is_signed_v<U> && sizeof(U) == 8) return Corlib().m_Int64;
    else if constexpr (std::is_integral_v<U> && std::is_unsigned_v<U> && sizeof(U) == 8) return Corlib().m_UInt64;
    else if constexpr (std::is_same_v<U, float>) return Corlib().m_Single;
    else if constexpr (std::is_same_v<U, double>) return Corlib().m_Double;
    else if constexpr (std::is_same_v<U, void*>) return Corlib().m_IntPtr;
    else if constexpr (std::is_same_v<U, ObjectHeader>) return Corlib().m_Object;
    else if constexpr (std::is_same_v<U, StringObject>) return Corlib().m_String;
    else if constexpr (std::is_same_v<U, ExceptionObject>) return Corlib().m_Exception;
    else if constexpr (std::is_same_v<U, ArrayObject>) return Corlib().m_Array;
    else if constexpr (std::is_same_v<U, DelegateObject>) return Corlib().m_MulticastDelegate;
    else if constexpr (Detail::IsArrayView<U>::value)
        return ArrayClassOf(ElementClassOf<typename U::ArrayElementType>());
    else if constexpr (Detail::IsArray2View<U>::value)
        return Array2ClassOf(ElementClassOf<typename U::Array2ElementType>());
    else if constexpr (Detail::IsListView<U>::value)
        return ListClassOf(ElementClassOf<typename U::ListElementType>());
    else if constexpr (Detail::IsRefView<U>::value)
        return ClassOf<typename U::ManagedRefTarget>();
    else
    {
        if (!ManagedClassSlot<U>::s_Record)
        {
            if constexpr (requires { U::RegisterManagedClass(); })
                U::RegisterManagedClass();
            else
                RegisterManagedClass(static_cast<U*>(nullptr));
        }
        return ManagedClassSlot<U>::s_Record;
    }
}

// The type record of a C++ field, parameter or return type.
template <typename T>
TypeRecord* TypeOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_void_v<U>)
        return &Corlib().m_Void->m_Type;
    else if constexpr (std::is_lvalue_reference_v<U>)
    {
        using V = std::remove_reference_t<U>;
        if constexpr (std::is_const_v<V>)
            return TypeOf<std::remove_cv_t<V>>(); // a const reference is a by-value parameter
        else
            return &ClassOf<std::remove_cv_t<V>>()->m_ByRefType;
    }
    else if constexpr (Detail::kIsReference<U>)
        return &ClassOf<std::remove_cv_t<std::remove_pointer_t<U>>>()->m_Type;
    else if constexpr (Detail::IsRefView<U>::value)
        return &ClassOf<typename U::ManagedRefTarget>()->m_Type;
    else if constexpr (std::is_same_v<U, void*> || std::is_same_v<U, const void*>)
        return &Corlib().m_IntPtr->m_Type;
    else if constexpr (std::is_pointer_v<U>)
    {
        using V = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (Detail::kIsReference<V>)
            return &ClassOf<std::remove_cv_t<std::remove_pointer_t<V>>>()->m_ByRefType;
        else
            return &ClassOf<V>()->m_ByRefType;
    }
    else
        return &ClassOf<U>()->m_Type;
}

namespace Detail
{
// Slot `p` of the argument-pointer array as a parameter of type A.
template <typename A>
A ArgFrom(void* p)
{
    using U = std::remove_cv_t<A>;
    static_assert(!(std::is_lvalue_reference_v<A> && IsRefView<std::remove_cvref_t<A>>::value),
                  "a reference wrapper parameter is taken by value");
    if constexpr (std::is_lvalue_reference_v<A>)
        return *static_cast<std::remove_reference_t<A>*>(p);
    else if constexpr (IsRefView<U>::value)
        return U(static_cast<typename U::ManagedRefTarget*>(static_cast<ObjectHeader*>(p)));
    else if constexpr (std::is_same_v<U, void*> || std::is_same_v<U, const void*>)
        return *static_cast<void**>(p); // IntPtr by value
    else if constexpr (std::is_pointer_v<U>)
        return reinterpret_cast<A>(p);
    else
        return *static_cast<U*>(p);
}

template <typename R>
ObjectHeader* ResultOf(R&& r)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (kIsReference<U>)
        return static_cast<ObjectHeader*>(r);
    else if constexpr (IsRefView<U>::value)
        return static_cast<ObjectHeader*>(r.Get());
    else
    {
        U value = r;
        return Box(ClassOf<U>(), &value);
    }
}

template <auto F, typename Sig = decltype(F)>
struct Thunk;

template <auto F, typename R, typename... A>
struct ThunkStatic
{
    static constexpr bool kStatic = true;
    static ObjectHeader* Invoke(const MethodRecord&, ObjectHeader*, [[maybe_unused]] void** args)
    {
        return Do(args, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static ObjectHeader* Do([[maybe_unused]] void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            F(ArgFrom<A>(args[I])...);
            return nullptr;
        }
        else
            return ResultOf<R>(F(ArgFrom<A>(args[I])...));
    }
    static void Describe(MethodRecord& m)
    {
        m.m_ReturnType = TypeOf<R>();
        (m.m_ParamTypes.push_back(TypeOf<A>()), ...);
    }
};

template <auto F, typename R, typename C, typename... A>
struct ThunkMember
{
    static constexpr bool kStatic = false;
    static ObjectHeader* Invoke(const MethodRecord&, ObjectHeader* target, [[maybe_unused]] void** args)
    {
        // A value type's instance method runs on the value inside its box.
        if constexpr (std::is_base_of_v<ObjectHeader, std::remove_cv_t<C>>)
            return Do(static_cast<C*>(target), args, std::index_sequence_for<A...>{});
        else
            return Do(static_cast<C*>(Unbox(target)), args, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static ObjectHeader* Do(C* self, [[maybe_unused]] void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            (self->*F)(ArgFrom<A>(args[I])...);
            return nullptr;
        }
        else
            return ResultOf<R>((self->*F)(ArgFrom<A>(args[I])...));
    }
    static void Describe(MethodRecord& m)
    {
        m.m_ReturnType = TypeOf<R>();
        (m.m_ParamTypes.push_back(TypeOf<A>()), ...);
    }
};

template <auto F, typename R, typename... A>
struct Thunk<F, R (*)(A...)> : ThunkStatic<F, R, A...> {};
template <auto F, typename R, typename... A>
struct Thunk<F, R (*)(A...) noexcept> : ThunkStatic<F, R, A...> {};
template <auto F, typename R, typename C, typename... A>
struct Thunk<F, R (C::*)(A...)> : ThunkMember<F, R, C, A...> {};
template <auto F, typename R, typename C, typename... A>
struct Thunk<F, R (C::*)(A...) const> : ThunkMember<F, R, const C, A...> {};
template <auto F, typename R, typename C, typename... A>
struct Thunk<F, R (C::*)(A...) noexcept> : ThunkMember<F, R, C, A...> {};

template <typename T, typename F>
int32_t MemberOffset(F T::*member)
{
    alignas(T) unsigned char storage[sizeof(T)];
    T* p = reinterpret_cast<T*>(storage);
    return static_cast<int32_t>(reinterpret_cast<unsigned char*>(&(p->*member)) - storage);
}
} // namespace Detail

// The invoker generated for the function or member function F.
template <auto F>
constexpr InvokerFunction InvokerFor()
{
    return &Detail::Thunk<F>::Invoke;
}

template <typename T>
class ClassBuilder
{
public:
    // `parent` null: System.Object for a class deriving from ObjectHeader, System.ValueType for a
    // struct, System.Enum for an enum.
    ClassBuilder(const char* imageName, const char* nameSpace, const char* name, ClassRecord* parent = nullptr,
                 uint32_t flags = kTypeAttrPublic)
    {
        ClassKind kind;
        int32_t instanceSize, valueSize;
        if constexpr (std::is_enum_v<T>)
        {
            kind = ClassKind::Enum;
            instanceSize = static_cast<int32_t>(kObjectHeaderSize + sizeof(T));
            valueSize = sizeof(T);
            if (!parent) parent = Corlib().m_Enum;
        }
        else if constexpr (std::is_base_of_v<ObjectHeader, T>)
        {
            kind = (flags & kTypeAttrInterface) ? ClassKind::Interface : ClassKind::Class;
            instanceSize = sizeof(T);
            valueSize = kReferenceSize;
            if (!parent && kind == ClassKind::Class) parent = Corlib().m_Object;
        }
        else
        {
            kind = ClassKind::ValueType;
            instanceSize = static_cast<int32_t>(kObjectHeaderSize + sizeof(T));
            valueSize = sizeof(T);
            if (!parent) parent = Corlib().m_ValueType;
        }
        m_Class = Detail::ClassBegin(imageName, nameSpace, name, parent, kind, flags, instanceSize, valueSize);
        ManagedClassSlot<T>::s_Record = m_Class;
        if constexpr (std::is_enum_v<T>)
        {
            m_Class->m_ElementClass = ClassOf<std::underlying_type_t<T>>();
            Detail::AddField(m_Class, "value__", TypeOf<std::underlying_type_t<T>>(), kObjectHeaderSize,
                             kFieldPublic, nullptr, {}, {});
        }
        if constexpr (std::is_base_of_v<ObjectHeader, T> && std::is_default_constructible_v<T>)
        {
            if (kind == ClassKind::Class)
                Detail::AddMethod(m_Class, ".ctor", kMethodPublic, &Construct)->m_ReturnType = &Corlib().m_Void->m_Type;
        }
    }

    // An instance field (public unless flags say otherwise).
    template <typename F, typename Owner>
    ClassBuilder& Field(const char* name, F Owner::*member, uint16_t flags = kFieldPublic,
                        std::initializer_list<ClassRecord*> attributes = {},
                        std::initializer_list<const char*> formerNames = {})
    {
        int32_t offset = Detail::MemberOffset<T, F>(member);
        if constexpr (!std::is_base_of_v<ObjectHeader, T>)
            offset += static_cast<int32_t>(kObjectHeaderSize);
        Detail::AddField(m_Class, name, TypeOf<F>(), offset, flags, nullptr, attributes, formerNames);
        return *this;
    }

    // A static field; its storage (a static data member or global) is scanned by the collector.
    template <typename F>
    ClassBuilder& StaticField(const char* name, F* address, uint16_t flags = kFieldPublic,
                              std::initializer_list<ClassRecord*> attributes = {})
    {
        Detail::AddField(m_Class, name, TypeOf<F>(), 0, static_cast<uint16_t>(flags | kFieldStatic), address,
                         attributes, {});
        return *this;
    }

    // A method; F is a member function of T (an instance method) or a free/static function (a
    // static method).
    template <auto F>
    ClassBuilder& Method(const char* name, uint16_t flags = kMethodPublic,
                         std::initializer_list<ClassRecord*> attributes = {})
    {
        using Th = Detail::Thunk<F>;
        if (Th::kStatic) flags = static_cast<uint16_t>(flags | kMethodStatic);
        MethodRecord* m = Detail::AddMethod(m_Class, name, flags, &Th::Invoke);
        Th::Describe(*m);
        m->m_Attributes.assign(attributes.begin(), attributes.end());
        return *this;
    }

    // A method declared without a body here (abstract, or a generic definition).
    ClassBuilder& MethodDeclaration(const char* name, uint16_t flags, bool genericDefinition,
                                    std::initializer_list<TypeRecord*> parameters, TypeRecord* returnType)
    {
        MethodRecord* m = Detail::AddMethod(m_Class, name, flags, nullptr);
        m->m_IsGenericDefinition = genericDefinition;
        m->m_ParamTypes.assign(parameters.begin(), parameters.end());
        m->m_ReturnType = returnType;
        return *this;
    }

    ClassBuilder& Interface(ClassRecord* interfaceClass)
    {
        m_Class->m_Interfaces.push_back(interfaceClass);
        Detail::ClassGraphChanged();
        return *this;
    }
    ClassBuilder& Attribute(ClassRecord* attribute)
    {
        m_Class->m_Attributes.push_back(attribute);
        return *this;
    }

    // Ends the declaration: reference map, finalizer (a type with a non-trivial destructor gets
    // one that runs it), entry in its image.
    ClassRecord* Done()
    {
        void (*finalizer)(ObjectHeader*) = nullptr;
        if constexpr (std::is_base_of_v<ObjectHeader, T> && !std::is_trivially_destructible_v<T>)
            finalizer = &Destroy;
        Detail::ClassEnd(m_Class, finalizer);
        return m_Class;
    }

    ClassRecord* Record() const { return m_Class; }

private:
    // The managed ".ctor": runs T's default member initialisation over the zeroed instance.
    static ObjectHeader* Construct(const MethodRecord&, ObjectHeader* target, void**)
    {
        if constexpr (std::is_base_of_v<ObjectHeader, T> && std::is_default_constructible_v<T>)
        {
            ObjectHeader header = *target;
            new (target) T;
            *target = header;
        }
        return nullptr;
    }
    static void Destroy(ObjectHeader* o)
    {
        if constexpr (std::is_base_of_v<ObjectHeader, T>)
            static_cast<T*>(o)->~T();
    }

    ClassRecord* m_Class;
};
} // namespace Managed
