#pragma once
// Classes whose methods can be looked up, added and replaced at run time: each view and view
// controller class of this kit (and of its users) has one ObjectClass record naming its superclass.
// A message that is optional or replaceable (the layer class of a view, the rotation messages of a
// view controller) is one slot per class, found through the superclass chain as a message send
// would find it; an empty slot in the whole chain means the class does not respond. Records are
// made once (function-local statics) and live for the process. Main thread.

namespace UIKit
{
// The replaceable messages this kit sends through class slots.
enum class Selector
{
    kLayerClass,                                        // class method of views: "layerClass"
    kWillRotateToInterfaceOrientationDuration,          // "willRotateToInterfaceOrientation:duration:"
    kDidRotateFromInterfaceOrientation,                 // "didRotateFromInterfaceOrientation:"
    kViewWillTransitionToSizeWithTransitionCoordinator, // "viewWillTransitionToSize:withTransitionCoordinator:"
    kCount
};

// The selector's message name (as above).
const char* SelectorName(Selector selector);

// An implementation of any slot; callers cast to the slot's function type (see View.h and
// ViewController.h for the types of each selector).
using MethodImplementation = void (*)();

class ObjectClass
{
public:
    // superclass null only for root classes. The name is kept, not copied.
    ObjectClass(const char* name, ObjectClass* superclass);
    ~ObjectClass();
    ObjectClass(const ObjectClass&) = delete;
    ObjectClass& operator=(const ObjectClass&) = delete;

    const char* Name() const { return m_Name; }
    ObjectClass* Superclass() const { return m_Superclass; }
    bool IsSubclassOf(const ObjectClass& other) const; // true for the class itself

    // The class's own slot (null when the class itself has none).
    MethodImplementation OwnMethod(Selector selector) const;
    // Found on the class or the nearest superclass that has it; null when none responds.
    MethodImplementation FindMethod(Selector selector) const;
    // The type encoding stored with the implementation found; null when none.
    const char* FindTypeEncoding(Selector selector) const;
    bool RespondsTo(Selector selector) const { return FindMethod(selector) != nullptr; }
    // Adds the implementation to the class itself, or replaces the class's own one.
    void SetOwnMethod(Selector selector, MethodImplementation implementation, const char* typeEncoding);
    // Empties the class's own slot (tests restoring a class).
    void RemoveOwnMethod(Selector selector);

    // A class by name among the records made so far; null when none has that name.
    static ObjectClass* Find(const char* name);

private:
    struct Slot
    {
        MethodImplementation m_Implementation = nullptr;
        const char* m_TypeEncoding = nullptr;
    };
    const Slot* FindSlot(Selector selector) const;

    const char* m_Name;
    ObjectClass* m_Superclass;
    Slot m_Slots[int(Selector::kCount)];
};
} // namespace UIKit
