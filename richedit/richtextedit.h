// The rich-text editing widget: editing with undo, the clipboard carrying rich text to and from
// other programs, Paste Special, Find and Replace, whole-text access for the byte-filter
// commands, and printing with margins in twips. Long texts, and a document with a paragraph too
// long for Qt's layout, which the edit draws itself, are edited through a LongLineEditor.
#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QTextEdit>

#include "print/printdocument.h"
#include "richedit/pasteoption.h"
#include "richedit/textsearch.h"
#include "rtf/rtf.h"

class QPrinter;

namespace richedit {

class FindDialog;
class LongLineEditor;
class ReplaceDialog;

class RichTextEdit : public QTextEdit {
    Q_OBJECT
public:
    // Shows a message to the user; the default is a modal box with an OK button.
    using MessageHandler = std::function<void(const QString& text)>;
    // Adds entries to Paste Special's list for the given clipboard content.
    using PasteOptionProvider = std::function<void(const QMimeData&, QList<PasteOption>&)>;

    explicit RichTextEdit(QWidget* parent = nullptr);

    // Puts the cursor at the bookmark `name` (a HYPERLINK \l target) and shows it; false when
    // the document has no such bookmark. Ctrl+click on a link to a bookmark does this.
    bool goToBookmark(const QString& name);
    ~RichTextEdit() override;

    // Hides QTextEdit::setDocument so that the edit follows the new document; views that share
    // one document each call it.
    void setDocument(QTextDocument* document);

    // Whole-text access for the byte-filter commands.
    // Hides QTextEdit::selectAll: on a long document the selection ends where the document
    // starts, and Qt's layout is not made to reach the end first.
    void selectAll();
    QByteArray selectedTextUtf8() const;
    // Replaces the selection with the text in `utf8` as one undo step: "\r\n", "\r" and "\n"
    // end paragraphs, invalid UTF-8 becomes U+FFFD, the text stops at the first zero byte. The
    // cursor ends after the new text, or before it when that is too long for Qt to lay out at
    // once and is not drawn: the layout then goes on while the window responds.
    void replaceSelectionUtf8(QByteArrayView utf8);
    // Hide QTextEdit's: in a drawn document the cursor stays where the change moved it, rather
    // than have Qt place it, which analyses the whole paragraph; a long text that comes back in
    // place of a drawn line is laid out as Qt lays out a loaded one, with the cursor at the
    // start of the change.
    void undo();
    void redo();

    // Hide QTextEdit's. While the document is drawn the edit keeps the cursor itself: Qt's
    // control measures its cursor whenever it is set, which after each change of a drawn
    // paragraph has Qt analyse all of it (a second for 100 million characters). Qt's control
    // is given the cursor only for what it does itself (keys the edit leaves to it, the
    // context menu, input methods).
    QTextCursor textCursor() const;
    void copy();
    void cut();

    void setMessageHandler(MessageHandler handler);
    void showMessage(const QString& text);

    // Find and Replace. find() selects the next occurrence or says that there is none.
    void showFindDialog();
    void showReplaceDialog();
    bool find(const FindRequest& request);
    bool findNext();  // repeats the last search; opens Find when there was none
    bool replace(const FindRequest& request, const QString& replacement);
    int replaceAll(const FindRequest& request, const QString& replacement);
    FindDialog* findDialog() const;
    ReplaceDialog* replaceDialog() const;

    // Paste Special: the ways in which `data` can be pasted, the built-in ones (rich text,
    // HTML, a picture, unformatted text, as far as the data holds them) first.
    void addPasteOptionProvider(PasteOptionProvider provider);
    QList<PasteOption> pasteOptions(const QMimeData& data) const;
    bool pasteAs(const PasteOption& option, const QMimeData& data);
    void pasteSpecial();  // the dialog, on the clipboard's content

    // What the clipboard's and drag and drop's RTF reads and writes beyond the codec's own
    // (the document's embedded objects), so that copying and pasting keeps them.
    void setRtfOptions(rtf::ReadOptions read, rtf::WriteOptions write);

    // Printing on a given printer (the framework's view owns the dialogs); a failure is shown
    // as a message.
    print::TwipsMargins printMargins() const { return m_printMargins; }
    void setPrintMargins(const print::TwipsMargins& margins) { m_printMargins = margins; }
    bool printTo(QPrinter& printer);

    bool wrapsAnywhere() const;
    // True while the document is drawn by the edit (see LongLineEditor).
    bool drawsLongLines() const;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    using QTextEdit::inputMethodQuery;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void doSetTextCursor(const QTextCursor& cursor) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Reaches the widget's own handling of what it does not take over.
    friend class LongLineEditor;

    QPoint viewOffset() const;
    void paintCellGrid(const QRect& rect);
    void paintLeaders(const QRect& rect);
    void revealCursor();
    QWidget* messageParent();
    void notFound(const FindRequest& request);

    LongLineEditor* m_longText;  // a child of the edit, deleted first
    MessageHandler m_messageHandler;
    FindRequest m_lastFind;
    QString m_lastReplacement;
    QPointer<FindDialog> m_findDialog;
    QPointer<ReplaceDialog> m_replaceDialog;
    QList<PasteOptionProvider> m_pasteProviders;
    rtf::ReadOptions m_rtfRead;
    rtf::WriteOptions m_rtfWrite;
    print::TwipsMargins m_printMargins{print::kTwipsPerInch, print::kTwipsPerInch,
                                       print::kTwipsPerInch, print::kTwipsPerInch};
};

}  // namespace richedit
