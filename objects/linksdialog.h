// Links: each linked object of the document with its source, type and update mode, and the
// buttons Update Now, Open Source, Change Source and Break Link.
#pragma once

#include <functional>

#include <QDialog>

class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace objects {

class ObjectTable;

class LinksDialog : public QDialog {
    Q_OBJECT
public:
    // Asks for a new source; an empty result cancels. QFileDialog by default; tests replace it.
    using SourceChooser = std::function<QString(QWidget* parent, const QString& current)>;

    explicit LinksDialog(ObjectTable& table, QWidget* parent = nullptr);
    void setSourceChooser(SourceChooser chooser) { m_chooser = std::move(chooser); }

    // The buttons' work on the selected link; failures are told through the message box.
    void updateNow();
    void openSource();
    void changeSource();
    void breakLink();
    void setAutomatic(bool automatic);

    QTreeWidget* list() const { return m_list; }
    int selectedId() const;
    void selectId(int id);

private:
    void fill();
    void updateButtons();
    bool report(bool ok, const QString& error);

    ObjectTable& m_table;
    SourceChooser m_chooser;
    QTreeWidget* m_list;
    QRadioButton* m_automatic;
    QRadioButton* m_manual;
    QPushButton* m_update;
    QPushButton* m_open;
    QPushButton* m_change;
    QPushButton* m_break;
};

}  // namespace objects
