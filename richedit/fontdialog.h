// Font: family, style, size, colour, underline, strikethrough, sub- and superscript and small
// capitals of the selection (or of what is typed next), with a preview. It opens showing the
// selection's format; a value that differs across the selection shows as mixed (an empty field,
// a half-checked box) and is left as it is unless the user sets it.
#pragma once

#include <QDialog>
#include <QTextCharFormat>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;

namespace richedit {

class RichTextEdit;

// The underlines the dialog offers beyond Qt's own styles: RTF's double and word underline
// are kept as this property of the format (Qt draws both as a single line).
enum class Underline : int { None, Single, Double, Dotted, Words };

class FontDialog : public QDialog {
    Q_OBJECT
public:
    FontDialog(RichTextEdit& edit, QWidget* parent = nullptr);

    // What the dialog sets: only the values that are not mixed, or that the user set.
    QTextCharFormat chosenFormat() const;
    void apply(RichTextEdit& edit) const;

    QFontComboBox* family() const { return m_family; }
    QComboBox* style() const { return m_style; }  // Regular, Italic, Bold, Bold Italic
    QComboBox* size() const { return m_size; }
    QComboBox* colour() const { return m_colour; }        // Automatic, then named colours
    QComboBox* underline() const { return m_underline; }  // as Underline
    QComboBox* position() const { return m_position; }    // normal, subscript, superscript
    QCheckBox* strikeOut() const { return m_strike; }
    QCheckBox* smallCaps() const { return m_smallCaps; }
    QLabel* error() const { return m_error; }  // why OK did not close the dialog

    // Refuses a size that is no number of points from 1 to 1638, saying so in the dialog.
    void accept() override;

private:
    void showFormat(const QList<QTextCharFormat>& formats);
    void updatePreview();

    QFontComboBox* m_family;
    QComboBox* m_style;
    QComboBox* m_size;
    QComboBox* m_colour;
    QComboBox* m_underline;
    QComboBox* m_position;
    QCheckBox* m_strike;
    QCheckBox* m_smallCaps;
    QLabel* m_preview;
    QLabel* m_error;
    double m_documentSize;
};

// The underline of a format, as the dialog names it.
Underline underlineOf(const QTextCharFormat& f);
void setUnderline(QTextCharFormat& f, Underline underline);

}  // namespace richedit
