// What Morvik's start spends on its language: the user's locale, binding the
// catalogues' folder, the first text looked up (which opens and maps the
// catalogue) and the next hundred. Prints one JSON line of nanoseconds;
// bench/catalogue_load.py runs it under a locale with a catalogue and
// without one, side by side.
//
//   catalogue_start LOCALE_DIR [setlocale]
//
// With "setlocale" the locale is taken by a bare setlocale(LC_ALL, ""), as GTK
// takes it, without the check of each variable that Morvik makes first.

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string_view>

#include "i18n/locale.hpp"
#include "i18n/translate.hpp"

namespace {

// Nanoseconds: printed as whole numbers, which no locale writes otherwise.
long long since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    if (argc == 3)
        (void)std::setlocale(LC_ALL, "");
    else
        morvik::i18n::use_user_locale();
    const long long locale = since(start);
    morvik::i18n::bind_catalogues(argv[1]);
    const long long bound = since(start);
    const char* first = _("Find in page");
    const long long looked_up = since(start);
    unsigned long length = 0;
    for (int i = 0; i < 100; ++i) length += std::string_view(_("Next match")).size();
    const long long hundred = since(start);
    std::printf(
        "{\"locale\": %lld, \"bind\": %lld, \"first\": %lld, \"hundred\": %lld, \"text\": "
        "\"%s\", \"length\": %lu}\n",
        locale, bound - locale, looked_up - bound, hundred - looked_up, first, length);
    return 0;
}
