#include "db/StatementCache.h"

#include <utility>

namespace utimport {

Statement* StatementCache::Find(const std::string& text) {
  auto hit = index_.find(text);
  if (hit == index_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, hit->second);
  return entries_.front().get();
}

Statement& StatementCache::Add(std::unique_ptr<Statement> statement) {
  entries_.push_front(std::move(statement));
  index_[entries_.front()->Text()] = entries_.begin();
  if (entries_.size() > capacity_) {
    index_.erase(entries_.back()->Text());
    entries_.pop_back();
  }
  return *entries_.front();
}

void StatementCache::Clear() {
  index_.clear();
  entries_.clear();
}

}  // namespace utimport
