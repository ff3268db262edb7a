// The links between the project's pages (README.md, docs/*.md, db/README.md)
// lead somewhere, as GitHub shows them: files that are there, and anchors of
// headings that the page pointed into has.
#include "tests/docs/MarkdownLinks.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace utimport {

namespace {

namespace fs = std::filesystem;

std::string Described(const std::vector<BrokenLink>& links) {
  std::string text;
  for (const BrokenLink& link : links) {
    text += link.page + ":" + std::to_string(link.line) + ": " + link.destination + ": " + link.reason + "\n";
  }
  return text;
}

// The pages whose links are checked, relative to the source tree.
std::vector<std::string> ProjectPages() {
  std::vector<std::string> pages = {"README.md", "db/README.md"};
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(UT_SOURCE_DIR) / "docs")) {
    if (entry.path().extension() == ".md") pages.push_back("docs/" + entry.path().filename().string());
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

void Write(const TempDir& dir, const std::string& name, const std::string& text) {
  fs::create_directories(fs::path(dir / name).parent_path());
  std::ofstream(dir / name, std::ios::binary) << text;
}

struct AnchorCase {
  std::string heading;  // the line as written
  std::string anchor;
};

// Anchors as GitHub gives them to these headings; the first ones are links
// that the pages have used.
TEST(DocLinks, AnchorsFollowGitHubsRule) {
  const AnchorCase cases[] = {
      {"## What it is", "what-it-is"},
      {"### `import.ini`", "importini"},
      {"### Continue a run: `--from-line L` and `--resume`", "continue-a-run---from-line-l-and---resume"},
      {"### Options in `DBOptions`", "options-in-dboptions"},
      {"### Import 1: subscribers of the city network", "import-1-subscribers-of-the-city-network"},
      {"### Against the floor, and against the build (`0528a36`)", "against-the-floor-and-against-the-build-0528a36"},
      {"## `UT_SOURCE_DIR` and snake_case stay", "ut_source_dir-and-snake_case-stay"},
      {"## A [link](other.md#x) and *emphasis* ##", "a-link-and-emphasis"},
      {"## Кириллица и «кавычки» — тире", "кириллица-и-кавычки--тире"},
      {"# Ёлка, Straße", "ёлка-straße"},
      {"## 100% of 2,000 lines: 0.57 → 0.75", "100-of-2000-lines-057--075"},
  };
  for (const AnchorCase& c : cases) {
    std::vector<std::string> anchors = AnchorsOf(c.heading + "\n");
    ASSERT_EQ(anchors.size(), 1u) << c.heading;
    EXPECT_EQ(anchors[0], c.anchor) << c.heading;
  }
}

TEST(DocLinks, RepeatedHeadingsAreNumberedAndCodeHasNoHeadings) {
  const std::string page =
      "# Notes\n"
      "## Notes\n"
      "## Notes-1\n"
      "```sh\n"
      "# a comment in code\n"
      "```\n"
      "\n"
      "Setext heading\n"
      "--------------\n"
      "- a list item\n"
      "---\n";
  EXPECT_EQ(AnchorsOf(page), (std::vector<std::string>{"notes", "notes-1", "notes-1-1", "setext-heading"}));
}

TEST(DocLinks, AHeadingWhoseAnchorIsNotKnownIsSaid) { EXPECT_THROW(AnchorsOf("## 日本語\n"), std::invalid_argument); }

// A small tree of pages with one link of each kind that works and one of
// each kind that does not: exactly the broken ones are told.
TEST(DocLinks, TellsEachLinkThatLeadsNowhere) {
  TempDir root("doclinks");
  Write(root, "notes.txt", "text\n");
  Write(root, "docs/b.md", "# Page B\n## A part\n");
  Write(root, "README.md",
        "# Top\n"
        "[b](docs/b.md) and [its part](docs/b.md#a-part), [here](#top),\n"
        "[the notes](notes.txt), [a folder](docs/), [the web](https://example.com/x.md#y),\n"
        "![an image](docs/b.md) and `[in code](missing.md)`; a span that goes on\n"
        "over a line: `[code\n"
        "](missing.md)` still code.\n"
        "```\n"
        "[in a fence](missing.md)\n"
        "```\n"
        "[gone](docs/c.md)\n"
        "[no such part](docs/b.md#no-part) and [none here](#nowhere)\n"
        "[into text](notes.txt#L1) <a href=\"docs/b.md#page-b\">b</a> <a href=\"#gone\">x</a>\n"
        "[out](../elsewhere.md)\n"
        "\n"
        "[ref]: docs/d.md\n");
  const std::vector<BrokenLink> broken = BrokenLinks(root.path(), {"README.md"});
  const std::string expected =
      "README.md:10: docs/c.md: no such file or directory: docs/c.md\n"
      "README.md:11: docs/b.md#no-part: no heading of docs/b.md has the anchor no-part\n"
      "README.md:11: #nowhere: no heading of README.md has the anchor nowhere\n"
      "README.md:12: notes.txt#L1: an anchor into notes.txt, which is not a Markdown page\n"
      "README.md:12: #gone: no heading of README.md has the anchor gone\n"
      "README.md:13: ../elsewhere.md: outside the tree\n"
      "README.md:15: docs/d.md: no such file or directory: docs/d.md\n";
  EXPECT_EQ(Described(broken), expected);
  EXPECT_EQ(PagesLinkedFrom(root.path(), "README.md"),
            (std::set<std::string>{"docs", "docs/b.md", "docs/c.md", "docs/d.md", "notes.txt", "../elsewhere.md"}));
}

TEST(DocLinks, EveryLinkOfTheProjectsPagesLeadsSomewhere) {
  const std::vector<std::string> pages = ProjectPages();
  ASSERT_GT(pages.size(), 2u) << "no pages in docs/";
  EXPECT_EQ(Described(BrokenLinks(UT_SOURCE_DIR, pages)), "");
}

TEST(DocLinks, EveryPageOfDocsIsLinkedFromTheReadme) {
  const std::set<std::string> linked = PagesLinkedFrom(UT_SOURCE_DIR, "README.md");
  for (const std::string& page : ProjectPages()) {
    if (page.rfind("docs/", 0) == 0) {
      EXPECT_TRUE(linked.count(page)) << page << " is not linked from README.md";
    }
  }
}

}  // namespace

}  // namespace utimport
