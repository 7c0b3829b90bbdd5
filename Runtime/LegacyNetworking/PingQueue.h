#pragma once
// The network manager's side of a ping: QueuePing retains the record and hands it to the runner
// that the network manager installs (it runs the ping in the background, marks the record done
// and releases its reference). Without a runner the record waits in the queue, not done; the
// queue's references are dropped at shutdown. Any thread.

#include <cstddef>

class Ping;

// Takes over one reference of the record it is given.
using PingRunner = void (*)(Ping* record);

// Installs the runner (null removes it); records already waiting go to the new runner.
void SetPingRunner(PingRunner runner);
// Removes the runner only while it is the installed one: a runner installed since stays.
void RemovePingRunner(PingRunner runner);
void QueuePing(Ping* record);
// Records waiting for a runner.
size_t WaitingPingCount();
// Drops the references of the waiting records.
void ShutdownPingQueue();
