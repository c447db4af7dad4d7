/*
 * Offers one moment as text in several date and time forms and puts the chosen form into the
 * editor. The list is filled once, from the moment given to the constructor, so the texts stand
 * still while the dialog is open. Inserting is a separate step that does not look at the dialog's
 * result, so the caller decides when to take it.
 */
#include "richedit/datetimedialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QVBoxLayout>

#include "richedit/richtextedit.h"

namespace richedit {

QStringList DateTimeDialog::forms(const QDateTime& now)
{
    const QLocale locale;
    QStringList all = {locale.toString(now.date(), QLocale::ShortFormat),
                       locale.toString(now.date(), QLocale::LongFormat),
                       now.date().toString(Qt::ISODate),
                       locale.toString(now.time(), QLocale::ShortFormat),
                       locale.toString(now.time(), QLocale::LongFormat),
                       locale.toString(now, QLocale::ShortFormat)};
    // Forms can coincide, as when the locale's short date is already written like the ISO one; the
    // first of them stays.
    all.removeDuplicates();
    return all;
}

DateTimeDialog::DateTimeDialog(const QDateTime& now, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget)
{
    setWindowTitle(tr("Date and Time"));
    m_list->addItems(forms(now));
    m_list->setCurrentRow(0);
    auto* label = new QLabel(tr("&Available formats:"));
    label->setBuddy(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

QString DateTimeDialog::chosen() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->text() : QString();
}

void DateTimeDialog::apply(RichTextEdit& edit) const
{
    if (chosen().isEmpty()) return;
    // This is a copy of the editor's cursor: inserting replaces any selected text, and setting it
    // back leaves the caret after the new text.
    QTextCursor cursor = edit.textCursor();
    cursor.insertText(chosen());
    edit.setTextCursor(cursor);
}

}  // namespace richedit
