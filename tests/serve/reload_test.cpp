// The live page's files: of the files given, the good ones are served and the others listed with
// their faults; a served file replaced by a build is reloaded, the host variables and the page's
// state kept, and a new file that cannot be served is shown refused while the last good one
// runs on.
#include "errors.h"
#include "served_panel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using host::serve::ServedPanel;
using nlohmann::json;

namespace {

// The name of the gauge the skeleton fixture modules hold; the panel's calls take it to pick out
// that gauge.
const char* const fixture = "skeleton_fixture";

// A directory of its own for a test's module files, removed afterwards.
class ModuleDirectory {
  public:
    // The directory's name carries the process id, so test processes running at the same time each
    // get their own. Any leftover from a killed earlier run is removed first.
    ModuleDirectory()
        : path_(fs::temp_directory_path() / ("reload_test_" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ModuleDirectory() { fs::remove_all(path_); }
    ModuleDirectory(const ModuleDirectory&) = delete;
    ModuleDirectory& operator=(const ModuleDirectory&) = delete;

    fs::path file(const std::string& name) const { return path_ / name; }

    // Puts `from` (or its first `bytes` bytes) in place of `name` as a linker does: written
    // beside it, then renamed over it.
    fs::path build(const std::string& name, const fs::path& from,
                   std::size_t bytes = std::string::npos) const {
        // The whole source file is read; substr with npos keeps all of it, while a smaller `bytes`
        // gives a build cut short. Writing beside the target and renaming over it means the
        // watched name only ever holds a complete file, old or new.
        std::ifstream in(from, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const fs::path written = path_ / (name + ".tmp");
        std::ofstream(written, std::ios::binary) << data.substr(0, bytes);
        fs::rename(written, file(name));
        return file(name);
    }

  private:
    fs::path path_;
};

// A 20 ms watch interval lets a replaced file be noticed well within the five seconds that
// eventually() waits.
host::serve::PanelOptions quick_watch() {
    host::serve::PanelOptions options;
    options.watch_interval = std::chrono::milliseconds(20);
    return options;
}

// Waits until `done` holds, five seconds at most.
bool eventually(const std::function<bool()>& done) {
    // Polls every 10 ms and returns false once the deadline passes, so the ASSERT_TRUE around it
    // fails instead of the test hanging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The first variable entry with this token, or a null json when none has it.
json variable(const json& state, std::uint32_t token) {
    for (const json& item : state["variables"]) {
        if (item["token"] == token) {
            return item;
        }
    }
    return {};
}

// The tooltip differs between the two fixture builds, "Fixture" and "Fixture, edited", which is
// how the tests tell which build is running.
std::string tooltip(ServedPanel& panel) {
    return panel.look_at(fixture, [](const auto& gauge) { return gauge.description()["tooltip"]; });
}

TEST(ServedFiles, TheGoodFilesAreServedAndTheOthersListedWithTheirFaults) {
    const ModuleDirectory directory;
    const fs::path good = directory.build("skeleton_fixture.so", SKELETON_FIXTURE);
    const fs::path text = directory.build("notes.so", NOT_A_MODULE);
    const fs::path unusable = directory.build("no_linkage.so", BAD_MODULE_NO_LINKAGE);
    const fs::path again = directory.build("copy.so", SKELETON_FIXTURE);
    const fs::path missing = directory.file("missing.so");
    // Only the good file serves the gauge; the refused list keeps the order the files were given
    // in, leaving the good one out. The copy is refused because its gauge is already served.
    ServedPanel panel({text, good, unusable, again, missing}, quick_watch());

    EXPECT_EQ(panel.gauge_names(), std::vector<std::string>{fixture});
    const std::vector<host::serve::RefusedFile> refused = panel.refused();
    ASSERT_EQ(refused.size(), 4u);
    const std::pair<fs::path, std::string> faults[] = {
        {text, "not"},
        {unusable, "Linkage"},
        {again, "the gauge skeleton_fixture is served already, from"},
        {missing, "cannot read the module file: No such file or directory"},
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(refused[i].file, faults[i].first);
        EXPECT_NE(refused[i].reason.find(faults[i].second), std::string::npos) << refused[i].reason;
        EXPECT_NE(refused[i].reason.find(faults[i].first.string()), std::string::npos)
            << "names the file: " << refused[i].reason;
    }

    // A file refused at the start is served once a build makes it good.
    const std::uint64_t listed = panel.gauge_list_version();
    // The text file is replaced by a real module; the watcher then serves it, it is listed first,
    // and the refused list drops to three.
    directory.build("notes.so", MODULE_QX_Classic_Timepiece);
    ASSERT_TRUE(eventually([&] { return panel.gauge_names().size() == 2; }));
    EXPECT_EQ(panel.gauge_names()[0], "QX_Classic_Timepiece");
    EXPECT_NE(panel.gauge_list_version(), listed);
    EXPECT_EQ(panel.refused().size(), 3u);
}

TEST(ServedFiles, NoFileToServeIsAnErrorNamingEachFault) {
    const ModuleDirectory directory;
    const fs::path text = directory.build("notes.so", NOT_A_MODULE);
    const fs::path unusable = directory.build("no_linkage.so", BAD_MODULE_NO_LINKAGE);
    try {
        // When no file can be served, construction throws a LoadError whose message names every
        // faulty file.
        const ServedPanel panel({text, unusable}, quick_watch());
        FAIL() << "served";
    } catch (const host::LoadError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("no gauge can be served"), std::string::npos);
        EXPECT_NE(message.find(text.string()), std::string::npos) << message;
        EXPECT_NE(message.find(unusable.string()), std::string::npos) << message;
    }
}

TEST(ServedFiles, AReplacedFileIsReloadedKeepingTheHostAndThePage) {
    const ModuleDirectory directory;
    const fs::path file = directory.build("skeleton_fixture.so", SKELETON_FIXTURE);
    ServedPanel panel({file}, quick_watch());
    // A variable value and an update rate are set before the reload, so it can be seen that both
    // survive it.
    panel.with_gauge(fixture, [](host::serve::ServedGauge& gauge) {
        gauge.set_variable(103, 7.0);
        gauge.set_rate(30);
    });
    const int frames = panel.state(fixture)["frame"];
    EXPECT_EQ(tooltip(panel), "Fixture");

    directory.build("skeleton_fixture.so", SKELETON_FIXTURE_EDITED);
    // The generation counts the builds loaded for this gauge: 1 for the first, 2 once the edited
    // build is in.
    ASSERT_TRUE(eventually([&] { return panel.state(fixture)["module"]["generation"] == 2; }));
    json state = panel.state(fixture);
    EXPECT_EQ(tooltip(panel), "Fixture, edited") << "the new build runs";
    EXPECT_EQ(variable(state, 103)["value"], 7.0);
    EXPECT_EQ(state["rate"], 30);
    EXPECT_EQ(state["running"], true);
    EXPECT_GT(state["frame"], frames) << "the updates go on counting";
    EXPECT_EQ(state["module"]["refused"], nullptr);
    EXPECT_EQ(state["module"]["file"], file.string());

    // A build that broke off: refused, and the last good one runs on.
    directory.build("skeleton_fixture.so", SKELETON_FIXTURE, 1000);
    ASSERT_TRUE(eventually([&] { return !panel.state(fixture)["module"]["refused"].is_null(); }));
    state = panel.state(fixture);
    const std::string reason = state["module"]["refused"]["reason"];
    EXPECT_TRUE(reason.starts_with(file.string() + ":")) << reason;
    // The reason names the served file, not the private copy it is loaded from, which carries this
    // prefix.
    EXPECT_EQ(reason.find("panelhost-serve-"), std::string::npos) << "not the private copy";
    EXPECT_EQ(state["module"]["generation"], 2);
    const int refused_at = state["frame"];
    EXPECT_TRUE(eventually([&] { return panel.state(fixture)["frame"] > refused_at; }));
    EXPECT_EQ(tooltip(panel), "Fixture, edited");

    // Putting a good build back loads it as generation 3 and clears the refusal.
    directory.build("skeleton_fixture.so", SKELETON_FIXTURE);
    ASSERT_TRUE(eventually([&] { return panel.state(fixture)["module"]["generation"] == 3; }));
    EXPECT_EQ(panel.state(fixture)["module"]["refused"], nullptr);
    EXPECT_EQ(tooltip(panel), "Fixture");
}

// Points the temporary directory at `path`, made empty, while it lives.
class TemporaryDirectoryAt {
  public:
    // Keeps the old TMPDIR, or the empty string when it is unset, then points TMPDIR at `path`.
    // std::filesystem::temp_directory_path reads TMPDIR on POSIX, so private copies made
    // afterwards land in `path`.
    explicit TemporaryDirectoryAt(const fs::path& path)
        : old_(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : ""), path_(path) {
        fs::create_directories(path_);
        setenv("TMPDIR", path_.c_str(), 1);
    }
    ~TemporaryDirectoryAt() {
        if (old_.empty()) {
            unsetenv("TMPDIR");
        } else {
            setenv("TMPDIR", old_.c_str(), 1);
        }
    }
    TemporaryDirectoryAt(const TemporaryDirectoryAt&) = delete;
    TemporaryDirectoryAt& operator=(const TemporaryDirectoryAt&) = delete;

    bool empty() const { return fs::is_empty(path_); }

  private:
    std::string old_;
    fs::path path_;
};

// The private copies a served gauge runs from are gone as soon as they are loaded, so that a
// server that is killed leaves none behind; the gauges run on without them.
TEST(ServedFiles, NoCopyOfAServedFileIsLeftOnDisk) {
    const ModuleDirectory directory;
    const fs::path file = directory.build("skeleton_fixture.so", SKELETON_FIXTURE);
    const fs::path clock = directory.build("QX_Classic_Timepiece.so", MODULE_QX_Classic_Timepiece);
    // Made after the module directory, so this TMPDIR is in force while the panel loads its files.
    // Because it lives inside that directory, it is also removed with it.
    const TemporaryDirectoryAt temporary(directory.file("tmp"));
    ServedPanel panel({file, clock}, quick_watch());
    // Right after both gauges load, no copy remains in the temporary directory; the reload below
    // must leave none either.
    EXPECT_TRUE(temporary.empty());
    directory.build("skeleton_fixture.so", SKELETON_FIXTURE_EDITED);
    ASSERT_TRUE(eventually([&] { return panel.state(fixture)["module"]["generation"] == 2; }));
    EXPECT_TRUE(temporary.empty()) << "after a reload";
    const int frame = panel.state(fixture)["frame"];
    EXPECT_TRUE(eventually([&] { return panel.state(fixture)["frame"] > frame; }));
    EXPECT_EQ(tooltip(panel), "Fixture, edited");
}

TEST(ServedFiles, AReloadedFileMustHoldTheSameGauge) {
    const ModuleDirectory directory;
    const fs::path file = directory.build("skeleton_fixture.so", SKELETON_FIXTURE);
    ServedPanel panel({file}, quick_watch());
    // A build holding another gauge is refused, and the panel goes on serving only the fixture's
    // gauge under its name.
    directory.build("skeleton_fixture.so", MODULE_QX_Classic_Timepiece);
    ASSERT_TRUE(eventually([&] { return !panel.state(fixture)["module"]["refused"].is_null(); }));
    EXPECT_NE(panel.state(fixture)["module"]["refused"]["reason"].get<std::string>().find(
                  "holds the gauge QX_Classic_Timepiece, not skeleton_fixture"),
              std::string::npos);
    EXPECT_EQ(panel.gauge_names(), std::vector<std::string>{fixture});
}

} // namespace
