/*
 * Shows the links of a document in a list and carries out the buttons' work on the selected row.
 * The rows hold ids, not pointers, and each action looks its object up in the table again. The
 * actions end in report, which shows a failure and rebuilds the list with fill, so the rows follow
 * the table after a success and after a failure. Changing the update mode is done on the object
 * directly.
 */
#include "objects/linksdialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/messagebox.h"
#include "objects/links.h"
#include "objects/object.h"
#include "objects/objectopener.h"
#include "objects/objecttable.h"

namespace objects {
namespace {
QString updateText(LinkUpdate u)
{
    return u == LinkUpdate::Automatic ? QCoreApplication::translate("objects", "Automatic")
                                      : QCoreApplication::translate("objects", "Manual");
}
}  // namespace

// Keeps a reference to the table, which must outlive the dialog. The list is filled last, when all
// the widgets and connections exist.
LinksDialog::LinksDialog(ObjectTable& table, QWidget* parent)
    : QDialog(parent),
      m_table(table),
      m_chooser([](QWidget* p, const QString& current) {
          return QFileDialog::getOpenFileName(p, tr("Change Source"), current);
      }),
      m_list(new QTreeWidget),
      m_automatic(new QRadioButton(tr("&Automatic"))),
      m_manual(new QRadioButton(tr("&Manual"))),
      m_update(new QPushButton(tr("&Update Now"))),
      m_open(new QPushButton(tr("&Open Source"))),
      m_change(new QPushButton(tr("&Change Source..."))),
      m_break(new QPushButton(tr("&Break Link")))
{
    setWindowTitle(tr("Links"));
    m_list->setHeaderLabels({tr("Source"), tr("Type"), tr("Update")});
    m_list->setRootIsDecorated(false);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setMinimumWidth(480);
    m_list->setAccessibleName(tr("Links"));

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {m_update, m_open, m_change, m_break}) side->addWidget(b);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(side);
    auto* mode = new QHBoxLayout;
    mode->addWidget(new QLabel(tr("Update:")));
    mode->addWidget(m_automatic);
    mode->addWidget(m_manual);
    mode->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(mode);
    layout->addWidget(buttons);

    // A Close button has the reject role, so the box emits rejected; here that simply ends the
    // dialog as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &LinksDialog::accept);
    connect(m_update, &QPushButton::clicked, this, &LinksDialog::updateNow);
    connect(m_open, &QPushButton::clicked, this, &LinksDialog::openSource);
    connect(m_change, &QPushButton::clicked, this, &LinksDialog::changeSource);
    connect(m_break, &QPushButton::clicked, this, &LinksDialog::breakLink);
    // clicked comes from the user alone, while toggled would also fire when updateButtons checks a
    // button to show the mode of the selected row.
    connect(m_automatic, &QRadioButton::clicked, this, [this] { setAutomatic(true); });
    connect(m_manual, &QRadioButton::clicked, this, [this] { setAutomatic(false); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &LinksDialog::updateButtons);
    fill();
}

// Rebuilds all rows from the table and tries to keep the selection.
void LinksDialog::fill()
{
    // Has to be read before clear, which removes the current item.
    const int keep = selectedId();
    m_list->clear();
    for (int id : m_table.idsInText(true)) {
        const Object* o = m_table.object(id);
        auto* item = new QTreeWidgetItem(m_list, {o->source, o->typeName(), updateText(o->update)});
        item->setData(0, Qt::UserRole, id);
    }
    if (keep) selectId(keep);
    // Reached without a current row when nothing was selected before or the old id is no longer
    // listed; the first row is taken then.
    if (!m_list->currentItem() && m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // Called in any case, since an empty list has no row whose selection would disable the
    // buttons.
    updateButtons();
}

// The id stored in column 0 of the current row, or 0 when there is none; the actions take 0 as
// nothing to do.
int LinksDialog::selectedId() const
{
    return m_list->currentItem() ? m_list->currentItem()->data(0, Qt::UserRole).toInt() : 0;
}

// An id that is not in the list leaves the selection as it is.
void LinksDialog::selectId(int id)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == id)
            m_list->setCurrentItem(m_list->topLevelItem(i));
}

// Without an object for the selected row, the buttons and both mode choices are disabled.
// Otherwise the radio button of the object's mode is checked, which emits no clicked and so does
// not come back to setAutomatic.
void LinksDialog::updateButtons()
{
    const Object* o = m_table.object(selectedId());
    for (QWidget* w : std::initializer_list<QWidget*>{m_update, m_open, m_change, m_break,
                                                      m_automatic, m_manual})
        w->setEnabled(o != nullptr);
    if (o) (o->update == LinkUpdate::Automatic ? m_automatic : m_manual)->setChecked(true);
}

// Gives the result back unchanged. A failure with an empty reason shows no box, but the list is
// rebuilt all the same.
bool LinksDialog::report(bool ok, const QString& error)
{
    if (!ok && !error.isEmpty())
        fw::messageBox(error, fw::MessageButtons::Ok, fw::MessageIcon::Warning);
    fill();
    return ok;
}

void LinksDialog::updateNow()
{
    QString error;
    // report takes the error by reference and reads it in its body, after updateLink has filled
    // it, so the order in which the arguments are evaluated does not matter.
    if (const int id = selectedId()) report(updateLink(m_table, id, &error), error);
}

void LinksDialog::openSource()
{
    QString error;
    if (const int id = selectedId()) report(m_table.opener().open(id, &error), error);
}

// Offers the present source as the starting point; an empty answer from the chooser leaves
// everything as it was.
void LinksDialog::changeSource()
{
    const int id = selectedId();
    if (!id) return;
    const QString path = m_chooser(this, m_table.object(id)->source);
    if (path.isEmpty()) return;
    QString error;
    // The namespace has to be written out, because the method of the same name hides the free
    // function.
    report(objects::changeSource(m_table, id, path, &error), error);
}

void LinksDialog::breakLink()
{
    QString error;
    if (const int id = selectedId()) report(objects::breakLink(m_table, id, &error), error);
}

// Writes the mode into the object of the selected row, then rebuilds the list so that its Update
// column shows it.
void LinksDialog::setAutomatic(bool automatic)
{
    Object* o = m_table.object(selectedId());
    if (!o) return;
    const LinkUpdate mode = automatic ? LinkUpdate::Automatic : LinkUpdate::Manual;
    // Clicking the mode that is already set must not report a change to the table.
    if (o->update == mode) return;
    o->update = mode;
    m_table.changed(selectedId(), false);
    fill();
}

}  // namespace objects
