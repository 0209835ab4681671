// The order of the library calls the sound binding makes, service by service, against a
// stand-in for the platform's library calls that keeps the process's reference count.
#include "sound_binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The process as the binding sees it: whether the library search finds "GaugeSound", how
// many references hold it loaded, and whether it has "TerminateSounds".
struct Process {
    bool installed = true;
    bool has_terminate = true;
    int references = 0;
    std::vector<std::string> calls;
};
Process process;

int library_token = 0;
SOUND_LIBRARY const library = &library_token;

void terminate_sounds() {
    process.calls.emplace_back("TerminateSounds");
}

} // namespace

SOUND_LIBRARY sound_library_load() {
    process.calls.emplace_back("load");
    if (!process.installed) {
        return nullptr;
    }
    ++process.references;
    return library;
}

SOUND_LIBRARY sound_library_find() {
    process.calls.emplace_back("find");
    return process.references > 0 ? library : nullptr;
}

SOUND_ENTRY sound_library_entry(SOUND_LIBRARY, const char* name) {
    process.calls.emplace_back(std::string("entry ") + name);
    return process.has_terminate ? terminate_sounds : nullptr;
}

void sound_library_release(SOUND_LIBRARY) {
    process.calls.emplace_back("release");
    --process.references;
}

namespace {

// One letter a step: I PANEL_SERVICE_PRE_INITIALIZE, U PANEL_SERVICE_PRE_UPDATE,
// K PANEL_SERVICE_PRE_KILL; O another panel part loads the library from its own file.
void play(const std::string& steps) {
    for (char step : steps) {
        switch (step) {
        case 'I':
            sound_bind();
            break;
        case 'U':
            sound_keep_bound();
            break;
        case 'K':
            sound_release();
            break;
        case 'O':
            ++process.references;
            break;
        default:
            FAIL() << "unknown step " << step;
        }
    }
}

struct Case {
    const char* name;
    bool installed;
    bool has_terminate;
    const char* steps;
    std::vector<std::string> calls;
    int references_left; // held by other panel parts after the kill
};

TEST(SoundSequence, EachServiceMakesItsCallsInOrder) {
    const std::vector<Case> cases = {
        {"installed: loaded once, found at every update and at kill, released once",
         true,
         true,
         "IUUK",
         {"load", "find", "find", "find", "entry TerminateSounds", "TerminateSounds", "release"},
         0},
        {"absent: every update and the kill find, then try to load",
         false,
         true,
         "IUUK",
         {"load", "find", "load", "find", "load", "find", "load"},
         0},
        {"loaded by another part first: our own load is the reference we drop",
         true,
         true,
         "OIUK",
         {"load", "find", "find", "entry TerminateSounds", "TerminateSounds", "release"},
         1},
        {"loaded by another part after our load failed: used, never released",
         false,
         true,
         "IOUK",
         {"load", "find", "find", "entry TerminateSounds", "TerminateSounds"},
         1},
        {"without TerminateSounds: nothing is called, the reference is still dropped",
         true,
         false,
         "IUK",
         {"load", "find", "find", "entry TerminateSounds", "release"},
         0},
        {"killed without initialise: found or loaded as at an update, then released",
         true,
         true,
         "K",
         {"find", "load", "entry TerminateSounds", "TerminateSounds", "release"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        process = {.installed = c.installed, .has_terminate = c.has_terminate, .calls = {}};
        play(c.steps);
        EXPECT_EQ(process.calls, c.calls);
        EXPECT_EQ(process.references, c.references_left);
    }
}

// After the kill the module holds nothing: a second run starts with a load of its own.
TEST(SoundSequence, AKilledGaugeHoldsNoHandle) {
    process = {};
    play("IUK");
    process.calls.clear();
    play("IK");
    EXPECT_EQ(process.calls, (std::vector<std::string>{"load", "find", "entry TerminateSounds",
                                                       "TerminateSounds", "release"}));
    EXPECT_EQ(process.references, 0);
}

} // namespace
