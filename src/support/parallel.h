#pragma once

#include <cstddef>
#include <functional>

/// Runs work(i) for every i below count on several threads at once, then, on the calling thread
/// and in order of i: shows the messages work(i) asked for, calls finish(i), and rethrows the
/// exception work(i) ended with, if any (nothing after it is finished). Seen from outside, the same
/// as calling work(i) and finish(i) in turn, provided that the work items share nothing they change.
///
/// maxThreads 0 means one thread per processor (at most eight).
void RunInParallelThenInOrder(size_t count, const std::function<void(size_t)> &work,
                              const std::function<void(size_t)> &finish, unsigned maxThreads = 0);
