/*
 * Splits a field instruction into words, checks that the first is HYPERLINK in either case, then
 * scans the rest for one address and an optional anchor. Words after the first address are
 * ignored.
 */
#include "rtf/hyperlink.h"

#include <QStringList>

namespace rtf {

namespace {

// The words of a field instruction, with quoted arguments as one word each.
QStringList instructionWords(const QString& s)
{
    QStringList words;
    QString word;
    bool quoted = false, any = false;
    for (QChar c : s) {
        if (c == u'"') {
            if (quoted) {
                words += word;
                word.clear();
                any = false;
            }
            quoted = !quoted;
        } else if (!quoted && c.isSpace()) {
            if (any) words += word;
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    // A quote left open at the end still yields its word, even an empty one.
    if (any || quoted) words += word;
    return words;
}

}  // namespace

QString hyperlinkTarget(const QString& instruction)
{
    const QStringList words = instructionWords(instruction);
    if (words.isEmpty() || words[0].compare(u"HYPERLINK", Qt::CaseInsensitive) != 0) return {};
    QString url, anchor;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        // Without a following word, \l drops to the two-character case below and is ignored.
        if (w == u"\\l" && i + 1 < words.size()) {
            anchor = words[++i];
        } else if ((w == u"\\o" || w == u"\\t") && i + 1 < words.size()) {
            ++i;
        } else if (w.startsWith(u'\\') && w.size() == 2) {
            // \m, \n and the like take no argument.
        } else if (url.isEmpty()) {
            url = w;
        }
    }
    // With no address, the result is the fragment alone: \l "top" gives "#top".
    return anchor.isEmpty() ? url : url + u'#' + anchor;
}

}  // namespace rtf
