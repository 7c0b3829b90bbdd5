/*
 * Turns stored key, mouse and joystick state into smoothed values for named axes, and answers
 * queries by key code, mouse button index or name. Feeders such as SetJoystickState write the key
 * sets, the mouse delta and the joystick table; ProcessInputWithDeltaTime then merges the
 * joysticks and updates the axes from that state. ClearFrameInput has to run after the frame's
 * readers, since it wipes the down and up sets that they test. Axis settings are stored with their
 * keys as names, so both loading and the default axes depend on the key-name tables.
 */
#include "Runtime/PlayerAndLoading/InputManager.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Internal/InputKeyNames.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <cassert>
#include <cmath>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(InputManager)

namespace
{
// Transfer compares stored data against this: version 1 or lower gets the three submit and cancel
// axes appended on a safe read.
constexpr int kInputManagerVersion = 2;
constexpr int kInputAxisVersion = 3;
// The settings editor's flag on these fields; stored in the type tree as it always was.
constexpr TransferMetaFlags kInputEditorFlag = TransferMetaFlags(0x800);

// Bounds check for writing into a KeySet. It lets 0 through, unlike IsReaderKey, so code 0 can be
// recorded but no reader reports it.
bool InKeyRange(int32_t keyCode)
{
    return keyCode >= 0 && keyCode < kKeyCodeCount;
}

bool TestBit(const InputManager::KeySet& set, int32_t keyCode)
{
    // Word index is code / 32 and bit index is code % 32: code 323 is bit 3 of word 10. The range
    // is not checked here, so callers test the code first.
    return (set[size_t(keyCode) / 32] >> (uint32_t(keyCode) % 32)) & 1u;
}

void SetBit(InputManager::KeySet& set, int32_t keyCode)
{
    set[size_t(keyCode) / 32] |= 1u << (uint32_t(keyCode) % 32);
}

void ClearBit(InputManager::KeySet& set, int32_t keyCode)
{
    set[size_t(keyCode) / 32] &= ~(1u << (uint32_t(keyCode) % 32));
}

// Codes 1..569 are keys; 0 is "no key" and never counts as pressed.
bool IsReaderKey(int32_t keyCode)
{
    return keyCode > 0 && keyCode < kKeyCodeCount;
}

// A key is stored by its name: the name of the code on writing, the code of the name on reading.
template <class TransferFunction>
void TransferKey(TransferFunction& transfer, int32_t& keyCode, const char* name)
{
    // Starts as the current key's name, which is what a writing transfer stores; a reading
    // transfer replaces it.
    std::string text = KeyToString(keyCode);
    transfer.Transfer(text, name, kInputEditorFlag);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // A field absent from the data leaves the key code as it was, so defaults survive. A name
        // that is not in the table becomes 0, which is no key.
        if (transfer.DidReadLastField())
            keyCode = StringToKey(text);
    }
    else if (transfer.IsReading())
        keyCode = StringToKey(text);
}

// Axes of one name combine by magnitude; the earlier axis wins a tie.
template <class Reading>
float BestByMagnitude(const std::vector<InputAxis>& axes, const std::string& name, Reading read)
{
    // Starting at 0 makes an unknown name read as 0. The sign is kept: readings 0.5 and -0.8 give
    // -0.8, while 0.5 followed by -0.5 gives 0.5 because the comparison is strict.
    float best = 0.0f;
    for (const InputAxis& axis : axes)
    {
        if (axis.m_Name != name)
            continue;
        const float reading = read(axis);
        if (std::fabs(reading) > std::fabs(best))
            best = reading;
    }
    return best;
}
} // namespace

// InputAxis

void InputAxis::SetKeyAxis(const std::string& name, int32_t positive, int32_t negative, int32_t altPositive,
                           int32_t altNegative)
{
    m_Name = name;
    positiveKey = positive;
    negativeKey = negative;
    altPositiveKey = altPositive;
    altNegativeKey = altNegative;
    type = kButtonAxis;
    gravity = 3.0f;
    sensitivity = 3.0f;
    // On a change of direction the value drops to 0 first instead of travelling back through the
    // old side.
    snap = true;
}

// With sensitivity and gravity at 1000 the smoothing practically vanishes: a 0.016 s frame moves
// the value by 16, which the clamps cut to 1 on a press and to 0 on release.
void InputAxis::SetButtonAxis(const std::string& name, int32_t positive, int32_t altPositive)
{
    m_Name = name;
    positiveKey = positive;
    negativeKey = 0;
    altPositiveKey = altPositive;
    altNegativeKey = 0;
    type = kButtonAxis;
    gravity = 1000.0f;
    sensitivity = 1000.0f;
    snap = false;
}

void InputAxis::SetMouseAxis(const std::string& name, int32_t axisIndex)
{
    m_Name = name;
    type = kMouseAxis;
    axis = axisIndex;
    dead = 0.0f;
    sensitivity = 0.1f;
}

// joyNum is not touched, so a fresh axis keeps 0 and reads the merged "any joystick" row.
void InputAxis::SetJoystickAxis(const std::string& name, int32_t axisIndex)
{
    m_Name = name;
    type = kJoystickAxis;
    axis = axisIndex;
    gravity = 0.0f;
    dead = 0.19f;
    sensitivity = 1.0f;
    snap = false;
    invert = false;
}

void InputAxis::ApplyGravity(float deltaTime)
{
    if (gravity == 0.0f)
        return;
    // The step is cut at 0 so that the value cannot swing to the other side: 0.2 with gravity 3
    // and a 0.1 s frame would reach -0.1 and becomes 0.
    const float step = gravity * deltaTime;
    if (value > 0.0f)
    {
        value -= step;
        if (value < 0.0f)
            value = 0.0f;
    }
    else if (value < 0.0f)
    {
        value += step;
        if (value > 0.0f)
            value = 0.0f;
    }
}

// Smoothing works on the value before inversion, so the flip is undone on entry and applied again
// on exit. Each case must therefore leave the switch with break; a return would skip the second
// flip and reverse the stored sign.
void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The value is kept in inverted form between frames.
    if (invert)
        value = -value;

    switch (type)
    {
    case kButtonAxis:
    {
        // Key slots left at 0 are harmless here, because GetKey answers false for code 0.
        const bool positive = input.GetKey(positiveKey) || input.GetKey(altPositiveKey);
        const bool negative = input.GetKey(negativeKey) || input.GetKey(altNegativeKey);
        rawValue = 0.0f;
        // Opposite keys cancel out: the raw value is 0 and the smoothed value stays where it was,
        // without gravity.
        if (positive && negative)
            break;
        if (positive)
        {
            // Snapping uses up this frame: the value becomes 0 now and starts to climb on the next
            // one.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                // Without snap, gravity helps only while the value is still on the wrong side
                // after the sensitivity step. From -0.5 with both at 3 and a 0.1 s frame, the
                // first step gives -0.2 and the second 0.1.
                value += sensitivity * deltaTime;
                if (value < 0.0f)
                    value += gravity * deltaTime;
            }
            if (value > 1.0f)
                value = 1.0f;
            rawValue = 1.0f;
        }
        else if (negative)
        {
            // Mirror image of the positive branch; a change to one side needs the same change to
            // the other.
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= sensitivity * deltaTime;
                if (value > 0.0f)
                    value -= gravity * deltaTime;
            }
            if (value < -1.0f)
                value = -1.0f;
            rawValue = -1.0f;
        }
        else
            ApplyGravity(deltaTime);
        break;
    }
    case kMouseAxis:
    {
        const Vector4f& delta = input.GetMouseDelta();
        // The mapping is not in component order: index 2 and any index without its own test take
        // w, the vertical scroll, while 3 takes z, the horizontal scroll.
        const float reading = axis == 0 ? delta.x : axis == 1 ? delta.y : axis == 3 ? delta.z : delta.w;
        rawValue = reading;
        // The delta is already the movement of one frame, so it is not multiplied by deltaTime,
        // and it is not clamped.
        value = reading * sensitivity;
        break;
    }
    case kJoystickAxis:
    {
        // joyNum is the table row, 0 being any joystick. A stored row or axis outside the table
        // reads as 0.
        rawValue = input.GetJoystickPosition(joyNum, axis);
        const float scaled = rawValue * sensitivity;
        // The limits are tested before the dead zone. Beyond the zone the rest is rescaled so that
        // the value rises from 0 at its edge without a jump: with dead 0.19 and sensitivity 1, a
        // reading of 0.1 gives 0 and 0.5 gives 0.31 / 0.81, about 0.38.
        if (scaled > 1.0f)
            value = 1.0f;
        else if (scaled < -1.0f)
            value = -1.0f;
        else if (-dead < scaled && scaled < dead)
            value = 0.0f;
        else if (scaled > 0.0f)
            value = (scaled - dead) / (1.0f - dead);
        else
            value = (scaled + dead) / (1.0f - dead);
        break;
    }
    default:
        break; // other types are kept as stored and left alone
    }

    if (invert)
    {
        // rawValue is flipped too, so that GetAxis and GetAxisRaw agree in sign.
        value = -value;
        rawValue = -rawValue;
    }
}

// The order of these calls and the field names define the stored layout, so a field that is moved
// or renamed no longer matches existing data. The runtime values value and rawValue are left out.
template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kInputAxisVersion);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, negativeKey, "negativeButton");
    TransferKey(transfer, positiveKey, "positiveButton");
    TransferKey(transfer, altNegativeKey, "altNegativeButton");
    TransferKey(transfer, altPositiveKey, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kInputEditorFlag);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    // Two bools precede this point; the alignment comes before the 32-bit fields that follow.
    transfer.Align();
    transfer.Transfer(type, "type", kInputEditorFlag);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

// InputManager

InputManager::InputManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // The defaults are in place before anything is read, so data without an axis list leaves a
    // usable set. StringToKey builds the name tables when they are absent, so this also works
    // before InitializeClass.
    MakeDefaultAxes();
}

InputManager::~InputManager() = default;

void InputManager::InitializeClass()
{
    InputKeyNames::Create();
}

void InputManager::CleanupClass()
{
    InputKeyNames::Destroy();
}

// Restores settings only; the key sets, the joystick table and the mouse delta are not cleared
// here, which is the job of ResetInputState.
void InputManager::Reset()
{
    Super::Reset();
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ResetInputState();
}

void InputManager::MakeDefaultAxes()
{
    m_Axes.clear();
    m_Axes.reserve(18);
    // The returned reference is used at once and never kept, as a later emplace_back could
    // invalidate it. The reserve matches the eighteen axes added below, fifteen here and three in
    // AddDefaultSubmitCancelAxes.
    auto add = [this]() -> InputAxis& { return m_Axes.emplace_back(); };
    add().SetKeyAxis("Horizontal", StringToKey("right"), StringToKey("left"), StringToKey("d"),
                     StringToKey("a"));
    add().SetKeyAxis("Vertical", StringToKey("up"), StringToKey("down"), StringToKey("w"), StringToKey("s"));
    add().SetButtonAxis("Fire1", StringToKey("left ctrl"), StringToKey("mouse 0"));
    add().SetButtonAxis("Fire2", StringToKey("left alt"), StringToKey("mouse 1"));
    add().SetButtonAxis("Fire3", StringToKey("left cmd"), StringToKey("mouse 2"));
    add().SetButtonAxis("Jump", StringToKey("space"), 0);
    add().SetMouseAxis("Mouse X", 0);
    add().SetMouseAxis("Mouse Y", 1);
    add().SetMouseAxis("Mouse ScrollWheel", 2);
    add().SetJoystickAxis("Horizontal", 0);
    add().SetJoystickAxis("Vertical", 1);
    // back() is the joystick "Vertical" axis added just above, so this line has to stay directly
    // after it.
    m_Axes.back().invert = true;
    // Names repeat on purpose: the readers search all axes of a name, so the joystick buttons work
    // beside the keyboard and mouse bindings above.
    add().SetButtonAxis("Fire1", StringToKey("joystick button 0"), 0);
    add().SetButtonAxis("Fire2", StringToKey("joystick button 1"), 0);
    add().SetButtonAxis("Fire3", StringToKey("joystick button 2"), 0);
    add().SetButtonAxis("Jump", StringToKey("joystick button 3"), 0);
    AddDefaultSubmitCancelAxes();
}

// Appends without looking for existing entries, so a second call would add duplicates. "Submit"
// takes two axes because SetButtonAxis binds at most two keys and four are wanted.
void InputManager::AddDefaultSubmitCancelAxes()
{
    m_Axes.emplace_back().SetButtonAxis("Submit", StringToKey("return"), StringToKey("joystick button 0"));
    m_Axes.emplace_back().SetButtonAxis("Submit", StringToKey("enter"), StringToKey("space"));
    m_Axes.emplace_back().SetButtonAxis("Cancel", StringToKey("escape"), StringToKey("joystick button 1"));
}

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kInputManagerVersion);
    // The axes hold no references: the remap backend only visits the base.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        transfer.Transfer(m_Axes, "m_Axes", kInputEditorFlag);
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        {
            // Settings from before the submit and cancel axes existed gain them (after stored axes
            // only: data without an axis list keeps the defaults, which already hold them).
            if (transfer.DidReadLastField() && transfer.IsVersionAtMost(1))
                AddDefaultSubmitCancelAxes();
        }
    }
}
ORVEX_IMPLEMENT_TRANSFER(InputManager)

void InputManager::ProcessInput()
{
    TimeManager* time = GetTimeManagerPtr();
    // With a delta time of 0 the gradual smoothing stands still, but raw values, snapping, mouse
    // axes and joystick axes are still evaluated.
    ProcessInputWithDeltaTime(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInputWithDeltaTime(float deltaTime)
{
    // Row 0 ("any joystick") holds, per axis, the reading of largest magnitude; the lower joystick
    // wins a tie.
    float* merged = m_JoystickAxes[0];
    // Row 0 is rebuilt on each call, so a value fed straight into it is lost here. Readings of
    // -0.7 on joystick 1 and 0.4 on joystick 2 merge to -0.7.
    for (int column = 0; column < kJoystickAxisCount; ++column)
        merged[column] = 0.0f;
    for (int row = 1; row < kJoystickRowCount; ++row)
    {
        for (int column = 0; column < kJoystickAxisCount; ++column)
        {
            const float reading = m_JoystickAxes[row][column];
            if (std::fabs(reading) > std::fabs(merged[column]))
                merged[column] = reading;
        }
    }
    // Has to follow the merge, because axes with joyNum 0 read row 0.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Held keys and joystick positions stay, since they describe a lasting state that the feeders
// change only when told.
void InputManager::ClearFrameInput()
{
    m_KeyDownThisFrame.fill(0u);
    m_KeyUpThisFrame.fill(0u);
    m_MouseDelta = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

void InputManager::ResetInputState()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    // Held keys are dropped without being marked as released, so GetKeyUp does not report them. A
    // real release that arrives later is not reported either, because the key no longer counts as
    // held.
    m_KeyHeld.fill(0u);
    m_KeyDownThisFrame.fill(0u);
    m_KeyUpThisFrame.fill(0u);
    for (auto& row : m_JoystickAxes)
        for (float& reading : row)
            reading = 0.0f;
    m_MouseDelta = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

// Only a change of the held state marks a transition, so repeated down calls for a held key count
// once. A press and release within one frame leave both the down and the up bit set and the held
// bit clear.
void InputManager::SetJoystickState(int32_t keyCode, bool down)
{
    if (!InKeyRange(keyCode))
        return;
    if (down)
    {
        // The old held state is tested before it is overwritten; the other order would never
        // record a press.
        if (!TestBit(m_KeyHeld, keyCode))
            SetBit(m_KeyDownThisFrame, keyCode);
        SetBit(m_KeyHeld, keyCode);
    }
    else
    {
        if (TestBit(m_KeyHeld, keyCode))
            SetBit(m_KeyUpThisFrame, keyCode);
        ClearBit(m_KeyHeld, keyCode);
    }
}

void InputManager::SetMouseButtonState(int button, bool down)
{
    // The check keeps button 7 from becoming code 330, which is the first joystick button.
    if (button >= 0 && button < kMouseButtonCount)
        SetJoystickState(kFirstMouseButtonKeyCode + button, down);
}

void InputManager::SetJoystickPosition(int32_t row, int32_t column, float value)
{
    if (row < 0 || row >= kJoystickRowCount || column < 0 || column >= kJoystickAxisCount)
        return;
    m_JoystickAxes[row][column] = value;
}

float InputManager::GetJoystickPosition(int32_t row, int32_t column) const
{
    if (row < 0 || row >= kJoystickRowCount || column < 0 || column >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickAxes[row][column];
}

bool InputManager::GetKey(int32_t keyCode) const
{
    // The down set is included so that a key pressed and released between two frames is still seen
    // until ClearFrameInput.
    return IsReaderKey(keyCode) && (TestBit(m_KeyHeld, keyCode) || TestBit(m_KeyDownThisFrame, keyCode));
}

bool InputManager::GetKeyDown(int32_t keyCode) const
{
    return IsReaderKey(keyCode) && TestBit(m_KeyDownThisFrame, keyCode);
}

bool InputManager::GetKeyUp(int32_t keyCode) const
{
    return IsReaderKey(keyCode) && TestBit(m_KeyUpThisFrame, keyCode);
}

bool InputManager::GetMouseButton(int button) const
{
    return button >= 0 && button < kMouseButtonCount && GetKey(kFirstMouseButtonKeyCode + button);
}

bool InputManager::GetMouseButtonDown(int button) const
{
    return button >= 0 && button < kMouseButtonCount && GetKeyDown(kFirstMouseButtonKeyCode + button);
}

bool InputManager::GetMouseButtonUp(int button) const
{
    return button >= 0 && button < kMouseButtonCount && GetKeyUp(kFirstMouseButtonKeyCode + button);
}

float InputManager::GetAxis(const std::string& name) const
{
    // Reads values computed by the last ProcessInput; key changes fed since then do not show yet,
    // while GetButton and GetKey see them at once.
    return BestByMagnitude(m_Axes, name, [](const InputAxis& axis) { return axis.value; });
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    return BestByMagnitude(m_Axes, name, [](const InputAxis& axis) { return axis.GetRaw(); });
}

namespace
{
// Tests the keys themselves and not the axis value, so a button counts as held even when opposite
// keys cancel the axis. One matching key on one axis is enough, and mouse and joystick axes of the
// same name are skipped.
template <class KeyTest>
bool AnyButtonAxisKey(const std::vector<InputAxis>& axes, const std::string& name, KeyTest test)
{
    for (const InputAxis& axis : axes)
    {
        if (axis.type != InputAxis::kButtonAxis || axis.m_Name != name)
            continue;
        if (test(axis.positiveKey) || test(axis.negativeKey) || test(axis.altPositiveKey) ||
            test(axis.altNegativeKey))
            return true;
    }
    return false;
}
} // namespace

bool InputManager::GetButton(const std::string& name) const
{
    return AnyButtonAxisKey(m_Axes, name, [this](int32_t key) { return GetKey(key); });
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    return AnyButtonAxisKey(m_Axes, name, [this](int32_t key) { return GetKeyDown(key); });
}

// Answers true when one of the keys was released, even if another key of the same button is still
// held.
bool InputManager::GetButtonUp(const std::string& name) const
{
    return AnyButtonAxisKey(m_Axes, name, [this](int32_t key) { return GetKeyUp(key); });
}

InputManager* GetInputManagerPtr()
{
    // In programs without this class's line, slot 1 may hold a placeholder of class ID 13.
    return dynamic_cast<InputManager*>(ManagerPtrByIndex(kManagerIndexInputManager));
}

// For callers that run once the global managers are loaded; earlier code has to use
// GetInputManagerPtr and test for null.
InputManager& GetInputManager()
{
    InputManager* manager = GetInputManagerPtr();
    assert(manager != nullptr);
    return *manager;
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 13.
const bool s_InputManagerProvided = []
{
    // Runs during static initialisation of this source file; the bool exists only to give the
    // lambda a reason to run. InitializeClass and CleanupClass are handed over here, which ties
    // the key-name tables to the class's lifetime.
    ProvideEngineClassRegistration(ClassRegistration{InputManager::kClassID, &InputManager::RegisterClass,
                                                     &InputManager::InitializeClass, nullptr,
                                                     &InputManager::CleanupClass});
    return true;
}();
} // namespace
