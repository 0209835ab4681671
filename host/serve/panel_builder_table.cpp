#include "panel_builder_table.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace host::serve {

namespace {

std::string_view trim(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits a table line "| a | b |" into its cells.
std::vector<std::string_view> table_cells(std::string_view line) {
    std::vector<std::string_view> cells;
    line = trim(line);
    line.remove_prefix(1);
    if (!line.empty() && line.back() == '|') {
        line.remove_suffix(1);
    }
    for (std::size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|')) {
        cells.push_back(trim(line.substr(0, bar)));
        line.remove_prefix(bar + 1);
    }
    cells.push_back(trim(line));
    return cells;
}

// Whether `at` lies outside parentheses and quotes in `text`, for each position in turn.
class Nesting {
  public:
    explicit Nesting(std::string_view text) : text_(text) {}

    // Moves on to position `at` (increasing) and answers whether it is at the top level.
    bool top_level(std::size_t at) {
        for (; next_ < at; ++next_) {
            const char c = text_[next_];
            if (c == '"') {
                quoted_ = !quoted_;
            } else if (!quoted_ && c == '(') {
                ++depth_;
            } else if (!quoted_ && c == ')' && depth_ > 0) {
                --depth_;
            }
        }
        return depth_ == 0 && !quoted_;
    }

  private:
    std::string_view text_;
    std::size_t next_ = 0;
    int depth_ = 0;
    bool quoted_ = false;
};

// Where a token mention begins in `cell` at `at`: the position of its separator (equal to `at`
// at the start of the cell), or nothing when no token is written there.
std::optional<std::size_t> token_mention(std::string_view cell, std::size_t at) {
    std::size_t digits = at;
    while (digits < cell.size() && std::isdigit(static_cast<unsigned char>(cell[digits]))) {
        ++digits;
    }
    if (digits == at || !cell.substr(digits).starts_with(" the ")) {
        return std::nullopt;
    }
    if (at == 0) {
        return at;
    }
    for (std::string_view separator : {"; ", ", ", " and "}) {
        if (at >= separator.size() &&
            cell.substr(at - separator.size(), separator.size()) == separator) {
            return at - separator.size();
        }
    }
    return std::nullopt;
}

// The end of `clause` at the top level: the first of `stops`, or a sentence end.
std::size_t clause_end(std::string_view clause, std::string_view stops) {
    Nesting nesting(clause);
    for (std::size_t at = 0; at < clause.size(); ++at) {
        if (!nesting.top_level(at)) {
            continue;
        }
        if (stops.find(clause[at]) != std::string_view::npos ||
            (clause[at] == '.' && (at + 1 == clause.size() || clause[at + 1] == ' '))) {
            return at;
        }
    }
    return clause.size();
}

} // namespace

std::map<std::string, std::string> panel_builder_rows(std::string_view readme,
                                                      std::string_view gauge) {
    std::map<std::string, std::string> rows;
    const std::string heading = "### " + std::string(gauge);
    bool inside = false;
    while (!readme.empty()) {
        const std::size_t end = readme.find('\n');
        const std::string_view line = readme.substr(0, end);
        readme.remove_prefix(end == std::string_view::npos ? readme.size() : end + 1);
        if (line.starts_with("#")) {
            if (inside) {
                break;
            }
            inside = trim(line) == heading;
        } else if (inside && trim(line).starts_with("|")) {
            const std::vector<std::string_view> cells = table_cells(line);
            if (cells.size() == 2 && !cells[0].empty() && !cells[0].starts_with("-")) {
                rows.emplace(cells[0], cells[1]);
            }
        }
    }
    return rows;
}

std::vector<VariableRole> variable_roles(std::string_view cell) {
    // Each mention: where its separator begins and where its token begins.
    std::vector<std::pair<std::size_t, std::size_t>> mentions;
    Nesting nesting(cell);
    for (std::size_t at = 0; at < cell.size(); ++at) {
        if (nesting.top_level(at)) {
            if (const std::optional<std::size_t> separator = token_mention(cell, at)) {
                mentions.emplace_back(*separator, at);
            }
        }
    }
    std::vector<VariableRole> roles;
    for (std::size_t i = 0; i < mentions.size(); ++i) {
        const std::size_t begin = mentions[i].second;
        const std::size_t end = i + 1 < mentions.size() ? mentions[i + 1].first : cell.size();
        const std::string_view clause = cell.substr(begin, end - begin);
        std::uint32_t token = 0;
        const auto [digits_end, error] =
            std::from_chars(clause.data(), clause.data() + clause.size(), token);
        if (error != std::errc()) {
            continue; // more digits than a token has
        }
        const std::string_view after_token = clause.substr(digits_end - clause.data() + 1);
        roles.push_back({
            .token = token,
            .role = std::string(trim(after_token.substr(0, clause_end(after_token, "(,:;")))),
            .description = std::string(trim(clause.substr(0, clause_end(clause, "")))),
        });
    }
    return roles;
}

std::vector<VariableRole> gauge_variable_roles(std::string_view readme, std::string_view gauge) {
    const std::map<std::string, std::string> rows = panel_builder_rows(readme, gauge);
    const auto found = rows.find("host variables read");
    return found == rows.end() ? std::vector<VariableRole>{} : variable_roles(found->second);
}

} // namespace host::serve
