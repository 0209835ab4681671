// The memory a trace takes: `panelhost run` over 10^3, 10^5 and 10^6 panel updates of the
// HSI, the gauge with the longest trace per update, each run in a process of its own with its
// trace written to /dev/null. The trace is written as the run goes, so the peak resident
// memory of the process (the kernel's high-water mark, from wait4) stays the same however
// many updates it runs. Reported as the counter "peak_rss_kib"; the time is the whole run's.
#include "bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

namespace {

constexpr const char* traced_gauge = "QX_Heli_Courseplot";
constexpr int frame_counts[] = {1'000, 100'000, 1'000'000};

// Runs the program with `arguments`, with the sound module's test double on the library
// search as if it were installed, and answers its peak resident memory in KiB.
long run_and_measure(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::string search =
        "LD_LIBRARY_PATH=" + std::filesystem::path(SOUND_DOUBLE).parent_path().string();
    std::vector<char*> environment{search.data()};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "LD_LIBRARY_PATH=", 16) != 0) {
            environment.push_back(*variable);
        }
    }
    environment.push_back(nullptr);
    // Its progress lines would come between the benchmarks' own.
    posix_spawn_file_actions_t quiet{};
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int error =
        posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (error != 0) {
        throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " +
                                 std::strerror(error));
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(std::string("cannot wait for panelhost: ") +
                                     std::strerror(errno));
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("panelhost run failed (status " + std::to_string(status) +
                                 "); run it by hand to see why");
    }
    return usage.ru_maxrss;
}

void trace(benchmark::State& state, const GaugeFiles& gauge, int frames) {
    guarded(state, [&] {
        std::vector<std::string> arguments = {PANELHOST, "run", gauge.module.string()};
        if (std::filesystem::exists(gauge.scenario)) {
            arguments.insert(arguments.end(), {"--scenario", gauge.scenario.string()});
        }
        arguments.insert(arguments.end(),
                         {"--frames", std::to_string(frames), "--output", "/dev/null"});
        long peak = 0;
        for (auto _ : state) {
            peak = run_and_measure(arguments);
        }
        state.counters["peak_rss_kib"] = static_cast<double>(peak);
        state.counters["frames"] = frames;
    });
}

} // namespace

void register_trace_benchmarks(const std::vector<GaugeFiles>& gauges) {
    for (const GaugeFiles& gauge : gauges) {
        if (gauge.name != traced_gauge) {
            continue;
        }
        for (const int frames : frame_counts) {
            benchmark::RegisterBenchmark(
                ("trace/" + gauge.name + "/frames:" + std::to_string(frames)).c_str(), trace, gauge,
                frames)
                ->Iterations(1)
                ->Repetitions(1)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace bench
