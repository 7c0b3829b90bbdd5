// The asynchronous send runs the request on the queue's thread and answers there.

#include "Runtime/IosPlayerGlue/WWWConnection.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ThreadQueue
{
    std::thread worker;
};

void RunOnWorker(void* context, Foundation::Block block)
{
    // The thread is kept in the queue because destroying a joinable std::thread terminates the
    // program. Assigning over one does the same, so a queue takes a single block.
    static_cast<ThreadQueue*>(context)->worker = std::thread(std::move(block));
}

TEST(CustomSendAsynchronousRequest, CompletesOnTheQueueThreadWithResponseDataAndNoError)
{
    LoopbackHttpServer server;
    Foundation::URLRequest request;
    request.url = server.Url("/ok");
    ThreadQueue queue;
    std::thread::id answeredOn;
    int status = 0;
    std::string body;
    // Starts non-empty, so the empty string expected at the end proves that the handler ran and
    // set it.
    std::string failure = "unset";
    CustomSendAsynchronousRequest(request, &RunOnWorker, &queue,
                                  [&](const Foundation::URLResponse& response, const std::string& data,
                                      const std::string& error) {
                                      answeredOn = std::this_thread::get_id();
                                      status = response.statusCode;
                                      body = data;
                                      failure = error;
                                  });
    // The join has to precede the reads: it makes the worker's writes visible here and keeps the
    // captured locals alive until the handler has finished.
    queue.worker.join();
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "hello");
    EXPECT_EQ(failure, "");
}
} // namespace
