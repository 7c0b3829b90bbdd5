#pragma once
// The store kit's core event relay, started by kestroCore_Init: one object for the process, made
// on the first start. It carries the kit's reward and custom events to the script side; nothing
// in the store relies on them, so it holds no observers yet.

class KestroEventHandler
{
public:
    // Made on the first call; later calls find it running.
    static KestroEventHandler& getInstance();
    // Whether the relay has been started in this process.
    static bool isRunning();

private:
    KestroEventHandler() = default;
};
