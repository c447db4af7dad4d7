// Tabs: the tab stops of the paragraphs the selection touches, each with its position (from
// the left edge of the text, in the locale's unit), alignment (left, centre, right, decimal)
// and leader, and the document's default stop interval. It opens with the first paragraph's
// stops; OK gives every paragraph of the selection the list it shows.
#pragma once

#include <QDialog>
#include <QList>
#include <QTextCursor>
#include <QTextOption>

#include <utility>

class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;

namespace richedit {

struct TabStop {
    double twips;  // from the left edge of the text column
    QTextOption::TabType type = QTextOption::LeftTab;
    int leader = 0;  // 0 none, 1 dots, 2 hyphens, 3 underline, 4 thick line, 5 equal signs
    bool operator==(const TabStop&) const = default;
};

// The stops that a paragraph's file or user set (not those the reader made for it), from the
// margin; `listIndent` is the paragraph's rtf::listIndent, for one of a made list.
QList<TabStop> tabStops(const QTextBlockFormat& f, double listIndent = 0);
// Gives every paragraph of the selection `stops`, and the document `defaultTwips` as its
// default interval, as one undo step.
void setTabStops(QTextCursor cursor, const QList<TabStop>& stops, double defaultTwips);

class TabsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TabsDialog(const QTextCursor& cursor, QWidget* parent = nullptr);

    const QList<TabStop>& stops() const { return m_stops; }
    void apply(QTextCursor cursor) const;

    QDoubleSpinBox* position() const { return m_position; }
    QComboBox* alignment() const { return m_alignment; }  // left, centre, right, decimal
    QComboBox* leader() const { return m_leader; }
    QDoubleSpinBox* defaultInterval() const { return m_default; }
    QListWidget* list() const { return m_list; }
    // Set puts the stop the fields describe in the list (replacing one at the same place);
    // Clear takes the selected stop (or the one at the position) out; Clear All empties it.
    void setStop();
    void clearStop();
    void clearAll();

private:
    double unitTwips() const;
    void refresh();

    bool m_metric;
    QList<TabStop> m_stops;
    QListWidget* m_list;
    QDoubleSpinBox* m_position;
    QComboBox* m_alignment;
    QComboBox* m_leader;
    QDoubleSpinBox* m_default;
    std::pair<double, double> m_openedDefault;  // as shown, and in twips
};

}  // namespace richedit
