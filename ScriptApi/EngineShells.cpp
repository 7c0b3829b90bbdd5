// Shells of the engine assembly's classes that the engine looks up at load but that nothing runs
// yet: names, bases, the fields of the simple value types, and method signatures without bodies
// (calling one raises System.MissingMethodException). Their own classes replace each shell in place.
// The script serializer's view of the native GUI style record is kept here, beside the style
// classes' registration (GUIStyle.h, GUISkin.h).

#include "Internal/EngineShells.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptNativeRecords.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/BoneWeight.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/Gizmos.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUILayout.h"
#include "ScriptApi/GUILayoutEntry.h"
#include "ScriptApi/GUILayoutOption.h"
#include "ScriptApi/GUILayoutUtility.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/OrvexString.h"
#include "ScriptApi/Particle.h"
#include "ScriptApi/Plane.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/SphericalHarmonicsL2.h"
#include "ScriptApi/TextEditor.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/TrackedReference.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"
#include "ScriptApi/SendMouseEvents.h"
#include "ScriptApi/SocialPlatforms/GameCenterPlatform.h"

#include <cstdint>

namespace OrvexEngine
{
namespace
{
using Managed::ClassBuilder;
using Managed::ClassOf;
using Managed::ClassRecord;
using Managed::Corlib;
using Managed::TypeRecord;

// This is a managed namespace name handed to the class builder as text. It does not depend on the
// C++ namespace a struct sits in: ReflectionProbeBlendInfo is declared directly in OrvexEngine yet
// is registered under this name.
constexpr const char* kRendering = "OrvexEngine.Rendering";

TypeRecord* VoidType()
{
    // A method declaration takes its return type as a type record, so "returns nothing" needs the
    // core library's own void type. A null pointer is not used for it here.
    return &Corlib().m_Void->m_Type;
}

// Registers T with a name, a parent and flags, and nothing else: no fields and no methods are
// added before Done(). It suits the two structs that have no RegisterManagedClass overload of
// their own in this file. A type that gains fields or methods needs an overload like Keyframe's
// instead, found through ClassOf.
template <typename T>
ClassRecord* Shell(const char* nameSpace, const char* name, ClassRecord* parent = nullptr,
                   uint32_t flags = Managed::kTypeAttrPublic)
{
    return ClassBuilder<T>(kEngineAssemblyFileName, nameSpace, name, parent, flags).Done();
}
} // namespace

// Value types whose layout is plain and that have no members of their own yet.
struct GradientColorKey
{
    Color color;
    float time;
};
struct GradientAlphaKey
{
    float alpha, time;
};

// Value types whose fields their own classes add.
struct CacheIndex
{
};
struct ReflectionProbeBlendInfo
{
};
// The serialization callback interface (the attributes are Attributes.h's).
struct ISerializationCallbackReceiver : Managed::ObjectHeader
{
};


// Found by argument-dependent look-up from ClassOf.
void RegisterManagedClass(Keyframe*)
{
    // The pointer parameter is only a tag that selects this overload by type; it is unnamed and
    // never read. Each Field call pairs the name scripts see with a C++ member, so renaming the
    // member leaves the managed name alone, while changing the string changes what a look-up by
    // name finds.
    ClassBuilder<Keyframe>(kEngineAssemblyFileName, kEngine, "Keyframe", nullptr, kSealed)
        .Field("m_Time", &Keyframe::m_Time, Managed::kFieldPrivate)
        .Field("m_Value", &Keyframe::m_Value, Managed::kFieldPrivate)
        .Field("m_InTangent", &Keyframe::m_InTangent, Managed::kFieldPrivate)
        .Field("m_OutTangent", &Keyframe::m_OutTangent, Managed::kFieldPrivate)
        .Done();
}
void RegisterManagedClass(GradientColorKey*)
{
    // Unlike Keyframe's, these fields get no access argument and so take the builder's default.
    ClassBuilder<GradientColorKey>(kEngineAssemblyFileName, kEngine, "GradientColorKey", nullptr, kSealed)
        .Field("color", &GradientColorKey::color)
        .Field("time", &GradientColorKey::time)
        .Done();
}
void RegisterManagedClass(GradientAlphaKey*)
{
    ClassBuilder<GradientAlphaKey>(kEngineAssemblyFileName, kEngine, "GradientAlphaKey", nullptr, kSealed)
        .Field("alpha", &GradientAlphaKey::alpha)
        .Field("time", &GradientAlphaKey::time)
        .Done();
}

namespace
{

// The script serializer's view of a native GUI style record.
void StyleToData(const void* record, ScriptGUIStyleData& out)
{
    // The leading :: matters. Inside this namespace plain GUIStyle means the script-side class,
    // while the record being read is the global native one. The pointer arrives untyped, so the
    // caller must pass the address of a native style and nothing else.
    const ::GUIStyle& style = *static_cast<const ::GUIStyle*>(record);
    out.m_Name = style.m_Name;
    // The native state count drives the loop and also indexes the script-side array, so m_States
    // must have room for at least kStateCount entries.
    for (int i = 0; i < ::GUIStyle::kStateCount; ++i)
        out.m_States[i] = {style.State(i).m_Background, style.State(i).m_TextColor};
    // The position in this table is the index in m_Offsets: 0 border, 1 margin, 2 padding, 3
    // overflow. StyleFromData lists the same four in the same order. If only one table were
    // reordered, a style written out and read back would come back with, say, its margin and
    // padding swapped. kOffsetCount must not exceed the four entries listed.
    const ::RectOffset* offsets[] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    for (int i = 0; i < ScriptGUIStyleData::kOffsetCount; ++i)
        out.m_Offsets[i] = {offsets[i]->m_Left, offsets[i]->m_Right, offsets[i]->m_Top, offsets[i]->m_Bottom};
    // The remaining members are copied one at a time, so a member added to the native style
    // reaches the serializer only when a line is added both here and in StyleFromData.
    out.m_Font = style.m_Font;
    out.m_FontSize = style.m_FontSize;
    out.m_FontStyle = style.m_FontStyle;
    out.m_Alignment = style.m_Alignment;
    out.m_WordWrap = style.m_WordWrap;
    out.m_RichText = style.m_RichText;
    out.m_TextClipping = style.m_TextClipping;
    out.m_ImagePosition = style.m_ImagePosition;
    out.m_ContentOffset = style.m_ContentOffset;
    out.m_FixedWidth = style.m_FixedWidth;
    out.m_FixedHeight = style.m_FixedHeight;
    out.m_StretchWidth = style.m_StretchWidth;
    out.m_StretchHeight = style.m_StretchHeight;
}

// The inverse of StyleToData. It overwrites an existing native style in place, so the record must
// already be constructed: the name and the other members are assigned, not created.
void StyleFromData(const ScriptGUIStyleData& data, void* record)
{
    ::GUIStyle& style = *static_cast<::GUIStyle*>(record);
    style.m_Name = data.m_Name;
    for (int i = 0; i < ::GUIStyle::kStateCount; ++i)
        style.State(i) = {data.m_States[i].m_Background, data.m_States[i].m_TextColor};
    ::RectOffset* offsets[] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    // The braces fill each RectOffset by position: left, right, top, bottom. The static_assert
    // further down compares only sizes, so this order has to be kept by hand.
    for (int i = 0; i < ScriptGUIStyleData::kOffsetCount; ++i)
        *offsets[i] = {data.m_Offsets[i].m_Left, data.m_Offsets[i].m_Right, data.m_Offsets[i].m_Top,
                       data.m_Offsets[i].m_Bottom};
    style.m_Font = data.m_Font;
    style.m_FontSize = data.m_FontSize;
    style.m_FontStyle = data.m_FontStyle;
    style.m_Alignment = data.m_Alignment;
    style.m_WordWrap = data.m_WordWrap;
    style.m_RichText = data.m_RichText;
    style.m_TextClipping = data.m_TextClipping;
    style.m_ImagePosition = data.m_ImagePosition;
    style.m_ContentOffset = data.m_ContentOffset;
    style.m_FixedWidth = data.m_FixedWidth;
    style.m_FixedHeight = data.m_FixedHeight;
    style.m_StretchWidth = data.m_StretchWidth;
    style.m_StretchHeight = data.m_StretchHeight;
}

// The table is a namespace-scope constant because RegisterPlainClasses passes on its address; a
// local would be gone once that function returned. The writer comes first and the reader second.
const ScriptGUIStyleFunctions kGUIStyleFunctions{&StyleToData, &StyleFromData};

// The serializer copies a RectOffset record as four int32.
static_assert(sizeof(::RectOffset) == sizeof(ScriptRectOffsetData));

void RegisterYieldInstructions()
{
    RegisterCoroutineClasses();
}

void RegisterPlainClasses()
{
    // These calls are made for their effect and their results are dropped. Asking ClassOf for a
    // type leads to that type's RegisterManagedClass, which builds the class record under its
    // managed name.
    ClassOf<TrackedReference>();
    ClassOf<OrvexString>();
    ClassOf<Gizmos>();
    ClassOf<RectOffset>();
    ClassOf<GUIStyleState>();
    ClassOf<ImagePosition>();
    ClassOf<GUIStyle>();
    // Passes the two style converters to the serializer side, which gets function pointers and so
    // needs no view of the native style's members.
    SetScriptGUIStyleFunctions(&kGUIStyleFunctions);
    ClassOf<GUISkin>();
    ClassOf<TextGenerator>();
    ClassOf<AnimationCurve>();
    ClassOf<Gradient>();
    ClassOf<AnimationEvent>();
    SocialPlatforms::RegisterSocialPlatforms();

    ClassOf<Event>();
    ClassOf<EventType>();
    ClassOf<EventModifiers>();
    ClassOf<GUIContent>();
    ClassOf<TextEditor>();
    ClassOf<GUILayoutOption>();
    ClassOf<GUILayoutEntry>();
    ClassOf<GUILayoutGroup>();
    ClassOf<GUIWordWrapSizer>();
    ClassOf<GUIScrollGroup>();
    ClassOf<GUILayout>();
    ClassOf<Display>();

    ClassOf<Application>();
    ClassOf<GUI>();
    ClassOf<GUILayoutUtility>();
    ClassOf<SendMouseEvents>();
}

void RegisterAttributes()
{
    RegisterAttributeClasses();
    // Interface methods carry no body, so both are declared with the abstract flag through
    // MethodDeclaration, not bound to a C++ function through Method. Each takes no parameters and
    // returns void.
    const uint16_t abstractMethod =
        Managed::kMethodPublic | Managed::kMethodVirtual | Managed::kMethodAbstract;
    ClassBuilder<ISerializationCallbackReceiver>(kEngineAssemblyFileName, kEngine,
                                                 "ISerializationCallbackReceiver", nullptr,
                                                 Managed::kTypeAttrPublic | Managed::kTypeAttrInterface)
        .MethodDeclaration("OnBeforeSerialize", abstractMethod, false, {}, VoidType())
        .MethodDeclaration("OnAfterDeserialize", abstractMethod, false, {}, VoidType())
        .Done();
}

void RegisterValueTypes()
{
    ClassOf<HideFlags>();
    ClassOf<OrvexEngineInternal::MathfInternal>();
    ClassOf<Mathf>();
    ClassOf<Vector2>();
    ClassOf<Vector3>();
    ClassOf<Vector4>();
    ClassOf<Quaternion>();
    ClassOf<Color>();
    ClassOf<Color32>();
    ClassOf<Rect>();
    ClassOf<Matrix4x4>();
    ClassOf<Bounds>();
    ClassOf<Ray>();
    ClassOf<Plane>();
    ClassOf<Resolution>();
    ClassOf<LayerMask>();
    // Keyframe and the two gradient key types resolve to the overloads above, which must therefore
    // be declared before this point.
    ClassOf<Keyframe>();
    ClassOf<BoneWeight>();
    ClassOf<GradientColorKey>();
    ClassOf<GradientAlphaKey>();
    ClassOf<LogType>();
    ClassOf<Particle>();
    ClassOf<Rendering::SphericalHarmonicsL2>();
    ClassOf<CharacterInfo>();
    // Shell is called directly here, as for ReflectionProbeBlendInfo below, because the struct is
    // empty and has no overload for ClassOf to find.
    Shell<CacheIndex>(kEngine, "CacheIndex", nullptr, kSealed);
    ClassOf<AnimatorStateInfo>();
    ClassOf<AnimatorTransitionInfo>();
    ClassOf<AnimatorClipInfo>();
    ClassOf<SkeletonBone>();
    ClassOf<HumanLimit>();
    ClassOf<HumanBone>();
    ClassOf<UIVertex>();
    ClassOf<UICharInfo>();
    ClassOf<UILineInfo>();
    Shell<ReflectionProbeBlendInfo>(kRendering, "ReflectionProbeBlendInfo", nullptr, kSealed);
    ClassOf<GcScoreData>();
    ClassOf<GcAchievementData>();
    ClassOf<GcAchievementDescriptionData>();
    ClassOf<GcUserProfileData>();
}
} // namespace

ClassRecord* AnimatorStateInfoClass()
{
    // Lets callers obtain this class record without including the header that defines the struct.
    // It goes through the same ClassOf call as the registration above.
    return ClassOf<AnimatorStateInfo>();
}

void RegisterEngineShells()
{
    // Running the five groups has one effect beyond registering classes: RegisterPlainClasses also
    // installs the GUI style converters, so the serializer has them only after this call.
    RegisterValueTypes();
    RegisterYieldInstructions();
    RegisterAttributes();
    RegisterPlainClasses();
    RegisterScriptHelperClasses();
}
} // namespace OrvexEngine
