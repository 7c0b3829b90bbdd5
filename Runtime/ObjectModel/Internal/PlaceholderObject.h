#pragma once
// The object of a class table's fallback line, where the class's own module is not linked: an
// object of the nearest built base that answers the class ID it was produced for, so the registry, the queries and the derivation matrix
// treat it as that class. Its type tree and checked reads name the "Base" field with its own class
// name, as stored files of that class do; the fields are those of the built base.

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"

template <class Base> class PlaceholderObject final : public Base
{
public:
    PlaceholderObject(MemLabelIdentifier label, ObjectCreationMode mode, int classID)
        : Base(label, mode), m_PlaceholderClassID(classID)
    {
    }

    int GetClassID() const override { return m_PlaceholderClassID; }

    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        BeginObjectTypeTreeField(transfer, this, ClassName());
        Base::Transfer(transfer);
        EndObjectTypeTreeField(transfer);
    }

    void TransferSafeRead(SafeReadTransfer& transfer) override
    {
        TypeConverterFunction converter = nullptr;
        const int result = BeginObjectSafeReadField(transfer, ClassName(), &converter);
        if (result == 0)
            return;
        if (result > 0)
            Base::Transfer(transfer);
        else if (converter)
            converter(this, transfer);
        EndObjectSafeReadField(transfer);
    }

private:
    const char* ClassName() const { return FindEngineClassLine(m_PlaceholderClassID)->name; }

    int32_t m_PlaceholderClassID;
};

template <class Base, int ClassID>
Object* ProducePlaceholder(MemLabelIdentifier label, ObjectCreationMode mode)
{
    using Placeholder = PlaceholderObject<Base>;
    return new (AllocateObjectMemory(sizeof(Placeholder), label)) Placeholder(label, mode, ClassID);
}
