// SPDX-License-Identifier: MIT
// The choice of the language, its translation files and the lookup of the program's texts.
#include "language/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <algorithm>
#include <cstddef>
#include <optional>

namespace karvo::language {
namespace {

// The folder of the resources that hold the program's translation files, karvo_LANG.qm.
constexpr auto kTranslationFolder = ":/translations";

// The language code of a locale name ("en_US.UTF-8" -> "en", "ja" -> "ja", "C" -> "c").
std::string languageCode(std::string_view locale) {
    // Without a separator `end` is npos and the whole name is kept. The region is lost here, so
    // "zh_TW" and "zh_CN" both become "zh".
    const std::size_t end = locale.find_first_of("_.@");
    std::string code(locale.substr(0, end));
    std::transform(code.begin(), code.end(), code.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return code;
}

// "C.UTF-8" counts too, since the code is cut at the dot first. An empty name does not, so
// chosenLanguage tests for it separately.
bool isCLocale(std::string_view locale) {
    const std::string code = languageCode(locale);
    return code == "c" || code == "posix";
}

std::string environmentValue(const char* name) { return qEnvironmentVariable(name).toStdString(); }

// The pieces of a filled text's pattern: its literal parts, and between them the numbers of
// the values ("a %1 b %2" -> "a ", 1, " b ", 2, "").
struct PatternPieces {
    // There is one literal more than there are numbers: literals[n] stands before value n and
    // literals[n + 1] after it. They are views into the pattern, whose characters must outlive
    // them.
    std::vector<std::string_view> literals;
    std::vector<int> numbers;
};

PatternPieces piecesOf(std::string_view pattern) {
    PatternPieces pieces;
    std::size_t start = 0;
    // Writing the bound as i + 1 keeps an empty pattern from wrapping size() - 1 and leaves a '%'
    // at the very end as literal text. Just one digit is read, so "%10" is value 1 followed by the
    // literal "0".
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%' || pattern[i + 1] < '1' || pattern[i + 1] > '9') continue;
        pieces.literals.push_back(pattern.substr(start, i - start));
        pieces.numbers.push_back(pattern[i + 1] - '0');
        start = i + 2;
        ++i;
    }
    // Pushed even when empty, so that front() and back() exist for every pattern.
    pieces.literals.push_back(pattern.substr(start));
    return pieces;
}

// The values of `filled` if it is `pattern` filled in (each value the shortest that lets the
// rest match, the last one up to the pattern's end), by their numbers; none otherwise.
std::optional<std::vector<std::string>> valuesOf(std::string_view pattern,
                                                 std::string_view filled) {
    const PatternPieces pieces = piecesOf(pattern);
    if (pieces.numbers.empty() || !filled.starts_with(pieces.literals.front())) return std::nullopt;
    const std::string_view last = pieces.literals.back();
    // The two ends may overlap in a short text: "aba" starts with "ab" and ends with "ba", yet
    // cannot fill "ab%1ba". Without the size test the length computed below would wrap around.
    if (!filled.ends_with(last) || filled.size() < pieces.literals.front().size() + last.size())
        return std::nullopt;
    const std::string_view middle =
        filled.substr(pieces.literals.front().size(),
                      filled.size() - pieces.literals.front().size() - last.size());
    // One slot for each of %1 to %9. A number the pattern lacks leaves its slot empty; for a
    // number used twice the later place wins.
    std::vector<std::string> values(9);
    std::size_t at = 0;
    for (std::size_t n = 0; n < pieces.numbers.size(); ++n) {
        std::string_view value;
        if (n + 1 == pieces.numbers.size()) {
            value = middle.substr(at);
        } else {
            const std::string_view next = pieces.literals[n + 1];
            // With "a %1 b %2" and "a x b y b z", middle is "x b y b z": " b " is found at 1, so
            // value 1 is "x", `at` becomes 4 and value 2 takes the rest, "y b z".
            const std::size_t found = middle.find(next, at);
            if (found == std::string_view::npos) return std::nullopt;
            value = middle.substr(at, found - at);
            at = found + next.size();
        }
        values[static_cast<std::size_t>(pieces.numbers[n] - 1)] = std::string(value);
    }
    return values;
}

// `programText` looked up with `lookup` (a text of the program in one language): whole, or
// through the pattern of a text of model::text::kFilledTexts with its values kept.
template <typename Lookup>
std::string translatedWith(const std::string& programText, const Lookup& lookup) {
    // The lookup hands back its argument when it knows no translation, so an unchanged result
    // sends the text on to the patterns.
    std::string whole = lookup(programText).toStdString();
    if (whole != programText) return whole;
    // The first pattern that fits decides, even when it has no translation itself, so the order of
    // kFilledTexts matters where two patterns fit the same text.
    for (const std::string_view pattern : model::text::kFilledTexts) {
        const auto values = valuesOf(pattern, programText);
        if (!values) continue;
        const std::string translatedPattern = lookup(std::string(pattern)).toStdString();
        const std::vector<std::string>& v = *values;
        return model::filled(translatedPattern,
                             {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
    }
    return programText;
}

template <typename Lookup>
model::Message translatedWith(const model::Message& message, const Lookup& lookup) {
    model::Message shown = message;
    shown.title = translatedWith(message.title, lookup);
    shown.text = translatedWith(message.text, lookup);
    return shown;
}

// The installed translations' lookup.
QString installedText(const std::string& programText) {
    return QCoreApplication::translate(kContext, programText.c_str());
}

}  // namespace

LocaleVariables localeVariablesOfEnvironment() {
    return {environmentValue("LANGUAGE"), environmentValue("LC_ALL"),
            environmentValue("LC_MESSAGES"), environmentValue("LANG")};
}

std::string chosenLanguage(const LocaleVariables& variables,
                           const std::vector<std::string>& translated) {
    const std::string& locale = !variables.lcAll.empty()        ? variables.lcAll
                                : !variables.lcMessages.empty() ? variables.lcMessages
                                                                : variables.lang;
    // With LANG=C and LANGUAGE=en the answer is "ja": this return comes before the list is looked
    // at.
    if (locale.empty() || isCLocale(locale)) return std::string(kProgramLanguage);
    std::vector<std::string> wanted;
    std::string_view list = variables.language;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        wanted.push_back(languageCode(list.substr(0, colon)));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    // Added last, so LANGUAGE outranks the locale: "fr:en" with LANG=ja_JP.UTF-8 and translations
    // {"en"} gives fr, en, ja, and "en" is chosen.
    wanted.push_back(languageCode(locale));
    for (const std::string& code : wanted) {
        if (code == kProgramLanguage) return code;
        if (std::find(translated.begin(), translated.end(), code) != translated.end()) return code;
    }
    return std::string(kFallbackLanguage);
}

std::vector<std::string> translatedLanguages() {
    std::vector<std::string> languages;
    const QDir folder(QString::fromLatin1(kTranslationFolder));
    for (const QString& name :
         folder.entryList({QStringLiteral("karvo_*.qm")}, QDir::Files, QDir::Name)) {
        // Cuts "karvo_" (6) and ".qm" (3): "karvo_en.qm" has 11 characters, which leaves the 2 of
        // "en". A file named with a region or capitals would be listed, but never match the
        // shortened, lowered codes of chosenLanguage.
        languages.push_back(name.mid(6, name.size() - 6 - 3).toStdString());
    }
    return languages;
}

std::string userLanguage() {
    return chosenLanguage(localeVariablesOfEnvironment(), translatedLanguages());
}

Translation::Translation(const std::string& language) : m_language(language) {
    const QString code = QString::fromStdString(language);
    if (language != kProgramLanguage) {
        m_program = std::make_unique<QTranslator>();
        if (!m_program->load(QStringLiteral("karvo_") + code,
                             QString::fromLatin1(kTranslationFolder)))
            m_program.reset();
    }
    // The toolkit's own texts are English: every other language has its translation.
    if (language != kFallbackLanguage) {
        m_toolkit = std::make_unique<QTranslator>();
        if (!m_toolkit->load(QStringLiteral("qtbase_") + code,
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            m_toolkit.reset();
    }
}

Translation::~Translation() {
    // The application holds plain pointers to the translators, so they are taken out before the
    // members free them. Once the application is gone there is nothing to take them out of.
    if (QCoreApplication::instance() == nullptr) return;
    if (m_program) QCoreApplication::removeTranslator(m_program.get());
    if (m_toolkit) QCoreApplication::removeTranslator(m_toolkit.get());
}

void Translation::install() {
    if (m_program) QCoreApplication::installTranslator(m_program.get());
    if (m_toolkit) QCoreApplication::installTranslator(m_toolkit.get());
}

QString Translation::text(std::string_view programText) const {
    const std::string source(programText);
    // Asks the translator directly, not the application, so no installation is needed. An empty
    // result, whatever its cause, falls back to the source.
    const QString translation =
        m_program ? m_program->translate(kContext, source.c_str()) : QString();
    return translation.isEmpty() ? QString::fromStdString(source) : translation;
}

QString text(std::string_view programText) {
    const std::string source(programText);
    return QCoreApplication::translate(kContext, source.c_str());
}

std::string Translation::translatedText(const std::string& programText) const {
    // Within the class `text` means the member, so this does not go through the installed
    // translators as the free function does.
    return translatedWith(programText, [this](const std::string& t) { return text(t); });
}

model::Message Translation::translated(const model::Message& message) const {
    return translatedWith(message, [this](const std::string& t) { return text(t); });
}

std::string translatedText(const std::string& programText) {
    return translatedWith(programText, installedText);
}

model::Message translated(const model::Message& message) {
    return translatedWith(message, installedText);
}

}  // namespace karvo::language
