// CapturedLog: for the life of the object, every event-log entry written in
// this process is kept in memory instead of going to the hourly files, so a
// test can compare what a unit of work wrote, entry by entry. Entries are
// kept as WriteLog got them: Windows-1251, without time prefix or line end.
// On destruction the log installed before is back.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/GlobalLog.h"
#include "text/Cp1251.h"

namespace utimport {

class CapturedLog {
 public:
  CapturedLog() : installed_(std::make_unique<Sink>(entries_)) {}
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  const std::vector<std::string>& Entries() const { return *entries_; }

  // The entries converted to UTF-8, for comparing with texts in the source.
  std::vector<std::string> Utf8Entries() const {
    std::vector<std::string> out;
    for (const std::string& e : *entries_) out.push_back(Utf8(e));
    return out;
  }

  void Clear() { entries_->clear(); }

 private:
  // Shared with the sink, which GlobalLog owns and may outlive a moment of
  // this object's destruction.
  using Store = std::shared_ptr<std::vector<std::string>>;

  class Sink : public EventLog {
   public:
    explicit Sink(Store store) : store_(std::move(store)) {}
    bool Write(const std::string& message) override {
      std::lock_guard<std::mutex> guard(lock_);
      store_->push_back(message);
      return true;
    }

   private:
    Store store_;
  };

  Store entries_ = std::make_shared<std::vector<std::string>>();
  GlobalLogScope installed_;
};

}  // namespace utimport
