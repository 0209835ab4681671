/*
 * Turns scenario text into a Scenario: read_scenario_file checks and opens the file, read_scenario
 * numbers its lines as "SOURCE:LINE", and add_line splits each line into words after dropping a
 * '#' comment, then makes it a name, a frame count or one ScenarioStep. parse_integer reads
 * numbers as decimal or 0x hex with an optional minus sign, and parse_real reads reals in the
 * classic locale plus the nan and inf spellings. Any malformed or out-of-range word throws
 * UsageError naming its place. summary and steps_after_last_frame read the finished scenario back
 * for labels and warnings.
 */
#include "scenario.h"
#include "errors.h"
#include "input_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace host {

namespace {

// Highest frame count a scenario may ask for.
constexpr int max_frames = 10'000'000;

std::vector<std::string> words_of(const std::string& line) {
    // Everything from the first '#' on is cut before splitting on whitespace, so a blank or
    // comment-only line gives no words and add_line ignores it.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

template <class Number>
Number parse_integer(const std::string& word, const std::string& what, const std::string& where,
                     long long lowest, long long highest) {
    long long value = 0;
    int base = 10;
    std::string_view digits = word;
    bool negative = false;
    // The sign is taken off before the hex prefix, so "-0x10" reads as -16; "-" or "0x" alone
    // leaves no digits and is rejected below.
    if (digits.starts_with('-')) {
        negative = true;
        digits.remove_prefix(1);
    }
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    // Example: "0x1015B" gives base 16 and digits "1015B", so value is 65883; a number too large
    // for long long makes from_chars report an error and is rejected as not whole.
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw UsageError(where + ": " + what + " must be a whole number, not '" + word + "'");
    }
    value = negative ? -value : value;
    // The range is checked on the long long before the cast, so the narrowing below cannot change
    // the value for the bounds the callers pass.
    if (value < lowest || value > highest) {
        throw UsageError(where + ": " + what + " " + word + " is out of range");
    }
    return static_cast<Number>(value);
}

double parse_real(const std::string& word, const std::string& where) {
    std::istringstream in(word);
    in.imbue(std::locale::classic());
    double value = 0.0;
    std::string rest;
    // These spellings are matched first because stream extraction of a double does not read them.
    if (word == "nan" || word == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (word == "inf" || word == "+inf") {
        return std::numeric_limits<double>::infinity();
    }
    if (word == "-inf") {
        return -std::numeric_limits<double>::infinity();
    }
    // A second successful read means trailing text, as in "1.5x", which is rejected.
    if (!(in >> value) || (in >> rest)) {
        throw UsageError(where + ": a value must be a number, not '" + word + "'");
    }
    return value;
}

// The bounds are inclusive and count the command word itself, so "var TOKEN VALUE" needs exactly
// 3.
void expect_words(const std::vector<std::string>& words, std::size_t low, std::size_t high,
                  const std::string& usage, const std::string& where) {
    if (words.size() < low || words.size() > high) {
        throw UsageError(where + ": expected '" + usage + "'");
    }
}

std::string format_value(double value) {
    std::ostringstream out;
    // The classic locale keeps '.' as the decimal point whatever the global locale; default
    // precision gives 10.175 as "10.175".
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

} // namespace

void Scenario::add_line(const std::string& line, const std::string& where) {
    std::vector<std::string> words = words_of(line);
    if (words.empty()) {
        return;
    }
    if (words[0] == "name") {
        // The name is taken from the raw line after the keyword, so inner spaces survive: "name
        // 10:10:30 test" gives "10:10:30 test", and a bare "name" gives "".
        const std::size_t start = line.find("name") + 4;
        const std::size_t first = line.find_first_not_of(" \t", start);
        name = first == std::string::npos ? "" : line.substr(first);
        return;
    }
    if (words[0] == "frames") {
        expect_words(words, 2, 2, "frames N", where);
        // Zero frames is allowed: then no update runs and every step falls after the last frame.
        frames = parse_integer<int>(words[1], "frames", where, 0, max_frames);
        return;
    }
    ScenarioStep step;
    step.source = where;
    if (words[0] == "at") {
        // At least three words are needed so that a command word remains once "at FRAME" is
        // erased.
        if (words.size() < 3) {
            throw UsageError(where + ": expected 'at FRAME COMMAND ...'");
        }
        step.frame = parse_integer<int>(words[1], "the frame", where, 1, max_frames);
        // After erasing "at FRAME", words[0] is the command, so the rest parses just as for a line
        // without at.
        words.erase(words.begin(), words.begin() + 2);
    }
    const std::string& command = words[0];
    if (command == "var") {
        expect_words(words, 3, 3, "var TOKEN VALUE", where);
        step.kind = ScenarioStep::Kind::var;
        step.token = parse_integer<std::uint32_t>(words[1], "a token", where, 0, 0xFFFFFFFFll);
        step.value = parse_real(words[2], where);
    } else if (command == "named") {
        expect_words(words, 3, 3, "named NAME VALUE", where);
        step.kind = ScenarioStep::Kind::named;
        step.name = words[1];
        // A 32-bit variable: values from -2^31 up to 2^32 - 1 are taken, the latter as their
        // two's-complement bits.
        step.named_value =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(parse_integer<long long>(
                words[2], "a named variable's value", where, -0x80000000ll, 0xFFFFFFFFll)));
    } else if (command == "click" || command == "hold") {
        // A click is a hold with no repeats; both become a click step.
        const bool hold = command == "hold";
        expect_words(words, hold ? 4 : 3, hold ? 4 : 3, hold ? "hold X Y REPEATS" : "click X Y",
                     where);
        step.kind = ScenarioStep::Kind::click;
        step.x = parse_integer<int>(words[1], "x", where, -100000, 100000);
        step.y = parse_integer<int>(words[2], "y", where, -100000, 100000);
        step.repeats = hold ? parse_integer<int>(words[3], "repeats", where, 0, 100000) : 0;
    } else if (command == "service") {
        expect_words(words, 2, 2, "service ID", where);
        step.kind = ScenarioStep::Kind::service;
        step.service_id = parse_integer<std::int32_t>(words[1], "a service id", where,
                                                      -0x80000000ll, 0x7FFFFFFFll);
    } else {
        throw UsageError(where + ": unknown scenario command '" + command + "'");
    }
    // Steps keep the order written, which is the order play applies steps of one frame.
    steps.push_back(step);
}

std::string Scenario::summary() const {
    std::string text;
    const auto add = [&](const std::string& part) {
        if (!text.empty()) {
            text += ' ';
        }
        text += part;
    };
    for (const ScenarioStep& step : steps) {
        // Steps for frame 1 get no prefix; "at 2 var 3 11" becomes "@2:3=11".
        const std::string at = step.frame > 1 ? "@" + std::to_string(step.frame) + ":" : "";
        switch (step.kind) {
        case ScenarioStep::Kind::var:
            add(at + std::to_string(step.token) + "=" + format_value(step.value));
            break;
        case ScenarioStep::Kind::named:
            add(at + step.name + "=" + std::to_string(step.named_value));
            break;
        case ScenarioStep::Kind::click:
            // Repeats are not shown, so "hold 30 240 5" also reads "click(30,240)".
            add(at + "click(" + std::to_string(step.x) + "," + std::to_string(step.y) + ")");
            break;
        case ScenarioStep::Kind::service:
            add(at + "service " + std::to_string(step.service_id));
            break;
        }
    }
    // The default single frame is left out; three frames add "3 frames".
    if (frames != 1) {
        add(std::to_string(frames) + " frames");
    }
    return text;
}

// Returns pointers into steps, which stay valid only while steps is not changed. With frames 3, a
// step "at 5 ..." is listed.
std::vector<const ScenarioStep*> Scenario::steps_after_last_frame() const {
    std::vector<const ScenarioStep*> late;
    for (const ScenarioStep& step : steps) {
        if (step.frame > frames) {
            late.push_back(&step);
        }
    }
    return late;
}

Scenario read_scenario(std::istream& in, const std::string& source_name) {
    Scenario scenario;
    std::string line;
    // Lines are numbered from 1 for messages; the loop ends at end of input or on a read failure.
    for (int number = 1; std::getline(in, line); ++number) {
        scenario.add_line(line, source_name + ":" + std::to_string(number));
    }
    return scenario;
}

Scenario read_scenario_file(const std::filesystem::path& path) {
    if (const auto fault = input_file_fault(path)) {
        throw UsageError("cannot read the scenario file " + path.string() + ": " + *fault);
    }
    std::ifstream in(path);
    if (!in) {
        throw UsageError("cannot read the scenario file " + path.string() + ": " +
                         std::strerror(errno));
    }
    Scenario scenario = read_scenario(in, path.string());
    // Only bad() is tested, since getline sets failbit at a normal end of file.
    if (in.bad()) {
        throw UsageError("cannot read the scenario file " + path.string() + ": " +
                         std::strerror(errno));
    }
    return scenario;
}

} // namespace host
