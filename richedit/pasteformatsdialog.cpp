/*
 * Lists the paste options beside a description of the selected one and reports the picked row. The
 * constructor adds the options in the order of m_options, so a row number doubles as an index into
 * that list. Each change of row runs showDescription(), which refreshes the text and the Paste
 * button; no option's paste function is called here.
 */
#include "richedit/pasteformatsdialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace richedit {

PasteSpecialDialog::PasteSpecialDialog(const QList<PasteOption>& options, QWidget* parent)
    : QDialog(parent), m_options(options)
{
    setWindowTitle(tr("Paste Special"));
    auto* asLabel = new QLabel(tr("&As:"));
    m_list = new QListWidget;
    asLabel->setBuddy(m_list);
    m_list->setAccessibleName(tr("Paste as"));  // a list takes no name from its label
    for (const PasteOption& option : m_options) m_list->addItem(option.name);
    m_description = new QLabel;
    m_description->setWordWrap(true);
    auto* result = new QGroupBox(tr("Result"));
    (new QVBoxLayout(result))->addWidget(m_description);

    auto* buttons = new QDialogButtonBox(Qt::Vertical);
    m_paste = buttons->addButton(tr("&Paste"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_paste->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(asLabel);
    left->addWidget(m_list);
    left->addWidget(result);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, &PasteSpecialDialog::showDescription);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes after the connections so that selecting row 0 reaches showDescription(). With no
    // options the row stays -1 and no change is signalled, so the direct call below is what
    // disables Paste.
    m_list->setCurrentRow(m_options.isEmpty() ? -1 : 0);
    showDescription();
}

// Reports the current row however the dialog was closed: after Cancel it can still be 0 or more,
// so check the dialog's result first.
int PasteSpecialDialog::chosen() const { return m_list->currentRow(); }

void PasteSpecialDialog::showDescription()
{
    const int row = chosen();
    m_paste->setEnabled(row >= 0);
    m_description->setText(row >= 0 ? m_options[row].description : QString());
}

}  // namespace richedit
