// Link: the text and address of a link at the selection. Opened on a link (the caret in it),
// it edits that link, and Remove Link makes its text plain text again.
#pragma once

#include <QDialog>
#include <QTextCursor>

class QLabel;
class QLineEdit;
class QPushButton;

namespace richedit {

class RichTextEdit;

// The whole link around the cursor (its selection, or its position), selected; a null cursor
// when there is none.
QTextCursor linkAt(const QTextCursor& cursor);
// Makes `text` a link to `address` at the selection (the selection's text replaced when it
// differs), underlined in `colour`: one undo step.
void setLink(RichTextEdit& edit, const QString& text, const QString& address, const QColor& colour);
// Takes the link under the caret away, with the look the link gave its text.
bool removeLink(RichTextEdit& edit);

class LinkDialog : public QDialog {
    Q_OBJECT
public:
    enum { Removed = 2 };  // exec()'s result after Remove Link

    explicit LinkDialog(const QTextCursor& cursor, QWidget* parent = nullptr);
    void apply(RichTextEdit& edit) const;

    QLineEdit* text() const { return m_text; }
    QLineEdit* address() const { return m_address; }
    QPushButton* removeButton() const { return m_remove; }
    QLabel* error() const { return m_error; }  // why OK did not close the dialog

    // Refuses an address that is no URL, saying so in the dialog.
    void accept() override;

private:
    QLineEdit* m_text;
    QLineEdit* m_address;
    QPushButton* m_remove;
    QPushButton* m_ok;
    QLabel* m_error;
};

}  // namespace richedit
