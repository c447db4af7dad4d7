#include "richedit/textsearch.h"

#include <utility>
#include <vector>

#include <QStringMatcher>
#include <QTextBlock>

namespace richedit {

QTextDocument::FindFlags FindRequest::flags() const
{
    QTextDocument::FindFlags result;
    if (matchCase) result |= QTextDocument::FindCaseSensitively;
    if (wholeWord) result |= QTextDocument::FindWholeWords;
    if (backward) result |= QTextDocument::FindBackward;
    return result;
}

namespace {

// Up to the edge of the document only.
QTextCursor findBeforeEdge(const QTextDocument& doc, const QTextCursor& from,
                           const FindRequest& request)
{
    if (request.text.isEmpty()) return {};
    return doc.find(request.text, from, request.flags());
}

}  // namespace

QTextCursor findText(const QTextDocument& doc, const QTextCursor& from, const FindRequest& request)
{
    const QTextCursor found = findBeforeEdge(doc, from, request);
    if (!found.isNull() || request.text.isEmpty()) return found;
    // Nothing from `from` to the edge, so whatever the other edge's search finds first lies
    // before where this one began.
    QTextCursor edge(const_cast<QTextDocument*>(&doc));
    if (request.backward) edge.movePosition(QTextCursor::End);
    return findBeforeEdge(doc, edge, request);
}

bool selectionMatches(const QTextCursor& cursor, const FindRequest& request)
{
    if (!cursor.hasSelection() || request.text.isEmpty()) return false;
    // Search again from just before the selection: that also applies the whole-word rule.
    FindRequest forward = request;
    forward.backward = false;
    QTextCursor start(cursor);
    start.setPosition(cursor.selectionStart());
    const QTextCursor found = findBeforeEdge(*cursor.document(), start, forward);
    return !found.isNull() && found.selectionStart() == cursor.selectionStart() &&
           found.selectionEnd() == cursor.selectionEnd();
}

namespace {

// Where the request's text occurs in `text`, one paragraph, as QTextDocument::find matches it
// (a no-break space matches a space; a whole word has no letter or digit on either side),
// searching forward, each match after the one before.
void addOccurrences(QString text, int offset, const FindRequest& request,
                    std::vector<std::pair<int, int>>& found)
{
    text.replace(QChar::Nbsp, u' ');
    const QStringMatcher matcher(request.text,
                                 request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    const qsizetype length = request.text.size();
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0;) {
        const qsizetype end = at + length;
        if (request.wholeWord && ((at > 0 && text[at - 1].isLetterOrNumber()) ||
                                  (end < text.size() && text[end].isLetterOrNumber()))) {
            at = matcher.indexIn(text, at + 1);
            continue;
        }
        found.emplace_back(offset + int(at), int(length));
        at = matcher.indexIn(text, end);
    }
}

}  // namespace

int replaceAll(QTextDocument& doc, const FindRequest& request, const QString& replacement)
{
    if (request.text.isEmpty()) return 0;
    // One pass over the text: searching the document again after each replacement copies the
    // paragraph each time, which in one line of 20 million digits took a second and a half a
    // match.
    std::vector<std::pair<int, int>> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        addOccurrences(block.text(), block.position(), request, found);
    if (found.empty()) return 0;
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    // From the end, so that each replacement leaves the positions before it as they were.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        QTextCursor match(&doc);
        match.setPosition(it->first);
        match.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        match.insertText(replacement);  // keeps the format of the replaced text
    }
    edit.endEditBlock();
    return int(found.size());
}

}  // namespace richedit
