// The one kind of error the program reports to its user: a complete, one-line message. Every
// command throws it for bad input; main prints it after "mervo: " and exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
