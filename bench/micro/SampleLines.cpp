#include "bench/micro/SampleLines.h"

#include <array>

#include "input/LineSplitter.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

// UTF-8 here, converted once per line; a line's shape depends only on its
// number, so the mix repeats every 60 lines.
constexpr std::array<const char*, 5> kGroups = {"Льготный", "Обычный", "Пенсионный", "Служебный", "Коммерческий"};
constexpr std::array<const char*, 4> kTowns = {"Москва", "Зеленоград", "Подольск", "Химки"};
constexpr std::array<const char*, 6> kStreets = {"Тверская", "Арбат", "Ленина", "Садовая", "Лесная", "Мира"};
constexpr std::array<const char*, 4> kNames = {"Иванов И.И.", "Петрова А.С.", "\"Д'Артаньян Ш. \"\"мл.\"\"\"",
                                               "Кузнецов К.К."};

std::string Line(std::size_t i) {
  const std::string n = std::to_string(i);
  const std::string town = kTowns[i % kTowns.size()];
  const std::string street = kStreets[i % kStreets.size()];
  const std::string house = std::to_string(i % 200 + 1);
  const std::string flat = std::to_string(i % 120 + 1);
  const std::string note = i % 4 == 0 ? "\"подъезд 2; код " + std::to_string(i % 90 + 10) + "\"" : "";
  const std::string utf8 = std::to_string(100000 + i) + ";" + kGroups[i % kGroups.size()] + ";495" +
                           std::to_string(1000000 + i) + ";" + town + ";" + street + ";" + house + ";" + flat + ";" +
                           note + ";" + kNames[i % kNames.size()] + ";\"" + town + ", " + street + " " + house + "-" +
                           flat + "\"" + (i % 3 == 0 ? "  " : "");
  return Win1251(utf8);
}

}  // namespace

std::vector<std::string> SampleLines(std::size_t count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 1; i <= count; ++i) lines.push_back(Line(i));
  return lines;
}

std::vector<std::string> SampleValues(std::size_t line_count) {
  std::vector<std::string> values;
  std::vector<std::string> fields;
  for (const std::string& line : SampleLines(line_count)) {
    SplitLine(line, ';', fields);
    values.insert(values.end(), fields.begin(), fields.end());
  }
  return values;
}

}  // namespace utimport
