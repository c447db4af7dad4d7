// What the rich-text editor's text does beyond Qt's text control: the formatting keys, its
// context menu with the formatting dialogs, and links that look and act like links. It watches
// its RichTextEdit (and the edit's viewport) through an event filter; the edit owns it.
//
// The menu has seams for what other parts put into it: top sections (spelling suggestions for
// the word under the pointer) go above the editing commands, object sections (an object's
// verbs and Properties) below the formatting dialogs. Each is called with the menu and a cursor
// at the click (for the Menu key, at the caret) every time the menu opens. A read-only text
// takes no formatting keys, and its menu's editing and formatting entries are disabled.
#pragma once

#include <functional>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

class QMenu;

namespace richedit {

class RichTextEdit;

class TextControls : public QObject {
    Q_OBJECT
public:
    using MenuSection = std::function<void(QMenu& menu, const QTextCursor& atClick)>;
    // Yes/No to a question; the default is a modal box.
    using Question = std::function<bool(const QString& text)>;
    // Opens an address on the desktop (QDesktopServices::openUrl by default); false with a
    // reason in `error` when it cannot.
    using Launcher = std::function<bool(const QUrl& url, QString* error)>;
    // Whether a local file may be opened, with the reason when not (the objects' allowlist).
    using FileCheck = std::function<bool(const QString& path, QString* why)>;

    explicit TextControls(RichTextEdit* edit);

    void addTopSection(MenuSection section) { m_top.append(std::move(section)); }
    void addObjectSection(MenuSection section) { m_objects.append(std::move(section)); }

    // The context menu for a cursor at `at`; the caller owns it. Its actions carry status tips.
    QMenu* createMenu(const QTextCursor& at, QWidget* parent = nullptr);
    void showMenu(const QPoint& globalPos, const QTextCursor& at);

    // The dialogs of the menu, on the selection.
    void fontDialog();
    void paragraphDialog();
    void tabsDialog();
    void listDialog();
    void dateTimeDialog();
    void linkDialog();

    // Links: Ctrl+click follows one. `http:`, `https:` and `mailto:` addresses, and `file:`
    // ones that pass the file check, open after one question naming the address; any other
    // scheme is refused with a message naming it. False when nothing was opened.
    bool followLink(const QString& href);
    void setQuestion(Question question) { m_question = std::move(question); }
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    void setFileCheck(FileCheck check) { m_fileCheck = std::move(check); }

    // Extra selections (QTextEdit::setExtraSelections) by owner, so that link styling and,
    // say, spelling marks do not replace each other's.
    void setExtraSelections(const QString& owner, const QList<QTextEdit::ExtraSelection>& list);

    // Drops the extra selections and link styling of the edit's document before the edit lets
    // go of it (they hold cursors into it, which the edit would measure in the next one).
    void leaveDocument();

    // The TextControls of an edit.
    static TextControls* of(const QTextEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPress(QKeyEvent* event);
    bool viewportEvent(QEvent* event);
    void styleLinks(int from, int removed, int added);
    QWidget* dialogParent() const;

    RichTextEdit* m_edit;
    QWidget* m_viewport;
    QList<MenuSection> m_top, m_objects;
    Question m_question;
    Launcher m_launcher;
    FileCheck m_fileCheck;
    QMap<QString, QList<QTextEdit::ExtraSelection>> m_extraSelections;
    QList<QTextEdit::ExtraSelection> m_links;
    QPointer<QTextDocument> m_styledDocument;
};

}  // namespace richedit
