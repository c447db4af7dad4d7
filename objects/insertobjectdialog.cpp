/*
 * Offers two alternative pages, one for a new object and one for a file, and turns the state of
 * their widgets into an Object when OK is pressed. The constructor builds and arranges the pages
 * and connects the signals; after that, updateState shows the page that the radio buttons select.
 * OK leads to accept, which calls makeObject and closes the dialog only if that yields an object,
 * kept in m_object for the caller.
 */
#include "objects/insertobjectdialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "framework/messagebox.h"

namespace objects {

// The widgets start without a parent; the layouts made in buildNewPage, buildFilePage and layOut
// hand them to the dialog or one of its pages, which then owns them.
InsertObjectDialog::InsertObjectDialog(QWidget* parent)
    : QDialog(parent),
      m_createNew(new QRadioButton(tr("Create &New"))),
      m_fromFile(new QRadioButton(tr("Create from &File"))),
      m_types(new QListWidget),
      m_width(new QSpinBox),
      m_height(new QSpinBox),
      m_file(new QLineEdit),
      m_link(new QCheckBox(tr("&Link"))),
      m_icon(new QCheckBox(tr("Display As &Icon"))),
      m_newPage(new QWidget),
      m_filePage(new QWidget)
{
    setWindowTitle(tr("Insert Object"));
    buildNewPage();
    QPushButton* browse = buildFilePage();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layOut(buttons);
    // No signal is connected yet, so neither this choice nor the row set in buildNewPage runs
    // updateState; the call at the end does it once.
    m_createNew->setChecked(true);
    // The two radio buttons share a parent and exclude each other, so this one's signal also
    // reports a click on the other.
    connect(m_createNew, &QRadioButton::toggled, this, &InsertObjectDialog::updateState);
    connect(m_types, &QListWidget::currentRowChanged, this, &InsertObjectDialog::updateState);
    connect(browse, &QPushButton::clicked, this, &InsertObjectDialog::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &InsertObjectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &InsertObjectDialog::reject);
    updateState();
}

// The kinds of new object, and the size of a new picture.
void InsertObjectDialog::buildNewPage()
{
    for (NewKind kind : {NewKind::Image, NewKind::Note, NewKind::QnDocument}) {
        auto* item = new QListWidgetItem(newKindName(kind), m_types);
        // The kind travels with the item as an int, so updateState and makeObject depend neither
        // on the row order nor on the translated text.
        item->setData(Qt::UserRole, int(kind));
    }
    m_types->setCurrentRow(0);
    m_types->setAccessibleName(tr("Object type"));  // a list takes none from its label
    for (QSpinBox* box : {m_width, m_height}) {
        box->setRange(1, 4096);
        box->setSuffix(QCoreApplication::translate("objects", " px"));
    }
    m_width->setValue(320);
    m_height->setValue(240);

    auto* newLayout = new QFormLayout(m_newPage);
    newLayout->addRow(tr("Object &type:"), m_types);
    newLayout->addRow(tr("&Width:"), m_width);
    newLayout->addRow(tr("&Height:"), m_height);
}

// The file's name with its Browse button, and whether to link it; returns the button.
QPushButton* InsertObjectDialog::buildFilePage()
{
    auto* browse = new QPushButton(tr("&Browse..."));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto* fileLayout = new QFormLayout(m_filePage);
    // A row that holds a layout gets no buddy of its own: the label names the file field.
    auto* fileLabel = new QLabel(tr("File na&me:"));
    fileLabel->setBuddy(m_file);
    fileLayout->addRow(fileLabel, fileRow);
    fileLayout->addRow(QString(), m_link);
    return browse;
}

void InsertObjectDialog::layOut(QDialogButtonBox* buttons)
{
    auto* layout = new QVBoxLayout(this);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_createNew);
    kinds->addWidget(m_fromFile);
    kinds->addStretch();
    layout->addLayout(kinds);
    layout->addWidget(m_newPage);
    layout->addWidget(m_filePage);
    // Stands outside both pages because makeObject uses it for new objects and files alike; m_link
    // sits on the file page and is hidden with it.
    layout->addWidget(m_icon);
    layout->addWidget(buttons);
}

bool InsertObjectDialog::createsNew() const { return m_createNew->isChecked(); }

void InsertObjectDialog::updateState()
{
    const bool fresh = createsNew();
    m_newPage->setVisible(fresh);
    m_filePage->setVisible(!fresh);
    // The list may have no current item, so that is tested before its data is read. Only a picture
    // has a size to choose: newObject ignores the size for the other kinds.
    const bool picture = m_types->currentItem() &&
                         m_types->currentItem()->data(Qt::UserRole).toInt() == int(NewKind::Image);
    m_width->setEnabled(fresh && picture);
    m_height->setEnabled(fresh && picture);
}

void InsertObjectDialog::browse()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Browse"), m_file->text());
    if (!path.isEmpty()) m_file->setText(path);
}

std::optional<Object> InsertObjectDialog::makeObject(QString* error) const
{
    const Display display = m_icon->isChecked() ? Display::Icon : Display::Content;
    if (createsNew()) {
        if (!m_types->currentItem()) {
            if (error) *error = tr("Choose the type of object to create.");
            return std::nullopt;
        }
        const auto kind = NewKind(m_types->currentItem()->data(Qt::UserRole).toInt());
        Object o = newObject(kind, QSize(m_width->value(), m_height->value()));
        // Notes and qn documents come from newObject as icons already, so this concerns pictures.
        // Their presentation was drawn as content and has to be drawn again once display has
        // changed.
        if (m_icon->isChecked() && o.display != Display::Icon) {
            o.display = Display::Icon;
            refreshPresentation(o);
        }
        return o;
    }
    const QString path = m_file->text().trimmed();
    if (path.isEmpty()) {
        if (error) *error = tr("Type the name of a file, or choose one with Browse.");
        return std::nullopt;
    }
    return objectFromFile(path, m_link->isChecked(), display, error);
}

void InsertObjectDialog::accept()
{
    QString error;
    // A failed attempt stores null here, replacing any earlier result; returning without
    // QDialog::accept leaves the choices on screen to be corrected.
    m_object = makeObject(&error);
    if (!m_object) {
        fw::messageBox(error, fw::MessageButtons::Ok, fw::MessageIcon::Warning);
        return;
    }
    QDialog::accept();
}

}  // namespace objects
