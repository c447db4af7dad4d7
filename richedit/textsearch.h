// Searching and replacing text in a document, as the Find and Replace dialogs ask for it.
#pragma once

#include <QString>
#include <QTextCursor>
#include <QTextDocument>

namespace richedit {

struct FindRequest {
    QString text;
    bool matchCase = false;
    bool wholeWord = false;
    bool backward = false;  // up, towards the start of the document

    QTextDocument::FindFlags flags() const;
};

// The next occurrence after the cursor's selection (before it when searching backward): the
// search goes to the edge of the document, then on from the other edge up to where it began.
// A null cursor when the text has no occurrence at all.
QTextCursor findText(const QTextDocument& doc, const QTextCursor& from, const FindRequest& request);

// True when the cursor's selection is an occurrence of the request's text.
bool selectionMatches(const QTextCursor& cursor, const FindRequest& request);

// Replaces every occurrence in the document, as one undo step; returns how many there were.
int replaceAll(QTextDocument& doc, const FindRequest& request, const QString& replacement);

}  // namespace richedit
