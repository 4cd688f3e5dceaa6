// --version and --help of both programs: the name and the project's version, or the usage, on
// standard output and status 0, without a display and without the toolkit's start.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "render_process.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` with one argument where no display can be reached: a toolkit that started
// would fail to connect to the X server named by QT_QPA_PLATFORM=xcb and end the process.
ProgramRun runWithoutDisplay(const std::string& program, const std::string& arg) {
    const std::filesystem::path err =
        std::filesystem::path(testing::TempDir()) / "karvo_version_test.err";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" +
                                program + "' '" + arg + "' 2>'" + err.string() + "'";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.out.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    run.err = karvo::test::readAll(err);
    return run;
}

TEST(ProgramOptions, VersionAndHelpNeedNoDisplay) {
    struct Case {
        const char* program;
        const char* arg;
        std::string out;  ///< the whole of standard output, or its start for a usage
        bool whole;
    };
    const Case cases[] = {
        {KARVO_RENDER_EXE, "--version", std::string("karvo-render ") + KARVO_VERSION + "\n", true},
        {KARVO_EXE, "--version", std::string("karvo ") + KARVO_VERSION + "\n", true},
        {KARVO_EXE, "--help", "usage: karvo [--version] [--help]", false},
        {KARVO_EXE, "-h", "usage: karvo [--version] [--help]", false},
        {KARVO_RENDER_EXE, "--help", "usage: karvo-render [options] -o OUTPUT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arg);
        const ProgramRun run = runWithoutDisplay(c.program, c.arg);
        EXPECT_EQ(run.status, 0);
        if (c.whole)
            EXPECT_EQ(run.out, c.out);
        else
            EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST(ProgramOptions, UsagesNameTheVersionOption) {
    for (const char* program : {KARVO_EXE, KARVO_RENDER_EXE}) {
        SCOPED_TRACE(program);
        EXPECT_NE(runWithoutDisplay(program, "--help").out.find("\n  --version "),
                  std::string::npos);
    }
}

}  // namespace
