// SPDX-License-Identifier: MIT
// karvo-render's output file: written whole or not at all (a full disk, a signal in the middle
// of the run), links kept, FIFOs and standard output, the permissions of a new page, and the
// same offscreen drawing whatever platform the environment names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render_process.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using karvo::test::readAll;
using karvo::test::TempDir;

const char* const kKinds[] = {"png", "pdf", "wmf", "svg"};

struct RenderRun {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

std::string temporaryName() {
    char name[] = "/tmp/karvo-output-files-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    return name;
}

// Runs karvo-render in the examples folder with `args` (quoted for the shell) after the shell
// words `before` (an environment, a umask).
RenderRun render(const std::string& args, const std::string& before = "") {
    const std::string out = temporaryName(), err = temporaryName();
    const std::string cmd = "cd '" KARVO_SOURCE_DIR "/examples' && " + before + " '" +
                            KARVO_RENDER_EXE "' " + args + " >'" + out + "' 2>'" + err + "'";
    RenderRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readAll(out);
    r.err = readAll(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

// The six slots of the example page, quoted for the shell.
std::string exampleSlots() {
    std::ifstream in(KARVO_SOURCE_DIR "/examples/page.args");
    std::string line, args;
    while (std::getline(in, line))
        if (!line.empty()) args += "'" + line + "' ";
    return args;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

// The example page drawn once per kind, into a plain new file: what every other way of
// writing it must give.
class OutputFiles : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_reference = new TempDir;
        for (const char* kind : kKinds) {
            const fs::path p = s_reference->path() / (std::string("page.") + kind);
            const RenderRun r = render("-o " + quoted(p) + " " + exampleSlots());
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }
    static void TearDownTestSuite() {
        delete s_reference;
        s_reference = nullptr;
    }
    static std::string reference(const std::string& kind) {
        return readAll(s_reference->path() / ("page." + kind));
    }
    // The PDF holds its time of writing: it is compared by what makes it whole.
    static void expectPage(const std::string& kind, const std::string& bytes) {
        if (kind == "pdf") {
            EXPECT_TRUE(bytes.starts_with("%PDF-1.4")) << bytes.substr(0, 20);
            EXPECT_TRUE(bytes.ends_with("%%EOF\n"));
            EXPECT_NEAR(static_cast<double>(bytes.size()),
                        static_cast<double>(reference(kind).size()), 64.0);
        } else {
            EXPECT_TRUE(bytes == reference(kind)) << kind << ": " << bytes.size() << " bytes";
        }
    }

    TempDir m_dir;
    static TempDir* s_reference;
};
TempDir* OutputFiles::s_reference = nullptr;

TEST_F(OutputFiles, ALinkStaysALinkAndItsTargetGetsThePage) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        fs::create_directories(m_dir.path() / kind / "pages");
        const fs::path target = m_dir.path() / kind / "pages" / (std::string("p.") + kind);
        std::ofstream(target) << "old";
        // A link to a link to the page, one of them relative.
        const fs::path hop = m_dir.path() / kind / "hop";
        fs::create_symlink(target, hop);
        const fs::path link = m_dir.path() / kind / (std::string("link.") + kind);
        fs::create_symlink("hop", link);

        const RenderRun r = render("-o " + quoted(link) + " " + exampleSlots());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(fs::read_symlink(link), "hop");
        EXPECT_EQ(fs::read_symlink(hop), target);
        expectPage(kind, readAll(target));
        EXPECT_EQ(namesIn(target.parent_path()), std::set<std::string>{target.filename()});
    }
}

TEST_F(OutputFiles, StandardOutputTakesThePageOfTheFormatGiven) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        const RenderRun r = render(std::string("-o - --format ") + kind + " " + exampleSlots());
        EXPECT_EQ(r.status, 0) << r.err;
        expectPage(kind, r.out);
    }
}

// Every output is the same bytes run after run, whatever Qt's hash seed and on any number of
// cores; the PDF's date is SOURCE_DATE_EPOCH's when it is set (1700000000 is 2023-11-14
// 22:13:20 UTC), the time of the run otherwise.
TEST_F(OutputFiles, EveryRunWritesTheSameBytes) {
    const std::string pinned = "SOURCE_DATE_EPOCH=1700000000";
    const std::string ways[] = {
        "env " + pinned + " QT_HASH_SEED=1",
        "env " + pinned + " QT_HASH_SEED=2",
        "env " + pinned + " taskset -c 0",
    };
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        std::vector<std::string> pages;
        for (const std::string& way : ways) {
            const RenderRun r =
                render(std::string("-o - --format ") + kind + " " + exampleSlots(), way);
            ASSERT_EQ(r.status, 0) << way << ": " << r.err;
            pages.push_back(r.out);
        }
        EXPECT_TRUE(pages[0] == pages[1]) << "another hash seed";
        EXPECT_TRUE(pages[0] == pages[2]) << "one core";
        if (std::string(kind) == "pdf") {
            EXPECT_NE(pages[0].find("/CreationDate (D:20231114221320Z)"), std::string::npos);
            const RenderRun now = render("-o - --format pdf " + exampleSlots());
            EXPECT_EQ(now.out.find("/CreationDate (D:20231114221320Z)"), std::string::npos);
            EXPECT_NE(now.out.find("/CreationDate (D:20"), std::string::npos);
            EXPECT_EQ(now.out.size(), pages[0].size());
        } else {
            expectPage(kind, pages[0]);
        }
    }
}

// /dev/stdout in a pipeline names the pipe through /proc (its link reads "pipe:[...]"): the
// page is written into the pipe, as into a FIFO.
TEST_F(OutputFiles, DevStdoutInAPipelineGetsThePage) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        const fs::path got = m_dir.path() / (std::string("got.") + kind);
        const fs::path status = m_dir.path() / "status", err = m_dir.path() / "err";
        const std::string cmd = "cd '" KARVO_SOURCE_DIR "/examples' && { '" KARVO_RENDER_EXE
                                "' -o /dev/stdout --format " +
                                std::string(kind) + " " + exampleSlots() + " 2>" + quoted(err) +
                                "; echo $? >" + quoted(status) + "; } | cat >" + quoted(got);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(readAll(status), "0\n") << readAll(err);
        expectPage(kind, readAll(got));
    }
}

// A metafile on standard output is kept on the disk until its head is known: in the temporary
// folder the environment names, and an error when that cannot be had.
TEST_F(OutputFiles, AMetafileOnStandardOutputWaitsInTheTemporaryFolder) {
    const fs::path folder = m_dir.path() / "tmp";
    fs::create_directory(folder);
    const RenderRun r = render("-o - --format wmf " + exampleSlots(), "TMPDIR=" + quoted(folder));
    EXPECT_EQ(r.status, 0) << r.err;
    expectPage("wmf", r.out);
    // Nothing left behind (Qt may make its runtime folder there).
    for (const auto& e : fs::recursive_directory_iterator(folder))
        EXPECT_TRUE(e.is_directory()) << e.path();

    const RenderRun missing =
        render("-o - --format wmf " + exampleSlots(), "TMPDIR=" + quoted(m_dir.path() / "missing"));
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "karvo-render: cannot write -: no room in the temporary folder: No such file or "
              "directory\n");
    EXPECT_EQ(missing.out, "");
}

// A PDF on standard output waits in the temporary folder too, and where that folder cannot
// have it, in memory: Qt's writer needs a file, not the pipe.
TEST_F(OutputFiles, APdfOnStandardOutputWaitsInTheTemporaryFolderOrInMemory) {
    const fs::path folder = m_dir.path() / "tmp";
    fs::create_directory(folder);
    for (const fs::path& tmp : {folder, m_dir.path() / "missing"}) {
        SCOPED_TRACE(tmp);
        const RenderRun r = render("-o - --format pdf --lines painted " + exampleSlots(),
                                   "env SOURCE_DATE_EPOCH=1700000000 TMPDIR=" + quoted(tmp));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with("%PDF-1.4"));
        EXPECT_TRUE(r.out.ends_with("%%EOF\n"));
        const RenderRun file =
            render("-o " + quoted(m_dir.path() / "page.pdf") + " --lines painted " + exampleSlots(),
                   "env SOURCE_DATE_EPOCH=1700000000");
        EXPECT_EQ(file.status, 0) << file.err;
        EXPECT_TRUE(r.out == readAll(m_dir.path() / "page.pdf"));
    }
    for (const auto& e : fs::recursive_directory_iterator(folder))
        EXPECT_TRUE(e.is_directory()) << e.path();
}

TEST_F(OutputFiles, AFifoWithAReaderGetsThePageAndOneWithoutIsAnError) {
    const fs::path fifo = m_dir.path() / "page.wmf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody reads: the run ends at once, before drawing, instead of waiting for ever.
    const RenderRun alone = render("-o " + quoted(fifo) + " " + exampleSlots());
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.err,
              "karvo-render: cannot write " + fifo.string() + ": no program reads from it\n");

    const fs::path got = m_dir.path() / "got.wmf";
    const RenderRun withReader =
        render("-o " + quoted(fifo) + " " + exampleSlots(),
               "(cat " + quoted(fifo) + " >" + quoted(got) + " &) && sleep 0.2 && ");
    EXPECT_EQ(withReader.status, 0) << withReader.err;
    for (int i = 0; i < 200 && readAll(got).size() < reference("wmf").size(); ++i) ::usleep(10000);
    expectPage("wmf", readAll(got));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(OutputFiles, OutputMistakesAreUsageErrors) {
    struct Case {
        std::string args;
        std::string error;
    };
    const std::string a = (m_dir.path() / "a.png").string(), b = (m_dir.path() / "b.png").string();
    const Case cases[] = {
        {"-o " + a + " -o " + b, "karvo-render: -o is given twice"},
        {"-o -", "karvo-render: standard output needs --format png, pdf, wmf or svg"},
        {"-o " + a + " --format svg",
         "karvo-render: --format does not agree with the output's "
         "extension: " +
             a},
        {"-o - --format bmp", "karvo-render: --format is png, pdf, wmf or svg, not bmp"},
        {"-o " + m_dir.path().string() + "/page",
         "karvo-render: the output's extension must be "
         ".png, .pdf, .wmf or .svg: " +
             m_dir.path().string() + "/page"},
        {"-o " + m_dir.path().string(),
         "karvo-render: the output's extension must be "
         ".png, .pdf, .wmf or .svg: " +
             m_dir.path().string()},
        {"--format png -o " + m_dir.path().string(),
         "karvo-render: cannot write " + m_dir.path().string() + ": it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RenderRun r = render(c.args + " " + exampleSlots());
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.starts_with(c.error + "\n")) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(fs::is_empty(m_dir.path()));
    }
}

// Desktop sessions set a platform; the renderer draws offscreen whatever it says.
TEST_F(OutputFiles, ThePlatformOfTheEnvironmentDoesNotMatter) {
    const char* environments[] = {
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb",
        "env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland",
        "env QT_QPA_PLATFORM=no-such-platform",
        "env QT_QPA_PLATFORM=",
        "env QT_QPA_PLATFORM=offscreen",
    };
    for (const char* environment : environments) {
        SCOPED_TRACE(environment);
        for (const char* kind : {"png", "svg"}) {
            SCOPED_TRACE(kind);
            const fs::path out = m_dir.path() / (std::string("page.") + kind);
            const RenderRun r = render("-o " + quoted(out) + " " + exampleSlots(), environment);
            EXPECT_EQ(r.status, 0) << r.err;
            expectPage(kind, readAll(out));
        }
    }
    // A page with a message keeps its status 1, a bad argument its 2.
    const RenderRun message =
        render("-o - --format wmf A=no-such-file.dat", "env -u DISPLAY QT_QPA_PLATFORM=xcb");
    EXPECT_EQ(message.status, 1) << message.err;
    const RenderRun bad = render("-o - A=1_hill.dat", "env -u DISPLAY QT_QPA_PLATFORM=xcb");
    EXPECT_EQ(bad.status, 2) << bad.err;
}

// A new page follows the umask, as any file the user makes; a page written again keeps the
// permissions it has.
TEST_F(OutputFiles, ANewPageFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        const fs::path fresh = m_dir.path() / (std::string("new.") + kind);
        const fs::path kept = m_dir.path() / (std::string("kept.") + kind);
        std::ofstream(kept) << "old";
        ::chmod(kept.c_str(), 0640);
        for (const fs::path& p : {fresh, kept}) {
            const RenderRun r = render("-o " + quoted(p) + " " + exampleSlots(), "umask 000 &&");
            EXPECT_EQ(r.status, 0) << r.err;
        }
        struct stat st = {};
        ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666U);
        ASSERT_EQ(::stat(kept.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640U);
        expectPage(kind, readAll(kept));
    }
}

// A small file system of its own, mounted by the test where it may (as root, as CI runs).
class RenderFullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        // Room for the old pages, not for any new one (the smallest is some 60 KB).
        if (::mount("tmpfs", m_dir.path().c_str(), "tmpfs", 0, "size=40k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): "
                         << std::strerror(errno);
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted) ::umount(m_dir.path().c_str());
    }
    TempDir m_dir;
    bool m_mounted = false;
};

TEST_F(RenderFullDisk, ThePageThatDoesNotFitIsAnErrorAndTheOldOneStays) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        const std::string old = std::string("the old page, ") + kind + "\n";
        const std::string path = m_dir.write(std::string("page.") + kind, old);
        const fs::path link = m_dir.path() / (std::string("link.") + kind);
        fs::create_symlink(path, link);
        for (const fs::path& out : {fs::path(path), link}) {
            SCOPED_TRACE(out);
            const RenderRun r = render("-o " + quoted(out) + " " + exampleSlots());
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err,
                      "karvo-render: cannot write " + out.string() + ": No space left on device\n");
            EXPECT_EQ(readAll(path), old);
            EXPECT_TRUE(fs::is_symlink(link));
        }
        fs::remove(link);
    }
    EXPECT_EQ(namesIn(m_dir.path()),
              (std::set<std::string>{"page.pdf", "page.png", "page.svg", "page.wmf"}));
}

// A slot heavy enough that drawing it takes a good part of a second.
std::string heavySlots(const TempDir& dir) {
    std::ostringstream z;
    z << "300 300";
    for (int i = 0; i < 300; ++i)
        for (int j = 0; j < 300; ++j)
            z << ' ' << std::lround(500 + 400 * std::sin(i * 0.1) * std::cos(j * 0.13));
    const std::string numeric = dir.write("heavy_z.dat", z.str());
    karvo::test::FormatLines format;
    format.line2 = "30, 20, 1, 3, 1";  // spline interpolation
    format.line5 = "4, 0, 0, 1000";
    const std::string f = dir.write("heavy.dat", format.text());
    std::string slots;
    for (const char slot : {'A', 'B', 'C', 'D'})
        slots += std::string(" ") + slot + "=" + f + "," + numeric;
    return slots;
}

// The process that `timeout` (started by prlimit as `pid`) runs: karvo-render; -1 until it
// runs.
pid_t renderChild(pid_t pid) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    pid_t child = -1;
    children >> child;
    return children ? child : -1;
}

// True when process `pid` holds open a new file without a name in `folder` (its link reads
// "FOLDER/#INODE (deleted)"), or a hidden new file there.
bool holdsNewFileIn(pid_t pid, const fs::path& folder) {
    std::error_code ec;
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& fd : fs::directory_iterator(fds, ec)) {
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (target.starts_with(folder.string() + "/#") ||
            target.starts_with(folder.string() + "/."))
            return true;
    }
    return false;
}

// SIGTERM, SIGINT or SIGKILL while the page is drawn: the run ends as the signal says, the old
// page is whole and no new file is left beside it, not even by a kill that nothing can catch.
TEST(OutputSignals, AnEndedRunLeavesTheOldPageAndNothingBeside) {
    TempDir data;
    const std::string slots = heavySlots(data);
    std::vector<std::string> args;
    std::istringstream words(slots);
    for (std::string w; words >> w;) args.push_back(w);
    for (const int sig : {SIGTERM, SIGINT, SIGKILL}) {
        for (const char* kind : kKinds) {
            SCOPED_TRACE(std::string(kind) + " " + strsignal(sig));
            // A folder of its own inside the test's (a second TempDir of the same test would
            // have the same name and take the data away).
            const fs::path out = data.path() / (std::string(kind) + "-" + std::to_string(sig));
            fs::create_directory(out);
            const std::string old = "the old page\n";
            const fs::path path = out / (std::string("page.") + kind);
            std::ofstream(path) << old;
            std::vector<std::string> all = {"-o", path.string()};
            all.insert(all.end(), args.begin(), args.end());
            auto run = karvo::test::startRender(all, data.path() / "err");
            ASSERT_GT(run.pid, 0);
            // The new file is made before the page is drawn: the signal comes while it is.
            pid_t render = -1;
            bool seen = false;
            for (int i = 0; i < 20000 && !seen; ++i) {
                if (render < 0) render = renderChild(run.pid);
                seen = render > 0 && holdsNewFileIn(render, out);
                if (!seen) ::usleep(500);
            }
            EXPECT_TRUE(seen) << "no new file beside the page";
            // The run is under `timeout`, which passes SIGTERM and SIGINT on to karvo-render;
            // SIGKILL goes to karvo-render itself.
            ::kill(sig == SIGKILL && render > 0 ? render : run.pid, sig);
            int raw = 0;
            ASSERT_EQ(::waitpid(run.pid, &raw, 0), run.pid);
            // timeout ends with 128 + the signal of its child, or by the same signal.
            const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            EXPECT_EQ(status, 128 + sig) << readAll(run.err);
            EXPECT_EQ(readAll(path), old);
            EXPECT_EQ(namesIn(out), std::set<std::string>{std::string("page.") + kind});
        }
    }
}

}  // namespace
