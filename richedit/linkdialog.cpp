/*
 * Finds, makes and removes links, which the document holds as character formats: an anchor flag
 * and an address on a run of text. linkAt works out a link's extent from those formats, and the
 * dialog, setLink and removeLink all start from it. The dialog fills its fields when built and
 * changes no text until apply hands them to setLink; accept checks the address first. Remove Link
 * only closes the dialog with its own result.
 */
#include "richedit/linkdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QUrl>

#include "richedit/richtextedit.h"

namespace richedit {

namespace {

// Empty when the character at `position` is in no link. The separator that ends a paragraph
// belongs to no fragment, so it gives an empty string too, which stops linkAt's search at the
// paragraph's ends.
QString hrefAt(const QTextCursor& cursor, int position)
{
    const QTextBlock block = cursor.document()->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.position() <= position && position < f.position() + f.length())
            return f.charFormat().isAnchor() ? f.charFormat().anchorHref() : QString();
    }
    return {};
}

// An address typed without a scheme: a web address, or a mail address.
QString completed(const QString& address)
{
    const QString trimmed = address.trimmed();
    // A one-letter scheme, as in a drive's C:, does not count as one. Text starting with # is kept
    // as typed, and accept lets it through unchecked.
    if (trimmed.isEmpty() || trimmed.startsWith(u'#') || QUrl(trimmed).scheme().size() > 1)
        return trimmed;
    if (trimmed.contains(u'@') && !trimmed.contains(u'/'))
        return QStringLiteral("mailto:") + trimmed;
    return QStringLiteral("http://") + trimmed;
}

}  // namespace

QTextCursor linkAt(const QTextCursor& cursor)
{
    const int at = cursor.hasSelection() ? cursor.selectionStart() : cursor.position();
    // The caret right after a link's last character is still on it.
    int position = at;
    QString href = hrefAt(cursor, position);
    // With a link on characters 5 to 7 and the caret at 8, the first look finds nothing and the
    // second, at 7, finds it. A selection is judged by its first character alone.
    if (href.isEmpty() && position > 0 && !cursor.hasSelection()) href = hrefAt(cursor, --position);
    if (href.isEmpty()) return {};
    // Grows both ways while the address stays the same, so a link whose characters differ in font
    // or weight is found whole.
    int start = position, end = position + 1;
    while (start > 0 && hrefAt(cursor, start - 1) == href) --start;
    const int last = cursor.document()->characterCount() - 1;
    while (end < last && hrefAt(cursor, end) == href) ++end;
    QTextCursor link(cursor.document());
    link.setPosition(start);
    link.setPosition(end, QTextCursor::KeepAnchor);
    return link;
}

void setLink(RichTextEdit& edit, const QString& text, const QString& address, const QColor& colour)
{
    QTextCursor cursor = edit.textCursor();
    if (const QTextCursor link = linkAt(cursor); !link.isNull() && !cursor.hasSelection())
        cursor = link;
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(address);
    f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    f.setForeground(colour);
    cursor.beginEditBlock();
    if (!text.isEmpty() && text != cursor.selectedText()) {
        // New text takes the one format at the cursor with the link's look merged over it;
        // unchanged text is only merged into, so each run keeps its font.
        QTextCharFormat typed = cursor.charFormat();
        typed.merge(f);
        cursor.insertText(text, typed);
        cursor.setPosition(cursor.position() - int(text.size()), QTextCursor::KeepAnchor);
    } else {
        cursor.mergeCharFormat(f);
    }
    cursor.endEditBlock();
    // What is typed after the link is not part of it.
    QTextCursor after = edit.textCursor();
    after.setPosition(cursor.selectionEnd());
    // The cursor must move first: the format typed next goes with the caret's place, and is read
    // there from the link before being stripped.
    edit.setTextCursor(after);
    QTextCharFormat plain = edit.currentCharFormat();
    plain.clearProperty(QTextFormat::IsAnchor);
    plain.clearProperty(QTextFormat::AnchorHref);
    plain.clearForeground();
    plain.setUnderlineStyle(QTextCharFormat::NoUnderline);
    edit.setCurrentCharFormat(plain);
}

bool removeLink(RichTextEdit& edit)
{
    const QTextCursor link = linkAt(edit.textCursor());
    if (link.isNull()) return false;
    // The colour that apply gives links; a link in another colour keeps its colour and underline.
    const QColor colour = edit.palette().color(QPalette::Link);
    QTextCursor run(edit.document());
    run.beginEditBlock();
    const int start = link.selectionStart(), end = link.selectionEnd();
    for (QTextBlock b = edit.document()->findBlock(start); b.isValid() && b.position() < end;
         b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            // Cuts the fragment to the link: for a link from 5 to 8, a fragment from 0 to 5 gives
            // 5 and 5, and is skipped.
            const int from = std::max(start, fr.position());
            const int to = std::min(end, fr.position() + fr.length());
            if (from >= to) continue;
            QTextCharFormat f = fr.charFormat();
            f.clearProperty(QTextFormat::IsAnchor);
            f.clearProperty(QTextFormat::AnchorHref);
            // The look the Link command gave it goes with the link.
            if (f.foreground().color() == colour &&
                f.underlineStyle() == QTextCharFormat::SingleUnderline) {
                f.clearForeground();
                f.setUnderlineStyle(QTextCharFormat::NoUnderline);
            }
            run.setPosition(from);
            run.setPosition(to, QTextCursor::KeepAnchor);
            // Replaces the whole format, as a merge cannot take properties away; f began as the
            // fragment's own, so bold or size stay.
            run.setCharFormat(f);
        }
    run.endEditBlock();
    return true;
}

LinkDialog::LinkDialog(const QTextCursor& cursor, QWidget* parent)
    : QDialog(parent), m_text(new QLineEdit), m_address(new QLineEdit), m_error(new QLabel)
{
    setWindowTitle(tr("Link"));
    const QTextCursor link = linkAt(cursor);
    // With a selection the text shown is what is selected, even inside a link; with only a caret,
    // the whole link.
    const QTextCursor& shown = link.isNull() || cursor.hasSelection() ? cursor : link;
    m_text->setText(shown.selectedText());
    if (!link.isNull()) m_address->setText(hrefAt(link, link.selectionStart()));
    m_address->setPlaceholderText(tr("https://example.org/"));
    auto* form = new QFormLayout;
    auto row = [&](const QString& label, QWidget* field) {
        auto* l = new QLabel(label);
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row(tr("&Text to show:"), m_text);
    row(tr("&Address:"), m_address);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_remove = buttons->addButton(tr("&Remove Link"), QDialogButtonBox::DestructiveRole);
    m_remove->setEnabled(!link.isNull());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_remove, &QPushButton::clicked, this, [this] { done(Removed); });
    auto okEnabled = [this] {
        m_ok->setEnabled(!m_address->text().trimmed().isEmpty() && !m_text->text().isEmpty());
    };
    connect(m_text, &QLineEdit::textChanged, this, okEnabled);
    connect(m_address, &QLineEdit::textChanged, this, okEnabled);
    // Called once by hand, as the texts above were set before the connections.
    okEnabled();
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->setWordWrap(true);
    m_error->hide();
    form->addRow(m_error);
    form->addRow(buttons);
    setLayout(form);
}

void LinkDialog::accept()
{
    const QString address = completed(m_address->text());
    if (!address.startsWith(u'#') && !QUrl(address, QUrl::StrictMode).isValid()) {
        m_error->setText(tr("\"%1\" is not an address a link can have.").arg(address));
        m_error->show();
        m_address->setFocus();
        return;
    }
    QDialog::accept();
}

void LinkDialog::apply(RichTextEdit& edit) const
{
    setLink(edit, m_text->text(), completed(m_address->text()),
            edit.palette().color(QPalette::Link));
}

}  // namespace richedit
