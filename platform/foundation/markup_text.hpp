#pragma once

// Text put into HTML or XML, character data and attribute values alike, whatever it holds: it is
// decoded by the one codec (each ill-formed UTF-8 subsequence one U+FFFD), & < > " ' become
// entities, and bidi controls stay. Callers differ only in what becomes of a character that
// XML 1.0 cannot carry (a C0 control but tab, line feed and carriage return; U+FFFE, U+FFFF).

#include <string>
#include <string_view>

namespace foundation {

enum class Uncarried {
  replace,  // U+FFFD: a page or a report shows that something was there
  drop,     // nothing: a text layer over drawn glyphs holds only what they show
};

std::string markupEscaped(std::string_view text, Uncarried uncarried = Uncarried::replace);

}  // namespace foundation
