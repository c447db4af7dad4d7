// Paragraph: alignment, left, right and first-line indents (a negative first line hangs),
// space before and after, and line spacing (single, 1.5 lines, double, at least, exactly,
// multiple) of the paragraphs the selection touches. Indents are in the locale's unit
// (centimetres, or inches where the locale measures in them), spacing in points. It opens
// showing the first paragraph; only the values the user changes are set on all of them.
#pragma once

#include <QDialog>
#include <QTextBlockFormat>
#include <QTextCursor>

class QComboBox;
class QDoubleSpinBox;

namespace richedit {

class ParagraphDialog : public QDialog {
    Q_OBJECT
public:
    enum Spacing { Single, OneAndAHalf, Double, AtLeast, Exactly, Multiple };

    explicit ParagraphDialog(const QTextCursor& cursor, QWidget* parent = nullptr);

    bool usesCentimetres() const { return m_metric; }
    // The changed values, as a format to merge into each paragraph.
    QTextBlockFormat chosenFormat() const;
    void apply(QTextCursor cursor) const;

    QComboBox* alignment() const { return m_alignment; }  // left, centre, right, justify
    QDoubleSpinBox* left() const { return m_left; }
    QDoubleSpinBox* right() const { return m_right; }
    QDoubleSpinBox* firstLine() const { return m_first; }
    QDoubleSpinBox* before() const { return m_before; }  // points
    QDoubleSpinBox* after() const { return m_after; }
    QComboBox* spacing() const { return m_spacing; }       // as Spacing
    QDoubleSpinBox* spacingValue() const { return m_at; }  // points, or lines for Multiple

private:
    double toPixels(double value) const;  // the unit's value in layout pixels
    double fromPixels(double pixels) const;
    void spacingChanged();

    bool m_metric;
    QComboBox* m_alignment;
    QDoubleSpinBox *m_left, *m_right, *m_first, *m_before, *m_after, *m_at;
    QComboBox* m_spacing;
    struct Shown {
        int alignment;
        double left, right, first, before, after;
        int spacing;
        double at;
    };
    Shown shownValues() const;
    Shown m_opened;  // what the dialog opened with
};

}  // namespace richedit
