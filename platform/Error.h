// Error: the one general kind of failure in utimport, "a failure with a
// message". The owner of a unit of work (a line, the definition, the
// connection) catches it and writes Message() to the event log. Database
// errors are of the same kind and carry the server's text.
#pragma once

#include <stdexcept>
#include <string>

namespace utimport {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
  // The message in Windows-1251, as every text inside the program.
  std::string Message() const { return what(); }
};

}  // namespace utimport
