// The Paste Special dialog: lists the ways in which the clipboard's content can be pasted and
// lets the user pick one.
#pragma once

#include <QDialog>
#include <QList>

#include "richedit/pasteoption.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace richedit {

class PasteSpecialDialog : public QDialog {
    Q_OBJECT
public:
    PasteSpecialDialog(const QList<PasteOption>& options, QWidget* parent = nullptr);

    // The option chosen, or -1.
    int chosen() const;

private:
    void showDescription();

    QList<PasteOption> m_options;
    QListWidget* m_list;
    QLabel* m_description;
    QPushButton* m_paste;
};

}  // namespace richedit
