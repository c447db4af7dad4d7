// Spelling: which words of a text are misspelt, in the language the text says it is in, and
// what they may have meant. The dictionaries are the hunspell ones the system has installed
// (read by nuspell); the user's own words live in a word list of one word a line, written
// atomically; words ignored with "Ignore All" are forgotten when qn quits.
#pragma once

#include <map>
#include <memory>
#include <set>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

class QTextCharFormat;

namespace nuspell {
inline namespace v5 {
class Dictionary;
}
}  // namespace nuspell

namespace richedit {

// A word of a paragraph worth checking: where it starts in the paragraph, and its length.
struct WordSpan {
    int start = 0;
    int length = 0;
    friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

// Whether words are checked at all, and every word the user accepts, hold for every window:
// views follow the one shared checker through its signals.
class SpellChecker : public QObject {
    Q_OBJECT
public:
    // Looks for "LANG.aff" and "LANG.dic" in `dictionaryFolders`, in order.
    explicit SpellChecker(QStringList dictionaryFolders = systemDictionaryFolders());
    ~SpellChecker();

    // The one checker of the editor: the system's dictionaries, the user's word list in the
    // application's data folder.
    static SpellChecker& shared();
    static QStringList systemDictionaryFolders();

    // The language of text that says none: the locale's ("en_US"); the C locale is English.
    static QString defaultLanguage();
    // The language a character format gives its text ("de_DE"), `fallback` where it gives
    // none, and an empty string for text marked as not to be checked.
    static QString languageOf(const QTextCharFormat& format, const QString& fallback);

    // Whether a dictionary for `language` ("en_GB", "en-GB") is installed; loaded on first use.
    bool hasLanguage(const QString& language);
    // True only for a word that the dictionary of `language` does not know, that is not the
    // user's and not ignored. A language without a dictionary has no misspelt words.
    bool isMisspelt(QStringView word, const QString& language);
    // At most `count` words the dictionary offers for `word`, the likeliest first.
    QStringList suggestions(QStringView word, const QString& language, int count = 5);

    // "Check Spelling as You Type". Off, nothing is underlined.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    void ignoreAll(const QString& word);
    // Adds `word` to the user's word list and rewrites the file, atomically; false (and why)
    // when the file cannot be written, in which case the word is still accepted until qn quits.
    bool addToDictionary(const QString& word, QString* error);
    // Where the user's words are kept; reads them. An empty path keeps them in memory only.
    void setPersonalWordsFile(const QString& path);
    QString personalWordsFile() const { return m_personalFile; }

    // The words of a paragraph that spelling looks at: runs of letters (with apostrophes
    // inside), leaving out numbers, hexadecimal runs, words in capitals, and whole URLs and
    // e-mail addresses.
    static QList<WordSpan> checkableWords(QStringView paragraph);

signals:
    void enabledChanged(bool enabled);
    // A word is now accepted everywhere (Ignore All, Add to Dictionary).
    void wordAccepted(const QString& word);

private:
    nuspell::Dictionary* dictionary(const QString& language);
    bool isKnownToUser(QStringView word) const;

    QStringList m_folders;
    // A language tried and not found maps to nullptr, so the folders are searched once.
    std::map<QString, std::unique_ptr<nuspell::Dictionary>> m_dictionaries;
    std::set<QString> m_personal, m_ignored;
    QString m_personalFile;
    bool m_enabled = true;
};

}  // namespace richedit
