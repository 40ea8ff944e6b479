#pragma once

// The pseudo-locale of the string tables, made for stress: every text of the extension about 40%
// wider, with Arabic diacritics (tashkeel) on its letters and Arabic-Indic digits, so that layouts
// that only just fit today are found. It is a real string table: its entries are the extension's
// own texts (the keys its views look up, each in the text the locale's table gives it, else the
// key's own) made longer, and it reads back from its `.strings` file as any table does.
//
// What it covers: the texts the views look up. What the product formats itself is not a table's
// (the leave balance's digits, the timer's, a time of day taken from the store); nor are dates,
// which ICU formats in the locale, Arabic, and so in Arabic-Indic digits already.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/localized_string_key.hpp"
#include "platform/ui/string_table.hpp"

namespace host {

// `text` made longer: a diacritic after each Arabic letter that has none, ASCII digits as
// Arabic-Indic ones, and tatweels (the kashida that stretches joined letters) after joining
// letters, three for every four of the text's characters, spread along it; a text with no joining
// letter gets them after a space at its end. Format specifiers (%@, %1$@, %%) stay as they are.
std::string pseudoText(std::string_view text);

// Entries for every key: the table key as the key, its pseudo text as the entry. `base` is the
// locale's own table, whose entries are the texts made longer; null when it has none.
std::map<std::string, std::string> pseudoEntries(const std::vector<ui::LocalizedStringKey>& keys,
                                                 const ui::StringTable* base);

// The entries as a `.strings` file: `"key" = "value";` a line, quotes, backslashes and line
// breaks escaped.
std::string stringsFile(const std::map<std::string, std::string>& entries);

}  // namespace host
