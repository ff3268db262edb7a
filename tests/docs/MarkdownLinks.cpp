#include "tests/docs/MarkdownLinks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace utimport {

namespace {

namespace fs = std::filesystem;

// The page's lines, without their line ends.
std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

size_t Indent(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

bool IsBlank(std::string_view line) { return Indent(line) == line.size(); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Which lines are inside fenced code (``` or ~~~, the fence lines
// included). A fence may be indented, as in a list item.
std::vector<bool> FencedLines(const std::vector<std::string>& lines) {
  std::vector<bool> fenced(lines.size(), false);
  char fence_char = 0;
  size_t fence_length = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view rest = std::string_view(lines[i]).substr(Indent(lines[i]));
    size_t run = 0;
    if (!rest.empty() && (rest[0] == '`' || rest[0] == '~')) {
      while (run < rest.size() && rest[run] == rest[0]) ++run;
    }
    if (fence_char == 0) {
      if (run >= 3) {
        fence_char = rest[0];
        fence_length = run;
        fenced[i] = true;
      }
      continue;
    }
    fenced[i] = true;
    if (run >= fence_length && rest[0] == fence_char && IsBlank(rest.substr(run))) fence_char = 0;
  }
  return fenced;
}

// The end of the code span that opens at `open` (a run of backticks), just
// past its closing run, or nullopt when no run of the same length closes it.
std::optional<size_t> CodeSpanEnd(std::string_view text, size_t open, size_t* run_length) {
  size_t run = 0;
  while (open + run < text.size() && text[open + run] == '`') ++run;
  *run_length = run;
  size_t at = open + run;
  while (at < text.size()) {
    size_t next = text.find('`', at);
    if (next == std::string_view::npos) return std::nullopt;
    size_t close = 0;
    while (next + close < text.size() && text[next + close] == '`') ++close;
    if (close == run) return next + close;
    at = next + close;
  }
  return std::nullopt;
}

// `text` with every code span, backticks included, made blanks (line ends
// kept), so that nothing in code reads as a link.
std::string WithoutCodeSpans(std::string_view text) {
  std::string out(text);
  size_t at = 0;
  while ((at = out.find('`', at)) != std::string::npos) {
    size_t run = 0;
    std::optional<size_t> end = CodeSpanEnd(out, at, &run);
    if (!end) {
      at += run;
      continue;
    }
    for (size_t i = at; i < *end; ++i) {
      if (out[i] != '\n') out[i] = ' ';
    }
    at = *end;
  }
  return out;
}

// The destination of an inline link whose "(" is at `open`: <...>, or up to
// a blank or the ")" that closes the parentheses.
std::string DestinationAt(std::string_view text, size_t open) {
  size_t at = open + 1;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;
  if (at < text.size() && text[at] == '<') {
    size_t close = text.find('>', at);
    return std::string(text.substr(at + 1, close == std::string_view::npos ? 0 : close - at - 1));
  }
  int depth = 0;
  size_t start = at;
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c == ' ' || c == '\n' || c == '\t') break;
    if (c == '\\' && at + 1 < text.size()) {
      ++at;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && depth-- == 0) break;
  }
  return std::string(text.substr(start, at - start));
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The code points of UTF-8 text; throws for bytes that are not UTF-8.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> codes;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t extra = lead < 0x80    ? 0
                         : lead >= 0xF8 ? 9
                         : lead >= 0xF0 ? 3
                         : lead >= 0xE0 ? 2
                         : lead >= 0xC0 ? 1
                                        : 9;
    if (extra > 3 || i + extra >= text.size()) throw std::invalid_argument("not UTF-8: " + std::string(text));
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) throw std::invalid_argument("not UTF-8: " + std::string(text));
      code = (code << 6) | (next & 0x3F);
    }
    codes.push_back(code);
    i += extra + 1;
  }
  return codes;
}

bool InRange(char32_t code, char32_t first, char32_t last) { return code >= first && code <= last; }

// A character beyond ASCII as the anchor takes it: the letter in lower case,
// 0 for one that is dropped; nullopt when this rule does not know it.
std::optional<char32_t> AnchorCharacter(char32_t code) {
  // Latin-1: its letters and its digits and fractions stay.
  if (code == 0xAA || code == 0xB2 || code == 0xB3 || code == 0xB5 || code == 0xB9 || code == 0xBA ||
      InRange(code, 0xBC, 0xBE)) {
    return code;
  }
  if (InRange(code, 0xA0, 0xBF) || code == 0xD7 || code == 0xF7) return 0;
  if (InRange(code, 0xC0, 0xDE)) return code + 0x20;
  if (InRange(code, 0xDF, 0xFF)) return code;
  // Cyrillic: capitals have their small letter 0x50 or 0x20 above, or, from
  // U+0460 on, right after them; U+0482 is a sign.
  if (InRange(code, 0x400, 0x40F)) return code + 0x50;
  if (InRange(code, 0x410, 0x42F)) return code + 0x20;
  if (InRange(code, 0x430, 0x45F)) return code;
  if (code == 0x482) return 0;
  if (code == 0x4C0) return 0x4CF;
  if (InRange(code, 0x4C1, 0x4CE)) return code % 2 == 1 ? code + 1 : code;
  if (InRange(code, 0x460, 0x4FF)) {
    bool capital = code % 2 == 0 && !InRange(code, 0x483, 0x489);
    return capital ? code + 1 : code;
  }
  // Punctuation and symbols: general punctuation, currency signs, arrows,
  // mathematical operators, technical signs, box drawing, shapes, symbols,
  // dingbats, CJK punctuation.
  if (InRange(code, 0x2000, 0x206F) || InRange(code, 0x20A0, 0x20CF) || InRange(code, 0x2190, 0x23FF) ||
      InRange(code, 0x2500, 0x27BF) || InRange(code, 0x3000, 0x3004) || InRange(code, 0x3008, 0x303F)) {
    return 0;
  }
  return std::nullopt;
}

bool IsWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); }

bool HasScheme(std::string_view destination) {
  if (destination.rfind("//", 0) == 0) return true;
  size_t colon = destination.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(destination[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = destination[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '.' && c != '-') return false;
  }
  return true;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::string> ReadPage(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of an ATX heading line ("## Title ##"), or nullopt for a line
// that is none.
std::optional<std::string_view> AtxHeading(std::string_view line) {
  size_t indent = Indent(line);
  if (indent > 3) return std::nullopt;
  std::string_view rest = line.substr(indent);
  size_t level = 0;
  while (level < rest.size() && rest[level] == '#') ++level;
  if (level == 0 || level > 6) return std::nullopt;
  if (level < rest.size() && rest[level] != ' ' && rest[level] != '\t') return std::nullopt;
  std::string_view text = TrimBlanks(rest.substr(level));
  // A closing run of '#', after a blank or alone.
  size_t hashes = text.size();
  while (hashes > 0 && text[hashes - 1] == '#') --hashes;
  if (hashes == 0 || text[hashes - 1] == ' ' || text[hashes - 1] == '\t') {
    text = TrimBlanks(text.substr(0, hashes));
  }
  return text;
}

bool IsSetextUnderline(std::string_view line) {
  if (Indent(line) > 3) return false;
  std::string_view rest = TrimBlanks(line);
  if (rest.empty() || (rest[0] != '=' && rest[0] != '-')) return false;
  return rest.find_first_not_of(rest[0]) == std::string_view::npos;
}

// Whether a line can be the text of a setext heading: a paragraph's line,
// not a list item, a quote, a table row or a heading of its own.
bool IsParagraphLine(std::string_view line) {
  if (IsBlank(line) || Indent(line) > 3 || AtxHeading(line)) return false;
  std::string_view rest = TrimBlanks(line);
  char first = rest[0];
  if (first == '>' || first == '|') return false;
  if ((first == '-' || first == '*' || first == '+') && (rest.size() == 1 || rest[1] == ' ')) return false;
  size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  if (digits > 0 && digits < rest.size() && (rest[digits] == '.' || rest[digits] == ')')) return false;
  return true;
}

}  // namespace

std::string GitHubAnchor(std::string_view heading_text) {
  std::string anchor;
  for (char32_t code : CodePoints(heading_text)) {
    if (code < 0x80) {
      char c = static_cast<char>(code);
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
        anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (c == ' ') {
        anchor += '-';
      }
      continue;
    }
    std::optional<char32_t> kept = AnchorCharacter(code);
    if (!kept) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
      throw std::invalid_argument("the anchor of \"" + std::string(heading_text) + "\": no rule known here for " +
                                  name);
    }
    if (*kept != 0) AppendUtf8(anchor, *kept);
  }
  return anchor;
}

std::string HeadingText(std::string_view line) {
  std::string text;
  for (size_t at = 0; at < line.size();) {
    char c = line[at];
    if (c == '`') {
      size_t run = 0;
      if (std::optional<size_t> end = CodeSpanEnd(line, at, &run)) {
        std::string_view code = line.substr(at + run, *end - run - at - run);
        // One blank at each end of a span's text is padding.
        if (code.size() >= 2 && code.front() == ' ' && code.back() == ' ') {
          code = code.substr(1, code.size() - 2);
        }
        text += code;
        at = *end;
      } else {
        text.append(run, '`');
        at += run;
      }
    } else if (c == '\\' && at + 1 < line.size() && std::ispunct(static_cast<unsigned char>(line[at + 1]))) {
      text += line[at + 1];
      at += 2;
    } else if (c == ']' && at + 1 < line.size() && line[at + 1] == '(') {
      // A link's or an image's destination is not part of the text.
      size_t close = at + 2 + DestinationAt(line, at + 1).size();
      size_t end = line.find(')', close);
      at = end == std::string_view::npos ? line.size() : end + 1;
    } else if (c == '[' || c == ']' || c == '*' || (c == '!' && at + 1 < line.size() && line[at + 1] == '[')) {
      ++at;
    } else if (c == '_' &&
               (at == 0 || !IsWordByte(line[at - 1]) || at + 1 == line.size() || !IsWordByte(line[at + 1]))) {
      ++at;  // emphasis; a '_' inside a word stays
    } else if (c == '<' && at + 1 < line.size() &&
               (std::isalpha(static_cast<unsigned char>(line[at + 1])) || line[at + 1] == '/')) {
      size_t end = line.find('>', at);
      at = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      text += c;
      ++at;
    }
  }
  return std::string(TrimBlanks(text));
}

std::vector<std::string> AnchorsOf(std::string_view markdown) {
  std::vector<std::string> lines = LinesOf(markdown);
  std::vector<bool> fenced = FencedLines(lines);
  std::vector<std::string> anchors;
  std::map<std::string, int> occurrences;
  auto add = [&](std::string_view heading) {
    std::string base = GitHubAnchor(HeadingText(heading));
    std::string anchor = base;
    while (occurrences.count(anchor)) anchor = base + "-" + std::to_string(++occurrences[base]);
    occurrences[anchor] = 0;
    anchors.push_back(anchor);
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (fenced[i]) continue;
    if (std::optional<std::string_view> heading = AtxHeading(lines[i])) {
      add(*heading);
    } else if (i + 1 < lines.size() && !fenced[i + 1] && IsParagraphLine(lines[i]) &&
               (i == 0 || IsBlank(lines[i - 1]) || fenced[i - 1] || AtxHeading(lines[i - 1])) &&
               IsSetextUnderline(lines[i + 1])) {
      add(TrimBlanks(lines[i]));
      ++i;
    }
  }
  return anchors;
}

std::vector<MarkdownLink> LinksOf(std::string_view markdown) {
  std::vector<std::string> lines = LinesOf(markdown);
  std::vector<bool> fenced = FencedLines(lines);
  std::vector<MarkdownLink> links;
  // Block by block (runs of lines outside fences and between blank lines),
  // since a code span may go on over a line end.
  for (size_t first = 0; first < lines.size();) {
    if (fenced[first] || IsBlank(lines[first])) {
      ++first;
      continue;
    }
    size_t last = first;
    std::string block = lines[first];
    while (last + 1 < lines.size() && !fenced[last + 1] && !IsBlank(lines[last + 1])) {
      block += '\n' + lines[++last];
    }
    std::string text = WithoutCodeSpans(block);
    auto line_of = [&](size_t offset) {
      return static_cast<int>(first) + 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
    };
    for (size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
      links.push_back({line_of(at), DestinationAt(text, at + 1)});
    }
    for (size_t at = text.find("href=\""); at != std::string::npos; at = text.find("href=\"", at + 6)) {
      size_t end = text.find('"', at + 6);
      if (end != std::string::npos) links.push_back({line_of(at), text.substr(at + 6, end - at - 6)});
    }
    // Reference definitions: "[label]: destination" at the start of a line.
    size_t line_start = 0;
    while (line_start <= text.size()) {
      size_t line_end = text.find('\n', line_start);
      if (line_end == std::string::npos) line_end = text.size();
      std::string_view line(text.data() + line_start, line_end - line_start);
      size_t indent = Indent(line);
      size_t label_end = line.find("]:");
      if (indent <= 3 && indent < line.size() && line[indent] == '[' && label_end != std::string_view::npos &&
          line.find(']') == label_end) {
        std::string_view destination = TrimBlanks(line.substr(label_end + 2));
        destination = destination.substr(0, destination.find(' '));
        if (!destination.empty()) links.push_back({line_of(line_start), std::string(destination)});
      }
      line_start = line_end + 1;
    }
    first = last + 1;
  }
  std::sort(links.begin(), links.end(), [](const MarkdownLink& a, const MarkdownLink& b) { return a.line < b.line; });
  return links;
}

std::vector<BrokenLink> BrokenLinks(const fs::path& root, const std::vector<std::string>& pages) {
  std::vector<BrokenLink> broken;
  std::map<fs::path, std::vector<std::string>> anchors_of;
  for (const std::string& page : pages) {
    std::optional<std::string> text = ReadPage(root / page);
    if (!text) {
      broken.push_back({page, 0, "", "the page cannot be read"});
      continue;
    }
    for (const MarkdownLink& link : LinksOf(*text)) {
      auto report = [&](const std::string& reason) { broken.push_back({page, link.line, link.destination, reason}); };
      if (link.destination.empty()) {
        report("no destination");
        continue;
      }
      if (HasScheme(link.destination)) continue;
      size_t hash = link.destination.find('#');
      std::string path = PercentDecoded(link.destination.substr(0, hash));
      std::string anchor = hash == std::string::npos ? "" : PercentDecoded(link.destination.substr(hash + 1));
      fs::path target = path.empty()          ? root / page
                        : path.front() == '/' ? root / path.substr(1)
                                              : (root / page).parent_path() / path;
      target = target.lexically_normal();
      if (!target.has_filename()) target = target.parent_path();  // "docs/" is docs
      fs::path relative = target.lexically_relative(root.lexically_normal());
      if (relative.empty() || *relative.begin() == "..") {
        report("outside the tree");
        continue;
      }
      std::error_code error;
      if (!fs::exists(target, error)) {
        report("no such file or directory: " + relative.string());
        continue;
      }
      if (hash == std::string::npos) continue;
      if (!fs::is_regular_file(target) || target.extension() != ".md") {
        report("an anchor into " + relative.string() + ", which is not a Markdown page");
        continue;
      }
      auto known = anchors_of.find(target);
      if (known == anchors_of.end()) {
        std::vector<std::string> anchors;
        try {
          anchors = AnchorsOf(ReadPage(target).value_or(""));
        } catch (const std::invalid_argument& error) {
          report(relative.string() + ": " + error.what());
        }
        known = anchors_of.emplace(target, std::move(anchors)).first;
      }
      if (std::find(known->second.begin(), known->second.end(), anchor) == known->second.end()) {
        report("no heading of " + relative.string() + " has the anchor " + anchor);
      }
    }
  }
  return broken;
}

std::set<std::string> PagesLinkedFrom(const fs::path& root, const std::string& page) {
  std::set<std::string> linked;
  std::optional<std::string> text = ReadPage(root / page);
  if (!text) return linked;
  for (const MarkdownLink& link : LinksOf(*text)) {
    if (link.destination.empty() || HasScheme(link.destination)) continue;
    std::string path = PercentDecoded(link.destination.substr(0, link.destination.find('#')));
    if (path.empty()) continue;
    fs::path target = ((root / page).parent_path() / path).lexically_normal();
    if (!target.has_filename()) target = target.parent_path();
    linked.insert(target.lexically_relative(root.lexically_normal()).string());
  }
  return linked;
}

}  // namespace utimport
