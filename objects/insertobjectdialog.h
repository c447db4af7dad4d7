// Insert Object: "Create New" (a picture of a chosen size, a text note, a qn document) or
// "Create from File", embedded or linked, shown as content or as an icon.
#pragma once

#include <optional>

#include <QDialog>

#include "objects/object.h"

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace objects {

class InsertObjectDialog : public QDialog {
    Q_OBJECT
public:
    explicit InsertObjectDialog(QWidget* parent = nullptr);

    // The object the choices make; null with a reason naming what is wrong.
    std::optional<Object> makeObject(QString* error = nullptr) const;
    // After the dialog was accepted: the object made, and whether it was made new (then the
    // caller opens it for editing at once).
    const std::optional<Object>& object() const { return m_object; }
    bool createsNew() const;

    void accept() override;  // keeps the dialog open, with a message, while the choice fails

    QRadioButton* createNewButton() const { return m_createNew; }
    QRadioButton* fromFileButton() const { return m_fromFile; }
    QListWidget* typeList() const { return m_types; }
    QSpinBox* widthBox() const { return m_width; }
    QSpinBox* heightBox() const { return m_height; }
    QLineEdit* fileEdit() const { return m_file; }
    QCheckBox* linkBox() const { return m_link; }
    QCheckBox* iconBox() const { return m_icon; }

private:
    void buildNewPage();
    QPushButton* buildFilePage();
    void layOut(QDialogButtonBox* buttons);
    void browse();
    void updateState();

    QRadioButton* m_createNew;
    QRadioButton* m_fromFile;
    QListWidget* m_types;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QLineEdit* m_file;
    QCheckBox* m_link;
    QCheckBox* m_icon;
    QWidget* m_newPage;
    QWidget* m_filePage;
    std::optional<Object> m_object;
};

}  // namespace objects
