#pragma once
// The interface language: Chinese, the language the texts are written in, or English from the
// translation catalogue built into the programs. The setting "language" of setup.set wins; without
// it the system's preference (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) decides.

#include <QString>
#include <QStringList>
#include <optional>

class QCoreApplication;

namespace kx {

enum class Language { Chinese, English };

struct LanguageChoice {
    Language language = Language::Chinese;
    // The setting gave a value that names neither language; the system's preference decided.
    bool settingInvalid = false;
};

// setting: the value of "language" in setup.set, absent or empty to follow the system;
// "zh_CN" or "en" (also zh, zh-CN, en_US, en-GB and the like, in any case). preferred: the
// system's languages, most wanted first (QLocale::uiLanguages); the first that is Chinese or
// English decides; none of them (C, POSIX, other languages only) gives Chinese.
LanguageChoice chooseLanguage(const std::optional<QString> &setting, const QStringList &preferred);

// The setting's form of a language: "zh_CN" or "en".
QString languageCode(Language language);

// Installs the translators of the language in the application (they live as long as it): for
// English the program's catalogue, for Chinese the toolkit's own Chinese texts (standard buttons,
// file dialogs). Returns false when a catalogue could not be loaded; the texts then stay as
// written.
bool installLanguage(QCoreApplication *app, Language language);

} // namespace kx
