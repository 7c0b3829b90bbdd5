// Checks that the stream backends' headers stand on their own.
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

template class StreamReadTransferBase<StreamReadTransfer, false>;
template class StreamReadTransferBase<StreamReadSwappedTransfer, true>;
template class StreamWriteTransferBase<StreamWriteTransfer, false>;
template class StreamWriteTransferBase<StreamWriteSwappedTransfer, true>;
