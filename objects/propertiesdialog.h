// Object Properties: type, name and size; display as content or as an icon; scale; and, for a
// link, its source and update mode.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace objects {

class ObjectTable;

class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    PropertiesDialog(ObjectTable& table, int id, QWidget* parent = nullptr);

    // Puts the choices into the object (the document is modified when anything changed).
    void apply();
    void accept() override;  // apply, then close

    QLineEdit* nameEdit() const { return m_name; }
    QRadioButton* iconButton() const { return m_icon; }
    QSpinBox* scaleBox() const { return m_scale; }
    QComboBox* updateBox() const { return m_update; }

private:
    ObjectTable& m_table;
    int m_id;
    QLineEdit* m_name;
    QLabel* m_size;
    QRadioButton* m_content;
    QRadioButton* m_icon;
    QSpinBox* m_scale;
    QComboBox* m_update = nullptr;
};

}  // namespace objects
