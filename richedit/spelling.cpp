/*
 * Decides which words of a text deserve checking, whether a nuspell dictionary knows them and what
 * may replace them. A paragraph is first cut into words that look like prose; the caller then
 * takes each word's language from its character format and asks about the word. Checking and
 * suggesting share one dictionary lookup, which loads on first use and remembers failures too.
 * Words the user accepted are held in two sets that overrule the dictionary, and a signal
 * announces them so that views can check again.
 */
#include "richedit/spelling.h"

#include <filesystem>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextCharFormat>

#include <nuspell/dictionary.hxx>
#include <nuspell/finder.hxx>

#include "rtf/language.h"
#include "rtf/rtf.h"

namespace richedit {

namespace {

// "en-GB", "en_gb" and "en_GB" are one language.
QString normalLanguage(const QString& language)
{
    QString name = language;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const qsizetype bar = name.indexOf(QLatin1Char('_'));
    if (bar < 0) return name.toLower();
    return name.left(bar).toLower() + QLatin1Char('_') + name.mid(bar + 1).toUpper();
}

bool isApostrophe(QChar c) { return c == QLatin1Char('\'') || c == QChar(0x2019); }

// Reads the character at `i`, which must lie inside `text`, and sets `width` to the UTF-16 units
// it takes. A lone surrogate comes back as it is with width 1, so a caller stepping by `width`
// still moves on.
char32_t codePointAt(QStringView text, qsizetype i, int* width)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *width = 1;
    return c.unicode();
}

// Digits and underscores count so that "foo_bar2" stays one word, which worthChecking then drops
// whole; split up, "foo" and "bar" would be checked. Marks keep a letter and its combining accent
// together.
bool isWordChar(char32_t u) { return QChar::isLetterOrNumber(u) || QChar::isMark(u) || u == U'_'; }

// Longer than any word of a dictionary: a code, not a word.
constexpr qsizetype kLongestWord = 40;
// A stretch without spaces this long is a code (base64, a hash, a path), not words.
constexpr qsizetype kLongestToken = 80;

// A URL or an e-mail address is left alone whole, whatever its parts look like.
bool isAddress(QStringView token)
{
    if (token.contains(u"://") || token.startsWith(u"www.", Qt::CaseInsensitive) ||
        token.startsWith(u"mailto:", Qt::CaseInsensitive))
        return true;
    const qsizetype at = token.indexOf(QLatin1Char('@'));
    return at > 0 && token.indexOf(QLatin1Char('.'), at) > at + 1;
}

bool worthChecking(QStringView word)
{
    if (word.size() < 2 || word.size() > kLongestWord) return false;
    // Both start out true and are cleared by the first character that contradicts them. "facade"
    // is all a-f but has only 6 characters and is checked; "deadbeef" has 8 and is not.
    bool upper = true, hex = true;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (c.isDigit() || c == QLatin1Char('_')) return false;  // a number or an identifier
        if (c.isLower()) upper = false;
        // A capital after a small letter: a name made up (iPhone, McIntosh) or a code.
        if (c.isUpper() && i > 0 && word[i - 1].isLower()) return false;
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            hex = false;
    }
    // Words in capitals are names and abbreviations; a long run of a-f is hexadecimal.
    return !upper && !(hex && word.size() >= 8);
}

}  // namespace

SpellChecker::SpellChecker(QStringList dictionaryFolders) : m_folders(std::move(dictionaryFolders))
{}

// Defined here, where nuspell::Dictionary is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
SpellChecker::~SpellChecker() = default;

SpellChecker& SpellChecker::shared()
{
    static SpellChecker checker;
    static const bool once = [] {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!data.isEmpty()) checker.setPersonalWordsFile(data + QStringLiteral("/words.txt"));
        return true;
    }();
    Q_UNUSED(once);
    return checker;
}

QStringList SpellChecker::systemDictionaryFolders()
{
    std::vector<std::filesystem::path> paths;
    nuspell::append_default_dir_paths(paths);
    QStringList folders;
    for (const auto& p : paths) folders.append(QString::fromStdString(p.string()));
    return folders;
}

QString SpellChecker::defaultLanguage()
{
    const QLocale locale;
    if (locale.language() == QLocale::C) return QStringLiteral("en_US");
    return normalLanguage(locale.name());
}

QString SpellChecker::languageOf(const QTextCharFormat& format, const QString& fallback)
{
    // The no-proof mark is tested first, so it wins over a language set on the same text.
    if (format.boolProperty(rtf::NoProofProperty)) return QString();
    if (!format.hasProperty(rtf::LanguageProperty)) return fallback;
    return rtf::languageName(format.intProperty(rtf::LanguageProperty));
}

nuspell::Dictionary* SpellChecker::dictionary(const QString& language)
{
    const QString name = normalLanguage(language);
    if (name.isEmpty()) return nullptr;
    // A null entry counts as found, so a dictionary installed after a failed lookup is not noticed
    // by this checker.
    auto found = m_dictionaries.find(name);
    if (found != m_dictionaries.end()) return found->second.get();
    std::unique_ptr<nuspell::Dictionary> loaded;
    for (const QString& folder : m_folders) {
        const QString aff = QDir(folder).filePath(name + QStringLiteral(".aff"));
        // The .dic is tested too because load_aff_dic is given only the .aff path and finds its
        // partner beside it.
        if (!QFileInfo::exists(aff) ||
            !QFileInfo::exists(QDir(folder).filePath(name + QStringLiteral(".dic"))))
            continue;
        try {
            auto d = std::make_unique<nuspell::Dictionary>();
            d->load_aff_dic(std::filesystem::path(QFile::encodeName(aff).toStdString()));
            loaded = std::move(d);
            break;
        } catch (const std::exception&) {
            // A broken dictionary is as good as none; the next folder may hold a sound one.
        }
    }
    // The map owns the dictionary and its entries are not removed, so the returned pointer stays
    // good for the checker's life.
    return m_dictionaries.emplace(name, std::move(loaded)).first->second.get();
}

bool SpellChecker::hasLanguage(const QString& language) { return dictionary(language); }

bool SpellChecker::isKnownToUser(QStringView word) const
{
    // The match is exact, capitals included: accepting "Foo" does not accept "foo".
    const QString w = word.toString();
    return m_personal.count(w) || m_ignored.count(w);
}

bool SpellChecker::isMisspelt(QStringView word, const QString& language)
{
    nuspell::Dictionary* d = dictionary(language);
    if (!d || isKnownToUser(word)) return false;
    QString plain = word.toString();
    plain.replace(QChar(0x2019), QLatin1Char('\''));  // dictionaries spell with the ASCII one
    return !d->spell(plain.toStdString());
}

QStringList SpellChecker::suggestions(QStringView word, const QString& language, int count)
{
    QStringList out;
    nuspell::Dictionary* d = dictionary(language);
    if (!d) return out;
    std::vector<std::string> found;
    d->suggest(word.toString().toStdString(), found);
    for (const std::string& s : found) {
        if (out.size() >= count) break;
        out.append(QString::fromStdString(s));
    }
    return out;
}

void SpellChecker::setEnabled(bool enabled)
{
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    emit enabledChanged(enabled);
}

void SpellChecker::ignoreAll(const QString& word)
{
    // Stored before the signal, so a listener that checks again at once finds the word accepted.
    m_ignored.insert(word);
    emit wordAccepted(word);
}

void SpellChecker::setPersonalWordsFile(const QString& path)
{
    m_personalFile = path;
    // Old words go first, so a missing or unreadable file leaves the list empty, while the path is
    // kept for addToDictionary to write to.
    m_personal.clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty()) m_personal.insert(word);
    }
}

bool SpellChecker::addToDictionary(const QString& word, QString* error)
{
    m_personal.insert(word);
    emit wordAccepted(word);
    if (m_personalFile.isEmpty()) return true;
    QDir().mkpath(QFileInfo(m_personalFile).absolutePath());
    QSaveFile file(m_personalFile);
    QByteArray bytes;
    for (const QString& w : m_personal) bytes += w.toUtf8() + '\n';
    // The whole set is written, and commit() is what replaces the file; when an earlier step fails
    // it is not reached and the old list stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error =
                QCoreApplication::translate("richedit", "Cannot save the word list \"%1\": %2.")
                    .arg(QDir::toNativeSeparators(m_personalFile), file.errorString());
        return false;
    }
    return true;
}

QList<WordSpan> SpellChecker::checkableWords(QStringView paragraph)
{
    QList<WordSpan> words;
    qsizetype i = 0;
    const qsizetype n = paragraph.size();
    while (i < n) {
        while (i < n && paragraph[i].isSpace()) ++i;
        const qsizetype tokenStart = i;
        while (i < n && !paragraph[i].isSpace()) ++i;
        const QStringView token = paragraph.mid(tokenStart, i - tokenStart);
        // Tokens are judged whole before they are cut up; otherwise the parts of an address would
        // be checked as words.
        if (token.isEmpty() || token.size() > kLongestToken || isAddress(token)) continue;
        qsizetype j = 0;
        while (j < token.size()) {
            int width = 1;
            if (!isWordChar(codePointAt(token, j, &width))) {
                j += width;
                continue;
            }
            const qsizetype start = j;
            while (j < token.size()) {
                if (isWordChar(codePointAt(token, j, &width))) {
                    j += width;
                } else if (isApostrophe(token[j]) && j + 1 < token.size() &&
                           token[j + 1].isLetter()) {
                    ++j;  // "don't", "l’homme": one word
                } else {
                    break;
                }
            }
            const QStringView word = token.mid(start, j - start);
            // Spans count UTF-16 units from the paragraph's start. For "  (don't)" the token
            // starts at 2 and the word at 1 inside it, so the span is {3, 5}.
            if (worthChecking(word)) words.append({int(tokenStart + start), int(word.size())});
        }
    }
    return words;
}

}  // namespace richedit
