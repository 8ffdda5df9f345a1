/*
 * Looks up texts in the "morvik" catalogue and fills values into the translated patterns. format
 * works in one pass over the pattern and does not scan inserted values for placeholders.
 */
#include "i18n/translate.hpp"

#include <libintl.h>

#include <cstddef>

namespace morvik::i18n {

const char* translate(const char* text) {
    // An empty text would fetch the catalogue's header.
    if (text == nullptr || *text == '\0') return text;
    return dgettext(text_domain, text);
}

const char* translate_plural(const char* one, const char* many, unsigned long count) {
    return dngettext(text_domain, one, many, count);
}

std::string format(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(pattern.size() + 64);
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A lone percent sign at the end has nothing after it to read, so it is copied as text.
        if (c != '%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        if (pattern[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        // An optional "N$" position.
        std::size_t position = 0;
        // k tries at most three digits as a position. Only a following "$" makes j move past them;
        // in "%5s" the position falls back to 0 and the text stays as written.
        std::size_t k = j;
        while (k < pattern.size() && k - j < 3 && pattern[k] >= '0' && pattern[k] <= '9')
            position = position * 10 + static_cast<std::size_t>(pattern[k++] - '0');
        if (k > j && k < pattern.size() && pattern[k] == '$' && position > 0)
            j = k + 1;
        else
            position = 0;
        if (j < pattern.size() &&
            (pattern[j] == 's' || pattern[j] == 'u' || pattern[j] == 'd' || pattern[j] == 'i')) {
            // Only placeholders without a position advance next, so "%2$s %s" with the values "a"
            // and "b" gives "b a".
            const std::size_t index = position > 0 ? position - 1 : next++;
            if (index < values.size()) out.append(*(values.begin() + index));
            i = j;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace morvik::i18n
