/*
 * Compiles a JSON description of parameters, layers, state machines and blend trees into an
 * animator controller's constant. Make first reads the parameters, then gathers the layers' names,
 * states and sync relations, and only then writes the machines, because a machine needs to know
 * how many layers play it and a transition may point at a state listed later. Helpers report a
 * failure by storing a message and returning false, which each caller passes up. Names become
 * hashed IDs whose text is kept in the controller's table. When making fails, MakeController
 * empties the controller again.
 */
#include "PlayerData/Builder/Internal/ControllerMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstantCheck.h"

#include <cmath>
#include <initializer_list>
#include <map>
#include <vector>

namespace
{
using namespace mecanim;

// A state found by CollectMachine but not yet compiled. Its position in LayerSource::states
// becomes its state index, which is what transitions store as their destination.
struct StateSource
{
    std::string path;
    // Points into the source JSON, which therefore has to stay alive and unchanged until Make
    // returns.
    const JsonValue* json;
    uint32_t machine; // the (nested) machine holding it
};

// The position in LayerSource::machines decides the two selector nodes of a machine: the entry
// node at twice the index and the exit node right after it.
struct MachineSource
{
    std::string path; // empty for the layer's own machine
    const JsonValue* json;
};

// Holds what Make learns about a layer before it writes constants. A synced layer leaves states
// and machines empty and takes over the machine index of the layer it is synced with.
struct LayerSource
{
    std::string name;
    const JsonValue* json;
    // Index of the layer whose machine this one plays, or -1 for a layer with a machine of its
    // own.
    int syncedWith = -1;
    uint32_t machineIndex = 0;
    // 0 for the layer that owns the machine, otherwise 1 plus this layer's position in the owner's
    // synced list.
    uint32_t motionSet = 0;
    std::vector<StateSource> states;
    std::vector<MachineSource> machines;
    std::vector<int> synced; // the layers playing this layer's machine, motion set 1 on
};

// A blend tree node before it is placed: its motion and what its parent says of it.
struct PendingNode
{
    const JsonValue* motion;
    const JsonValue* child; // the parent's child entry; null for the root
};

// One maker serves one Make call: the parameter types and the behaviour lists are filled along the
// way and not reset, so a second call would find its parameters already given. It keeps references
// to the resolvers and the message string, which have to outlive it.
class ControllerMaker
{
public:
    // The allocator reference is taken here, before Make calls NewConstant, and is used for
    // everything allocated afterwards, so it relies on NewConstant keeping the same allocator
    // object.
    ControllerMaker(AnimatorController& controller, const ControllerClipResolver& resolve,
                    const ControllerClipResolver* resolveBehaviour, std::string& why)
        : m_Controller(controller), m_Allocator(controller.GetAllocator()), m_Resolve(resolve),
          m_ResolveBehaviour(resolveBehaviour), m_Why(why)
    {
    }

    bool Make(const JsonValue& source);

private:
    // Always returns false, so a helper can store its message and leave in one statement. A later
    // call replaces the earlier text, which lets a caller put a more fitting message over that of
    // its helper.
    bool Fail(const std::string& text)
    {
        m_Why = text;
        return false;
    }
    // Also stores the text under its ID in m_TOS. Calling CRCKey directly would give the same ID
    // but leave no way back to the name.
    uint32_t Hash(const std::string& text)
    {
        const uint32_t id = CRCKey(text.c_str(), text.size());
        m_Controller.m_TOS[id] = text.c_str();
        return id;
    }
    bool Keys(const JsonValue& value, std::initializer_list<const char*> allowed, const std::string& what);
    bool Number(const JsonValue& object, const char* key, float& out, const std::string& what);
    bool Flag(const JsonValue& object, const char* key, bool& out, const std::string& what);
    bool Text(const JsonValue& object, const char* key, std::string& out, const std::string& what, bool required);
    bool Array(const JsonValue& object, const char* key, const JsonValue*& out, const std::string& what);

    bool MakeParameters(const JsonValue* parameters);
    bool Parameter(const std::string& name, uint32_t& id, const std::string& what);
    bool CollectMachine(LayerSource& layer, const JsonValue& machine, const std::string& path);
    bool MakeMachine(LayerSource& layer, StateMachineConstant& machine);
    bool Destination(const LayerSource& layer, uint32_t machine, const std::string& to, uint32_t& out,
                     const std::string& what);
    bool Conditions(const JsonValue* conditions, BlobArray<OffsetPtr<ConditionConstant>>& out, const std::string& what);
    bool Transition(const LayerSource& layer, uint32_t machine, const std::string& from, const JsonValue& json,
                    TransitionConstant& out);
    bool Transitions(const LayerSource& layer, uint32_t machine, const std::string& from, const JsonValue* list,
                     BlobArray<OffsetPtr<TransitionConstant>>& out);
    bool SelectorTransitions(const LayerSource& layer, uint32_t machine, const JsonValue* list,
                             SelectorStateConstant& out, const std::string& what);
    bool MakeState(LayerSource& layer, const StateSource& source, uint32_t motionSets, StateConstant& state);
    bool StateBehaviours(const LayerSource& layer, const JsonValue* list, uint32_t fullPathID, const std::string& what);
    void StoreBehaviours();
    bool MakeTree(const JsonValue& motion, BlendTreeConstant*& tree, uint32_t& clipCount, const std::string& what);
    bool MakeNodeData(const JsonValue& motion, BlendTreeNodeConstant& node, const std::vector<const JsonValue*>& children,
                      const std::string& what);

    AnimatorController& m_Controller;
    memory::ChainedAllocator& m_Allocator;
    const ControllerClipResolver& m_Resolve;
    const ControllerClipResolver* m_ResolveBehaviour;
    std::string& m_Why;
    // Per {state, layer} the behaviours' instance IDs, in the order given.
    std::map<StateKey, std::vector<int32_t>> m_StateBehaviours;
    ControllerConstant* m_Constant = nullptr;
    std::map<std::string, uint32_t> m_ParameterTypes;
    std::vector<LayerSource> m_Layers;
};

// Refuses a value that is no object and any member outside the allowed list, so a misspelled key
// fails instead of being dropped. Missing members pass; the typed readers decide whether one is
// required.
bool ControllerMaker::Keys(const JsonValue& value, std::initializer_list<const char*> allowed, const std::string& what)
{
    if (!value.IsObject())
        return Fail(what + " is not an object");
    for (const auto& member : value.Members())
    {
        bool known = false;
        for (const char* key : allowed)
            known = known || member.first == key;
        if (!known)
            return Fail(what + " has an unknown member \"" + member.first + "\"");
    }
    return true;
}

// A missing member succeeds and leaves out as it was, so whatever the caller or the constant's
// constructor put there acts as the default. Flag and an optional Text follow the same rule.
bool ControllerMaker::Number(const JsonValue& object, const char* key, float& out, const std::string& what)
{
    const JsonValue* value = object.Find(key);
    if (value == nullptr)
        return true;
    if (!value->IsNumber())
        return Fail(what + ": \"" + key + "\" is not a number");
    out = float(value->AsDouble());
    return true;
}

bool ControllerMaker::Flag(const JsonValue& object, const char* key, bool& out, const std::string& what)
{
    const JsonValue* value = object.Find(key);
    if (value == nullptr)
        return true;
    if (!value->IsBool())
        return Fail(what + ": \"" + key + "\" is not true or false");
    out = value->AsBool();
    return true;
}

// A required text has to be present and not empty; an optional one may be missing, which keeps the
// caller's default, or be an empty string.
bool ControllerMaker::Text(const JsonValue& object, const char* key, std::string& out, const std::string& what,
                           bool required)
{
    const JsonValue* value = object.Find(key);
    if (value == nullptr && !required)
        return true;
    if (value == nullptr || !value->IsString() || (required && value->AsString().empty()))
        return Fail(what + ": \"" + key + "\" is not a name");
    out = value->AsString();
    return true;
}

// Sets out to null when the member is missing. Callers treat that like an empty list, so leaving a
// list out is not an error.
bool ControllerMaker::Array(const JsonValue& object, const char* key, const JsonValue*& out, const std::string& what)
{
    out = object.Find(key);
    if (out != nullptr && !out->IsArray())
        return Fail(what + ": \"" + key + "\" is not a list");
    return true;
}

// Accepts only names that MakeParameters has already stored, which is why the parameters are
// compiled before the layers. On failure id keeps its old value.
bool ControllerMaker::Parameter(const std::string& name, uint32_t& id, const std::string& what)
{
    if (m_ParameterTypes.find(name) == m_ParameterTypes.end())
        return Fail(what + " names the unknown parameter \"" + name + "\"");
    id = Hash(name);
    return true;
}

// Builds the list of parameters and, beside it, one array of default values per storage type. An
// entry's m_Index counts within its own array: a float, a bool and another float get the indices
// 0, 0 and 1.
bool ControllerMaker::MakeParameters(const JsonValue* parameters)
{
    const size_t count = parameters ? parameters->Size() : 0;
    ValueArrayConstant* values = m_Allocator.Construct<ValueArrayConstant>();
    ValueArray* defaults = m_Allocator.Construct<ValueArray>();
    m_Constant->m_Values.Set(values);
    m_Constant->m_DefaultValues.Set(defaults);
    values->m_ValueArray.Resize(count, &m_Allocator);
    // The defaults collect here first because the size of each array is known only after the last
    // parameter.
    std::vector<bool> bools;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    for (size_t i = 0; i < count; ++i)
    {
        const JsonValue& parameter = (*parameters)[i];
        const std::string what = "parameter " + std::to_string(i);
        std::string name, kind;
        if (!Keys(parameter, {"name", "kind", "default"}, what) || !Text(parameter, "name", name, what, true) ||
            !Text(parameter, "kind", kind, what, true))
            return false;
        if (m_ParameterTypes.count(name) != 0)
            return Fail("the parameter \"" + name + "\" is given twice");
        const JsonValue* value = parameter.Find("default");
        ValueConstant& entry = values->m_ValueArray[uint32_t(i)];
        entry.m_ID = Hash(name);
        // Bools and triggers differ in their type but share the bool array, so a bool followed by
        // a trigger gets the indices 0 and 1 there.
        if (kind == "bool" || kind == "trigger")
        {
            if (value != nullptr && !value->IsBool())
                return Fail(what + ": the default of a " + kind + " is true or false");
            entry.m_Type = kind == "bool" ? kBoolType : kTriggerType;
            entry.m_Index = uint32_t(bools.size());
            bools.push_back(value != nullptr && value->AsBool());
        }
        else if (kind == "int")
        {
            // The range test comes before the narrowing cast below, so a default such as
            // 3000000000 is refused rather than wrapped to a negative number.
            if (value != nullptr && (!value->IsInteger() || value->AsInt64() < INT32_MIN || value->AsInt64() > INT32_MAX))
                return Fail(what + ": the default of an int is a 32-bit integer");
            entry.m_Type = kIntType;
            entry.m_Index = uint32_t(ints.size());
            ints.push_back(value != nullptr ? int32_t(value->AsInt64()) : 0);
        }
        else if (kind == "float")
        {
            if (value != nullptr && !value->IsNumber())
                return Fail(what + ": the default of a float is a number");
            entry.m_Type = kFloatType;
            entry.m_Index = uint32_t(floats.size());
            floats.push_back(value != nullptr ? float(value->AsDouble()) : 0.0f);
        }
        else
            return Fail(what + ": the kind is \"float\", \"int\", \"bool\" or \"trigger\"");
        m_ParameterTypes[name] = entry.m_Type;
    }
    defaults->m_BoolValues.Resize(bools.size(), &m_Allocator);
    for (size_t i = 0; i < bools.size(); ++i)
        defaults->m_BoolValues[i] = bools[i];
    defaults->m_IntValues.Resize(ints.size(), &m_Allocator);
    for (size_t i = 0; i < ints.size(); ++i)
        defaults->m_IntValues[i] = ints[i];
    defaults->m_FloatValues.Resize(floats.size(), &m_Allocator);
    for (size_t i = 0; i < floats.size(); ++i)
        defaults->m_FloatValues[i] = floats[i];
    return true;
}

// Walks a machine and its nested ones depth first and lists their states and machines under dotted
// paths. Each machine is entered before those nested in it, so index 0 is the layer's own machine
// and a parent's index is lower than its children's.
bool ControllerMaker::CollectMachine(LayerSource& layer, const JsonValue& machine, const std::string& path)
{
    const std::string what = "the state machine \"" + (path.empty() ? layer.name : layer.name + "." + path) + "\"";
    if (!Keys(machine, {"name", "default", "states", "stateMachines", "anyStateTransitions", "entryTransitions",
                        "exitTransitions"},
              what))
        return false;
    // Also bounds the recursion, since each call adds one machine: the 1001st fails before it is
    // stored.
    if (layer.machines.size() >= 1000)
        return Fail(what + ": too many nested state machines");
    const uint32_t index = uint32_t(layer.machines.size());
    layer.machines.push_back({path, &machine});
    const JsonValue* states = nullptr;
    const JsonValue* nested = nullptr;
    if (!Array(machine, "states", states, what) || !Array(machine, "stateMachines", nested, what))
        return false;
    for (size_t i = 0; states && i < states->Size(); ++i)
    {
        std::string name;
        if (!Text((*states)[i], "name", name, what + ", state " + std::to_string(i), true))
            return false;
        const std::string statePath = path.empty() ? name : path + "." + name;
        // The whole path is compared, so "Fall" and "Air.Fall" can stand side by side while two
        // states called "Fall" in one machine cannot. Destination takes the first match and needs
        // the paths to be unique.
        for (const StateSource& other : layer.states)
            if (other.path == statePath)
                return Fail(what + " holds two states \"" + name + "\"");
        layer.states.push_back({statePath, &(*states)[i], index});
    }
    for (size_t i = 0; nested && i < nested->Size(); ++i)
    {
        std::string name;
        if (!Text((*nested)[i], "name", name, what + ", state machine " + std::to_string(i), true))
            return false;
        if (!CollectMachine(layer, (*nested)[i], path.empty() ? name : path + "." + name))
            return false;
    }
    return true;
}

// Names inside a layer are paths from its machine: "Run", "Air.Fall"; a nested machine's path
// names its entry node; "exit" the exit node of the machine the transition starts in.
bool ControllerMaker::Destination(const LayerSource& layer, uint32_t machine, const std::string& to, uint32_t& out,
                                  const std::string& what)
{
    // The word "exit" is tested before any state or machine is looked up, and it is the only
    // destination for which the machine argument matters. From machine 3 it means selector node 3
    // * 2 + 1 = 7.
    if (to == "exit")
    {
        out = EncodeSelectorDestination(machine * 2 + 1);
        return true;
    }
    // States are searched before machines, so a state wins when both have the same path. A state's
    // destination is its plain index.
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].path == to)
        {
            out = uint32_t(i);
            return true;
        }
    // Starts at 1 because machine 0 is the layer's own and has an empty path that no destination
    // can name. A nested machine 3 is entered through selector node 6, put in encoded form to tell
    // it from state 6.
    for (size_t i = 1; i < layer.machines.size(); ++i)
        if (layer.machines[i].path == to)
        {
            out = EncodeSelectorDestination(uint32_t(i) * 2);
            return true;
        }
    return Fail(what + " goes to \"" + to + "\", which is no state or state machine of \"" + layer.name + "\"");
}

// Used for state transitions and selector transitions alike. A missing list gives an empty array,
// and the parameters named must have been declared.
bool ControllerMaker::Conditions(const JsonValue* conditions, BlobArray<OffsetPtr<ConditionConstant>>& out,
                                 const std::string& what)
{
    const size_t count = conditions ? conditions->Size() : 0;
    out.Resize(count, &m_Allocator);
    static const std::pair<const char*, uint32_t> kModes[] = {
        {"if", kConditionModeIf},         {"ifNot", kConditionModeIfNot},   {"greater", kConditionModeGreater},
        {"less", kConditionModeLess},     {"equals", kConditionModeEquals}, {"notEqual", kConditionModeNotEqual},
    };
    for (size_t i = 0; i < count; ++i)
    {
        const JsonValue& json = (*conditions)[i];
        const std::string where = what + ", condition " + std::to_string(i);
        ConditionConstant* condition = m_Allocator.Construct<ConditionConstant>();
        out[i].Set(condition);
        // The mode falls back to "if" when none is given, so a condition on a bool or trigger
        // needs only its parameter.
        std::string parameter, mode = "if";
        if (!Keys(json, {"parameter", "mode", "threshold"}, where) || !Text(json, "parameter", parameter, where, true) ||
            !Text(json, "mode", mode, where, false) || !Number(json, "threshold", condition->m_EventThreshold, where) ||
            !Parameter(parameter, condition->m_EventID, where))
            return false;
        bool known = false;
        for (const auto& [name, code] : kModes)
            if (mode == name)
            {
                condition->m_ConditionMode = code;
                known = true;
            }
        if (!known)
            return Fail(where + ": the mode is \"if\", \"ifNot\", \"greater\", \"less\", \"equals\" or \"notEqual\"");
    }
    return true;
}

// Compiles one transition; from is the path of the state it leaves, or "AnyState", and serves for
// messages and IDs, while machine only settles what "exit" means.
bool ControllerMaker::Transition(const LayerSource& layer, uint32_t machine, const std::string& from,
                                 const JsonValue& json, TransitionConstant& out)
{
    const std::string what = "a transition of \"" + layer.name + "." + from + "\"";
    std::string to, interruption = "none";
    const JsonValue* conditions = nullptr;
    // The numbers and flags are read straight into the constant, so those left out keep the values
    // its constructor gave. The chain stops at the first reader that fails, and that reader's
    // message is the one reported.
    if (!Keys(json, {"to", "conditions", "duration", "offset", "exitTime", "hasExitTime", "interruption",
                     "orderedInterruption", "canTransitionToSelf"},
              what) ||
        !Text(json, "to", to, what, true) || !Array(json, "conditions", conditions, what) ||
        !Number(json, "duration", out.m_TransitionDuration, what) || !Number(json, "offset", out.m_TransitionOffset, what) ||
        !Number(json, "exitTime", out.m_ExitTime, what) || !Flag(json, "hasExitTime", out.m_HasExitTime, what) ||
        !Text(json, "interruption", interruption, what, false) ||
        !Flag(json, "orderedInterruption", out.m_OrderedInterruption, what) ||
        !Flag(json, "canTransitionToSelf", out.m_CanTransitionToSelf, what) ||
        !Destination(layer, machine, to, out.m_DestinationState, what) ||
        !Conditions(conditions, out.m_ConditionConstantArray, what))
        return false;
    static const std::pair<const char*, int32_t> kSources[] = {
        {"none", kInterruptionNone},
        {"source", kInterruptionFromSource},
        {"destination", kInterruptionFromDestination},
        {"sourceThenDestination", kInterruptionSourceThenDestination},
        {"destinationThenSource", kInterruptionDestinationThenSource},
    };
    bool known = false;
    for (const auto& [name, code] : kSources)
        if (interruption == name)
        {
            out.m_InterruptionSource = code;
            known = true;
        }
    if (!known)
        return Fail(what + ": the interruption is \"none\", \"source\", \"destination\", \"sourceThenDestination\" or "
                           "\"destinationThenSource\"");
    // In the layer "Base", a transition from "Run" to "Idle" gets its ID from "Run -> Idle" and
    // its full path ID from "Base.Run -> Idle". Two transitions between the same pair of states
    // share both IDs.
    const std::string name = from + " -> " + to;
    out.m_ID = Hash(name);
    out.m_FullPathID = Hash(layer.name + "." + name);
    return true;
}

// The order of the list is kept in the array. One failing entry fails the whole list.
bool ControllerMaker::Transitions(const LayerSource& layer, uint32_t machine, const std::string& from,
                                  const JsonValue* list, BlobArray<OffsetPtr<TransitionConstant>>& out)
{
    const size_t count = list ? list->Size() : 0;
    out.Resize(count, &m_Allocator);
    for (size_t i = 0; i < count; ++i)
    {
        TransitionConstant* transition = m_Allocator.Construct<TransitionConstant>();
        out[i].Set(transition);
        if (!Transition(layer, machine, from, (*list)[i], *transition))
            return false;
    }
    return true;
}

// Entry and exit nodes use this shorter kind of transition, which takes only a destination and
// conditions; keys such as "duration" are refused as unknown.
bool ControllerMaker::SelectorTransitions(const LayerSource& layer, uint32_t machine, const JsonValue* list,
                                          SelectorStateConstant& out, const std::string& what)
{
    const size_t count = list ? list->Size() : 0;
    out.m_TransitionConstantArray.Resize(count, &m_Allocator);
    for (size_t i = 0; i < count; ++i)
    {
        const JsonValue& json = (*list)[i];
        const std::string where = what + ", transition " + std::to_string(i);
        SelectorTransitionConstant* transition = m_Allocator.Construct<SelectorTransitionConstant>();
        out.m_TransitionConstantArray[i].Set(transition);
        std::string to;
        const JsonValue* conditions = nullptr;
        if (!Keys(json, {"to", "conditions"}, where) || !Text(json, "to", to, where, true) ||
            !Array(json, "conditions", conditions, where) ||
            !Destination(layer, machine, to, transition->m_Destination, where) ||
            !Conditions(conditions, transition->m_ConditionConstantArray, where))
            return false;
    }
    return true;
}

// Fills the data that a blend tree node needs for weighting its children. All three records are
// attached for each type of tree, but only the one that fits the type gets child data, in child
// order so that its entries line up with m_ChildIndices.
bool ControllerMaker::MakeNodeData(const JsonValue& motion, BlendTreeNodeConstant& node,
                                   const std::vector<const JsonValue*>& children, const std::string& what)
{
    const uint32_t n = uint32_t(children.size());
    Blend1dDataConstant* one = m_Allocator.Construct<Blend1dDataConstant>();
    Blend2dDataConstant* two = m_Allocator.Construct<Blend2dDataConstant>();
    BlendDirectDataConstant* direct = m_Allocator.Construct<BlendDirectDataConstant>();
    node.m_Blend1dData.Set(one);
    node.m_Blend2dData.Set(two);
    node.m_BlendDirectData.Set(direct);
    // The range test relies on the 2D blend types having neighbouring values, with the simple one
    // first and the cartesian one last.
    const bool planar = node.m_BlendType >= kSimpleDirectional2D && node.m_BlendType <= kFreeformCartesian2D;
    std::string parameter, parameterY;
    if (!Text(motion, "parameter", parameter, what, node.m_BlendType != kDirect) ||
        !Text(motion, "parameterY", parameterY, what, planar) ||
        !Flag(motion, "normalized", direct->m_NormalizedBlendValues, what))
        return false;
    // A parameter name that the type does not require is still looked up when given, so an
    // undeclared one fails here too.
    if (!parameter.empty() && !Parameter(parameter, node.m_BlendEventID, what))
        return false;
    if (!parameterY.empty() && !Parameter(parameterY, node.m_BlendEventYID, what))
        return false;
    if (node.m_BlendType == kSimple1D)
    {
        one->m_ChildThresholdArray.Resize(n, &m_Allocator);
        for (uint32_t i = 0; i < n; ++i)
        {
            const JsonValue* threshold = children[i]->Find("threshold");
            if (threshold == nullptr || !threshold->IsNumber())
                return Fail(what + ": each child of a 1D tree has a \"threshold\"");
            one->m_ChildThresholdArray[i] = float(threshold->AsDouble());
        }
        return true;
    }
    if (node.m_BlendType == kDirect)
    {
        // In a direct tree each child names the parameter for its own weight, so the node's own
        // "parameter" may be left out.
        direct->m_ChildBlendEventIDArray.Resize(n, &m_Allocator);
        for (uint32_t i = 0; i < n; ++i)
        {
            std::string name;
            if (!Text(*children[i], "parameter", name, what + ", child " + std::to_string(i), true) ||
                !Parameter(name, direct->m_ChildBlendEventIDArray[i], what))
                return false;
        }
        return true;
    }
    // The positions are gathered and checked first because the pair tables below combine each
    // child with the others.
    std::vector<Vector2f> positions(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const JsonValue* position = children[i]->Find("position");
        if (position == nullptr || !position->IsArray() || position->Size() != 2 || !(*position)[0].IsNumber() ||
            !(*position)[1].IsNumber())
            return Fail(what + ": each child of a 2D tree has a \"position\" [x, y]");
        positions[i] = Vector2f(float((*position)[0].AsDouble()), float((*position)[1].AsDouble()));
    }
    two->m_ChildPositionArray.Resize(n, &m_Allocator);
    two->m_ChildMagnitudeArray.Resize(n, &m_Allocator);
    // One operand is widened before multiplying so that the product is computed in size_t rather
    // than in 32 bits.
    two->m_ChildPairVectorArray.Resize(size_t(n) * n, &m_Allocator);
    two->m_ChildPairAvgMagInvArray.Resize(size_t(n) * n, &m_Allocator);
    two->m_ChildNeighborListArray.Resize(n, &m_Allocator);
    auto length = [](const Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); };
    for (uint32_t i = 0; i < n; ++i)
    {
        two->m_ChildPositionArray[i] = positions[i];
        two->m_ChildMagnitudeArray[i] = length(positions[i]);
        // Every other child is a neighbour.
        BlobArray<uint32_t>& neighbors = two->m_ChildNeighborListArray[i].m_NeighborArray;
        // With no children this loop does not run, so n - 1 cannot wrap around; a single child
        // gets an empty list. For three children, child 1 gets the neighbours 0 and 2.
        neighbors.Resize(n - 1, &m_Allocator);
        for (uint32_t j = 0, k = 0; j < n; ++j)
            if (j != i)
                neighbors[k++] = j;
    }
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j)
        {
            // The pair tables are indexed with the first child running fastest: with three
            // children, i = 1 and j = 2 give 1 + 2 * 3 = 7. The mirrored pair has its own entry,
            // because its vector points the other way.
            const uint32_t k = i + j * n;
            const Vector2f& a = positions[i];
            const Vector2f& b = positions[j];
            if (node.m_BlendType == kFreeformDirectional2D)
            {
                // Polar: the signed angle from child i to child j and their magnitudes' difference,
                // both over the inverse of the pair's average magnitude.
                const float ma = length(a), mb = length(b);
                const float average = 0.5f * (ma + mb);
                // Two children at the origin have an average of 0; the test stores 0 for them
                // instead of dividing by it.
                const float inverse = average > 0 ? 1.0f / average : 0.0f;
                float angle = 0;
                // A child at the origin has no direction, so the angle stays 0. For a = (0, 1) and
                // b = (2, 0) the angle is atan2(-2, 0), about -1.571 radians, and the scaled
                // magnitude difference is (2 - 1) / 1.5, about 0.667.
                if (ma > 0 && mb > 0)
                    angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
                two->m_ChildPairVectorArray[k] = Vector2f(angle, (mb - ma) * inverse);
                two->m_ChildPairAvgMagInvArray[k] = inverse;
            }
            else
            {
                // Cartesian: the vector from child i to child j and its inverse squared length.
                const Vector2f d(b.x - a.x, b.y - a.y);
                // This branch also serves the simple 2D type. For a = (0, 0) and b = (3, 4) the
                // vector is (3, 4) and the stored inverse 1 / 25 = 0.04; a child paired with
                // itself, or with one at the same place, gets 0.
                const float squared = d.x * d.x + d.y * d.y;
                two->m_ChildPairVectorArray[k] = d;
                two->m_ChildPairAvgMagInvArray[k] = squared > 0 ? 1.0f / squared : 0.0f;
            }
        }
    return true;
}

// Nodes are placed breadth first, so each parent comes before its children; clip nodes take
// their clip IDs (0, 1, ...) in node order, which is the order of the motion set's clips.
bool ControllerMaker::MakeTree(const JsonValue& motion, BlendTreeConstant*& tree, uint32_t& clipCount,
                               const std::string& what)
{
    static const std::pair<const char*, uint32_t> kBlends[] = {
        {"1d", kSimple1D},
        {"2d-simple", kSimpleDirectional2D},
        {"2d-freeform", kFreeformDirectional2D},
        {"2d-cartesian", kFreeformCartesian2D},
        {"direct", kDirect},
    };
    // Serves as the work queue and the numbering at once: the node made for pending[i] is
    // nodes[i], and handled entries stay in the list so that the indices hold.
    std::vector<PendingNode> pending{{&motion, nullptr}};
    std::vector<BlendTreeNodeConstant*> nodes;
    for (size_t index = 0; index < pending.size(); ++index)
    {
        if (pending.size() > 4096)
            return Fail(what + ": the blend tree has too many nodes");
        // Copied rather than referenced, because the push_back calls further down can move the
        // vector's storage while this entry is still in use.
        const PendingNode entry = pending[index];
        const JsonValue& current = *entry.motion;
        BlendTreeNodeConstant* node = m_Allocator.Construct<BlendTreeNodeConstant>();
        nodes.push_back(node);
        // Only the root has no child entry. The threshold, position and parameter are allowed here
        // as keys, but MakeNodeData of the parent has read them already.
        if (entry.child != nullptr)
        {
            if (!Keys(*entry.child, {"motion", "threshold", "position", "parameter", "cycleOffset", "mirror"},
                      what + ", a child") ||
                !Number(*entry.child, "cycleOffset", node->m_CycleOffset, what) ||
                !Flag(*entry.child, "mirror", node->m_Mirror, what))
                return false;
        }
        if (current.IsString())
        {
            int32_t instanceID = 0;
            if (!m_Resolve(current.AsString(), instanceID))
                return Fail(what + " plays \"" + current.AsString() + "\", which is no clip of this file");
            // The clip ID and the push onto m_AnimationClips have to stay in step: clip ID q of a
            // tree is found at the motion set's index offset plus q. A clip played by two nodes is
            // therefore listed twice.
            node->m_ClipID = clipCount++;
            node->m_Duration = 1;
            m_Controller.m_AnimationClips.push_back(PPtr<AnimationClip>(instanceID));
            // Every node holds its three data records, as a write gives it.
            node->m_Blend1dData.Set(m_Allocator.Construct<Blend1dDataConstant>());
            node->m_Blend2dData.Set(m_Allocator.Construct<Blend2dDataConstant>());
            node->m_BlendDirectData.Set(m_Allocator.Construct<BlendDirectDataConstant>());
            continue;
        }
        std::string blend;
        const JsonValue* children = nullptr;
        if (!Keys(current, {"blend", "parameter", "parameterY", "normalized", "children"}, what + ", a blend tree") ||
            !Text(current, "blend", blend, what, true) || !Array(current, "children", children, what))
            return false;
        bool known = false;
        for (const auto& [name, code] : kBlends)
            if (blend == name)
            {
                node->m_BlendType = code;
                known = true;
            }
        if (!known)
            return Fail(what + ": \"blend\" is \"1d\", \"2d-simple\", \"2d-freeform\", \"2d-cartesian\" or \"direct\"");
        std::vector<const JsonValue*> childEntries;
        node->m_ChildIndices.Resize(children ? children->Size() : 0, &m_Allocator);
        for (size_t i = 0; children && i < children->Size(); ++i)
        {
            const JsonValue* childMotion = (*children)[i].Find("motion");
            if (childMotion == nullptr || (!childMotion->IsString() && !childMotion->IsObject()))
                return Fail(what + ": each child has a \"motion\" (a clip's name or a blend tree)");
            // The child's future index is the queue's length before the push. For a root with clip
            // A, a tree of C and D, and clip E, the nodes are root 0, A 1, tree 2, E 3, C 4 and D
            // 5, and the clips A, E, C and D get the IDs 0 to 3.
            node->m_ChildIndices[i] = uint32_t(pending.size());
            pending.push_back({childMotion, &(*children)[i]});
            childEntries.push_back(&(*children)[i]);
        }
        if (!MakeNodeData(current, *node, childEntries, what))
            return false;
    }
    // The node array is made last, when the number of nodes is known. A motion that is just a
    // clip's name gives a tree with one node.
    tree = m_Allocator.Construct<BlendTreeConstant>();
    tree->m_NodeArray.Resize(nodes.size(), &m_Allocator);
    for (size_t i = 0; i < nodes.size(); ++i)
        tree->m_NodeArray[i].Set(nodes[i]);
    return true;
}

// Compiles a state together with its motions in all motion sets, that is, for the layer that owns
// the machine and for each layer synced to it. New trees append their clips to the controller's
// list, so states and sets have to be handled one after the other.
bool ControllerMaker::MakeState(LayerSource& layer, const StateSource& source, uint32_t motionSets, StateConstant& state)
{
    const JsonValue& json = *source.json;
    const std::string what = "the state \"" + layer.name + "." + source.path + "\"";
    std::string tag;
    const JsonValue* transitions = nullptr;
    const JsonValue* behaviours = nullptr;
    if (!Keys(json, {"name", "tag", "speed", "loop", "mirror", "cycleOffset", "writeDefaults", "ikOnFeet", "motion",
                     "transitions", "behaviours"},
              what) ||
        !Array(json, "behaviours", behaviours, what) ||
        !Text(json, "tag", tag, what, false) || !Number(json, "speed", state.m_Speed, what) ||
        !Flag(json, "loop", state.m_Loop, what) || !Flag(json, "mirror", state.m_Mirror, what) ||
        !Number(json, "cycleOffset", state.m_CycleOffset, what) ||
        !Flag(json, "writeDefaults", state.m_WriteDefaultValues, what) ||
        !Flag(json, "ikOnFeet", state.m_IKOnFeet, what) || !Array(json, "transitions", transitions, what))
        return false;
    // A nested state gets three different IDs: "Air.Fall" in the layer "Base" hashes "Fall" as its
    // name, "Air.Fall" as its path and "Base.Air.Fall" as its full path.
    const size_t dot = source.path.rfind('.');
    state.m_NameID = Hash(dot == std::string::npos ? source.path : source.path.substr(dot + 1));
    state.m_PathID = Hash(source.path);
    state.m_FullPathID = Hash(layer.name + "." + source.path);
    // An ID of 0 stands for a state without a tag, and no text is stored for it.
    state.m_TagID = tag.empty() ? 0 : Hash(tag);
    if (!Transitions(layer, source.machine, source.path, transitions, state.m_TransitionConstantArray) ||
        !StateBehaviours(layer, behaviours, state.m_FullPathID, what))
        return false;

    state.m_BlendTreeCount = motionSets;
    int32_t* indices = m_Allocator.Construct<int32_t>(motionSets);
    LeafInfoConstant* leaves = m_Allocator.Construct<LeafInfoConstant>(motionSets);
    state.m_BlendTreeConstantIndexArray.Set(indices);
    state.m_LeafInfoArray.Set(leaves);
    std::vector<BlendTreeConstant*> trees;
    for (uint32_t set = 0; set < motionSets; ++set)
    {
        // Set 0 is the state's own motion, set k that of the k-th layer synced to this one.
        const JsonValue* motion = json.Find("motion");
        std::string where = what;
        if (set > 0)
        {
            // A synced layer gives its motions in a table keyed by state path, such as "Air.Fall".
            // A state without an entry there has no motion in that set; it does not fall back to
            // the owner's motion.
            const LayerSource& synced = m_Layers[size_t(layer.synced[set - 1])];
            const JsonValue* motions = synced.json->Find("motions");
            motion = motions != nullptr && motions->IsObject() ? motions->Find(source.path) : nullptr;
            where += " in the layer \"" + synced.name + "\"";
        }
        // Taken before MakeTree appends this set's clips, so it points at the first of them. A set
        // without a motion also gets an offset, with no clip IDs to go with it.
        leaves[set].m_IndexOffset = uint32_t(m_Controller.m_AnimationClips.size());
        indices[set] = -1;
        if (motion == nullptr || motion->IsNull())
            continue;
        if (!motion->IsString() && !motion->IsObject())
            return Fail(where + ": a motion is a clip's name or a blend tree");
        BlendTreeConstant* tree = nullptr;
        uint32_t clips = 0;
        if (!MakeTree(*motion, tree, clips, where))
            return false;
        // Trees are packed without gaps and the index array maps sets to them: if the second of
        // three sets has no motion, the indices are 0, -1 and 1 and two trees are stored.
        indices[set] = int32_t(trees.size());
        trees.push_back(tree);
        leaves[set].m_IDArray.Resize(clips, &m_Allocator);
        for (uint32_t q = 0; q < clips; ++q)
            leaves[set].m_IDArray[q] = q;
    }
    state.m_BlendTreeConstantArray.Resize(trees.size(), &m_Allocator);
    for (size_t i = 0; i < trees.size(); ++i)
        state.m_BlendTreeConstantArray[i].Set(trees[i]);
    return true;
}

// Only resolves names and gathers the instance IDs per state; StoreBehaviours writes them to the
// controller once all layers are done. A missing list is fine, but a missing resolver makes any
// named behaviour an error.
bool ControllerMaker::StateBehaviours(const LayerSource& layer, const JsonValue* list, uint32_t fullPathID,
                                      const std::string& what)
{
    if (list == nullptr)
        return true;
    // The layer index comes from pointer arithmetic, so layer has to be an element of m_Layers
    // itself; a copy would give a meaningless index.
    const StateKey key{fullPathID, int32_t(&layer - m_Layers.data())};
    for (size_t i = 0; i < list->Size(); ++i)
    {
        const JsonValue& entry = (*list)[i];
        int32_t instanceID = 0;
        if (!entry.IsString())
            return Fail(what + ": a behaviour is the name of a script behaviour of the same file");
        if (m_ResolveBehaviour == nullptr || !(*m_ResolveBehaviour)(entry.AsString(), instanceID))
            return Fail(what + ": the behaviour \"" + entry.AsString() + "\" is no script behaviour of this file");
        m_StateBehaviours[key].push_back(instanceID);
    }
    return true;
}

// Flattens the gathered lists into one list of distinct behaviours, one list of indices and one
// range per state. If a first state has A and B and a second only B, the behaviours are A, B, the
// indices 0, 1, 1, and the ranges start at 0 with count 2 and at 2 with count 1. States without
// behaviours get no range.
void ControllerMaker::StoreBehaviours()
{
    // One list entry per behaviour object; the ranges in key order index it.
    m_Controller.m_StateMachineBehaviours.clear();
    StateMachineBehaviourVectorDescription& description = m_Controller.m_StateMachineBehaviourVectorDescription;
    description.m_StateMachineBehaviourRanges.clear();
    description.m_StateMachineBehaviourIndices.clear();
    for (const auto& [key, behaviours] : m_StateBehaviours)
    {
        StateRange range;
        range.m_StartIndex = uint32_t(description.m_StateMachineBehaviourIndices.size());
        range.m_Count = uint32_t(behaviours.size());
        for (int32_t instanceID : behaviours)
        {
            // Looks for a behaviour already stored by its instance ID. When there is none, index
            // ends at the list's size, which is the place the push_back then fills.
            uint32_t index = 0;
            while (index < m_Controller.m_StateMachineBehaviours.size() &&
                   m_Controller.m_StateMachineBehaviours[index].GetInstanceID() != instanceID)
                ++index;
            if (index == m_Controller.m_StateMachineBehaviours.size())
                m_Controller.m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(instanceID));
            description.m_StateMachineBehaviourIndices.push_back(index);
        }
        description.m_StateMachineBehaviourRanges.push_back({key, range});
    }
}

// Compiles the machine of a layer that is not synced: its states, its default state, its any-state
// transitions and the selector nodes of all machines in it. The nested machines are flattened into
// this one constant.
bool ControllerMaker::MakeMachine(LayerSource& layer, StateMachineConstant& machine)
{
    // This count is final only once Make has looked at each layer's "syncedWith", so machines
    // cannot be compiled in that earlier pass.
    const uint32_t motionSets = uint32_t(1 + layer.synced.size());
    machine.m_MotionSetCount = motionSets;
    machine.m_StateConstantArray.Resize(layer.states.size(), &m_Allocator);
    for (size_t i = 0; i < layer.states.size(); ++i)
    {
        StateConstant* state = m_Allocator.Construct<StateConstant>();
        machine.m_StateConstantArray[i].Set(state);
        if (!MakeState(layer, layer.states[i], motionSets, *state))
            return false;
    }
    const std::string what = "the layer \"" + layer.name + "\"";
    const JsonValue& root = *layer.machines[0].json;
    std::string defaultState;
    if (!Text(root, "default", defaultState, what, true))
        return false;
    uint32_t destination = 0;
    // Destination also accepts "exit" and nested machines; their encoded values are expected to
    // lie at or above the number of states, so the comparison turns them down as a default.
    if (!Destination(layer, 0, defaultState, destination, what + "'s default state") ||
        destination >= layer.states.size())
        return Fail("the default state \"" + defaultState + "\" of \"" + layer.name + "\" is no state of it");
    machine.m_DefaultState = destination;
    const JsonValue* any = nullptr;
    // "AnyState" only stands in for a source state in messages and IDs, as in "AnyState -> Jump".
    // Machine 0 is passed, so "exit" means the exit node of the layer's own machine.
    if (!Array(root, "anyStateTransitions", any, what) ||
        !Transitions(layer, 0, "AnyState", any, machine.m_AnyStateTransitionConstantArray))
        return false;
    // An entry and an exit node for the layer's machine and each nested one.
    machine.m_SelectorStateConstantArray.Resize(layer.machines.size() * 2, &m_Allocator);
    for (size_t i = 0; i < layer.machines.size(); ++i)
    {
        const MachineSource& source = layer.machines[i];
        const std::string fullPath = source.path.empty() ? layer.name : layer.name + "." + source.path;
        const std::string where = "the state machine \"" + fullPath + "\"";
        for (int exit = 0; exit < 2; ++exit)
        {
            SelectorStateConstant* selector = m_Allocator.Construct<SelectorStateConstant>();
            // Machine i has its entry node at 2i and its exit node at 2i + 1, the same numbering
            // Destination uses; changing one side alone would send transitions to the wrong node.
            machine.m_SelectorStateConstantArray[i * 2 + size_t(exit)].Set(selector);
            selector->m_IsEntry = exit == 0;
            selector->m_FullPathID = Hash(fullPath);
            const JsonValue* list = nullptr;
            if (!Array(*source.json, exit == 0 ? "entryTransitions" : "exitTransitions", list, where))
                return false;
            // A nested machine's exit transitions lead on in its parent.
            uint32_t from = uint32_t(i);
            // For "Air.Loop" the parent path is "Air", and for "Air" it is empty, which matches
            // the layer's own machine. An exit transition of "Air.Loop" to "exit" thus reaches the
            // exit node of "Air" rather than coming back to the node it starts from.
            if (exit == 1 && i > 0)
            {
                const size_t cut = source.path.rfind('.');
                const std::string parent = cut == std::string::npos ? std::string() : source.path.substr(0, cut);
                for (size_t m = 0; m < layer.machines.size(); ++m)
                    if (layer.machines[m].path == parent)
                        from = uint32_t(m);
            }
            if (!SelectorTransitions(layer, from, list, *selector, where))
                return false;
        }
    }
    return true;
}

// Runs three passes over the layers: the first reads the names, the second resolves syncing and
// gathers the machines, the third writes the constants. Each relies on the one before being
// finished for all layers.
bool ControllerMaker::Make(const JsonValue& source)
{
    if (!Keys(source, {"parameters", "layers"}, "the controller"))
        return false;
    // Replaces the old constant and empties the clip and name lists before anything is hashed or
    // resolved, so neither old clips shift the offsets nor old names linger in the table.
    m_Constant = &m_Controller.NewConstant();
    m_Controller.m_AnimationClips.clear();
    m_Controller.m_TOS.clear();
    const JsonValue* parameters = nullptr;
    const JsonValue* layers = nullptr;
    if (!Array(source, "parameters", parameters, "the controller") || !Array(source, "layers", layers, "the controller"))
        return false;
    if (!MakeParameters(parameters))
        return false;
    const size_t layerCount = layers ? layers->Size() : 0;
    // Sized once and not changed afterwards, because references to layers are held across calls
    // and StateBehaviours computes indices from their addresses.
    m_Layers.resize(layerCount);
    for (size_t i = 0; i < layerCount; ++i)
    {
        LayerSource& layer = m_Layers[i];
        layer.json = &(*layers)[i];
        const std::string what = "layer " + std::to_string(i);
        if (!Keys(*layer.json, {"name", "weight", "blending", "ikPass", "syncedWith", "syncedTiming", "mask",
                                "stateMachine", "motions"},
                  what) ||
            !Text(*layer.json, "name", layer.name, what, true))
            return false;
        // The names have to be unique, since "syncedWith" finds a layer by name and state IDs are
        // hashed with the layer's name in front.
        for (size_t j = 0; j < i; ++j)
            if (m_Layers[j].name == layer.name)
                return Fail("the layer \"" + layer.name + "\" is given twice");
    }
    // One machine per layer that is not synced, in layer order.
    uint32_t machines = 0;
    for (size_t i = 0; i < layerCount; ++i)
    {
        LayerSource& layer = m_Layers[i];
        const std::string what = "the layer \"" + layer.name + "\"";
        std::string syncedWith;
        if (!Text(*layer.json, "syncedWith", syncedWith, what, false))
            return false;
        if (!syncedWith.empty())
        {
            // Searches all layers, so the owner may come later in the list. A layer that names
            // itself finds nothing and fails below.
            for (size_t j = 0; j < layerCount; ++j)
                if (m_Layers[j].name == syncedWith && j != i)
                    layer.syncedWith = int(j);
            // The owner must not be synced itself, so there are no chains to follow and it has a
            // machine of its own.
            if (layer.syncedWith < 0 || m_Layers[size_t(layer.syncedWith)].json->Find("syncedWith") != nullptr)
                return Fail(what + " is synced with \"" + syncedWith + "\", which is no layer with a state machine");
            if (layer.json->Find("stateMachine") != nullptr)
                return Fail(what + " is synced and plays the state machine of \"" + syncedWith + "\"");
            m_Layers[size_t(layer.syncedWith)].synced.push_back(int(i));
            continue;
        }
        if (layer.json->Find("motions") != nullptr)
            return Fail(what + " gives \"motions\" without being synced");
        const JsonValue* machine = layer.json->Find("stateMachine");
        if (machine == nullptr)
            return Fail(what + " has no \"stateMachine\"");
        // Only layers with their own machine use up an index. With "Base", "Upper" and "Hurt",
        // where "Hurt" is synced with "Base", the machines are 0 and 1, and "Hurt" later gets
        // machine 0 with motion set 1.
        layer.machineIndex = machines++;
        if (!CollectMachine(layer, *machine, ""))
            return false;
        if (layer.states.empty())
            return Fail(what + " has no states");
    }
    m_Constant->m_StateMachineArray.Resize(machines, &m_Allocator);
    m_Constant->m_LayerArray.Resize(layerCount, &m_Allocator);
    for (size_t i = 0; i < layerCount; ++i)
    {
        LayerSource& layer = m_Layers[i];
        const std::string what = "the layer \"" + layer.name + "\"";
        if (layer.syncedWith >= 0)
        {
            // The owner's machine index was fixed in the pass before, so it can be copied here
            // even when the owner comes later in the list and its machine is not yet written.
            const LayerSource& base = m_Layers[size_t(layer.syncedWith)];
            layer.machineIndex = base.machineIndex;
            for (size_t k = 0; k < base.synced.size(); ++k)
                if (base.synced[k] == int(i))
                    layer.motionSet = uint32_t(k + 1);
        }
        else
        {
            StateMachineConstant* machine = m_Allocator.Construct<StateMachineConstant>();
            m_Constant->m_StateMachineArray[layer.machineIndex].Set(machine);
            if (!MakeMachine(layer, *machine))
                return false;
        }
        LayerConstant* constant = m_Allocator.Construct<LayerConstant>();
        m_Constant->m_LayerArray[i].Set(constant);
        // The ID is not needed here; the call is made so that the layer's name gets into the name
        // table.
        Hash(layer.name);
        constant->m_StateMachineIndex = layer.machineIndex;
        constant->m_StateMachineMotionSetIndex = layer.motionSet;
        constant->m_Binding = uint32_t(i);
        // The whole body passes.
        constant->m_BodyMask.word0 = 0xFFFFFFFFu;
        constant->m_BodyMask.word1 = 0xFFFFFFFFu;
        // The first layer starts at full weight and the others at none; a "weight" in the source
        // replaces this just below.
        constant->m_DefaultWeight = i == 0 ? 1.0f : 0.0f;
        constant->m_IKPass = false;
        std::string blending = "override";
        const JsonValue* mask = nullptr;
        if (!Number(*layer.json, "weight", constant->m_DefaultWeight, what) ||
            !Flag(*layer.json, "ikPass", constant->m_IKPass, what) ||
            !Flag(*layer.json, "syncedTiming", constant->m_SyncedLayerAffectsTiming, what) ||
            !Text(*layer.json, "blending", blending, what, false) || !Array(*layer.json, "mask", mask, what))
            return false;
        if (blending != "override" && blending != "additive")
            return Fail(what + ": \"blending\" is \"override\" or \"additive\"");
        constant->m_LayerBlendingMode = blending == "additive" ? kLayerBlendingModeAdditive : kLayerBlendingModeOverride;
        SkeletonMask* skeletonMask = m_Allocator.Construct<SkeletonMask>();
        constant->m_SkeletonMask.Set(skeletonMask);
        // A layer without a mask gets an empty one. The record itself is set in either case.
        skeletonMask->m_Data.Resize(mask ? mask->Size() : 0, &m_Allocator);
        for (size_t m = 0; mask && m < mask->Size(); ++m)
        {
            const std::string where = what + ", mask entry " + std::to_string(m);
            std::string path;
            float weight = 1;
            if (!Keys((*mask)[m], {"path", "weight"}, where) || !Text((*mask)[m], "path", path, where, true) ||
                !Number((*mask)[m], "weight", weight, where))
                return false;
            // Hashed with the same function as the binding paths of compiled clips, so a mask
            // entry and a curve for the same path carry the same ID. An entry without a weight
            // counts as 1.
            skeletonMask->m_Data[m].m_PathHash = Hash(path);
            skeletonMask->m_Data[m].m_Weight = weight;
        }
    }
    // Has to wait for the last machine, because the ranges are written in key order over the
    // states of all layers.
    StoreBehaviours();
    // Checks the finished constant against the number of clips gathered, so it must follow the
    // last MakeTree call.
    if (!IsControllerConstantSound(*m_Constant, uint32_t(m_Controller.m_AnimationClips.size())))
        return Fail("the compiled controller constant breaks its own invariants");
    // Measured last, since anything added to the constant afterwards would make the stored size
    // wrong.
    m_Controller.m_ControllerSize = m_Controller.MeasureConstantSize();
    if (m_Controller.m_ControllerSize == 0)
        return Fail("the controller constant could not be measured");
    return true;
}
} // namespace

// Checks the shape of the entry, runs one maker and, if that fails, puts an empty constant and
// empty lists in place of the partial result. The message is already in why by then, as the maker
// writes to it directly.
bool MakeController(AnimatorController& controller, const JsonValue& make, const ControllerClipResolver& resolveClip,
                    std::string& why, const ControllerClipResolver* resolveBehaviour)
{
    // "controller" has to be the only member. Any other shape is turned down before a maker
    // exists, so the controller stays as it was in that case.
    const JsonValue* source = make.IsObject() && make.Size() == 1 ? make.Find("controller") : nullptr;
    if (source == nullptr)
    {
        why = "a controller's \"make\" is {\"controller\": {\"parameters\": [...], \"layers\": [...]}}";
        return false;
    }
    ControllerMaker maker(controller, resolveClip, resolveBehaviour, why);
    if (maker.Make(*source))
        return true;
    // Nothing half-made stays behind.
    controller.NewConstant();
    controller.m_AnimationClips.clear();
    controller.m_TOS.clear();
    controller.m_StateMachineBehaviours.clear();
    controller.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.clear();
    controller.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.clear();
    controller.m_ControllerSize = 0;
    return false;
}
