#include "richedit/longlinewrap.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace richedit {

static bool breaksLine(QChar ch)
{
    switch (ch.unicode()) {
    case 0x00A0:  // no-break spaces join words
    case 0x2007:
    case 0x202F:
        return false;
    case u'-':
        return true;
    default:
        return ch.isSpace();
    }
}

bool LongLineWrap::hasLongRun(QStringView text)
{
    if (text.size() < kLongRun)
        return false;
    int run = 0;
    for (const QChar ch : text) {
        run = breaksLine(ch) ? 0 : run + 1;
        if (run >= kLongRun)
            return true;
    }
    return false;
}

bool LongLineWrap::documentHasLongRun(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.length() > kLongRun && hasLongRun(block.text()))
            return true;
    return false;
}

void LongLineWrap::prepareDocument(QTextDocument& doc, QStringView incoming)
{
    QTextOption option = doc.defaultTextOption();
    if (option.wrapMode() == QTextOption::WrapAnywhere || !hasLongRun(incoming))
        return;
    option.setWrapMode(QTextOption::WrapAnywhere);
    doc.setDefaultTextOption(option);
}

LongLineWrap::LongLineWrap(QTextEdit* edit) : QObject(edit), m_edit(edit) { attach(); }

void LongLineWrap::attach()
{
    if (m_doc == m_edit->document())
        return;
    if (m_doc)
        disconnect(m_doc, nullptr, this, nullptr);
    m_doc = m_edit->document();
    connect(m_doc, &QTextDocument::contentsChange, this, &LongLineWrap::onContentsChange);
    apply(documentHasLongRun(*m_doc));
}

void LongLineWrap::prepareForDocument(const QTextDocument& next)
{
    apply(documentHasLongRun(next));
}

void LongLineWrap::prepareFor(QStringView incoming)
{
    apply(hasLongRun(incoming) || documentHasLongRun(*m_doc));
}

void LongLineWrap::onContentsChange(int position, int, int added)
{
    // Emitted before the document's layout handles the change, so a switch made here still
    // spares the slow layout.
    if (!m_anywhere) {
        const QTextBlock last = m_doc->findBlock(position + added);
        for (QTextBlock block = m_doc->findBlock(position); block.isValid(); block = block.next()) {
            if (block.length() > kLongRun && hasLongRun(block.text())) {
                apply(true);
                return;
            }
            if (block == last)
                break;
        }
        return;
    }
    apply(documentHasLongRun(*m_doc));
}

void LongLineWrap::apply(bool anywhere)
{
    m_anywhere = anywhere;
    const auto mode =
        anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (m_edit->wordWrapMode() != mode)
        m_edit->setWordWrapMode(mode);
}

}  // namespace richedit
