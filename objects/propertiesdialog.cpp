#include "objects/propertiesdialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "objects/object.h"
#include "objects/objecttable.h"

namespace objects {
namespace {
QString sizeText(const Object& o)
{
    const QSize shown = o.shownSize();
    const QString pixels = QCoreApplication::translate("objects", "%1 × %2 pixels")
                               .arg(shown.width())
                               .arg(shown.height());
    if (o.linked && o.data.isEmpty()) return pixels;
    return QStringLiteral("%1, %2").arg(QLocale().formattedDataSize(o.data.size()), pixels);
}
}  // namespace

PropertiesDialog::PropertiesDialog(ObjectTable& table, int id, QWidget* parent)
    : QDialog(parent),
      m_table(table),
      m_id(id),
      m_name(new QLineEdit),
      m_size(new QLabel),
      m_content(new QRadioButton(tr("Display as &content"))),
      m_icon(new QRadioButton(tr("Display as &icon"))),
      m_scale(new QSpinBox)
{
    setWindowTitle(tr("Object Properties"));
    // This may be null for an unknown id: the type is then blank, no link rows are added and the
    // fields stay unfilled.
    const Object* o = table.object(id);
    auto* form = new QFormLayout;
    form->addRow(tr("Type:"), new QLabel(o ? o->typeName() : QString()));
    form->addRow(tr("&Name:"), m_name);
    form->addRow(tr("Size:"), m_size);
    auto* display = new QHBoxLayout;
    display->addWidget(m_content);
    display->addWidget(m_icon);
    form->addRow(tr("Display:"), display);
    // The range must be set before the value: a spin box starts at 0 to 99 and would cut a scale
    // of 150 down to 99.
    m_scale->setRange(kMinScale, kMaxScale);
    m_scale->setSuffix(QStringLiteral(" %"));
    form->addRow(tr("&Scale:"), m_scale);
    // The update box is created for links alone; for an embedded object m_update stays null, which
    // apply checks.
    if (o && o->linked) {
        auto* source = new QLabel(o->source);
        source->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(tr("Source:"), source);
        m_update = new QComboBox;
        m_update->addItems({tr("Automatic"), tr("Manual")});
        // Index 0 is automatic and 1 manual, in the order the items were added; apply reads the
        // index back by the same order.
        m_update->setCurrentIndex(o->update == LinkUpdate::Automatic ? 0 : 1);
        form->addRow(tr("&Update:"), m_update);
    }
    if (o) {
        m_name->setText(o->name);
        m_size->setText(sizeText(*o));
        (o->display == Display::Content ? m_content : m_icon)->setChecked(true);
        // Only a picture has content to show; a link not yet read shows what was saved.
        m_content->setEnabled(o->isPicture() || o->display == Display::Content);
        m_scale->setValue(o->scale);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertiesDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void PropertiesDialog::apply()
{
    Object* o = m_table.object(m_id);
    if (!o) return;
    const QString name = m_name->text().trimmed();
    const Display display = m_icon->isChecked() ? Display::Icon : Display::Content;
    // With no update box this yields Automatic, which does no harm because the mode is stored for
    // links only.
    const LinkUpdate update =
        m_update && m_update->currentIndex() == 1 ? LinkUpdate::Manual : LinkUpdate::Automatic;
    // A new name or display asks for a redraw; a change of scale or update mode alone is reported
    // with redraw false. A blank name counts as no change, so the old name stays.
    const bool redraw = (!name.isEmpty() && name != o->name) || display != o->display;
    if (!redraw && m_scale->value() == o->scale && (!o->linked || update == o->update)) return;
    if (!name.isEmpty()) o->name = name;
    o->display = display;
    o->scale = m_scale->value();
    if (o->linked) o->update = update;
    if (redraw && o->linked && o->data.isEmpty()) {
        // A link not read since it was opened: draw from what is known instead of keeping the
        // saved picture, which shows the other display.
        o->presentation = QImage();
    }
    m_table.changed(m_id, redraw);
}

void PropertiesDialog::accept()
{
    apply();
    QDialog::accept();
}

}  // namespace objects
