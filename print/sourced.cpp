#include "print/sourced.h"

#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>

namespace print {

namespace {

// The characters of `doc` from `from` to `to`, read without laying `doc` out. A cursor placed
// in a document with a layout (the edit's) lays it out up to where it goes, to learn its line:
// the whole document by the last stretch, and a document too tall for Qt's layout never ends.
// Within an edit block a cursor leaves that for later, and a block that changes nothing
// changes nothing of the document but the signals of its end, which are held back.
QTextDocumentFragment fragmentOf(const QTextDocument& doc, int from, int to)
{
    auto& source = const_cast<QTextDocument&>(doc);
    const QSignalBlocker quiet(&source);
    const bool modified = source.isModified();
    QTextCursor range(&source);
    range.beginEditBlock();
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    QTextDocumentFragment fragment = range.selection();
    range.endEditBlock();
    // Without undo an ended block marks the document modified.
    if (source.isModified() != modified) source.setModified(modified);
    return fragment;
}

}  // namespace

SourcedDocument::SourcedDocument(const QTextDocument& source) : m_source(source)
{
    setDefaultFont(source.defaultFont());
    setDefaultTextOption(source.defaultTextOption());
    setUseDesignMetrics(source.useDesignMetrics());
    setIndentWidth(source.indentWidth());
    setDocumentMargin(0);
}

void insertPart(QTextDocument& into, const QTextDocument& source, int from, int to)
{
    QTextCursor(&into).insertFragment(fragmentOf(source, from, to));
    // A fragment's first paragraph goes into the paragraph it is inserted in, which keeps its
    // own format when the first is empty or the fragment holds no other; what that format holds
    // prints (tab stops and leaders, drawings, a frame).
    const QTextBlock first = source.findBlock(from);
    QTextCursor start(&into);
    if (first.position() == from && QTextCursor(first).currentFrame() == source.rootFrame() &&
        start.currentFrame() == into.rootFrame())
        start.setBlockFormat(first.blockFormat());
}

}  // namespace print
