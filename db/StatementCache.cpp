#include "db/StatementCache.h"

#include <utility>

namespace utimport {

Statement* StatementCache::Find(const std::string& key) {
  auto hit = index_.find(key);
  if (hit == index_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, hit->second);
  return entries_.front().second.get();
}

Statement& StatementCache::Add(std::string key, std::unique_ptr<Statement> statement) {
  entries_.emplace_front(std::move(key), std::move(statement));
  index_[entries_.front().first] = entries_.begin();
  if (entries_.size() > capacity_) {
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
  return *entries_.front().second;
}

void StatementCache::Clear() {
  index_.clear();
  entries_.clear();
}

}  // namespace utimport
