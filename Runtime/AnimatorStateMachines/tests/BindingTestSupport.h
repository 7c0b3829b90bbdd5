/*
 * Builds animation data directly in the allocators of the clips, controllers and avatars it
 * belongs to, then plays it through the animator manager. Clips come first, because
 * ControllerMaker::Finish lists them by instance ID and then runs AfterLoad over what Parameters,
 * Machines and Layers have filled in. Names become CRC keys on both sides, which is how a clip's
 * binding meets a parameter. A Player then puts the controller on an Animator, and its Frame runs
 * the manager's passes for that animator alone. Clips and Player destroy what they made, while a
 * human avatar is left to its caller. The error list is shared by everything in the program that
 * includes these helpers.
 */
#pragma once
// Controllers and clips made in code for the binding set, memory and parameter tests: clips with
// generic bindings and constant curves, a controller whose parameters, layers and state machines
// are listed by the test, a humanoid avatar, and the game object that plays them. No gtest here.

#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"
#include "Runtime/AnimatorStateMachines/tests/ControllerTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Log.h"

#include <string>
#include <utility>
#include <vector>

namespace BindingTest
{
using namespace mecanim;

// The default class for Bind, so a binding is on a transform unless the test names another class.
constexpr uint16_t kTransform = 4;

// The errors logged while a test's callback is installed.
inline std::vector<std::string>& Errors()
{
    // One list for the whole program, and nothing here empties it, so a test has to clear it
    // before it counts.
    static std::vector<std::string> s_Errors;
    return s_Errors;
}

// Has the shape of a log callback. Messages of other types are dropped, so a warning does not
// count as an error.
inline void RecordError(const std::string& message, const std::string&, int type)
{
    if (type == kLogTypeError)
        Errors().push_back(message);
}
constexpr uint16_t kAnimatorClass = 95;

inline GenericBinding Bind(const char* path, uint32_t attribute, uint16_t classID = kTransform, uint8_t customType = 0,
                           uint8_t pptr = 0, int32_t script = 0)
{
    // A null path gives key 0, without hashing; any other path is stored as its CRC key. The
    // script is given as an instance ID, with 0 for none.
    GenericBinding binding;
    binding.path = path != nullptr ? CRCKey(path) : 0;
    binding.attribute = attribute;
    binding.classID = classID;
    binding.customType = customType;
    binding.isPPtrCurve = pptr;
    binding.script = PPtr<Object>(script);
    return binding;
}

// A float binding on the Animator named like a parameter.
inline GenericBinding AnimatorFloat(const char* name, uint8_t customType = 0)
{
    // Uses the same key that ControllerMaker::Parameters stores as a parameter's ID, so equal
    // names are enough to match the two.
    return Bind(nullptr, CRCKey(name), kAnimatorClass, customType);
}

struct ClipSpec
{
    std::string name;
    std::vector<GenericBinding> bindings;
    uint32_t animatedCurves = 0; // dense curves first
    std::vector<float> constants;
    // The default, -1, leaves the clip's index array as NewMuscleClip made it.
    int32_t rootMotionIndex = -1;
};

class Clips
{
public:
    // The clips belong to this object, so it has to outlive the controllers and players that use
    // them.
    ~Clips()
    {
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
    }
    AnimationClip& Make(const ClipSpec& desc)
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->SetName(desc.name.c_str());
        ClipMuscleConstant& muscle = clip->NewMuscleClip();
        // Everything below comes from the clip's own allocator, so the data lives as long as the
        // clip does.
        memory::ChainedAllocator& allocator = clip->GetClipAllocator();
        Clip* data = ControllerTest::Link(muscle.m_Clip, allocator);
        // Only the number of dense curves is set; no samples are written for them. The constant
        // curves do get their values.
        data->m_DenseClip.m_CurveCount = desc.animatedCurves;
        data->m_ConstantClip.data.Resize(desc.constants.size(), &allocator);
        for (size_t i = 0; i < desc.constants.size(); ++i)
            data->m_ConstantClip.data[i] = desc.constants[i];
        if (desc.rootMotionIndex != -1)
            muscle.m_IndexArray[0] = desc.rootMotionIndex;
        // Set by hand to 1, not measured, so it must not be taken for a byte count.
        clip->m_MuscleClipSize = 1;
        clip->m_ClipBindingConstant.genericBindings.clear();
        // The order is kept, so a binding's place in the description is its place in the clip.
        for (const GenericBinding& binding : desc.bindings)
            clip->m_ClipBindingConstant.genericBindings.push_back(binding);
        m_Clips.push_back(clip);
        return *clip;
    }

private:
    std::vector<AnimationClip*> m_Clips;
};

struct Parameter
{
    const char* name;
    uint32_t type;
};

struct StateSpec
{
    const char* name;
    // One entry per motion set: a tree, or null for none.
    std::vector<BlendTreeConstant*> trees;
};

struct LayerSpec
{
    // Only the machine is required. As the constructor is not explicit, a layer can be written in
    // braces: {1, 0, 0.5f} is machine 1, motion set 0 at half weight.
    LayerSpec(uint32_t machine_, uint32_t motionSet_ = 0, float weight_ = 1.0f,
              std::vector<SkeletonMaskElement> mask_ = {})
        : machine(machine_), motionSet(motionSet_), weight(weight_), mask(std::move(mask_))
    {
    }
    // An index into the list given to Machines; several layers may name the same machine with
    // different motion sets.
    uint32_t machine;
    uint32_t motionSet;
    float weight;
    std::vector<SkeletonMaskElement> mask;
};

// The prefix is fixed, whichever machine the state is in, so two states with one name get the same
// full path key even on different machines.
inline uint32_t FullPath(const char* state)
{
    return CRCKey((std::string("Base Layer.") + state).c_str());
}

// Fills the controller: parameters at their defaults (floats 0.5, bools true for names starting
// with "On"), one state machine per entry of machines, the layers, then AfterLoad over the clips.
class ControllerMaker
{
public:
    // Keeps references into the controller, which must therefore outlive the maker. Making one
    // also starts a new constant, so a controller should get a single maker.
    explicit ControllerMaker(AnimatorController& controller)
        : m_Controller(controller), m_Allocator(controller.GetAllocator()), m_Constant(controller.NewConstant())
    {
    }
    ControllerMaker& Parameters(std::initializer_list<Parameter> parameters)
    {
        ValueArrayConstant* values = ControllerTest::Link(m_Constant.m_Values, m_Allocator);
        values->m_ValueArray.Resize(parameters.size(), &m_Allocator);
        // One counter for each parameter type, indexed by the type's value, which must be below
        // 16.
        uint32_t slots[16] = {};
        uint32_t i = 0;
        for (const Parameter& p : parameters)
        {
            ValueConstant& value = values->m_ValueArray[i++];
            value.m_ID = CRCKey(p.name);
            value.m_Type = p.type;
            // A trigger counts as a bool, because the two share one array of values. Float, bool,
            // trigger, float get the indices 0, 0, 1, 1.
            const uint32_t slot = p.type == kTriggerType ? uint32_t(kBoolType) : p.type;
            value.m_Index = slots[slot]++;
        }
        // Comes after the loop, since the array is laid out from the types filled in there.
        ValueArray* defaults = CreateValueArray(values, m_Allocator);
        m_Constant.m_DefaultValues.Set(defaults);
        // Written through m_Index, the place among the floats, and not through the position in the
        // parameter list.
        for (const ValueConstant& value : values->m_ValueArray)
            if (value.m_Type == kFloatType)
                defaults->m_FloatValues[value.m_Index] = 0.5f;
        return *this;
    }
    ControllerMaker& Machines(std::initializer_list<std::vector<StateSpec>> machines, uint32_t motionSets = 1)
    {
        m_Constant.m_StateMachineArray.Resize(machines.size(), &m_Allocator);
        uint32_t m = 0;
        for (const std::vector<StateSpec>& states : machines)
        {
            StateMachineConstant* machine = ControllerTest::Link(m_Constant.m_StateMachineArray[m++], m_Allocator);
            // The count applies to each machine in the call, so the states should list that many
            // trees or none.
            machine->m_MotionSetCount = motionSets;
            machine->m_DefaultState = 0;
            machine->m_StateConstantArray.Resize(states.size(), &m_Allocator);
            uint32_t s = 0;
            for (const StateSpec& desc : states)
            {
                StateConstant* state = ControllerTest::Link(machine->m_StateConstantArray[s++], m_Allocator);
                // Three different keys per state: for "Run" they are those of "Run", "Path.Run"
                // and "Base Layer.Run". A test can thus tell which of them a lookup used.
                state->m_NameID = CRCKey(desc.name);
                state->m_PathID = CRCKey((std::string("Path.") + desc.name).c_str());
                state->m_FullPathID = FullPath(desc.name);
                state->m_TagID = 7;
                state->m_Loop = true;
                state->m_BlendTreeCount = uint32_t(desc.trees.size());
                // Without trees the count is 0 and both arrays stay unset.
                if (desc.trees.empty())
                    continue;
                state->m_BlendTreeConstantArray.Resize(desc.trees.size(), &m_Allocator);
                auto* indices = static_cast<int32_t*>(m_Allocator.Allocate(4 * desc.trees.size(), 4));
                for (size_t t = 0; t < desc.trees.size(); ++t)
                {
                    state->m_BlendTreeConstantArray[t].Set(desc.trees[t]);
                    // A null tree keeps its slot but gets index -1, so {tree, null} gives {0, -1}.
                    indices[t] = desc.trees[t] != nullptr ? int32_t(t) : -1;
                }
                state->m_BlendTreeConstantIndexArray.Set(indices);
            }
        }
        return *this;
    }
    ControllerMaker& Layers(std::initializer_list<LayerSpec> layers)
    {
        m_Constant.m_LayerArray.Resize(layers.size(), &m_Allocator);
        uint32_t l = 0;
        for (const LayerSpec& desc : layers)
        {
            LayerConstant* layer = ControllerTest::Link(m_Constant.m_LayerArray[l++], m_Allocator);
            layer->m_StateMachineIndex = desc.machine;
            layer->m_StateMachineMotionSetIndex = desc.motionSet;
            layer->m_DefaultWeight = desc.weight;
            // A mask is linked even when the description has none; it then holds zero elements.
            SkeletonMask* mask = ControllerTest::Link(layer->m_SkeletonMask, m_Allocator);
            mask->m_Data.Resize(desc.mask.size(), &m_Allocator);
            for (size_t e = 0; e < desc.mask.size(); ++e)
                mask->m_Data[e] = desc.mask[e];
        }
        return *this;
    }
    // Allocated by the controller's allocator, so a tree should go into the Machines call of the
    // same maker.
    BlendTreeConstant* Tree(uint32_t type, uint32_t leaves) { return ControllerTest::MakeTree(type, leaves, m_Allocator); }
    // A tree that exists but was only default-constructed. Unlike a null entry, it gets a real
    // index in Machines.
    BlendTreeConstant* EmptyTree() { return m_Allocator.Construct<BlendTreeConstant>(); }
    // Lists the clips and builds the binding set.
    void Finish(std::initializer_list<AnimationClip*> clips)
    {
        m_Controller.m_AnimationClips.clear();
        // A null clip is kept as a reference with ID 0, so the clips after it do not move to other
        // indices.
        for (AnimationClip* clip : clips)
            m_Controller.m_AnimationClips.push_back(PPtr<AnimationClip>(clip != nullptr ? clip->GetInstanceID() : 0));
        // Must be the last step: parameters, machines or layers added later would not be in the
        // binding set built here.
        m_Controller.AfterLoad(0);
    }
    memory::ChainedAllocator& Allocator() { return m_Allocator; }

private:
    AnimatorController& m_Controller;
    memory::ChainedAllocator& m_Allocator;
    ControllerConstant& m_Constant;
};

// A human of 24 chained nodes over the same avatar skeleton.
inline Avatar* MakeHumanAvatar()
{
    auto* avatar = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    AvatarConstant& constant = avatar->NewConstant();
    memory::ChainedAllocator& allocator = avatar->GetAllocator();
    const uint32_t count = kHumanBoneCount;
    // Separate skeletons for avatar and human, each with its own nodes and IDs.
    Skeleton* skeletons[2] = {CreateSkeleton(count, 1, allocator), CreateSkeleton(count, 1, allocator)};
    for (Skeleton* skeleton : skeletons)
        for (uint32_t i = 0; i < count; ++i)
        {
            skeleton->m_ID[i] = 500 + i;
            // Each node hangs from the one before it: node 0 gets -1 and is the root, node 5 gets
            // parent 4.
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        }
    constant.m_AvatarSkeleton.Set(skeletons[0]);
    constant.m_AvatarSkeletonPose.Set(CreateSkeletonPose(*skeletons[0], allocator));
    Human* human = allocator.Construct<Human>();
    human->m_Skeleton.Set(skeletons[1]);
    human->m_SkeletonPose.Set(CreateSkeletonPose(*skeletons[1], allocator));
    for (int b = 0; b < kHumanBoneCount; ++b)
        human->m_HumanBoneIndex[b] = b;
    constant.m_Human.Set(human);
    // Needs the IDs of both skeletons, so it follows the loop. They carry the same IDs, 500 + i,
    // in the same order, so node i pairs with node i.
    SkeletonBuildIndexArray(*skeletons[1], *skeletons[0], constant.m_HumanSkeletonIndexArray, allocator);
    // Measured at the end, once all parts are linked, so that they are counted.
    avatar->m_AvatarSize = avatar->MeasureConstantSize();
    return avatar;
}


// A "Runner" game object with an Animator playing the controller.
class Player
{
public:
    explicit Player(AnimatorController& controller, Avatar* avatar = nullptr, bool active = true)
    {
        // The passes run their jobs on one worker.
        if (!JobSchedulerExists())
            CreateJobScheduler(1);
        m_GameObject = CreateGameObject("Runner", active ? 1 : 0, 0, "Transform", nullptr);
        m_Animator = static_cast<Animator*>(
            Object::Produce(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Animator->Reset();
        // The references are set before the component is added, because adding it to an active
        // object is what lists and binds the animator.
        m_Animator->m_Controller = PPtr<RuntimeAnimatorController>(controller.GetInstanceID());
        if (avatar != nullptr)
            m_Animator->m_Avatar = PPtr<Avatar>(avatar->GetInstanceID());
        m_GameObject->AddComponentEntry(*m_Animator);
    }
    ~Player()
    {
        if (m_GameObject != nullptr)
            DestroyObjectChecked(m_GameObject, false);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    Animator& operator*() const { return *m_Animator; }
    Animator* operator->() const { return m_Animator; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // For a test that destroys the game object itself: the destructor then leaves it alone. The
    // animator pointer is not cleared, so the operators must not be used afterwards.
    void Forget() { m_GameObject = nullptr; }

    const animation::ControllerMemory* Memory() const
    {
        // Gives null while the animator has no avatar memory, which lets a test check that binding
        // did not happen.
        const AnimatorBindings& b = m_Animator->GetBindings();
        return b.m_AvatarMemory != nullptr ? b.m_AvatarMemory->m_ControllerMemory.Get() : nullptr;
    }
    animation::ControllerWorkspace* Workspace() const
    {
        const AnimatorBindings& b = m_Animator->GetBindings();
        return b.m_AvatarWorkspace != nullptr ? b.m_AvatarWorkspace->m_ControllerWorkspace : nullptr;
    }
    // Does not check for null or for the range, so the animator must be bound and index must name
    // an existing machine.
    StateMachineMemory& Machine(uint32_t index) const { return *Memory()->m_StateMachineMemory.Get()[index]; }
    // Runs the passes for this animator alone, whether or not it is in the manager's lists.
    // Turning state or write off leaves out that pass, so a test can look at the memory between
    // the two.
    void Frame(float deltaTime, bool state = true, bool write = true)
    {
        Animator* one[] = {m_Animator};
        AnimatorManager::UpdateAnimators(one, 1, deltaTime, state, write, deltaTime);
    }

private:
    GameObject* m_GameObject = nullptr;
    Animator* m_Animator = nullptr;
};
} // namespace BindingTest
