// The gauge validator: loads a module and drives its gauge through every state many times, with
// hostile inputs, abusive orders of services and several instances, and reports what broke.
//
// The checks come in groups. Each group runs in a process of its own (see validation_runner.h),
// so that the library search can be set up for it and a crash in one group is reported rather
// than taking the others with it; `run_group` runs one group in this process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace host::validation {

// How the sound module "GaugeSound" is made available to a group.
enum class SoundSetup {
    found,             // the test double is found by the library search
    absent,            // nothing is found
    without_terminate, // a double without "TerminateSounds" is found
    loaded_by_another, // not found by the search, but loaded by another panel part
};

enum class Group {
    lifecycle_sound_found,
    lifecycle_sound_absent,
    lifecycle_sound_without_terminate,
    lifecycle_sound_loaded_by_another,
    orders,
    values,
    clicks,
    text,
};

struct GroupInfo {
    Group group;
    const char* name;  // on the command line and in reports
    const char* title; // a line of the report
    SoundSetup sound;
};

// Every group, in the order the validator runs them.
const std::vector<GroupInfo>& groups();
const GroupInfo& group_info(Group group);
const GroupInfo* find_group(const std::string& name);

// How hard each group pushes, from level 1 (a quick look) to 3 (the strictest).
struct Level {
    int number = 3;
    int cycles = 0;            // load, full lifecycle and unload, per sound setup
    int frames_per_cycle = 0;  // panel updates within each cycle
    int random_services = 0;   // service ids drawn from the whole 32-bit range
    int random_frames = 0;     // panel updates with host values and named writes drawn at random
    int click_step = 1;        // pixels between clicks on the grid over and around the gauge
    int max_text_capacity = 0; // text buffers from 1 byte up to this
    int drawn_frame_every = 0; // draw every n-th frame of the value checks (0: never)
};
inline constexpr int strictest_level = 3;
Level level(int number);

// One check: what it tried, as named figures, and the faults it found (the first few kept in
// full, all counted).
struct CheckResult {
    std::string name;
    std::vector<std::pair<std::string, std::uint64_t>> figures{};
    std::uint64_t fault_count = 0;
    std::vector<std::string> faults{};

    static constexpr std::size_t kept_faults = 12;
    bool passed() const { return fault_count == 0; }
    void fault(std::string what);
    void figure(const std::string& name, std::uint64_t value);
    // Adds `amount` to the figure `name`, creating it at 0.
    void count(const std::string& name, std::uint64_t amount = 1);
};

struct Settings {
    std::filesystem::path module{};
    Level level{};
    std::uint64_t seed = 1;
    // Holds present/ and without_terminate/, the directories of the two "GaugeSound" test
    // doubles.
    std::filesystem::path sound_doubles{};
};

// Runs one group of checks on the module in this process, whose library search must already be
// set up for the group's sound setup. Throws LoadError when the module cannot be loaded.
std::vector<CheckResult> run_group(Group group, const Settings& settings);

} // namespace host::validation
