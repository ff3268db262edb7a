#include "db/ConnectionUsers.h"

namespace utimport {

void ConnectionUsers::Add(ConnectionUser& user, Holds holds) {
  (holds == Holds::kStatements ? statements_ : transactions_).push_back(&user);
}

void ConnectionUsers::Remove(ConnectionUser& user) {
  std::erase(statements_, &user);
  std::erase(transactions_, &user);
}

void ConnectionUsers::ReleaseAll() {
  for (ConnectionUser* user : statements_) user->ReleaseHandles();
  for (ConnectionUser* user : transactions_) user->ReleaseHandles();
}

}  // namespace utimport
