// A request the live page's server refuses, with the HTTP status and the message to answer.
#pragma once

#include <stdexcept>
#include <string>

namespace host::serve {

class RequestError : public std::runtime_error {
  public:
    RequestError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}

    int status() const { return status_; }

  private:
    int status_;
};

// 400: the request names something that exists but asks for what cannot be done.
[[noreturn]] inline void bad_request(const std::string& message) {
    throw RequestError(400, message);
}

// 404: the request names something that the server does not serve.
[[noreturn]] inline void not_found(const std::string& message) {
    throw RequestError(404, message);
}

} // namespace host::serve
