// ConnectionUsers: the objects that hold server handles on one connection
// (its transactions, the prepared statements of its queries), which the
// connection asks to let their handles go before it detaches: statements
// first, then the transactions still open, which are rolled back since the
// server refuses to detach with them open. Each user is on the list for as
// long as it lives, so a connection must outlive the transactions and
// queries on it (DataModule makes its connection a base for that).
#pragma once

#include <vector>

namespace utimport {

class ConnectionUser {
 public:
  // The connection is about to detach: its handles are of no more use.
  virtual void ReleaseHandles() = 0;

 protected:
  ~ConnectionUser() = default;
};

class ConnectionUsers {
 public:
  enum class Holds { kStatements, kTransaction };

  void Add(ConnectionUser& user, Holds holds);
  void Remove(ConnectionUser& user);
  // Statements first, then transactions, each in the order of their
  // registration.
  void ReleaseAll();

 private:
  std::vector<ConnectionUser*> statements_;
  std::vector<ConnectionUser*> transactions_;
};

}  // namespace utimport
