// The rich-text editing widget: editing with undo, the clipboard carrying rich text to and from
// other programs, Paste Special, Find and Replace, whole-text access for the byte-filter
// commands, and printing with margins in twips.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include "print/printdocument.h"
#include "richedit/pasteoption.h"
#include "richedit/textsearch.h"
#include "rtf/rtf.h"

class QPrinter;

namespace richedit {

class FindDialog;
class LongLineView;
class LongLineWrap;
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
    const FindRequest& lastFind() const { return m_lastFind; }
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
    // True while the document is drawn by the edit (see LongLineWrap).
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
    bool eventFilter(QObject* watched, QEvent* event) override;
    using QTextEdit::inputMethodQuery;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void doSetTextCursor(const QTextCursor& cursor) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void followDocument();
    void onDrawnChanged();
    void refreshDrawn();
    QPoint viewOffset() const;
    void paintCellGrid(const QRect& rect);
    void paintLeaders(const QRect& rect);
    bool drawnKey(QKeyEvent* event);
    bool drawnTyping(QKeyEvent* event);
    void undoStep(bool undo);
    void revealCursor();
    void startMoveToEnd(bool keepAnchor);
    void layOutTowardsEnd();
    void cancelMoveToEnd();
    // Runs Qt's own handling of something on a drawn document with Qt's control holding the
    // edit's cursor, and takes the cursor back from it after.
    void withControlCursor(const std::function<void()>& handle);
    void setCursorAfterEdit(const QTextCursor& cursor);
    QWidget* messageParent();
    void notFound(const FindRequest& request);

    LongLineWrap* m_wrap;
    std::unique_ptr<LongLineView> m_longLines;
    QObject* m_control = nullptr;  // Qt's text control inside the edit
    QTextCursor m_drawnCursor;     // the edit's cursor while the document is drawn
    bool m_inserting = false;      // between the pieces of a long text going in
    // Where the last text typed into a drawn document ended, and the document's revision then:
    // typing on from there joins the same undo step, as Qt's own typing does.
    int m_typedEnd = -1, m_typedRevision = -1;
    // Ctrl+End in a long text that Qt has not laid out to the end: the layout goes on a slice
    // per event-loop turn, and keys pressed meanwhile wait for the cursor to get there.
    struct MoveToEnd {
        bool keepAnchor = false;
        int laidOutTo = 0;
        std::vector<std::unique_ptr<QKeyEvent>> heldKeys;
    };
    std::optional<MoveToEnd> m_moveToEnd;
    QTimer m_layoutSlice;
    QMetaObject::Connection m_contentsConnection, m_sizeConnection;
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
