#pragma once

// Morvik's own texts in the user's language, through GNU gettext's catalogue
// of the "morvik" domain. Only libintl (part of the C library) is used here, so
// the display-free core marks its texts the same way the shell does.
//
//   _("Find in page")           a text shown where it is written
//   N_("Cancel")                a text in a table, translated where shown
//   P_("%u match", "%u matches", n)  a text with a number
//
// xgettext finds them with --keyword=_ --keyword=N_ --keyword=P_:1,2. A
// comment that starts with "TRANSLATORS:" right before a text reaches the
// translator.

#include <initializer_list>
#include <string>
#include <string_view>

namespace morvik::i18n {

inline constexpr const char* text_domain = "morvik";

// The text in the user's language, or `text` itself when no catalogue has it.
const char* translate(const char* text);
// The form of `one`/`many` that goes with `count` in the user's language.
const char* translate_plural(const char* one, const char* many, unsigned long count);

// `pattern` with each placeholder replaced by the next of `values`: "%s",
// "%u", "%d" in order, or "%2$s" by position; "%%" is a percent sign. A
// placeholder with no value left is written as nothing and one that is not
// known as it stands: a translation can never make it read past `values`.
std::string format(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace morvik::i18n

#ifndef _
#define _(text) ::morvik::i18n::translate(text)
#endif
#ifndef N_
#define N_(text) text
#endif
#ifndef P_
#define P_(one, many, count) ::morvik::i18n::translate_plural(one, many, count)
#endif
