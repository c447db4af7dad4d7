// Bullets and Numbering: makes the paragraphs the selection touches a list (bullet, 1., a., A.,
// i., I.) at a level, with the number it starts from, or takes them out of their list.
#pragma once

#include <QDialog>
#include <QTextCursor>
#include <QTextListFormat>

class QComboBox;
class QSpinBox;

namespace richedit {

class ListDialog : public QDialog {
    Q_OBJECT
public:
    explicit ListDialog(const QTextCursor& cursor, QWidget* parent = nullptr);

    // The styles in the order the dialog offers them, ListStyleUndefined first for none.
    static const QList<QTextListFormat::Style>& styles();
    void apply(QTextCursor cursor) const;

    QComboBox* style() const { return m_style; }
    QSpinBox* start() const { return m_start; }
    QSpinBox* level() const { return m_level; }  // from 1

private:
    QComboBox* m_style;
    QSpinBox* m_start;
    QSpinBox* m_level;
};

}  // namespace richedit
