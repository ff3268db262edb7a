// A small file that a reader elsewhere (a monitoring agent, the next run)
// must always see whole: the new contents are written to a file of their
// own beside it and renamed into its place, so the reader finds the old
// text or the new one, never a part of either, also after the writer is
// killed; flushed to the disk on the way (Durability::kOnDisk), also after
// a power loss.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace utimport {

enum class Durability {
  kOnDisk,   // the contents and the rename reach the disk before it returns
  kInCache,  // left to the system's cache: survives the process, not a power loss
};

// Replaces the file at path with contents. The file is readable by every
// account (on Linux mode 0644 whatever the umask): what goes this way is
// meant to be read by others. Returns the system's reason when it fails,
// the temporary file removed again; the file at path is then as it was.
std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view contents,
                                               Durability durability = Durability::kOnDisk);

}  // namespace utimport
