#include "richedit/textsearch.h"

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

int replaceAll(QTextDocument& doc, const FindRequest& request, const QString& replacement)
{
    FindRequest forward = request;
    forward.backward = false;
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    int count = 0;
    QTextCursor at(&doc);
    for (;;) {
        QTextCursor found = findBeforeEdge(doc, at, forward);
        if (found.isNull()) break;
        found.insertText(replacement);  // keeps the format of the replaced text
        at = found;                     // continue after the replacement, never inside it
        ++count;
    }
    edit.endEditBlock();
    return count;
}

}  // namespace richedit
