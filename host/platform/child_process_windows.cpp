/*
 * Builds the child's environment from this process's block plus the changes, with names merged
 * without regard to case. It quotes the program and each argument into one command line and starts
 * it with CreateProcessA, inheriting handles. It then waits without a time limit and reads the
 * exit code. An exit code with the high bit set counts as an ending by exception, not an exit.
 */
#include "child_process.h"
#include "hex_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <map>
#include <stdexcept>

namespace host {

const char* const library_search_variable = "PATH";
const char library_search_separator = ';';

namespace {

// One argument as the C runtime of the child reads its command line back: quoted, with
// backslashes before a quote doubled.
std::string quoted(const std::string& argument) {
    // For example, the 4-character argument a\"b becomes "a\\\"b": the one backslash before the
    // quote turns into three.
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n+1, which escapes the quote. Elsewhere the n
        // backslashes stay as they are.
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

// Environment variable names are compared without regard to case on Windows.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        // With _stricmp, "Path" and "PATH" are one key, so a change replaces the variable whatever
        // its spelling.
        return _stricmp(a.c_str(), b.c_str()) < 0;
    }
};

} // namespace

std::filesystem::path this_program() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // GetModuleFileNameW returns the number of characters written, which sets the wstring's
    // length.
    return std::filesystem::path(std::wstring(path, length));
}

std::string ChildOutcome::describe() const {
    if (exited) {
        return "exit code " + std::to_string(exit_code);
    }
    // For example, code 0xC0000005 is shown as "ended by exception 0xC0000005", with 8 hex digits.
    return "ended by exception " + hex(static_cast<std::uint32_t>(exit_code), 8);
}

ChildOutcome run_child(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments,
                       const std::vector<EnvironmentChange>& changes) {
    std::map<std::string, std::string, NoCase> environment;
    if (char* block = GetEnvironmentStringsA()) {
        // The block is a run of NUL-terminated strings that ends with an empty one.
        for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
            const std::string text = entry;
            // The search starts at 1 so that a name beginning with '=' is kept whole.
            const std::size_t equals = text.find('=', 1);
            if (equals != std::string::npos) {
                environment[text.substr(0, equals)] = text.substr(equals + 1);
            }
        }
        FreeEnvironmentStringsA(block);
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            environment[name] = *value;
        } else {
            environment.erase(name);
        }
    }
    // Each NAME=VALUE is followed by a NUL, and one more NUL ends the block. The NoCase map keeps
    // it sorted by name without regard to case.
    std::string environment_block;
    for (const auto& [name, value] : environment) {
        environment_block += name + "=" + value;
        environment_block += '\0';
    }
    environment_block += '\0';

    const std::string program_text = program.string();
    // The program path is also the first word of the command line, so the child sees it as
    // argv[0].
    std::string command_line = quoted(program_text);
    for (const std::string& argument : arguments) {
        command_line += " " + quoted(argument);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Passing TRUE makes the child inherit handles, so it shares this process's standard output
    // and error. The command line must be a writable buffer. With no creation flags, the
    // environment block is read as ANSI text.
    if (!CreateProcessA(program_text.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                        environment_block.data(), nullptr, &startup, &process)) {
        throw std::runtime_error("cannot start " + program_text + ": error " +
                                 std::to_string(GetLastError()));
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ChildOutcome outcome;
    // An exception that ended the process shows as its code, with the high bit set.
    outcome.exit_code = static_cast<int>(code);
    // For example, code 3 gives exited true. A code with the high bit set gives exited false and
    // keeps the code for describe().
    outcome.exited = (code & 0x80000000u) == 0;
    return outcome;
}

} // namespace host
