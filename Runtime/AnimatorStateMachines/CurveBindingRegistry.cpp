/*
 * Turns a curve's binding key into a BoundValue, a handle on something in a live game object, and
 * then reads and writes animated values through it. Binding picks one of several routes: a
 * registered custom binding, a script or native field found by path hash, or a game object's
 * active flag; it returns a value type, or -1 when nothing binds. Field tables are built from type
 * trees on first use and kept in a single registry. The get and set functions later switch on the
 * kind stored at bind time. Init has to run before classes register bindings, and cleanup
 * withdraws what it installed.
 */
#include "Runtime/AnimatorStateMachines/CurveBindingRegistry.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/SkeletonPoseJob.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/AnimationModuleInterface.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace mecanim
{
namespace animation
{
namespace
{
constexpr int kGameObjectClassID = 1;
constexpr int kAnimatorClassID = 95;
constexpr int kMonoBehaviourClassID = 114;
constexpr int kMonoScriptClassID = 115;
// A field with this flag gets no table entry of its own kind in WalkTree, though its children are
// still visited.
constexpr uint32_t kHideFieldFlag = 1u << 23;
constexpr uint32_t kByteAsBoolFlag = 1u << 8;
// Marks an offset in a script's type tree as one into the managed instance. It is masked off
// before the offset is stored, so 0x80000018 becomes 0x18.
constexpr uint32_t kScriptOffsetBit = 0x80000000u;
constexpr int kAnimatedValueAfterLoadMode = 16;
// The limit itself counts as off: 0.001 is off, while 0.002 and -0.5 are on.
constexpr float kActiveDeadZone = 0.001f;
} // namespace

// Owns the field tables but not the custom bindings, which it holds as plain pointers that must
// stay valid while it uses them.
class CurveBindingRegistry
{
public:
    struct CustomClass
    {
        int classID;
        int customType;
    };
    // Grows by one with each registration, even a repeated one, whereas the slot array below keeps
    // just the latest binding for a type.
    std::vector<CustomClass> m_CustomBindingClasses;
    IAnimationBinding* m_CustomBindings[kCustomBindingSlotCount] = {};
    // Indexed by class ID and filled when a curve first binds to that class; null until then.
    AnimatableFieldTable* m_NativeFieldTables[kNativeFieldTableCount] = {};
    // One table per script class, found by comparing m_ScriptClass.
    std::vector<AnimatableFieldTable*> m_ScriptFieldTables;
    uint32_t m_IsActiveHash = 0;

    // Native slots that were never filled are null, which the destroy function accepts.
    ~CurveBindingRegistry()
    {
        for (AnimatableFieldTable* table : m_NativeFieldTables)
            DestroyAnimatableFieldTable(table);
        for (AnimatableFieldTable* table : m_ScriptFieldTables)
            DestroyAnimatableFieldTable(table);
    }
};

namespace
{
// Null before init and after cleanup. The callbacks below test it because they can be called from
// outside that span.
CurveBindingRegistry* s_Registry = nullptr;

// Rebuilds the argument a custom binding expects from the parts saved by BindCustom, so the
// binding sees the same attribute, value and target on every access.
BoundCurve CurveOf(const BoundValue& bound)
{
    return BoundCurve{bound.m_Custom.attribute, bound.m_Custom.boundValue, bound.m_Target};
}

// The animator's face towards the engine classes that register custom bindings.
class MecanimAnimation final : public IAnimation
{
public:
    // A registration that arrives while no registry exists is dropped, not queued.
    void RegisterBinding(int classID, int bindingType, IAnimationBinding* binding) override
    {
        if (s_Registry != nullptr)
            RegisterCustomBinding(*s_Registry, classID, bindingType, binding);
    }
    // The class is checked before the downcast. Any other object yields 0, the same answer as a
    // failed lookup.
    int GetBoneIndices(Object& animator, const uint32_t* boneHashes, int count, uint16_t* outIndices) override
    {
        return animator.IsDerivedFromClassID(Animator::kClassID)
                   ? GetAnimatorBoneIndices(static_cast<Animator&>(animator), boneHashes, count, outIndices)
                   : 0;
    }
    JobFence* GetAnimatorJobFence(Object& animator) override
    {
        return animator.IsDerivedFromClassID(Animator::kClassID) ? &static_cast<Animator&>(animator).GetEvaluationFence()
                                                                 : nullptr;
    }
};
MecanimAnimation s_MecanimAnimation;

// A script behaviour's enabled flag (the scripting side's binding) behind the module's interface.
class ScriptBehaviourBindingAdapter final : public IAnimationBinding
{
public:
    // Keeps a reference, so the wrapped binding has to outlive the adapter.
    explicit ScriptBehaviourBindingAdapter(MonoBehaviourPropertyBinding& binding) : m_Binding(binding) {}

    float GetFloatValue(const BoundCurve& bind) const override
    {
        const Behaviour* behaviour = BehaviourOf(bind.target);
        return behaviour != nullptr ? m_Binding.GetFloatValue(*behaviour) : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bind, float value) const override
    {
        if (Behaviour* behaviour = BehaviourOf(bind.target))
            m_Binding.SetFloatValue(*behaviour, value);
    }
    void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const override
    {
        if (Behaviour* behaviour = BehaviourOf(bind.target))
            m_Binding.SetPPtrValue(*behaviour, instanceID);
    }
    int32_t GetPPtrValue(const BoundCurve& bind) const override
    {
        const Behaviour* behaviour = BehaviourOf(bind.target);
        return behaviour != nullptr ? m_Binding.GetPPtrValue(*behaviour) : 0;
    }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        // The output is written only once the scripting side has accepted the attribute; a refusal
        // leaves it untouched. Just the attribute hash is set, not the path.
        if (!m_Binding.GenerateBinding(attribute.c_str(), isPPtrCurve))
            return false;
        outBinding.attribute = Crc32Compute(attribute.data(), attribute.size());
        return true;
    }
    // Only the enabled flag's attribute binds, on a behaviour.
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override
    {
        // The attribute arrives as a hash, so the name is hashed the same way for the comparison;
        // 9 is its length. A target that is not a behaviour is refused here, before any value is
        // moved.
        if (BehaviourOf(&target) == nullptr || binding.attribute != Crc32Compute("m_Enabled", 9))
            return -1;
        outBound.attribute = binding.attribute;
        outBound.boundValue = 0;
        return m_Binding.GetValueType();
    }
    std::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return std::string(); }
    std::string CurveAttributeToSerializedPath(const BoundCurve&) const override { return std::string(); }

private:
    // Gives null for a null object or one that is not a behaviour, and the accessors above turn
    // that into 0 or no action.
    static Behaviour* BehaviourOf(Object* object) { return dynamic_cast<Behaviour*>(object); }
    MonoBehaviourPropertyBinding& m_Binding;
};

// Owns the adapters. Holding them by unique_ptr keeps their addresses fixed when the vector grows,
// which matters because the registry stores those addresses.
std::vector<std::unique_ptr<ScriptBehaviourBindingAdapter>>* s_ScriptBindingAdapters = nullptr;

// Installed in the scripting hooks while the registry lives.
void RegisterScriptPropertyBinding(int classID, int bindingKind, MonoBehaviourPropertyBinding* binding)
{
    if (s_Registry == nullptr || binding == nullptr || s_ScriptBindingAdapters == nullptr)
        return;
    // Checked before the adapter is made, so a refused kind does not leave an unused one in the
    // list.
    if (bindingKind < 0 || bindingKind >= kCustomBindingSlotCount)
        return;
    s_ScriptBindingAdapters->push_back(std::make_unique<ScriptBehaviourBindingAdapter>(*binding));
    RegisterCustomBinding(*s_Registry, classID, bindingKind, s_ScriptBindingAdapters->back().get());
}

// Follows the key's script ID to the script's class. The lookup may load the object, and its class
// ID is checked before the cast. A missing script, another kind of object or a script without a
// cache all give null, which the caller treats as no match.
const Managed::ClassRecord* ScriptClassOfBinding(const CurveBindingKey& binding)
{
    Object* script = PPtrDereferenceOrLoad(binding.scriptInstanceID);
    if (script == nullptr || script->GetClassID() != kMonoScriptClassID)
        return nullptr;
    const MonoScriptCache* cache = static_cast<MonoScript*>(script)->GetScriptCache();
    return cache != nullptr ? cache->klass : nullptr;
}

// Takes the first component, in component order, whose script class passes the subclass test
// against the bound one, so a curve made for a base script also drives a derived one. A null class
// finds nothing.
MonoBehaviour* FindBehaviourOfScript(GameObject& gameObject, const Managed::ClassRecord* scriptClass)
{
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kMonoBehaviourClassID))
            continue;
        auto& behaviour = static_cast<MonoBehaviour&>(static_cast<Object&>(gameObject.GetComponentAtIndex(i)));
        const MonoScriptCache* cache = behaviour.GetScriptCache();
        // A behaviour whose script has no class is passed over and the search goes on.
        if (cache != nullptr && cache->klass != nullptr &&
            ScriptingClassIsSubclassOf(const_cast<Managed::ClassRecord*>(cache->klass),
                                       const_cast<Managed::ClassRecord*>(scriptClass)))
            return &behaviour;
    }
    return nullptr;
}

Object* FirstComponentOfClass(GameObject& gameObject, int classID)
{
    Component* found = gameObject.QueryComponentByClassID(classID);
    return found != nullptr ? static_cast<Object*>(found) : nullptr;
}

int BindCustom(CurveBindingRegistry& registry, const CurveBindingKey& binding, GameObject& gameObject,
               BoundValue& out)
{
    // Clips come from downloaded bundles: a type past the slots binds nothing.
    if (binding.customType >= kCustomBindingSlotCount)
        return -1;
    // An empty slot means that no class has registered this type, so the curve stays unbound.
    IAnimationBinding* custom = registry.m_CustomBindings[binding.customType];
    if (custom == nullptr)
        return -1;
    // Script behaviours share one class ID, so they are told apart by the script named in the key.
    // Other components are found by class ID alone.
    Object* target = binding.classID == kMonoBehaviourClassID
                         ? FindBehaviourOfScript(gameObject, ScriptClassOfBinding(binding))
                         : FirstComponentOfClass(gameObject, binding.classID);
    if (target == nullptr)
        return -1;
    // Filled in a local so that a failed BindValue leaves the caller's value as it was. Storing
    // customType as the kind is what later sends reads and writes to the binding instead of to
    // memory.
    BoundValue preset;
    preset.m_Kind = binding.customType;
    preset.m_Binding = custom;
    preset.m_Target = target;
    BoundCurve curve = CurveOf(preset);
    const GenericBinding forBinding{binding.path, binding.attribute};
    const int type = custom->BindValue(*target, forBinding, curve);
    if (type == -1)
        return -1;
    preset.m_Custom.attribute = curve.attribute;
    preset.m_Custom.boundValue = curve.boundValue;
    // The binding may point the curve at another object; if it clears the target, the component
    // found above is used.
    preset.m_Target = curve.target != nullptr ? curve.target : target;
    out = preset;
    return type;
}

// A binary search, which relies on the table being sorted by hash. lower_bound gives the first
// entry not below the hash, so equality still has to be checked.
const AnimatableField* FindField(const AnimatableFieldTable& table, uint32_t hash)
{
    const AnimatableField* begin = table.m_Fields;
    const AnimatableField* end = begin + table.m_FieldCount;
    const AnimatableField* found = std::lower_bound(
        begin, end, hash, [](const AnimatableField& f, uint32_t h) { return f.m_AttributeHash < h; });
    return found != end && found->m_AttributeHash == hash ? found : nullptr;
}

// The base must be the start of the memory the table's offsets refer to: the component itself for
// native fields, the managed instance for script fields. The resulting address is valid only as
// long as that memory is.
int BindField(const AnimatableFieldTable& table, const CurveBindingKey& binding, char* base, Object& target,
              BoundValue& out)
{
    const AnimatableField* field = FindField(table, binding.attribute);
    if (field == nullptr)
        return -1;
    BoundValue bound;
    bound.m_Address = base + field->m_Offset;
    bound.m_Kind = field->m_Kind;
    bound.m_FieldClassID = field->m_FieldClassID;
    bound.m_Target = &target;
    // The curve and the field must agree: number curves bind to bool and float fields, object
    // curves to object fields. A float curve on an object field, for instance, falls through to
    // -1.
    if (!binding.isPPtrCurve && field->m_Kind == kBoundBoolField)
    {
        out = bound;
        return kBoundBoolValueType;
    }
    if (!binding.isPPtrCurve && field->m_Kind == kBoundFloatField)
    {
        out = bound;
        return kBoundFloatValueType;
    }
    if (binding.isPPtrCurve && field->m_Kind == kBoundObjectField)
    {
        out = bound;
        // For objects the value type is the class the field holds, which SetBoundObjectValue later
        // enforces.
        return field->m_FieldClassID;
    }
    out = BoundValue();
    return -1;
}

int BindScriptField(CurveBindingRegistry& registry, const CurveBindingKey& binding, GameObject& gameObject,
                    BoundValue& out)
{
    MonoBehaviour* behaviour = FindBehaviourOfScript(gameObject, ScriptClassOfBinding(binding));
    // A behaviour without a managed instance has no memory to bind to.
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return -1;
    // The behaviour's own class, which may derive from the script in the key. The table is built
    // from this behaviour and holds its offsets, so it has to be looked up under this class.
    const Managed::ClassRecord* klass = behaviour->GetScriptCache()->klass;
    AnimatableFieldTable* table = nullptr;
    for (AnimatableFieldTable* candidate : registry.m_ScriptFieldTables)
        if (candidate->m_ScriptClass == klass)
            table = candidate;
    if (table == nullptr)
    {
        TypeTree tree;
        GenerateTypeTree(*behaviour, tree, 0);
        table = BuildAnimatableFieldTable(tree, kMonoBehaviourClassID, klass, true);
        // Stored even when it has no fields, so a class with nothing to animate is not walked
        // again for each curve.
        registry.m_ScriptFieldTables.push_back(table);
    }
    return BindField(*table, binding, reinterpret_cast<char*>(behaviour->GetInstance()), *behaviour, out);
}

int BindNativeField(CurveBindingRegistry& registry, const CurveBindingKey& binding, GameObject& gameObject,
                    BoundValue& out)
{
    // The class ID comes from the binding key and is used as an array index below.
    if (binding.classID >= kNativeFieldTableCount)
        return -1;
    Object* component = FirstComponentOfClass(gameObject, binding.classID);
    if (component == nullptr)
        return -1;
    // A reference to the slot, so the assignment below also caches the table for later curves.
    AnimatableFieldTable*& table = registry.m_NativeFieldTables[binding.classID];
    if (table == nullptr)
    {
        TypeTree tree;
        GenerateTypeTree(*component, tree, 0);
        table = BuildAnimatableFieldTable(tree, binding.classID, nullptr, false);
    }
    return BindField(*table, binding, reinterpret_cast<char*>(component), *component, out);
}

// Engine class of a script's field named `name` (walking the bases), -1 when it holds none.
int ScriptFieldClassID(const Managed::ClassRecord* klass, const char* name, int32_t& offset)
{
    // Starts at the most derived class, so a field there hides one of the same name in a base. The
    // offset is written as soon as the name matches, even if the answer is then -1, so it should
    // be used only with a valid class ID.
    for (const Managed::ClassRecord* c = klass; c != nullptr; c = c->m_Parent)
        for (const Managed::FieldRecord* field : c->m_Fields)
            if (!field->IsStatic() && std::strcmp(field->m_Name, name) == 0)
            {
                offset = field->m_Offset;
                if (field->m_Type == nullptr || field->m_Type->m_Class == nullptr)
                    return -1;
                return GetClassIDForScriptingClass(field->m_Type->m_Class);
            }
    return -1;
}

// Visits the tree depth first and carries a running checksum of the dotted path. A child "r" under
// "m_Color" gets the hash of "m_Color.r" without the path ever being built as a string. The empty
// flag is true only at the top, where no dot goes in front of the name.
void WalkTree(const TypeTreeIterator& node, uint32_t state, bool empty, bool isScript,
              const Managed::ClassRecord* scriptClass, std::vector<AnimatableField>& out)
{
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        const char* name = child.Name();
        uint32_t s = state;
        if (!empty)
            s = Crc32Update(s, ".", 1);
        s = Crc32Update(s, name, std::strlen(name));
        const TypeTreeNode& n = child.Node();
        const char* type = child.Type();
        // Zero means neither a float nor a bool. Such a node may still be an object field in a
        // script, or just a parent of usable fields.
        int kind = 0;
        if ((n.m_MetaFlag & kHideFieldFlag) == 0)
        {
            if (std::strcmp(type, "float") == 0)
                kind = kBoundFloatField;
            else if (std::strcmp(type, "bool") == 0 ||
                     (std::strcmp(type, "UInt8") == 0 && (n.m_MetaFlag & kByteAsBoolFlag) != 0))
                kind = kBoundBoolField;
        }
        const SInt32 offset = child.ByteOffset();
        // Finishes a copy of the checksum for this node, while the unfinished state s goes on to
        // the children.
        const uint32_t hash = Crc32End(s);
        if (!isScript)
        {
            // An offset of -1 marks a node with no position in memory, so it cannot be bound
            // directly.
            if (offset != -1 && kind != 0)
                out.push_back(AnimatableField{hash, uint32_t(offset), kind, -1});
        }
        else if (offset != -1 && (uint32_t(offset) & kScriptOffsetBit) != 0)
        {
            // A node that is no number but whose first child is a leaf is tried as an object
            // reference. Anything nested more deeply is treated as a plain container.
            const TypeTreeIterator first = child.FirstChild();
            if (kind != 0)
                out.push_back(AnimatableField{hash, uint32_t(offset) & ~kScriptOffsetBit, kind, -1});
            else if (!first.IsNull() && first.FirstChild().IsNull())
            {
                int32_t fieldOffset = 0;
                // The tree does not tell which engine class the reference holds, so the managed
                // class is asked by field name. The offset also comes from that field record, not
                // from the tree.
                const int classID = ScriptFieldClassID(scriptClass, name, fieldOffset);
                // Fields with no known engine class, and fields typed as script behaviours, are
                // left out and so cannot be bound.
                if (classID != -1 && classID != 0 && classID != kMonoBehaviourClassID)
                    out.push_back(AnimatableField{hash, uint32_t(fieldOffset), kBoundObjectField, classID});
            }
        }
        // Runs for every node, hidden or unsupported ones included, because a usable field may lie
        // below.
        WalkTree(child, s, false, isScript, scriptClass, out);
    }
}
} // namespace

AnimatableFieldTable* BuildAnimatableFieldTable(const TypeTree& tree, int classID,
                                                const Managed::ClassRecord* scriptClass, bool isScript)
{
    std::vector<AnimatableField> fields;
    WalkTree(tree.Root(), Crc32Begin(), true, isScript, scriptClass, fields);
    // FindField's binary search depends on this order.
    std::sort(fields.begin(), fields.end(),
              [](const AnimatableField& a, const AnimatableField& b) { return a.m_AttributeHash < b.m_AttributeHash; });
    // Rounds the header up to a multiple of 16, so that a 40-byte header, for example, takes 48.
    // The field array then starts aligned in the same block.
    const size_t header = (sizeof(AnimatableFieldTable) + 15) & ~size_t(15);
    void* memory = MallocWithLabel(header + fields.size() * sizeof(AnimatableField), 16, kMemAnimation,
                                   kAllocateOptionNone, __FILE__, __LINE__);
    auto* table = new (memory) AnimatableFieldTable();
    table->m_ScriptClass = scriptClass;
    table->m_ClassID = classID;
    table->m_FieldCount = uint32_t(fields.size());
    // Points just past the header inside the same allocation, so the array is never freed on its
    // own.
    table->m_Fields = reinterpret_cast<AnimatableField*>(static_cast<char*>(memory) + header);
    std::copy(fields.begin(), fields.end(), table->m_Fields);
    return table;
}

// One free releases the header and its fields together. The label has to be the one used for the
// allocation.
void DestroyAnimatableFieldTable(AnimatableFieldTable* table)
{
    if (table != nullptr)
        FreeWithLabel(table, kMemAnimation);
}

// Turns bone hashes into node positions in the avatar's skeleton. Returns 1 when every hash was
// found and 0 otherwise, so a count of zero with a valid skeleton succeeds.
int GetAnimatorBoneIndices(Animator& animator, const uint32_t* boneHashes, int count, uint16_t* outIndices)
{
    // Bones of an animator with a hierarchy are real transforms.
    if (animator.m_HasTransformHierarchy)
        return 0;
    const mecanim::AvatarConstant* avatar = animator.GetAvatarConstant();
    const mecanim::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return 0;
    for (int i = 0; i < count; ++i)
    {
        uint32_t node = 0;
        // A linear scan in which the first matching node wins. Stopping at the size means that the
        // hash is missing.
        while (node < skeleton->m_ID.size() && skeleton->m_ID[node] != boneHashes[i])
            ++node;
        if (node == skeleton->m_ID.size())
        {
            Avatar* avatarObject = animator.GetAvatarObject();
            char text[400];
            std::snprintf(text, sizeof text,
                          "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is "
                          "generated in optimized mode, or if the Avatar is valid for the attached "
                          "SkinnedMeshRenderer.",
                          avatarObject != nullptr ? avatarObject->GetName() : "NULL");
            LogMessage(text, 0, __FILE__, __LINE__, kLogError, avatarObject != nullptr ? avatarObject->GetInstanceID() : 0);
            // Gives up at the first unknown bone. Indices already written stay in the output: if
            // the third hash is missing, the first two are filled, so the caller must ignore the
            // array on 0.
            return 0;
        }
        outIndices[i] = uint16_t(node);
    }
    return 1;
}

void CurveBindingRegistryInit()
{
    // A second call changes nothing, so bindings registered so far are kept.
    if (s_Registry != nullptr)
        return;
    s_Registry = new CurveBindingRegistry();
    s_Registry->m_IsActiveHash = Crc32Compute("m_IsActive", 10);
    GlobalCallbacks::Get().animationModuleHook.Register(&ClearScriptFieldTables);
    // An animation interface that is already installed is left in place; cleanup makes the
    // matching check before removing it.
    if (GetMecanimAnimation() == nullptr)
        SetMecanimAnimation(&s_MecanimAnimation);
    SetSkeletonPoseJobFunction(&RunSkeletonPoseJob);
    // Created before the hook is installed, because the hook refuses registrations while the list
    // is null.
    s_ScriptBindingAdapters = new std::vector<std::unique_ptr<ScriptBehaviourBindingAdapter>>();
    // Reads the current set, changes one member and writes it back, so the other hooks survive.
    ScriptingModuleHooks hooks = GetScriptingModuleHooks();
    hooks.registerPropertyBinding = &RegisterScriptPropertyBinding;
    SetScriptingModuleHooks(&hooks);
}

// Withdraws a function or interface only if it is still the one init installed, so a replacement
// set by someone else stays. The outside entry points go first and the objects they use are
// deleted last.
void CurveBindingRegistryCleanup()
{
    if (GetMecanimAnimation() == &s_MecanimAnimation)
        SetMecanimAnimation(nullptr);
    if (GetSkeletonPoseJobFunction() == &RunSkeletonPoseJob)
        SetSkeletonPoseJobFunction(nullptr);
    GlobalCallbacks::Get().animationModuleHook.Unregister(&ClearScriptFieldTables);
    if (GetScriptingModuleHooks().registerPropertyBinding == &RegisterScriptPropertyBinding)
    {
        ScriptingModuleHooks hooks = GetScriptingModuleHooks();
        hooks.registerPropertyBinding = nullptr;
        SetScriptingModuleHooks(&hooks);
    }
    // The registry still holds pointers to these adapters at this point, but its destructor frees
    // only field tables and does not follow them. Both statics are nulled, which makes a repeated
    // cleanup harmless and a new init possible.
    delete s_ScriptBindingAdapters;
    s_ScriptBindingAdapters = nullptr;
    delete s_Registry;
    s_Registry = nullptr;
}

CurveBindingRegistry* GetCurveBindingRegistry()
{
    return s_Registry;
}

void RegisterCustomBinding(CurveBindingRegistry& registry, int classID, int customType, IAnimationBinding* binding)
{
    // Stops a debug build at a bad type; with asserts compiled out, the test below ignores it
    // instead of writing outside the array.
    assert(customType >= 0 && customType < kCustomBindingSlotCount && "custom binding types are below 25");
    if (customType < 0 || customType >= kCustomBindingSlotCount)
        return;
    registry.m_CustomBindingClasses.push_back(CurveBindingRegistry::CustomClass{classID, customType});
    // The last registration for a type wins. A null binding empties the slot, and BindCustom then
    // reports -1 for it.
    registry.m_CustomBindings[customType] = binding;
}

// The order of the tests matters: a custom type takes priority over the class, then scripts,
// animator and native components are told apart, and what remains is the game object itself.
int BindFloatBinding(CurveBindingRegistry& registry, const CurveBindingKey& binding, Transform& transform,
                     BoundValue& out)
{
    // Cleared first, so that a failed bind does not leave an earlier target in the caller's value.
    out = BoundValue();
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindCustom(registry, binding, *gameObject, out);
    if (binding.classID == kMonoBehaviourClassID)
        return BindScriptField(registry, binding, *gameObject, out);
    // Animator curves drive parameters; the evaluation reads them from the values.
    if (binding.classID == kAnimatorClassID)
        return kBoundFloatValueType;
    if (binding.classID != kGameObjectClassID)
        return BindNativeField(registry, binding, *gameObject, out);
    // The animator's own game object cannot be switched off by its own curve.
    if (binding.attribute != registry.m_IsActiveHash || binding.path == 0)
        return -1;
    out.m_Kind = kBoundGameObjectActive;
    out.m_Target = gameObject;
    return kBoundBoolValueType;
}

// Object curves have fewer routes: without a custom type only script fields can take them. Native
// field tables record just floats and bools, so there is nothing to look up for other classes.
int BindObjectBinding(CurveBindingRegistry& registry, const CurveBindingKey& binding, Transform& transform,
                      BoundValue& out)
{
    out = BoundValue();
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindCustom(registry, binding, *gameObject, out);
    if (binding.classID == kMonoBehaviourClassID)
        return BindScriptField(registry, binding, *gameObject, out);
    return -1;
}

float GetBoundFloatValue(const BoundValue& bound)
{
    switch (bound.m_Kind)
    {
    case kBoundNone: return 0.0f;
    case kBoundGameObjectActive: return static_cast<GameObject*>(bound.m_Target)->IsActive() ? 1.0f : 0.0f;
    // The field is read as a byte, and any nonzero value reads as 1.
    case kBoundBoolField: return *static_cast<uint8_t*>(bound.m_Address) != 0 ? 1.0f : 0.0f;
    case kBoundFloatField: return *static_cast<float*>(bound.m_Address);
    // Kinds without a case of their own are custom types, and their binding does the reading.
    default: return bound.m_Binding != nullptr ? bound.m_Binding->GetFloatValue(CurveOf(bound)) : 0.0f;
    }
}

// Returns 1 only when a field in memory really changed. The active flag and custom bindings report
// 0 even after acting, so the result does not tell whether they did something.
int SetBoundFloatValue(const BoundValue& bound, float value)
{
    // Both signs count as on. A NaN fails both comparisons and therefore counts as off.
    const bool on = value > kActiveDeadZone || value < -kActiveDeadZone;
    switch (bound.m_Kind)
    {
    case kBoundNone: return 0;
    case kBoundGameObjectActive:
    {
        auto* gameObject = static_cast<GameObject*>(bound.m_Target);
        // Acts only on a change of state, so a curve that holds its value does not activate the
        // object again on every evaluation.
        if (on && !gameObject->IsActive())
            gameObject->Activate();
        else if (!on && gameObject->IsActive())
            gameObject->Deactivate();
        return 0;
    }
    case kBoundBoolField:
    {
        auto* byte = static_cast<uint8_t*>(bound.m_Address);
        const uint8_t next = on ? 1 : 0;
        // Compares the stored byte, not its truth value: a byte of 2 set to on becomes 1 and
        // counts as changed.
        const int changed = *byte != next ? 1 : 0;
        *byte = next;
        return changed;
    }
    case kBoundFloatField:
    {
        auto* field = static_cast<float*>(bound.m_Address);
        // An exact comparison, so the smallest difference counts. A NaN differs from itself and is
        // reported as changed each time.
        const int changed = *field != value ? 1 : 0;
        *field = value;
        return changed;
    }
    default:
        if (bound.m_Binding != nullptr)
            bound.m_Binding->SetFloatValue(CurveOf(bound), value);
        return 0;
    }
}

// Gives the instance ID of the object a binding refers to, with 0 for an empty field and for kinds
// that hold numbers.
int32_t GetBoundObjectValue(const BoundValue& bound)
{
    if (bound.m_Kind == kBoundNone)
        return 0;
    if (bound.m_Kind == kBoundObjectField)
    {
        ScriptingObjectPtr held = *static_cast<ScriptingObjectPtr*>(bound.m_Address);
        return held != nullptr ? ScriptingObjectInstanceID(held) : 0;
    }
    // These kinds have no object to report, so they are sorted out before the custom case.
    if (bound.m_Kind == kBoundFloatField || bound.m_Kind == kBoundBoolField || bound.m_Kind == kBoundGameObjectActive)
        return 0;
    return bound.m_Binding != nullptr ? bound.m_Binding->GetPPtrValue(CurveOf(bound)) : 0;
}

int SetBoundObjectValue(const BoundValue& bound, int32_t instanceID)
{
    if (bound.m_Kind == kBoundNone || bound.m_Kind == kBoundFloatField || bound.m_Kind == kBoundBoolField ||
        bound.m_Kind == kBoundGameObjectActive)
        return 0;
    if (bound.m_Kind != kBoundObjectField)
    {
        if (bound.m_Binding != nullptr)
            bound.m_Binding->SetPPtrValue(CurveOf(bound), instanceID);
        return 0;
    }
    // An ID of 0 clears the field, and so does an ID whose object cannot be found or loaded,
    // because both leave the pointer null and skip the class test.
    Object* object = instanceID != 0 ? PPtrDereferenceOrLoad(instanceID) : nullptr;
    // A typed field keeps its value rather than take an object of another class.
    if (object != nullptr && !object->IsDerivedFromClassID(bound.m_FieldClassID))
        return 0;
    ScriptingObjectPtr wrapper = object != nullptr ? ScriptingWrapperFor(object) : nullptr;
    auto* slot = static_cast<ScriptingObjectPtr*>(bound.m_Address);
    // Compares references, so setting the object already held reports no change.
    const int changed = *slot != wrapper ? 1 : 0;
    *slot = wrapper;
    return changed;
}

// Bound fields are written straight into memory without going through the object's setters. This
// call runs the object's AfterLoad step, with the mode kept for animated values.
void NotifyAnimatedObject(Object& object)
{
    object.AfterLoad(kAnimatedValueAfterLoadMode);
}

// Registered with the animation module hook. A table is keyed by a pointer to a script class and
// holds that class's offsets, so it must not outlive the class. The next bind builds a fresh one,
// and native tables are left alone.
void ClearScriptFieldTables()
{
    if (s_Registry == nullptr)
        return;
    for (AnimatableFieldTable* table : s_Registry->m_ScriptFieldTables)
        DestroyAnimatableFieldTable(table);
    // Without this the registry would keep pointers to freed tables, and its destructor would free
    // them a second time.
    s_Registry->m_ScriptFieldTables.clear();
}
} // namespace animation
} // namespace mecanim
