// The modeless Find dialog: text, match whole word, match case, direction up or down.
#pragma once

#include <QDialog>

#include "richedit/textsearch.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace richedit {

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);

    void setRequest(const FindRequest& request);
    FindRequest request() const;

    QLineEdit* findWhat() const { return m_findWhat; }
    QPushButton* findNextButton() const { return m_findNext; }

signals:
    void findNext(const richedit::FindRequest& request);

private:
    QLineEdit* m_findWhat;
    QCheckBox* m_wholeWord;
    QCheckBox* m_matchCase;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QPushButton* m_findNext;
};

}  // namespace richedit
