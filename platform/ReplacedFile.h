// A small file that a reader elsewhere (a monitoring agent, the next run)
// must always see whole: the new contents are written to a file of their
// own beside it, flushed to the disk and renamed into its place, so the
// reader finds the old text or the new one, never a part of either, also
// after a crash or a power loss.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace utimport {

// Replaces the file at path with contents. The file is readable by every
// account (on Linux mode 0644 whatever the umask): what goes this way is
// meant to be read by others. Returns the system's reason when it fails,
// the temporary file removed again; the file at path is then as it was.
std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view contents);

}  // namespace utimport
