#include "richedit/textsearch.h"

#include <vector>

#include <QStringMatcher>
#include <QTextBlock>

#include "richedit/textbridge.h"

namespace richedit {

QTextDocument::FindFlags FindRequest::flags() const
{
    QTextDocument::FindFlags result;
    if (matchCase) result |= QTextDocument::FindCaseSensitively;
    if (wholeWord) result |= QTextDocument::FindWholeWords;
    if (backward) result |= QTextDocument::FindBackward;
    return result;
}

// The search reads each paragraph's text itself, and matches as QTextDocument::find does (a
// no-break space matches a space; a whole word has no letter or digit on either side; nothing
// matches across paragraphs), but places the cursors it gives inside an edit block: a cursor
// that Qt's find places has Qt analyse the whole paragraph after each change, 1.7 s for a line
// of 100 million digits.
namespace {

class Matcher {
public:
    explicit Matcher(const FindRequest& request)
        : m_request(request),
          m_matcher(request.text, request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive)
    {}

    // Where the first occurrence starting at or after `from` in `text` (one paragraph's, its
    // no-break spaces made spaces) starts, or -1.
    qsizetype next(const QString& text, qsizetype from) const
    {
        for (qsizetype at = m_matcher.indexIn(text, from); at >= 0;
             at = m_matcher.indexIn(text, at + 1))
            if (isWhole(text, at)) return at;
        return -1;
    }
    // The last starting at or before `from`, or -1.
    qsizetype previous(const QString& text, qsizetype from) const
    {
        const Qt::CaseSensitivity sensitivity =
            m_request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (qsizetype at = from; at >= 0; --at) {
            at = text.lastIndexOf(m_request.text, at, sensitivity);
            if (at < 0) break;
            if (isWhole(text, at)) return at;
        }
        return -1;
    }

private:
    bool isWhole(const QString& text, qsizetype at) const
    {
        if (!m_request.wholeWord) return true;
        const qsizetype end = at + m_request.text.size();
        return (at == 0 || !text[at - 1].isLetterOrNumber()) &&
               (end == text.size() || !text[end].isLetterOrNumber());
    }

    const FindRequest& m_request;
    QStringMatcher m_matcher;
};

QString searchedText(const QTextBlock& block)
{
    QString text = block.text();
    text.replace(QChar::Nbsp, u' ');
    return text;
}

// The start of the first occurrence from `position` to the edge of the document in the
// request's direction (backward: one that starts before `position`), or -1.
int findFrom(const QTextDocument& doc, int position, const FindRequest& request)
{
    if (request.text.isEmpty()) return -1;
    const Matcher matcher(request);
    if (request.backward && --position < 0) return -1;
    QTextBlock block = doc.findBlock(position);
    qsizetype offset = position - block.position();
    for (; block.isValid(); block = request.backward ? block.previous() : block.next()) {
        const QString text = searchedText(block);
        if (offset == -1) offset = request.backward ? text.size() - 1 : 0;
        const qsizetype at =
            request.backward ? matcher.previous(text, offset) : matcher.next(text, offset);
        if (at >= 0) return block.position() + int(at);
        offset = -1;  // the whole of the next paragraph
    }
    return -1;
}

QTextCursor selection(const QTextDocument& doc, int start, int length)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    placeCursor(cursor, start);
    placeCursor(cursor, start + length, QTextCursor::KeepAnchor);
    return cursor;
}

}  // namespace

QTextCursor findText(const QTextDocument& doc, const QTextCursor& from, const FindRequest& request)
{
    int found =
        findFrom(doc, request.backward ? from.selectionStart() : from.selectionEnd(), request);
    // Nothing from `from` to the edge, so whatever the other edge's search finds first lies
    // before where this one began.
    if (found < 0) found = findFrom(doc, request.backward ? doc.characterCount() : 0, request);
    if (found < 0) return {};
    return selection(doc, found, int(request.text.size()));
}

bool selectionMatches(const QTextCursor& cursor, const FindRequest& request)
{
    if (!cursor.hasSelection() || request.text.isEmpty()) return false;
    // Search again from the selection's start: that also applies the whole-word rule.
    FindRequest forward = request;
    forward.backward = false;
    return findFrom(*cursor.document(), cursor.selectionStart(), forward) ==
               cursor.selectionStart() &&
           cursor.selectionEnd() - cursor.selectionStart() == request.text.size();
}

int replaceAll(QTextDocument& doc, const FindRequest& request, const QString& replacement)
{
    if (request.text.isEmpty()) return 0;
    // One pass over the text: searching the document again after each replacement copies the
    // paragraph each time, which in one line of 20 million digits took a second and a half a
    // match.
    const Matcher matcher(request);
    std::vector<int> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = searchedText(block);
        for (qsizetype at = matcher.next(text, 0); at >= 0;
             at = matcher.next(text, at + request.text.size()))
            found.push_back(block.position() + int(at));
    }
    if (found.empty()) return 0;
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    // From the end, so that each replacement leaves the positions before it as they were.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        QTextCursor match(&doc);
        match.setPosition(*it);
        match.setPosition(*it + int(request.text.size()), QTextCursor::KeepAnchor);
        match.insertText(replacement);  // keeps the format of the replaced text
    }
    edit.endEditBlock();
    return int(found.size());
}

}  // namespace richedit
