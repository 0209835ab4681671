/*
 * Describes the validation groups and levels, records what each check finds, and sends each group
 * to its check. groups() is the one table that both group_info() and find_group() search. Level
 * numbers choose how much each check does.
 */
#include "validation.h"
#include "validation_checks.h"

#include <stdexcept>

namespace host::validation {

const std::vector<GroupInfo>& groups() {
    // This function-local static is built once, on the first call, so the references and pointers
    // handed out stay valid. Its order is the order in which the groups are listed.
    static const std::vector<GroupInfo> table = {
        {.group = Group::lifecycle_sound_found,
         .name = "lifecycle",
         .title = "load, full lifecycle and unload, with \"GaugeSound\" found",
         .sound = SoundSetup::found},
        {.group = Group::lifecycle_sound_absent,
         .name = "lifecycle-no-sound",
         .title = "load, full lifecycle and unload, without \"GaugeSound\"",
         .sound = SoundSetup::absent},
        {.group = Group::lifecycle_sound_without_terminate,
         .name = "lifecycle-no-terminate",
         .title = "load, full lifecycle and unload, with a \"GaugeSound\" lacking TerminateSounds",
         .sound = SoundSetup::without_terminate},
        {.group = Group::lifecycle_sound_loaded_by_another,
         .name = "lifecycle-shared-sound",
         .title = "load, full lifecycle and unload, with \"GaugeSound\" loaded by another module",
         .sound = SoundSetup::loaded_by_another},
        {.group = Group::orders,
         .name = "orders",
         .title = "abusive orders of services, and several instances of one module",
         .sound = SoundSetup::found},
        {.group = Group::values,
         .name = "values",
         .title = "hostile host values and named-variable writes between calls",
         .sound = SoundSetup::found},
        {.group = Group::clicks,
         .name = "clicks",
         .title = "clicks on and around the gauge, on box edges and in the gaps",
         .sound = SoundSetup::found},
        {.group = Group::text,
         .name = "text",
         .title = "text buffers from 1 byte up, behind a guard pattern",
         .sound = SoundSetup::found},
    };
    return table;
}

const GroupInfo& group_info(Group group) {
    for (const GroupInfo& info : groups()) {
        if (info.group == group) {
            return info;
        }
    }
    // Reached only for a Group value that has no entry in the table.
    throw std::logic_error("unknown group");
}

const GroupInfo* find_group(const std::string& name) {
    for (const GroupInfo& info : groups()) {
        // Matches the short name such as "lifecycle-no-sound", not the title, and gives null when
        // nothing matches.
        if (name == info.name) {
            return &info;
        }
    }
    return nullptr;
}

Level level(int number) {
    // Each higher level runs more cycles, random services and frames, tries longer text buffers,
    // and clicks with a finer step. Any number other than these three throws.
    switch (number) {
    case 1:
        return {.number = 1,
                .cycles = 10,
                .frames_per_cycle = 3,
                .random_services = 2'000,
                .random_frames = 200,
                .click_step = 5,
                .max_text_capacity = 24,
                .drawn_frame_every = 32};
    case 2:
        return {.number = 2,
                .cycles = 60,
                .frames_per_cycle = 5,
                .random_services = 20'000,
                .random_frames = 1'000,
                .click_step = 2,
                .max_text_capacity = 80,
                .drawn_frame_every = 64};
    case strictest_level:
        return {.number = strictest_level,
                .cycles = 300,
                .frames_per_cycle = 8,
                .random_services = 200'000,
                .random_frames = 5'000,
                .click_step = 1,
                .max_text_capacity = 330,
                .drawn_frame_every = 64};
    default:
        throw std::invalid_argument("levels run from 1 to 3");
    }
}

void CheckResult::fault(std::string what) {
    // Every fault is counted, but only the first kept_faults are kept as text. Later ones only
    // raise fault_count.
    ++fault_count;
    if (faults.size() < kept_faults) {
        faults.push_back(std::move(what));
    }
}

void CheckResult::figure(const std::string& name, std::uint64_t value) {
    // Overwrites a figure that already exists. A new name is appended, so figures keep the order
    // in which they first appeared.
    for (auto& [figure_name, figure_value] : figures) {
        if (figure_name == name) {
            figure_value = value;
            return;
        }
    }
    figures.emplace_back(name, value);
}

void CheckResult::count(const std::string& name, std::uint64_t amount) {
    for (auto& [figure_name, figure_value] : figures) {
        if (figure_name == name) {
            // Adds to the figure rather than replacing it. A new name starts at `amount`.
            figure_value += amount;
            return;
        }
    }
    figures.emplace_back(name, amount);
}

std::vector<CheckResult> run_group(Group group, const Settings& settings) {
    switch (group) {
    case Group::lifecycle_sound_found:
    case Group::lifecycle_sound_absent:
    case Group::lifecycle_sound_without_terminate:
    case Group::lifecycle_sound_loaded_by_another:
        // The four lifecycle groups share one check and differ only in the sound setup their table
        // entry names.
        return check_lifecycle(group_info(group).sound, settings);
    case Group::orders:
        return check_orders(settings);
    case Group::values:
        return check_values(settings);
    case Group::clicks:
        return check_clicks(settings);
    case Group::text:
        return check_text(settings);
    }
    // Reached only for a value outside the enum.
    throw std::logic_error("unknown group");
}

} // namespace host::validation
