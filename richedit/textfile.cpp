#include "richedit/textfile.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextDocument>

#include "print/rows.h"
#include "richedit/longlinewrap.h"
#include "rtf/extras.h"

namespace richedit {
namespace {
// A paragraph's own line end is kept in its block's user state, which the editor uses for
// nothing else; a paragraph split off by Enter starts with none (-1), and so takes the usual one.
constexpr int kLf = 1, kCr = 2, kCrLf = 3;

int stateOf(const QByteArray& lineEnd)
{
    if (lineEnd == "\n") return kLf;
    if (lineEnd == "\r") return kCr;
    return kCrLf;
}
}  // namespace

void loadPlainText(const rtf::PlainText& plain, QTextDocument& doc)
{
    LongLineWrap::prepareDocument(doc, plain.text);
    doc.setPlainText(plain.text);
    for (const auto& [paragraph, lineEnd] : plain.otherLineEnds)
        doc.findBlockByNumber(paragraph).setUserState(stateOf(lineEnd));
}

LineEnds ownLineEnds(const QTextDocument& doc)
{
    LineEnds ends;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.userState() >= kLf && block.userState() <= kCrLf)
            ends.append({block.blockNumber(), lineEndAfter(block, {})});
    return ends;
}

void setOwnLineEnds(QTextDocument& doc, const LineEnds& ends)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        block.setUserState(-1);
    for (const auto& [paragraph, lineEnd] : ends)
        doc.findBlockByNumber(paragraph).setUserState(stateOf(lineEnd));
}

void loadPlainText(const QByteArray& bytes, QTextDocument& doc)
{
    loadPlainText(rtf::readPlainText(bytes), doc);
}

QByteArray lineEndAfter(const QTextBlock& block, const QByteArray& usual)
{
    switch (block.userState()) {
    case kLf: return "\n";
    case kCr: return "\r";
    case kCrLf: return "\r\n";
    default: return usual;
    }
}

bool loadDocumentBytes(const QByteArray& bytes, QTextDocument& doc, const rtf::ReadOptions& options,
                       QString* error, FileKind* kind)
{
    if (bytes.isEmpty()) {
        if (error) *error = QCoreApplication::translate("richedit", "The file is empty.");
        return false;
    }
    if (rtf::isRtf(bytes)) {
        if (!rtf::read(bytes, doc, options, error)) return false;
        // Rows as tall as the file states: Qt's layout knows no height of a row.
        const bool modified = doc.isModified();
        print::fitRowHeights(doc);
        doc.setModified(modified);
        if (kind) *kind = {};
        return true;
    }
    rtf::PlainText plain = rtf::readPlainText(bytes);
    loadPlainText(plain, doc);
    rtf::setExtras(doc, {});  // plain text has no headers, footers or list tables
    if (kind) *kind = {plain.form, plain.notText, plain.otherLineEnds};
    return true;
}

}  // namespace richedit
