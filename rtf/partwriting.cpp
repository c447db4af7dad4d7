#include "rtf/partwriting.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "rtf/rtf.h"

namespace rtf {

namespace {

bool isNoteGroup(QByteArrayView group)
{
    return group.startsWith("{\\footnote") || group.startsWith("{\\*\\footnote");
}

// The note's content without its number: a {\chftn} group of formatting alone goes whole,
// with the space after it. An empty group stands in its place, or a control word before it
// would take the text after it.
QByteArray withoutNumber(const QByteArray& content)
{
    static const QRegularExpression group(
        QStringLiteral(R"(\{(\\[a-z]+-?\d* ?)*\\chftn(?![a-z]) ?\} ?)"));
    static const QRegularExpression word(QStringLiteral(R"(\\chftn(?![a-z]) ?)"));
    QString text = QString::fromLatin1(content);
    const QRegularExpressionMatch m = group.match(text);
    if (m.hasMatch())
        text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("{}"));
    else
        text.replace(word, QStringLiteral("{}"));
    return text.toLatin1();
}

// The text of a name as the writer writes it in its tables.
QString decodedName(const QByteArray& written)
{
    QTextDocument doc;
    if (!read("{\\rtf1\\ansi\\uc1 " + written + '}', doc)) return QString::fromLatin1(written);
    return doc.toPlainText();
}

// The group from `from` (its opening brace) to its closing brace, braces included.
QByteArray groupAt(const QByteArray& rtf, qsizetype from)
{
    int depth = 0;
    for (qsizetype i = from; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}' && --depth == 0) return rtf.sliced(from, i + 1 - from);
    }
    return rtf.sliced(from);
}

}  // namespace

bool readKeptGroup(const DocumentExtras& extras, QByteArrayView group, QTextDocument& doc)
{
    QByteArray content = groupContent(group);
    if (isNoteGroup(group)) content = withoutNumber(content);
    if (!read(standaloneRtf(extras, content), doc)) return false;
    // The group's last \par ends its last paragraph: no empty line follows it.
    if (doc.blockCount() > 1 && doc.lastBlock().length() == 1) {
        QTextCursor end(&doc);
        end.movePosition(QTextCursor::End);
        end.deletePreviousChar();
    }
    doc.clearUndoRedoStacks();
    doc.setModified(false);
    return true;
}

namespace {

// The writer's fonts, by name, to the extras' numbers; a font the extras lack joins them.
QHash<int, int> keptFontNumbers(const QByteArray& written, DocumentExtras& extras)
{
    QHash<int, int> fonts;
    const qsizetype fontTable = written.indexOf("{\\fonttbl");
    if (fontTable < 0) return fonts;
    const QByteArray table = groupAt(written, fontTable);
    static const QRegularExpression entry(
        QStringLiteral(R"(\{\\f(\d+)\\fnil\\fcharset\d+ (.*?);\})"));
    for (auto it = entry.globalMatch(QString::fromLatin1(table)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = decodedName(m.captured(2).toLatin1());
        int number = -1;
        for (auto f = extras.fonts.cbegin(); f != extras.fonts.cend() && number < 0; ++f)
            if (f->name == name) number = f.key();
        if (number < 0) {
            number = extras.fonts.isEmpty() ? 0 : extras.fonts.lastKey() + 1;
            extras.fonts.insert(number, KeptFont{name, 0});
        }
        fonts.insert(m.captured(1).toInt(), number);
    }
    return fonts;
}

// The writer's colours (from 1; 0 is automatic) to the extras' indexes; a colour the extras
// lack joins them.
QHash<int, int> keptColorIndexes(const QByteArray& written, DocumentExtras& extras)
{
    QHash<int, int> colors;
    const qsizetype colorTable = written.indexOf("{\\colortbl");
    if (colorTable < 0) return colors;
    const QByteArray table = groupAt(written, colorTable);
    if (extras.colors.isEmpty()) extras.colors.append(QColor());  // \cf0 stays automatic
    static const QRegularExpression entry(QStringLiteral(R"(\\red(\d+)\\green(\d+)\\blue(\d+);)"));
    int index = 0;
    for (auto it = entry.globalMatch(QString::fromLatin1(table)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QColor color(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        qsizetype at = -1;
        for (qsizetype i = 0; i < extras.colors.size() && at < 0; ++i)
            if (extras.colors[i].isValid() && extras.colors[i].rgb() == color.rgb()) at = i;
        if (at < 0) {
            at = extras.colors.size();
            extras.colors.append(color);
        }
        colors.insert(++index, int(at));
    }
    colors.insert(0, 0);
    return colors;
}

// The text: after the document's own words, up to its closing brace.
QByteArray writtenText(const QByteArray& written)
{
    qsizetype from = written.indexOf("\\viewkind4");
    from = from < 0 ? 0 : written.indexOf('\n', from);
    qsizetype to = written.lastIndexOf('}');
    if (from < 0 || to < from) from = to = 0;
    return written.sliced(from, to - from).trimmed();
}

}  // namespace

QByteArray keptGroup(const QTextDocument& doc, QByteArrayView opening, DocumentExtras& extras)
{
    const QByteArray written = write(doc);
    const QHash<int, int> fonts = keptFontNumbers(written, extras);
    const QHash<int, int> colors = keptColorIndexes(written, extras);
    QByteArray out = '{' + opening.toByteArray();
    if (isNoteGroup(out))
        out += "{\\super\\chftn} ";
    else
        out += ' ';
    out += renumbered(writtenText(written), fonts, colors);
    out += '}';
    return out;
}

}  // namespace rtf
