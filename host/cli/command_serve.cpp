#include "command.h"
#include "errors.h"
#include "page_server.h"
#include "served_panel.h"
#include "validation_runner.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <thread>

namespace host::cli {

namespace {

// SIGINT (Ctrl-C) and SIGTERM, blocked in every thread started while this lives so that only
// wait() takes them: the server stops from ordinary code, not from a signal handler.
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    }
    ~StopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Waits for one of the signals and answers which.
    int wait() const {
        int signal = 0;
        sigwait(&signals_, &signal);
        return signal;
    }

    // Ends wait() from another thread.
    static void raise_stop() { kill(getpid(), SIGTERM); }

  private:
    sigset_t signals_{};
    sigset_t previous_{};
};

bool loopback(const std::string& address) {
    return address == "127.0.0.1" || address == "localhost" || address == "::1";
}

} // namespace

int run_serve(const Arguments& arguments) {
    OptionReader options(arguments);
    std::vector<std::filesystem::path> modules;
    serve::PanelOptions panel_options;
    std::string address = "127.0.0.1";
    int port = 8080;
    while (!options.done()) {
        if (auto value = options.take("--port")) {
            port = parse_count(*value, "--port", 0, 65535);
        } else if (auto value = options.take("--bind")) {
            address = *value;
        } else if (auto value = options.take("--scale")) {
            panel_options.scale = parse_scale(*value);
        } else if (auto value = options.take("--rate")) {
            panel_options.rate =
                parse_count(*value, "--rate", serve::lowest_rate, serve::highest_rate);
        } else if (auto capacity = options.take("--text-capacity")) {
            panel_options.text_capacity = parse_text_capacity(*capacity);
        } else if (auto plain = options.take_plain()) {
            const std::filesystem::path path(*plain);
            if (std::filesystem::is_directory(path)) {
                const std::vector<std::filesystem::path> found = validation::modules_in(path);
                if (found.empty()) {
                    throw UsageError("no gauge modules in " + path.string());
                }
                std::ranges::copy(found, std::back_inserter(modules));
            } else if (std::filesystem::exists(path)) {
                modules.push_back(path);
            } else {
                throw UsageError("no such module file: " + path.string());
            }
        } else {
            options.unknown();
        }
    }
    if (modules.empty()) {
        const std::filesystem::path built = built_modules_directory();
        modules = validation::modules_in(built);
        if (modules.empty()) {
            throw UsageError("no gauge modules in " + built.string() + "; name the modules");
        }
    }

    const StopSignals stop_signals;
    bool served = true;
    {
        serve::ServedPanel panel(modules, panel_options);
        serve::PageServer server(panel, address, port);
        std::cout << "panelhost serve: serving";
        for (const std::string& name : panel.gauge_names()) {
            std::cout << ' ' << name;
        }
        for (const serve::RefusedFile& refused : panel.refused()) {
            std::cerr << "panelhost serve: refused " << refused.reason << '\n';
        }
        const std::string shown =
            address.find(':') != std::string::npos ? "[" + address + "]" : address;
        std::cout << "\npanelhost serve: open http://" << shown << ':' << server.port()
                  << "/ (Ctrl-C stops)" << std::endl;
        if (!loopback(address)) {
            std::cerr << "panelhost serve: other machines can reach the page on " << address
                      << "; anyone who can may work the gauges\n";
        }

        std::atomic<bool> stopping = false;
        std::jthread listener([&] {
            served = server.serve();
            if (!stopping) {
                StopSignals::raise_stop();
            }
        });
        stop_signals.wait();
        stopping = true;
        server.stop();
        listener.join();
        std::cout << "panelhost serve: stopping: killing the gauges, unloading their modules"
                  << std::endl;
    }
    if (!served) {
        throw std::runtime_error("serving on " + address + " failed");
    }
    std::cout << "panelhost serve: stopped" << std::endl;
    return 0;
}

} // namespace host::cli
