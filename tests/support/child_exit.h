// SPDX-License-Identifier: MIT
// The end of a forked child in the tests: its exit status, waited for a bounded time.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace karvo::test {

/// Waits up to `patience` for `child` to end; its exit status, or -1 when it ended by a
/// signal or did not end in time (it is killed then).
inline int exitOf(pid_t child, std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    constexpr auto kStep = std::chrono::milliseconds(10);
    int status = -1;
    pid_t ended = 0;
    for (auto waited = std::chrono::milliseconds(0); waited < patience && ended == 0;
         waited += kStep) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(kStep);
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace karvo::test
