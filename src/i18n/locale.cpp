/*
 * Sets the process's locale and gettext catalogue, and derives from them and from the environment
 * what the rest of the program needs: language tags, text direction, locale folders and clock
 * times. start settles the locale before it binds the catalogues. use_user_locale may remove
 * variables, so a later preferred_languages() sees only what is left of them. Tags from a
 * catalogue header and from locale names both go through tag_letter, while add keeps the language
 * and folder lists free of empty entries and duplicates.
 */
#include "i18n/locale.hpp"

#include <libintl.h>
#include <locale.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <optional>

#include "i18n/translate.hpp"

namespace morvik::i18n {
namespace {

// A locale's letter as a language tag writes it: "_" as "-", and nothing
// for one a tag cannot hold.
std::optional<char> tag_letter(char c) {
    if (c == '_' || c == '-') return '-';
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letter) return c;
    return std::nullopt;
}

}  // namespace

void bind_catalogues(const char* folder) {
    bindtextdomain(text_domain, folder);
    bind_textdomain_codeset(text_domain, "UTF-8");
}

void start(const char* folder) {
    use_user_locale();
    bind_catalogues(folder);
}

void use_user_locale() {
    // What the environment names is all there: the children read the same.
    if (std::setlocale(LC_ALL, "") != nullptr) return;
    static constexpr std::array<const char*, 14> variables{
        "LC_ALL",       "LC_CTYPE",       "LC_NUMERIC",        "LC_TIME", "LC_COLLATE",
        "LC_MONETARY",  "LC_MESSAGES",    "LC_PAPER",          "LC_NAME", "LC_ADDRESS",
        "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION", "LANG"};
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, so it is neither tested nor removed.
        if (value == nullptr || *value == '\0') continue;
        // newlocale with every category in the mask succeeds only if the named locale can be
        // loaded; the object serves as a test and is freed at once.
        if (locale_t known = newlocale(LC_ALL_MASK, value, nullptr)) {
            freelocale(known);
            continue;
        }
        // With an unknown LC_ALL and a known LANG, removing LC_ALL lets the next setlocale take
        // LANG's locale for the categories that nothing else names.
        unsetenv(name);
    }
    if (std::setlocale(LC_ALL, "") != nullptr) return;
    // One category's locale is missing: take the others one by one, so a
    // German LC_MESSAGES still reads German beside an unknown LC_TIME.
    static constexpr std::array<int, 6> categories{LC_CTYPE,   LC_NUMERIC,  LC_TIME,
                                                   LC_COLLATE, LC_MONETARY, LC_MESSAGES};
    // A failed call leaves its category as it was, so the result can be ignored.
    for (int category : categories) (void)std::setlocale(category, "");
}

// Scans line by line and lets the first "Language:" line decide: "Language: pt_BR" gives "pt-BR".
// "Language-Team:" does not match, because the colon is part of the field name. An empty value, a
// character no tag can hold or a tag of more than 16 characters gives "en".
std::string language_of_header(std::string_view header) {
    constexpr std::string_view field = "Language:";
    std::size_t at = 0;
    while (at < header.size()) {
        auto end = header.find('\n', at);
        // A last line without a newline ends at the end of the text; at then lies past the size
        // and the loop stops.
        if (end == std::string_view::npos) end = header.size();
        auto line = header.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(field)) continue;
        line.remove_prefix(field.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        std::string tag;
        for (char c : line) {
            if (c == '.' || c == '@' || c == ' ' || c == '\r') break;
            const auto letter = tag_letter(c);
            if (!letter) return "en";
            tag += *letter;
            if (tag.size() > 16) return "en";
        }
        return tag.empty() ? std::string("en") : tag;
    }
    return "en";
}

std::string page_language() {
    // The empty text's translation is the catalogue's header.
    const char* header = dgettext(text_domain, "");
    // Without a catalogue dgettext returns the empty text it was given, which means the built-in
    // English is in use.
    if (header == nullptr || *header == '\0') return "en";
    return language_of_header(header);
}

bool right_to_left() {
    // TRANSLATORS: "default:RTL" for a language written right to left, as in
    // GTK's own translation; anything else keeps left to right.
    return std::string_view(_("default:LTR")) == "default:RTL";
}

namespace {

// "de_DE.UTF-8@euro" as "de-DE"; nothing for "C" and "POSIX".
std::string tag_of(std::string_view locale) {
    // The character set and modifier are cut off before the comparison, so "C.UTF-8" counts as "C"
    // too.
    const auto end = locale.find_first_of(".@");
    if (end != std::string_view::npos) locale = locale.substr(0, end);
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::string tag;
    for (char c : locale) {
        const auto letter = tag_letter(c);
        if (!letter) return {};
        tag += *letter;
    }
    // front and back are valid here: the locale was not empty and each of its characters added one
    // to the tag. Names such as "_DE" or "de_" are dropped by this test.
    if (tag.size() > 35 || tag.front() == '-' || tag.back() == '-') return {};
    return tag;
}

// A repeated entry keeps its first, more preferred place. The linear search suits the short lists
// built here.
void add(std::vector<std::string>& tags, std::string tag) {
    if (tag.empty()) return;
    for (const auto& known : tags)
        if (known == tag) return;
    tags.push_back(std::move(tag));
}

}  // namespace

std::vector<std::string> preferred_languages(const EnvironmentLookup& lookup) {
    std::string messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = lookup(name); value && !value->empty()) {
            messages = *value;
            break;
        }
    }
    std::vector<std::string> tags;
    // Returns before LANGUAGE is read, which also covers a messages locale that is unset or cannot
    // be written as a tag.
    if (tag_of(messages).empty()) return tags;
    std::vector<std::string> named;
    if (auto list = lookup("LANGUAGE"); list && !list->empty()) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            named.emplace_back(rest.substr(0, colon));
            // npos + 1 wraps to 0, so without this break the last entry would be read again
            // without end.
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (named.empty()) named.push_back(messages);
    // Each language with a region is followed by the language alone, as
    // gettext falls back from "de_AT" to "de".
    for (const auto& locale : named) {
        // LANGUAGE "de_AT:de_DE:en" becomes "de-AT", "de", "de-DE", "en": the second "de" is
        // already known. Empty list entries give an empty tag and are skipped.
        auto tag = tag_of(locale);
        if (tag.empty()) continue;
        const auto dash = tag.find('-');
        add(tags, tag);
        if (dash != std::string::npos) add(tags, tag.substr(0, dash));
    }
    return tags;
}

std::vector<std::string> preferred_languages() {
    return preferred_languages([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

std::vector<std::string> locale_folders(std::string_view locpath) {
    std::vector<std::string> folders;
    while (!locpath.empty()) {
        const auto colon = locpath.find(':');
        auto folder = locpath.substr(0, colon);
        locpath = colon == std::string_view::npos ? std::string_view{} : locpath.substr(colon + 1);
        while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
        if (!folder.starts_with('/') || folder == "/") continue;
        // The first path component: for "/proc/self" the next slash is at 5, so 4 characters from
        // 1 give "proc". For "/opt" there is no next slash, and substr clamps the huge count to
        // the rest. A path starting with "//" gives an empty component and is skipped.
        const auto first = folder.substr(1, folder.find('/', 1) - 1);
        if (first == "proc" || first == "sys" || first == "dev" || first.empty() || first == "..")
            continue;
        add(folders, std::string(folder));
    }
    return folders;
}

std::string clock_time(std::time_t when) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return {};
    std::array<char, 64> text{};
    // strftime returns 0 when the text does not fit, so that case gives an empty string, as a
    // failed localtime_r does.
    const auto length = std::strftime(text.data(), text.size(), "%X", &local);
    return std::string(text.data(), length);
}

}  // namespace morvik::i18n
