// ConnectionLost: a database error whose cause is the connection itself (the
// server went away, the network broke, the database or the attachment was
// shut down), told apart by the error codes of the status vector, never by
// the message text. Nothing later can succeed on that connection: a run
// stops at it instead of rejecting every line that follows.
#pragma once

#include "platform/Error.h"

namespace utimport {

class ConnectionLost : public Error {
 public:
  using Error::Error;
};

}  // namespace utimport
