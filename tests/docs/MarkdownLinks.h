// MarkdownLinks: the links of the project's Markdown pages and whether each
// leads somewhere, as GitHub shows the pages: a relative link names a file or
// a directory of the tree, and an #anchor the heading of the page it points
// into, by GitHub's rule for a heading's anchor. Knows the part of Markdown
// that the pages use: ATX and setext headings, fenced code, code spans,
// inline links and images, reference definitions and HTML href="...".
#pragma once

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace utimport {

// A heading's anchor as GitHub makes it from the heading's text (Markdown
// already taken away): lower case; letters, digits, '_' and '-' kept, each
// blank a '-', anything else dropped. Throws std::invalid_argument for a
// character beyond ASCII that is neither a Latin-1 or Cyrillic letter nor
// in a block of punctuation or symbols: its anchor is not known here.
std::string GitHubAnchor(std::string_view heading_text);

// A heading's line as GitHub renders its text: the text of code spans, of
// links and of images' descriptions kept, the marks of emphasis, escapes
// and HTML tags taken away.
std::string HeadingText(std::string_view heading_line);

// The anchors of a page's headings in order, those of repeated headings
// numbered as GitHub numbers them ("notes", "notes-1", ...).
std::vector<std::string> AnchorsOf(std::string_view markdown);

struct MarkdownLink {
  int line = 0;             // counted from 1
  std::string destination;  // as written, "docs/x.md#anchor"
};

// The links of a page, outside fenced code and code spans.
std::vector<MarkdownLink> LinksOf(std::string_view markdown);

// One link that leads nowhere: "docs/a.md:12: b.md#x: no heading of b.md
// has the anchor x".
struct BrokenLink {
  std::string page;  // relative to the tree's root
  int line = 0;
  std::string destination;
  std::string reason;
};

// The links of `pages` (paths relative to `root`) that lead nowhere:
// relative ones to what is missing, outside the tree, or to an anchor that
// the page they point into does not have, or an anchor into a file that is
// not Markdown. Links with a scheme (https:, mailto:) are not followed.
std::vector<BrokenLink> BrokenLinks(const std::filesystem::path& root, const std::vector<std::string>& pages);

// The pages (relative to `root`) that `page` links to, anchors aside.
std::set<std::string> PagesLinkedFrom(const std::filesystem::path& root, const std::string& page);

}  // namespace utimport
