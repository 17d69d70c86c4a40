/*
 * Chooses the interface language from the setting or the system's list and loads the matching
 * translator. Language tags are reduced to their primary part, so region and encoding play no role
 * in the choice.
 */
#include "i18n/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kx {

namespace {

std::optional<Language> languageOf(QString tag)
{
    tag = tag.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    // "en-GB" becomes "en_gb" and then "en"; the cut at the dot handles a tag without a region,
    // such as "zh.UTF-8".
    const QString primary = tag.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('.'), 0, 0);
    if (primary == QLatin1String("zh"))
        return Language::Chinese;
    if (primary == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

} // namespace

LanguageChoice chooseLanguage(const std::optional<QString> &setting, const QStringList &preferred)
{
    LanguageChoice choice;
    if (setting && !setting->trimmed().isEmpty()) {
        if (const auto named = languageOf(*setting)) {
            choice.language = *named;
            return choice;
        }
        // Only noted: the search goes on with the system's languages, and the flag is returned
        // along with whatever they give.
        choice.settingInvalid = true;
    }
    for (const QString &tag : preferred) {
        if (const auto wanted = languageOf(tag)) {
            choice.language = *wanted;
            return choice;
        }
    }
    return choice;
}

QString languageCode(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh_CN");
}

bool installLanguage(QCoreApplication *app, Language language)
{
    // The application is the parent and deletes the translator at its end; installing alone does
    // not pass ownership. One that fails to load is deleted at once.
    auto *translator = new QTranslator(app);
    const bool loaded =
        language == Language::English
            ? translator->load(QStringLiteral(":/i18n/kx90n_en.qm"))
            : translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                               QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!loaded) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace kx
