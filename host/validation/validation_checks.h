// The groups of checks of the validator, each run by run_group (validation.h).
#pragma once

#include "validation.h"

#include <cstdint>
#include <random>
#include <span>

namespace host::validation {

std::vector<CheckResult> check_lifecycle(SoundSetup sound, const Settings& settings);
std::vector<CheckResult> check_orders(const Settings& settings);
std::vector<CheckResult> check_values(const Settings& settings);
std::vector<CheckResult> check_clicks(const Settings& settings);
std::vector<CheckResult> check_text(const Settings& settings);

// Host values that break careless code: not-a-number, infinities, the largest and smallest
// doubles, negative zero, and whole numbers at the edges of 32-bit integers and of what a float
// holds exactly.
std::span<const double> hostile_values();
// Named-variable values over the whole 32-bit range, the gauges' own edges among them.
std::span<const std::int32_t> hostile_named_values();

// Draws hostile, ordinary and arbitrary values, repeatably from a seed.
class Inputs {
  public:
    explicit Inputs(std::uint64_t seed) : random_(seed) {}

    double host_value();
    std::int32_t named_value();
    std::int32_t service_id();
    std::uint64_t below(std::uint64_t bound);

  private:
    std::mt19937_64 random_;
};

} // namespace host::validation
