// SPDX-License-Identifier: MIT
// The words of the desktop notifications in the user's language, through
// gettext (text domain "inbox-import"; the template is po/inbox-import.pot,
// made by the build's target update-pot).
// Until StartTranslation is called they stay as written, which the tests
// of the texts rely on.
#ifndef HOST_DESKTOP_TRANSLATION_H
#define HOST_DESKTOP_TRANSLATION_H

#include <cstdint>
#include <string>

// Reads the user's language from the environment (LC_ALL, LC_MESSAGES,
// LANG, LANGUAGE) for the notifications only, and finds the catalogues in
// share/locale of the installation the program runs from. Nothing else
// of the locale changes: what the conversion writes does not depend on
// it.
void StartTranslation();

// `text` in the user's language, as UTF-8.
const char* Translated(const char* text);
// `one` or `many`, as the user's language makes the plural of `count`.
const char* TranslatedPlural(const char* one, const char* many, int64_t count);

// `format` (printf's, "%s" and "%d", positions such as "%1$s" allowed)
// filled in.
std::string Filled(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif  // HOST_DESKTOP_TRANSLATION_H
