#include "support/parallel.h"

#include "support/messages.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace {

struct ItemOutcome
{
    std::vector<MessageRequest> messages;
    std::exception_ptr error;
};

} // namespace

void RunInParallelThenInOrder(size_t count, const std::function<void(size_t)> &work,
                              const std::function<void(size_t)> &finish, unsigned maxThreads)
{
    if (count == 0)
        return;
    unsigned threads = maxThreads ? maxThreads : std::min(std::max(std::thread::hardware_concurrency(), 1u), 8u);
    threads = unsigned(std::min<size_t>(threads, count));

    std::vector<ItemOutcome> outcomes(count);
    // Small chunks keep the threads evenly loaded; whole chunks keep the shared counter quiet.
    const size_t chunk = std::max<size_t>(1, count / (size_t(threads) * 16));
    std::atomic<size_t> next{0};
    // Items after a failed one are never finished, so there is no need to read them.
    std::atomic<size_t> firstFailure{count};

    const auto run = [&] {
        MessageDeferral deferral;
        for (;;) {
            const size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
            if (begin >= count)
                return;
            const size_t end = std::min(begin + chunk, count);
            for (size_t i = begin; i < end; ++i) {
                if (i > firstFailure.load(std::memory_order_relaxed))
                    return;
                deferral.collectInto(&outcomes[i].messages);
                try {
                    work(i);
                } catch (...) {
                    outcomes[i].error = std::current_exception();
                    size_t seen = firstFailure.load(std::memory_order_relaxed);
                    while (i < seen && !firstFailure.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
                    }
                }
            }
        }
    };

    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(run);
    } catch (const std::system_error &) {
        // No more threads to be had: the ones started and this one do the work.
    }
    run();
    for (std::thread &helper : helpers)
        helper.join();

    for (size_t i = 0; i < count; ++i) {
        MessageDeferral::Replay(outcomes[i].messages);
        finish(i);
        if (outcomes[i].error)
            std::rethrow_exception(outcomes[i].error);
    }
}
