/*
 * Offers a list's style, start number and level, filled from the list at the cursor or, outside
 * one, with a bulleted list at level 1. Building the dialog changes no text; apply passes the
 * three values to setList.
 */
#include "richedit/listdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextList>

#include "richedit/formatting.h"
#include "rtf/rtf.h"

namespace richedit {

const QList<QTextListFormat::Style>& ListDialog::styles()
{
    static const QList<QTextListFormat::Style> all = {
        QTextListFormat::ListStyleUndefined, QTextListFormat::ListDisc,
        QTextListFormat::ListDecimal,        QTextListFormat::ListLowerAlpha,
        QTextListFormat::ListUpperAlpha,     QTextListFormat::ListLowerRoman,
        QTextListFormat::ListUpperRoman};
    return all;
}

ListDialog::ListDialog(const QTextCursor& cursor, QWidget* parent)
    : QDialog(parent), m_style(new QComboBox), m_start(new QSpinBox), m_level(new QSpinBox)
{
    setWindowTitle(tr("Bullets and Numbering"));
    // Same order and count as styles(), since the combo box index is used to look up the style: an
    // entry added to one needs its partner at the same place in the other.
    m_style->addItems({tr("(none)"), tr("\u2022 Bullet"), tr("1. 2. 3."), tr("a. b. c."),
                       tr("A. B. C."), tr("i. ii. iii."), tr("I. II. III.")});
    m_start->setRange(1, 32767);
    m_level->setRange(1, 9);
    if (const QTextList* list = cursor.block().textList()) {
        // A style not offered here, such as ListCircle, has index -1, which becomes 0 and shows
        // (none).
        m_style->setCurrentIndex(std::max(0, int(styles().indexOf(list->format().style()))));
        m_level->setValue(list->format().indent());
        // A list without the start property reads as 0, which becomes 1.
        m_start->setValue(std::max(1, list->format().intProperty(rtf::ListStartProperty)));
    } else {
        m_style->setCurrentIndex(1);
        m_start->setValue(1);
        m_level->setValue(1);
    }
    auto* form = new QFormLayout;
    auto row = [&](const QString& label, QWidget* field) {
        auto* l = new QLabel(label);
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row(tr("&Style:"), m_style);
    row(tr("Start &at:"), m_start);
    row(tr("&Level:"), m_level);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setLayout(form);
}

void ListDialog::apply(QTextCursor cursor) const
{
    // Levels count from 1 here and from 0 in setList, so level 3 goes in as 2.
    setList(cursor, styles().value(m_style->currentIndex()), m_level->value() - 1,
            m_start->value());
}

}  // namespace richedit
