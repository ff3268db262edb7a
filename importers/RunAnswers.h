// RunAnswers: what holds for the rest of the run once it is said: the
// answers "replace all" and "skip all" to the repeated-record question of
// imports 1 and 2, and the request to stop after the line in hand, which
// the operator's stop command and the answer "stop" both give. A stop is
// never taken back.
#pragma once

namespace utimport {

struct RunAnswers {
  bool replace_all = false;
  bool skip_all = false;
  bool stopped = false;
};

}  // namespace utimport
