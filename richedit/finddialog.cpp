/*
 * Fills the controls from a FindRequest and reads them back into one, so the widgets themselves
 * are the only store of the search settings. Pressing Find Next emits findNext with a fresh
 * reading and leaves the dialog open; no searching is done here. Cancel goes through
 * QDialog::reject.
 */
#include "richedit/finddialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace richedit {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Find"));
    m_findWhat = new QLineEdit;
    auto* label = new QLabel(tr("Fi&nd what:"));
    label->setBuddy(m_findWhat);
    m_wholeWord = new QCheckBox(tr("Match &whole word only"));
    m_matchCase = new QCheckBox(tr("Match &case"));
    m_up = new QRadioButton(tr("&Up"));
    m_down = new QRadioButton(tr("&Down"));
    m_down->setChecked(true);
    // Its layout makes this box the parent of both radio buttons, which is what makes them exclude
    // each other.
    auto* direction = new QGroupBox(tr("Direction"));
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    m_findNext = new QPushButton(tr("&Find Next"));
    m_findNext->setDefault(true);
    // The field starts empty and textChanged comes only with a change, so the first state is set
    // by hand.
    m_findNext->setEnabled(false);
    auto* cancel = new QPushButton(tr("Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_findWhat, 0, 1, 1, 2);
    grid->addWidget(m_wholeWord, 1, 0, 1, 2);
    grid->addWidget(m_matchCase, 2, 0, 1, 2);
    grid->addWidget(direction, 1, 2, 2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_findWhat, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_findNext->setEnabled(!text.isEmpty()); });
    connect(m_findNext, &QPushButton::clicked, this, [this] { emit findNext(request()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FindDialog::setRequest(const FindRequest& request)
{
    // A text that differs from the present one emits textChanged, which also brings Find Next up
    // to date. Selecting it lets typing replace it.
    m_findWhat->setText(request.text);
    m_findWhat->selectAll();
    m_wholeWord->setChecked(request.wholeWord);
    m_matchCase->setChecked(request.matchCase);
    (request.backward ? m_up : m_down)->setChecked(true);
}

FindRequest FindDialog::request() const
{
    // Matched to the request's members by position: match case comes before whole word, unlike in
    // the dialog.
    return {m_findWhat->text(), m_matchCase->isChecked(), m_wholeWord->isChecked(),
            m_up->isChecked()};
}

}  // namespace richedit
