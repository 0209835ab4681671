// Errors the stand-in host reports to its user.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

// A module file that cannot be loaded or whose records are unusable.
class LoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A fault of a module's code while the host called it: a bad memory access, an illegal
// instruction, a call that does not return within its budget (seen for modules on the
// emulator). The message names the module and the function.
class ModuleFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Bad input from the user: an argument, a scenario line, a file that cannot be read or written.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace host
