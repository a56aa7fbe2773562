/*
 * Tests RunInParallelThenInOrder, which runs a work callback for each index on worker threads and
 * then a finish callback for each index, in index order, on the calling thread. Messages raised
 * inside work callbacks must reach the message handler interleaved with the finishes, exactly as
 * one thread running item after item would produce them, so Trace records both into one list. When
 * work fails, the lowest failing index is rethrown after its own messages and finish, and later
 * items are neither finished nor reported. The last test checks that MessageDeferral holds back
 * only requests from its own thread until Replay.
 */
#include "support/errors.h"
#include "support/messages.h"
#include "support/parallel.h"

#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

/// Everything the calling thread saw, in order: message texts and "finish i".
struct Trace
{
    // Installs a handler that logs each request's text into events and the whole request into
    // requests, answering with the request's default button; the handler it replaces is kept so
    // the destructor can put it back, which lets one Trace live per loop round.
    Trace()
    {
        previous = SetMessageHandler([this](const MessageRequest &request) {
            events.push_back(request.text);
            requests.push_back(request);
            return request.defaultButton;
        });
    }
    ~Trace() { SetMessageHandler(std::move(previous)); }

    MessageHandler previous;
    // The finish callback in the test appends to this list too, so message order and finish order
    // are checked against each other in one sequence.
    QStringList events;
    std::vector<MessageRequest> requests;
};

} // namespace

TEST(Parallel, MessagesAndFinishingComeInTheOrderOfOneThread)
{
    // The outcome must not depend on the thread count, from the single-thread baseline up to 64
    // threads for 200 items.
    for (const unsigned threads : {1u, 2u, 3u, 8u, 64u}) {
        Trace trace;
        const size_t count = 200;
        std::vector<int> done(count, 0);
        RunInParallelThenInOrder(
            count,
            [&](size_t i) {
                done[i] = 1;
                // Every 7th item shows a message and every 14th also opens a dialog, so item 0
                // yields "message 0", "second 0", then "finish 0".
                if (i % 7 == 0)
                    ShowMessage(QStringLiteral("message %1").arg(i));
                if (i % 14 == 0)
                    MessageDlg(QStringLiteral("second %1").arg(i), MessageKind::Error, mbOK, 77);
            },
            [&](size_t i) {
                // done[i] is written by a worker thread and read here, so finishing an item before
                // its work has completed shows up as a 0.
                EXPECT_EQ(done[i], 1) << "finished before its work";
                trace.events << QStringLiteral("finish %1").arg(i);
            },
            threads);
        QStringList expected;
        for (size_t i = 0; i < count; ++i) {
            if (i % 7 == 0)
                expected << QStringLiteral("message %1").arg(i);
            if (i % 14 == 0)
                expected << QStringLiteral("second %1").arg(i);
            expected << QStringLiteral("finish %1").arg(i);
        }
        EXPECT_EQ(trace.events, expected) << threads << " threads";
        // requests[1] is item 0's MessageDlg because its ShowMessage comes first; this checks that
        // the help context 77 and the Error kind survive being passed across threads.
        ASSERT_GE(trace.requests.size(), 2u);
        EXPECT_EQ(trace.requests[1].helpContext, 77);
        EXPECT_EQ(trace.requests[1].kind, MessageKind::Error);
    }
}

TEST(Parallel, TheFirstFailureIsRethrownAfterItsMessagesAndNothingLaterIsFinished)
{
    for (const unsigned threads : {1u, 2u, 4u}) {
        MessageRecorder messages;
        std::vector<size_t> finished;
        try {
            RunInParallelThenInOrder(
                50,
                [&](size_t i) {
                    ShowMessage(QStringLiteral("item %1").arg(i));
                    // Items 31 and 40 both fail, and only the lower index's error is expected,
                    // whichever worker reaches its failure first.
                    if (i == 31 || i == 40)
                        throw EConvertError(QStringLiteral("bad %1").arg(i));
                },
                [&](size_t i) { finished.push_back(i); }, threads);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("bad 31"));
        }
        // The failed item is finished too (it keeps what it had read), then nothing after it.
        ASSERT_EQ(finished.size(), 32u) << threads << " threads";
        EXPECT_EQ(finished.back(), 31u);
        ASSERT_EQ(messages.count(), 32);
        EXPECT_EQ(messages.texts().last(), QStringLiteral("item 31"));
    }
}

TEST(Parallel, WorkRunsOnSeveralThreadsWhenAsked)
{
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    RunInParallelThenInOrder(
        64,
        [&](size_t) {
            const int now = ++inside;
            int seen = most.load();
            // Lock-free running maximum: on failure compare_exchange_weak reloads seen, and the
            // loop stops once some thread has stored a value at least as high as now.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // The sleep keeps each item inside long enough for items to overlap, so most above 1
            // proves that two items ran at the same time.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --inside;
        },
        [](size_t) {}, 4);
    EXPECT_GT(most.load(), 1);
}

TEST(Messages, DeferralKeepsRequestsOfItsOwnThreadOnly)
{
    MessageRecorder recorder;
    std::vector<MessageRequest> kept;
    {
        MessageDeferral deferral;
        // Requests from this thread go into kept instead of reaching the recorder; the dialog
        // still returns its default button, mbNo, at once.
        deferral.collectInto(&kept);
        EXPECT_EQ(MessageDlg(QStringLiteral("Sure?"), MessageKind::Confirmation, mbYes | mbNo, 0, mbNo), mbNo);
        // A request from another thread bypasses the deferral and reaches the recorder
        // immediately.
        std::thread other([] { ShowMessage(QStringLiteral("from another thread")); });
        other.join();
    }
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("from another thread")});
    ASSERT_EQ(kept.size(), 1u);
    ShowMessage(QStringLiteral("after"));
    // Replaying after "after" was shown proves that the kept request is delivered only on replay,
    // and that it still carries its default button.
    MessageDeferral::Replay(kept);
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("from another thread"), QStringLiteral("after"),
                                            QStringLiteral("Sure?")}));
    EXPECT_EQ(recorder.requests().back().defaultButton, mbNo);
}
