// A document made of part of another (a stretch of it, a frame's paragraphs), which finds its
// pictures in the document it was made of.
#pragma once

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace print {

class SourcedDocument : public QTextDocument {
public:
    explicit SourcedDocument(const QTextDocument& source) : m_source(source) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        const QVariant own = m_source.resource(type, name);
        return own.isValid() ? own : QTextDocument::loadResource(type, name);
    }

private:
    const QTextDocument& m_source;
};

}  // namespace print
