// SPDX-License-Identifier: MIT
// karvo-render run as a process of its own under the limits a page must keep: 2 GiB of
// address space and 10 s (a sanitizer build keeps a time limit of 60 s only: its runtime
// reserves terabytes of address space and runs several times slower).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace karvo::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

/// The whole of a file's bytes.
inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// One karvo-render process.
struct RenderProcess {
    pid_t pid = -1;             ///< -1 when it could not be started
    std::filesystem::path err;  ///< its standard error
    int status = -1;            ///< its exit status once finished; -1 when killed by a signal
};

/// The address space a page must keep within.
inline constexpr unsigned long long kPageAddressSpace = 2147483648ULL;

/// Starts karvo-render with `args` under the limits (prlimit and timeout), standard output to
/// /dev/null and standard error to `err`; `addressSpace` bytes instead of kPageAddressSpace
/// when given. The status of a run that hits the time limit is 124, of one killed by a signal
/// 128 + the signal.
inline RenderProcess startRender(const std::vector<std::string>& args,
                                 const std::filesystem::path& err,
                                 unsigned long long addressSpace = kPageAddressSpace) {
    RenderProcess run;
    run.err = err;
    std::vector<std::string> all;
    if (!kSanitizedBuild) all = {"prlimit", "--as=" + std::to_string(addressSpace)};
    all.insert(all.end(), {"timeout", kSanitizedBuild ? "60" : "10", KARVO_RENDER_EXE});
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (posix_spawnp(&run.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

/// Waits for the process to end and keeps its exit status.
inline void waitFor(RenderProcess& run) {
    if (run.pid < 0) return;
    int raw = 0;
    if (waitpid(run.pid, &raw, 0) == run.pid && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
}

/// The lines of standard error that the program writes, its messages and notes ("[TITLE]
/// TEXT", "karvo-render: ..."), without the toolkit's.
inline std::vector<std::string> programLines(const std::filesystem::path& err) {
    std::vector<std::string> out;
    std::istringstream in(readAll(err));
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("[") || line.starts_with("karvo-render:")) out.push_back(line);
    return out;
}

}  // namespace karvo::test
