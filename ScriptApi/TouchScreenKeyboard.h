#pragma once
// OrvexEngine.TouchScreenKeyboard: a script object owning one on-screen keyboard of the platform
// from its constructor until its finalizer, its native record's address in m_Ptr (zero once
// destroyed, and then the getters answer empty and the setters do nothing). The members forward
// to the player glue's nine natives (Runtime/IosPlayerGlue/TouchScreenKeyboard.h); the UI
// library's input field and the immediate-mode GUI's text fields open it.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"

#include <cstdint>

// The constructor helper's argument record is the glue's, registered as the managed value type.
void RegisterManagedClass(TouchScreenKeyboard_InternalConstructorHelperArguments*);

namespace OrvexEngine
{
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

void RegisterManagedClass(TouchScreenKeyboardType*);

struct TouchScreenKeyboard : Managed::ObjectHeader
{
    void* m_Ptr; // the native keyboard record; an IntPtr to scripts

    TouchScreenKeyboard(const TouchScreenKeyboard&) = delete;
    // Runs Finalize on the collector's finalizer thread.
    ~TouchScreenKeyboard();
    // Destroy inside a protected region, then always the root finalizer; Destroy's exception is
    // raised again after it.
    void Finalize();

    // The managed constructor. A negative keyboard type fails the unsigned conversion with
    // System.OverflowException and no keyboard is made.
    void Construct(Managed::StringObject* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                   bool multiline, bool secure, bool alert, Managed::StringObject* textPlaceholder);

    static TouchScreenKeyboard* Open(Managed::StringObject* text, TouchScreenKeyboardType keyboardType,
                                     bool autocorrection, bool multiline, bool secure, bool alert,
                                     Managed::StringObject* textPlaceholder);
    // Not secure, no alert, an empty placeholder.
    static TouchScreenKeyboard* Open(Managed::StringObject* text, TouchScreenKeyboardType keyboardType,
                                     bool autocorrection, bool multiline);
    // No alert, an empty placeholder.
    static TouchScreenKeyboard* Open(Managed::StringObject* text, TouchScreenKeyboardType keyboardType,
                                     bool autocorrection, bool multiline, bool secure);

    // By Application.platform alone: the phone and tablet players.
    static bool get_isSupported();
    // Empty without a native keyboard.
    Managed::StringObject* get_text();
    void set_text(Managed::StringObject* value);
    static void set_hideInput(bool value);
    bool get_active();
    // True shows the keyboard again as it was created; false hides it.
    void set_active(bool value);
    bool get_done();
    bool get_wasCanceled();

    static void RegisterManagedClass();

private:
    void Destroy();
};
} // namespace OrvexEngine
