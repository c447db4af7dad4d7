// A document made of part of another (a stretch of it, a frame's paragraphs), which finds its
// pictures in the document it was made of and lays its text out as that one does.
#pragma once

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace print {

class SourcedDocument : public QTextDocument {
public:
    // Empty, with the default font, text options, metrics and indent of `source`, and no margin.
    explicit SourcedDocument(const QTextDocument& source);

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        const QVariant own = m_source.resource(type, name);
        return own.isValid() ? own : QTextDocument::loadResource(type, name);
    }

private:
    const QTextDocument& m_source;
};

// Inserts the characters of `source` from `from` to `to` (a paragraph's start, a paragraph's
// end) at the start of the empty `into`, read without laying `source` out.
void insertPart(QTextDocument& into, const QTextDocument& source, int from, int to);

}  // namespace print
