/*
 * Gathers module files from the named files and directories, or from the built modules directory,
 * and serves them on a page over HTTP until SIGINT or SIGTERM. serve_modules blocks both signals
 * in the calling thread before any other thread starts, runs the server's loop on a listener
 * thread, and waits for a signal on the main thread. If the server's loop ends on its own, the
 * listener raises SIGTERM so that the wait returns. Either way, the main thread then stops the
 * server, joins the listener and tears the panel down before reporting.
 */
#include "command.h"
#include "errors.h"
#include "input_file.h"
#include "page_server.h"
#include "served_panel.h"
#include "validation_runner.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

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
        // The mask changes for the calling thread only, and threads created afterwards inherit it.
        // This is why the object must exist before the server starts its threads. previous_ keeps
        // the old mask for the destructor.
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    }
    // Puts back the mask that the constructor replaced.
    ~StopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Waits for one of the signals and answers which.
    int wait() const {
        int signal = 0;
        // sigwait takes a pending signal from the blocked set and returns it, without running any
        // handler.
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

// The modules to serve: each file named, every module in each directory named, or with none
// named every gauge module built beside the program.
std::vector<std::filesystem::path> gauge_modules(const std::vector<std::string>& paths) {
    std::vector<std::filesystem::path> modules;
    for (const std::string& path : paths) {
        // When input_directory_fault reports nothing, the path is taken as a directory. Anything
        // else must pass module_file, or the whole command is refused.
        if (!input_directory_fault(path)) {
            const std::vector<std::filesystem::path> found = validation::modules_in(path);
            // A directory named on purpose that holds no modules is refused, rather than silently
            // adding nothing.
            if (found.empty()) {
                throw UsageError("no gauge modules in " + path);
            }
            modules.insert(modules.end(), found.begin(), found.end());
        } else if (const std::string fault = module_file(path); !fault.empty()) {
            throw UsageError(fault);
        } else {
            modules.emplace_back(path);
        }
    }
    // modules can be empty here only when no path was given at all, since each named path either
    // adds modules or throws.
    if (modules.empty()) {
        const std::filesystem::path built = built_modules_directory();
        modules = validation::modules_in(built);
        if (modules.empty()) {
            throw UsageError("no gauge modules in " + built.string() + "; name the modules");
        }
    }
    return modules;
}

int serve_modules(const std::vector<std::filesystem::path>& modules,
                  const serve::PanelOptions& panel_options, const std::string& address, int port) {
    // Built first and destroyed last, so the signals stay blocked while the listener runs and
    // while the panel is torn down.
    const StopSignals stop_signals;
    // Written by the listener thread and read only after the join below.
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
        // server.port() is the port actually used, which differs from `port` when 0 asked for a
        // free one.
        std::cout << "\npanelhost serve: open http://" << shown << ':' << server.port()
                  << "/ (Ctrl-C stops)" << std::endl;
        if (!loopback(address)) {
            std::cerr << "panelhost serve: other machines can reach the page on " << address
                      << "; anyone who can may work the gauges\n";
        }

        // Tells the listener whether serve() returned because of stop(). If serve() returned on
        // its own, with stopping still false, the listener raises SIGTERM so that the wait below
        // ends.
        std::atomic<bool> stopping = false;
        std::jthread listener([&] {
            served = server.serve();
            if (!stopping) {
                StopSignals::raise_stop();
            }
        });
        stop_signals.wait();
        // Set before stop(), so the listener does not raise a second SIGTERM that would be left
        // pending. Then join waits for serve() to return before served is read.
        stopping = true;
        server.stop();
        listener.join();
        std::cout << "panelhost serve: stopping: killing the gauges, unloading their modules"
                  << std::endl;
    }
    // Checked after the block, so the server and panel are destroyed before the error is thrown.
    if (!served) {
        throw std::runtime_error("serving on " + address + " failed");
    }
    std::cout << "panelhost serve: stopped" << std::endl;
    return 0;
}

} // namespace

CommandRun define_serve(CLI::App& command) {
    struct Options {
        std::vector<std::string> paths;
        serve::PanelOptions panel;
        std::string address = "127.0.0.1";
        int port = 8080;
    };
    auto options = std::make_shared<Options>();
    command
        .add_option("--port", options->port,
                    "the port to serve on (default 8080; 0 picks a free one)")
        ->type_name("N")
        ->check(whole_number(0, 65535));
    command
        .add_option("--bind", options->address,
                    "the address to serve on (default 127.0.0.1: this machine\n"
                    "only; any other lets other machines work the gauges)")
        ->type_name("ADDRESS")
        ->check(CLI::Validator(
            [](const std::string& address) -> std::string {
                // Only an empty address is refused at parse time.
                return address.empty() ? "needs an address, such as 127.0.0.1 or 0.0.0.0" : "";
            },
            ""));
    add_scale_option(command, options->panel.scale,
                     "draw at 1, 2 or 3 times the gauges' size (default 2)");
    command
        .add_option("--rate", options->panel.rate,
                    "panel updates a second each gauge starts with, " +
                        std::to_string(serve::lowest_rate) + " to " +
                        std::to_string(serve::highest_rate) + " (default " +
                        std::to_string(options->panel.rate) + ")")
        ->type_name("N")
        ->check(whole_number(serve::lowest_rate, serve::highest_rate));
    add_text_capacity_option(command, options->panel.text_capacity);
    command.add_option("MODULE|DIRECTORY", options->paths,
                       "module files, and directories of modules (default: every\n"
                       "gauge module built beside the program)");
    return [options] {
        // gauge_modules runs when the command runs, not while parsing, so its UsageError reaches
        // run() and is reported as a bad command line.
        return serve_modules(gauge_modules(options->paths), options->panel, options->address,
                             options->port);
    };
}

} // namespace host::cli
