/*
 * Collects a search text, a replacement and two match options, and turns button clicks into
 * signals; the searching and replacing are left to whoever connects to them. The constructor
 * builds the widgets and ties the three action buttons to the search text. Each click reads the
 * fields afresh through request() and replacement(), so the signals carry what the dialog shows at
 * that moment. Only Cancel closes the dialog from here.
 */
#include "richedit/replacedialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace richedit {

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Replace"));
    m_findWhat = new QLineEdit;
    m_replaceWith = new QLineEdit;
    auto* findLabel = new QLabel(tr("Fi&nd what:"));
    findLabel->setBuddy(m_findWhat);
    auto* replaceLabel = new QLabel(tr("Re&place with:"));
    replaceLabel->setBuddy(m_replaceWith);
    m_wholeWord = new QCheckBox(tr("Match &whole word only"));
    m_matchCase = new QCheckBox(tr("Match &case"));

    m_findNext = new QPushButton(tr("&Find Next"));
    m_findNext->setDefault(true);
    m_replace = new QPushButton(tr("&Replace"));
    m_replaceAll = new QPushButton(tr("Replace &All"));
    auto* cancel = new QPushButton(tr("Cancel"));
    // Matches the search field, which starts empty: textChanged fires only on a change, so it
    // would not disable the buttons at the start.
    for (QPushButton* button : {m_findNext, m_replace, m_replaceAll}) button->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_findWhat, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(m_replaceWith, 1, 1);
    grid->addWidget(m_wholeWord, 2, 0, 1, 2);
    grid->addWidget(m_matchCase, 3, 0, 1, 2);
    // Row 4 holds nothing and takes the spare height, which keeps the fields together at the top
    // when the dialog grows.
    grid->setRowStretch(4, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_findNext, m_replace, m_replaceAll, cancel})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Only the search text counts here; with an empty replacement the buttons stay enabled.
    connect(m_findWhat, &QLineEdit::textChanged, this, [this](const QString& text) {
        for (QPushButton* button : {m_findNext, m_replace, m_replaceAll})
            button->setEnabled(!text.isEmpty());
    });
    connect(m_findNext, &QPushButton::clicked, this, [this] { emit findNext(request()); });
    connect(m_replace, &QPushButton::clicked, this,
            [this] { emit replace(request(), replacement()); });
    connect(m_replaceAll, &QPushButton::clicked, this,
            [this] { emit replaceAll(request(), replacement()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ReplaceDialog::setRequest(const FindRequest& request, const QString& replacement)
{
    m_findWhat->setText(request.text);
    // Must follow setText(), which drops any selection; with the whole text selected, typing
    // replaces it.
    m_findWhat->selectAll();
    m_replaceWith->setText(replacement);
    m_wholeWord->setChecked(request.wholeWord);
    m_matchCase->setChecked(request.matchCase);
}

FindRequest ReplaceDialog::request() const
{
    // The values are matched by position: match case comes before whole word, the reverse of the
    // check boxes' order on screen, and swapping the two would still compile. No control sets the
    // last value, so it is always false.
    return {m_findWhat->text(), m_matchCase->isChecked(), m_wholeWord->isChecked(), false};
}

QString ReplaceDialog::replacement() const { return m_replaceWith->text(); }

}  // namespace richedit
