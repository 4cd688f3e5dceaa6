// SPDX-License-Identifier: MIT
// The language the program speaks: the choice from the user's locale, the translation files
// of that language (the program's texts and Qt's own), and the one lookup of a text of the
// program, for the windows and karvo-render alike.
#pragma once

#include <QString>
#include <QTranslator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/messages.h"

namespace karvo::language {

/// The translation context of every text of the program, as the translation files name it.
inline constexpr auto kContext = "karvo";

/// The language the program's texts are written in; it needs no translation file.
inline constexpr std::string_view kProgramLanguage = "ja";
/// The language of a user whose language has no translation file.
inline constexpr std::string_view kFallbackLanguage = "en";

/// The variables that name the language of messages, as gettext reads them.
struct LocaleVariables {
    std::string language;    ///< LANGUAGE: a list of languages separated by ':'
    std::string lcAll;       ///< LC_ALL
    std::string lcMessages;  ///< LC_MESSAGES
    std::string lang;        ///< LANG
};

/// The variables of this process's environment (an unset one is empty).
[[nodiscard]] LocaleVariables localeVariablesOfEnvironment();

/// The language the program speaks, as a language code ("ja", "en", ...): the locale of
/// messages is the first of LC_ALL, LC_MESSAGES and LANG that is set; under none or the
/// C/POSIX locale the program's own language (as gettext, which then ignores LANGUAGE).
/// Otherwise the languages of LANGUAGE and then the locale's own are taken in turn: the first
/// that is Japanese or has a translation in `translated` is spoken; when none does, English.
[[nodiscard]] std::string chosenLanguage(const LocaleVariables& variables,
                                         const std::vector<std::string>& translated);

/// The languages whose translation files are built into the program ("en", ...).
[[nodiscard]] std::vector<std::string> translatedLanguages();

/// The language of the user of this process: chosenLanguage of its environment.
[[nodiscard]] std::string userLanguage();

/// The translations of one language into an application: the program's texts and the
/// toolkit's own (its buttons and dialogs). The program's own language loads the toolkit's
/// translation alone; English, which the toolkit speaks, the program's alone.
class Translation {
  public:
    /// Loads the files of `language`; what is missing stays untranslated.
    explicit Translation(const std::string& language);
    ~Translation();
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;

    /// Installs the translations into the application, which must exist and outlive this.
    void install();

    /// The language loaded.
    [[nodiscard]] const std::string& language() const { return m_language; }

    /// One of the program's texts in this language, installed or not (before the application
    /// exists, too); the text itself when it has no translation.
    [[nodiscard]] QString text(std::string_view programText) const;
    /// `translatedText` and `translated` (below) in this language, installed or not.
    [[nodiscard]] std::string translatedText(const std::string& programText) const;
    [[nodiscard]] model::Message translated(const model::Message& message) const;

  private:
    std::string m_language;
    std::unique_ptr<QTranslator> m_program;
    std::unique_ptr<QTranslator> m_toolkit;
};

/// One of the program's texts (exactly as the program writes it) in the language of the
/// installed translation; the text itself when there is none, or no translation of it.
[[nodiscard]] QString text(std::string_view programText);

/// The same as `text` for a text the model made: a text of model::text::kFilledTexts filled
/// with values is found through its pattern, and its values are kept.
[[nodiscard]] std::string translatedText(const std::string& programText);

/// A message of the model with its title and text in the installed translation's language; its
/// detail, which is English in every language, as it is.
[[nodiscard]] model::Message translated(const model::Message& message);

}  // namespace karvo::language
