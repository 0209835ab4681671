// The memory a trace takes: `panelhost run` over 10^3, 10^5 and 10^6 panel updates of the
// HSI, the gauge with the longest trace per update, each run in a process of its own with its
// trace written to /dev/null. The trace is written as the run goes, so the peak resident
// memory of the process stays the same however many updates it runs. Reported as the counter
// "peak_rss_kib"; the time is the whole run's.
//
// The peak is the kernel's high-water mark of panelhost's own memory (VmHWM), read while the
// process stops at its exit under ptrace. The figure wait4 reports would not do: Linux keeps
// in it the resident memory of the forked copy of this benchmark program that exec replaced,
// tens of MiB by the time these benchmarks run.
#include "bench_support.h"
#include "child_process.h"

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

constexpr const char* traced_gauge = "QX_Heli_Courseplot";
constexpr int frame_counts[] = {1'000, 100'000, 1'000'000};

// The high-water mark of process `pid`'s resident memory in KiB, from /proc.
long peak_resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    throw std::runtime_error("cannot read the peak memory of panelhost from /proc");
}

// Waits for the next change of the traced `child`, retrying when a signal interrupts.
int wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(std::string("cannot wait for panelhost: ") +
                                     std::strerror(errno));
        }
    }
    return status;
}

// Runs the program with `arguments`, with the sound module's test double on the library
// search as if it were installed, and answers its peak resident memory in KiB.
long run_and_measure(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment_texts =
        host::environment_with({{host::library_search_variable,
                                 std::filesystem::path(SOUND_DOUBLE).parent_path().string()}});
    std::vector<char*> environment;
    for (std::string& text : environment_texts) {
        environment.push_back(text.data());
    }
    environment.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " +
                                 std::strerror(errno));
    }
    if (child == 0) {
        // Only calls safe between fork and exec. Its progress lines would come between the
        // benchmarks' own, so its standard error goes to /dev/null.
        const int null_device = open("/dev/null", O_WRONLY);
        if (null_device < 0 || dup2(null_device, 2) < 0 ||
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) < 0) {
            _exit(127);
        }
        execve(argv[0], argv.data(), environment.data());
        _exit(127);
    }
    // The child stops at its exec; from there on it stops once more, as it exits.
    int status = wait_for(child);
    if (!WIFSTOPPED(status) ||
        ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL) < 0) {
        kill(child, SIGKILL);
        wait_for(child);
        throw std::runtime_error(std::string("cannot start ") + argv[0] + " under ptrace");
    }
    long peak = -1;
    int signal_to_pass = 0;
    for (;;) {
        ptrace(PTRACE_CONT, child, nullptr, signal_to_pass);
        status = wait_for(child);
        if (!WIFSTOPPED(status)) {
            break;
        }
        signal_to_pass = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            peak = peak_resident_kib(child);
        } else {
            signal_to_pass = WSTOPSIG(status);
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("panelhost run failed (status " + std::to_string(status) +
                                 "); run it by hand to see why");
    }
    if (peak < 0) {
        throw std::runtime_error("panelhost exited without stopping for its peak memory");
    }
    return peak;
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
