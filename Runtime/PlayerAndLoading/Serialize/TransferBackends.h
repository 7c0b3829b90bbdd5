#pragma once
// All transfer backends, for the .cpp files that define a class's transfer and instantiate it:
//
//     template <class TransferFunction> void MyClass::Transfer(TransferFunction& transfer) { ... }
//     INSTANTIATE_TEMPLATE_TRANSFER(MyClass)
//
// For a SerializeTraits specialisation whose Transfer is defined out of line, use
// INSTANTIATE_TRAITS_TRANSFER(Type). Only .cpp files include this header.

#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#if __has_include("Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h")
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#define ORVEX_HAS_SAFE_READ_TRANSFER 1
#endif

#define ORVEX_FOR_EACH_STREAM_BACKEND(X)                                                           \
    X(TypeTreeTransfer)                                                                            \
    X(StreamReadTransfer)                                                                          \
    X(StreamReadSwappedTransfer)                                                                   \
    X(StreamWriteTransfer)                                                                         \
    X(StreamWriteSwappedTransfer)                                                                  \
    X(RemapPPtrTransfer)

#if defined(ORVEX_HAS_SAFE_READ_TRANSFER)
#define ORVEX_FOR_EACH_TRANSFER_BACKEND(X) ORVEX_FOR_EACH_STREAM_BACKEND(X) X(SafeReadTransfer)
#else
#define ORVEX_FOR_EACH_TRANSFER_BACKEND(X) ORVEX_FOR_EACH_STREAM_BACKEND(X)
#endif

#define INSTANTIATE_TEMPLATE_TRANSFER(CLASS)                                                       \
    template void CLASS::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);                            \
    template void CLASS::Transfer<StreamReadTransfer>(StreamReadTransfer&);                        \
    template void CLASS::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);          \
    template void CLASS::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);                      \
    template void CLASS::Transfer<StreamWriteSwappedTransfer>(StreamWriteSwappedTransfer&);        \
    template void CLASS::Transfer<RemapPPtrTransfer>(RemapPPtrTransfer&);                          \
    ORVEX_INSTANTIATE_SAFE_READ(CLASS::Transfer)

#define INSTANTIATE_TRAITS_TRANSFER(TYPE)                                                          \
    template void SerializeTraits<TYPE>::Transfer<TypeTreeTransfer>(TYPE&, TypeTreeTransfer&);     \
    template void SerializeTraits<TYPE>::Transfer<StreamReadTransfer>(TYPE&, StreamReadTransfer&); \
    template void SerializeTraits<TYPE>::Transfer<StreamReadSwappedTransfer>(TYPE&, StreamReadSwappedTransfer&); \
    template void SerializeTraits<TYPE>::Transfer<StreamWriteTransfer>(TYPE&, StreamWriteTransfer&); \
    template void SerializeTraits<TYPE>::Transfer<StreamWriteSwappedTransfer>(TYPE&, StreamWriteSwappedTransfer&); \
    template void SerializeTraits<TYPE>::Transfer<RemapPPtrTransfer>(TYPE&, RemapPPtrTransfer&);   \
    ORVEX_INSTANTIATE_SAFE_READ_TRAITS(TYPE)

#if defined(ORVEX_HAS_SAFE_READ_TRANSFER)
#define ORVEX_INSTANTIATE_SAFE_READ(FN) template void FN<SafeReadTransfer>(SafeReadTransfer&);
#define ORVEX_INSTANTIATE_SAFE_READ_TRAITS(TYPE)                                                   \
    template void SerializeTraits<TYPE>::Transfer<SafeReadTransfer>(TYPE&, SafeReadTransfer&);
#else
#define ORVEX_INSTANTIATE_SAFE_READ(FN)
#define ORVEX_INSTANTIATE_SAFE_READ_TRAITS(TYPE)
#endif
