// The README's tables for panel builders, read by the live page so that each control carries the
// role the README gives its host variable, and the two never drift apart.
//
// Each gauge has a section headed "### <gauge name>" holding a two-column table. In its row
// "host variables read" every variable is written as its token followed by its role, which
// begins with "the": "74 the altitude in feet (...); 75 the ...". A token starts the cell or
// follows "; ", ", " or " and " outside parentheses and quotes. Its role runs to the first
// parenthesis, comma, colon, semicolon or sentence end; its description is the whole clause, up
// to the next token or the end of the sentence.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace host::serve {

struct VariableRole {
    std::uint32_t token = 0;
    std::string role;        // "the altitude in feet"
    std::string description; // "74 the altitude in feet (the long needle and all four drums; ...)"
};

// The rows of `gauge`'s table as key → cell text; empty when the README has no such section.
std::map<std::string, std::string> panel_builder_rows(std::string_view readme,
                                                      std::string_view gauge);

// The variables written in a "host variables read" cell, in the order written.
std::vector<VariableRole> variable_roles(std::string_view cell);

// The roles of the variables `gauge` reads, as its README section gives them.
std::vector<VariableRole> gauge_variable_roles(std::string_view readme, std::string_view gauge);

} // namespace host::serve
