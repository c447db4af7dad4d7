// The modeless Replace dialog: find what, replace with, match whole word, match case; Find
// Next, Replace and Replace All search forward.
#pragma once

#include <QDialog>

#include "richedit/textsearch.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace richedit {

class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget* parent = nullptr);

    // Overwrites both texts and both check boxes; the action buttons follow request.text, so an
    // empty one leaves them disabled.
    void setRequest(const FindRequest& request, const QString& replacement);
    FindRequest request() const;
    QString replacement() const;

    QLineEdit* findWhat() const { return m_findWhat; }
    QLineEdit* replaceWith() const { return m_replaceWith; }
    QPushButton* findNextButton() const { return m_findNext; }
    QPushButton* replaceButton() const { return m_replace; }

signals:
    // The parameter types carry their namespace because moc records them as spelled, and
    // string-based connections compare that spelling. None of these signals brings a result back
    // to the dialog.
    void findNext(const richedit::FindRequest& request);
    void replace(const richedit::FindRequest& request, const QString& replacement);
    void replaceAll(const richedit::FindRequest& request, const QString& replacement);

private:
    QLineEdit* m_findWhat;
    QLineEdit* m_replaceWith;
    QCheckBox* m_wholeWord;
    QCheckBox* m_matchCase;
    QPushButton* m_findNext;
    QPushButton* m_replace;
    QPushButton* m_replaceAll;
};

}  // namespace richedit
