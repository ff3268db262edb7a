// StatementCache: prepared statements of one query by the text they were
// prepared for, the most recently used first, bounded in number. A text that
// repeats from line to line (the definition lookups, the templates of the
// importers' statements) is prepared once; one that carries a line's own
// values is soon left out, and its statement dropped with it.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "db/Statement.h"

namespace utimport {

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}

  // The statement kept for key, now the most recently used, or nullptr.
  Statement* Find(const std::string& key);
  // Keeps the statement for key as the most recently used; beyond the
  // capacity the least recently used one goes.
  Statement& Add(std::string key, std::unique_ptr<Statement> statement);
  // Drops every statement, before the connection closes or the query goes.
  void Clear();

 private:
  using Entries = std::list<std::pair<std::string, std::unique_ptr<Statement>>>;

  std::size_t capacity_;
  Entries entries_;
  std::unordered_map<std::string, Entries::iterator> index_;
};

}  // namespace utimport
