// Insert Date and Time: today's date and the time in the locale's forms; the chosen one goes
// in at the caret, in place of the selection.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QStringList>

class QListWidget;

namespace richedit {

class RichTextEdit;

class DateTimeDialog : public QDialog {
    Q_OBJECT
public:
    explicit DateTimeDialog(const QDateTime& now, QWidget* parent = nullptr);

    // The forms of `now` the dialog lists: the locale's short and long date, ISO 8601, the
    // locale's short and long time, and the short date with the short time.
    static QStringList forms(const QDateTime& now);
    QListWidget* list() const { return m_list; }
    QString chosen() const;
    void apply(RichTextEdit& edit) const;

private:
    QListWidget* m_list;
};

}  // namespace richedit
