// Keeps a text edit quick on documents that hold a very long unbroken run of characters, such
// as compressed text (one line of hexadecimal digits). Wrapping at word boundaries costs time
// that grows with the square of a word's length, so while such a run is in the document the
// edit wraps anywhere. Ordinary text wraps at word boundaries.
//
// A paragraph of millions of such characters Qt cannot lay out at all in reasonable time and
// memory (one of 4.8 MB took minutes), nor one of millions of ordinary words. A document of no
// more than longtext::kMaxDrawnBlocks paragraphs, one of them that long, is drawn: its paragraphs
// are hidden from Qt's layout and the edit draws them itself in rows of equal cells
// (LongLineView). The text stays as it is. The sizes are in longtext.h.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>

class QTextDocument;
class QTextEdit;

namespace richedit {

class LongLineWrap : public QObject {
    Q_OBJECT
public:
    explicit LongLineWrap(QTextEdit* edit);

    // Whether `text` holds a run of longtext::kLongRun characters without a break.
    static bool hasLongRun(QStringView text);
    static bool documentHasLongRun(const QTextDocument& doc);
    static bool isDrawn(const QTextDocument& doc);
    // Characters `from` to `from + count` of `doc`, read without a cursor: placing a cursor has
    // Qt analyse the paragraph's whole text for its layout.
    static QString textAt(const QTextDocument& doc, int from, int count);

    // Has `doc` wrap anywhere before it receives `incoming`, when that holds a long run, so that
    // the text is laid out once; edits that show the document follow when they see the change.
    // (It never switches back beforehand: that would lay out the old text at word boundaries.)
    static void prepareDocument(QTextDocument& doc, QStringView incoming);

    // Hides `next` from Qt's layout before the edit shows it, if it is to be drawn
    // (QTextEdit::setDocument lays the document out at once).
    void prepareForDocument(QTextDocument& next);
    // Follows the edit's current document; call after QTextEdit::setDocument.
    void attach();
    // Chooses the wrap mode for the document plus `incoming`, before `incoming` is inserted:
    // the text is then laid out once, in the right mode.
    void prepareFor(QStringView incoming);
    bool wrapsAnywhere() const { return m_anywhere; }
    bool drawn() const { return m_drawn; }

signals:
    void drawnChanged(bool drawn);

private:
    void onContentsChange(int position, int removed, int added);
    void apply(bool anywhere);
    // Hides or shows the paragraphs of `doc` from Qt's layout: hidden while it is drawn.
    static void setHidden(QTextDocument& doc, bool hidden);
    void updateDrawn();

    QTextEdit* m_edit;
    QPointer<QTextDocument> m_doc;
    bool m_anywhere = false;
    bool m_drawn = false;
};

}  // namespace richedit
