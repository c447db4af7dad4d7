// The XML of a package's parts, read with the limits hostile parts meet: no document type
// declaration (so no entity is expanded and nothing outside is loaded), no nesting past
// limits::kMaxXmlDepth.
#pragma once

#include <QXmlStreamReader>

#include "office/limits.h"

namespace office {

class XmlReader : public QXmlStreamReader {
public:
    explicit XmlReader(const QByteArray& bytes) : QXmlStreamReader(bytes) {}

    // The next token, as readNext(); a declaration of a document type or nesting too deep end
    // the reading with an error.
    TokenType step()
    {
        const TokenType t = readNext();
        if (t == DTD) {
            raiseError(QStringLiteral("a document type declaration, which qn does not read"));
        } else if (t == StartElement) {
            if (++m_depth > limits::kMaxXmlDepth)
                raiseError(
                    QStringLiteral("elements nested more than %1 deep").arg(limits::kMaxXmlDepth));
        } else if (t == EndElement) {
            --m_depth;
        }
        return hasError() ? Invalid : t;
    }
    // Steps to the next child element of the element open at `depth`; false at its end.
    bool child(int depth)
    {
        for (;;) {
            const TokenType t = step();
            if (t == Invalid || t == EndDocument) return false;
            if (t == StartElement && m_depth == depth + 1) return true;
            if (t == EndElement && m_depth < depth) return false;
        }
    }
    // In an mc:AlternateContent just started, calls `readChild` on each child of its first
    // Choice or Fallback and skips the rest: the fallback is what any reader understands, the
    // choice what a newer one does.
    template <typename ReadChild>
    void firstAlternative(ReadChild readChild)
    {
        const int depth = m_depth;
        bool done = false;
        while (child(depth)) {
            if (!done && (name() == u"Choice" || name() == u"Fallback")) {
                done = true;
                const int inner = m_depth;
                while (child(inner)) readChild();
            } else {
                skip();
            }
        }
    }
    // Skips the rest of the element just started.
    void skip()
    {
        const int depth = m_depth;
        while (m_depth >= depth) {
            const TokenType t = step();
            if (t == Invalid || t == EndDocument) return;
        }
    }
    // The text of the element just started, up to its end.
    QString text()
    {
        QString out;
        const int depth = m_depth;
        while (m_depth >= depth) {
            const TokenType t = step();
            if (t == Invalid || t == EndDocument) break;
            if (t == Characters && m_depth == depth) out += QXmlStreamReader::text();
        }
        return out;
    }
    int depth() const { return m_depth; }
    // The attribute of that local name, whatever its prefix.
    QString attr(QStringView local) const
    {
        for (const QXmlStreamAttribute& a : attributes())
            if (a.name() == local) return a.value().toString();
        return {};
    }
    bool hasAttr(QStringView local) const
    {
        for (const QXmlStreamAttribute& a : attributes())
            if (a.name() == local) return true;
        return false;
    }
    // The attribute `name` given with this prefix exactly ("xlink:href").
    QString qattr(QStringView qualified) const
    {
        for (const QXmlStreamAttribute& a : attributes())
            if (a.qualifiedName() == qualified) return a.value().toString();
        return {};
    }

private:
    int m_depth = 0;
};

}  // namespace office
