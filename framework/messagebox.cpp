/*
 * Fills in the caption and owner of a requested box, then hands the whole message to the installed
 * presenter or, when none is set, to the Qt one. The Qt path falls back to standard error when
 * there is no application object or no visible platform. Both built-in paths answer with the same
 * IDOK, IDCANCEL, IDYES and IDNO ids, so callers need not know which one ran. The presenter is one
 * static slot shared by the whole process.
 */
#include "framework/messagebox.h"

#include <cstdio>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include "framework/application.h"
#include "framework/mdiframe.h"
#include "res/resources.h"

namespace fw {
namespace {

// Returned by reference, so that setMessagePresenter() replaces the very object messageBox()
// calls.
MessagePresenter& presenter()
{
    static MessagePresenter current;
    return current;
}

// Just these two platform names count as screenless; under another one, such as xcb or wayland, a
// real box opens.
bool hasScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Where nobody can see a box (offscreen, minimal), waiting for a click would hang: the text goes
// to standard error and the box gives the answer that changes nothing.
int presentWithoutScreen(const Message& m)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(m.caption), qUtf8Printable(m.text));
    // A YesNo box has no Cancel, so its harmless answer is IDNO.
    switch (m.buttons) {
    case MessageButtons::Ok: return IDOK;
    case MessageButtons::OkCancel: return IDCANCEL;
    case MessageButtons::YesNo: return IDNO;
    case MessageButtons::YesNoCancel: return IDCANCEL;
    }
    return IDCANCEL;
}

int presentWithQt(const Message& m)
{
    // qApp is tested first: no widget can be built without an application object.
    if (!qApp || !hasScreen()) return presentWithoutScreen(m);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (m.icon) {
    case MessageIcon::None: break;
    case MessageIcon::Information: icon = QMessageBox::Information; break;
    case MessageIcon::Question: icon = QMessageBox::Question; break;
    case MessageIcon::Warning: icon = QMessageBox::Warning; break;
    case MessageIcon::Error: icon = QMessageBox::Critical; break;
    }
    QMessageBox box(icon, m.caption, m.text, QMessageBox::NoButton, m.owner);
    switch (m.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    // Comes after the buttons are added, since Qt takes a default only from among the box's own
    // buttons. 0 and IDOK leave the default chosen above.
    switch (m.defaultButton) {
    case IDYES: box.setDefaultButton(QMessageBox::Yes); break;
    case IDNO: box.setDefaultButton(QMessageBox::No); break;
    case IDCANCEL: box.setDefaultButton(QMessageBox::Cancel); break;
    default: break;
    }
    const QMessageBox::StandardButton order[] = {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No,
                                                 QMessageBox::Cancel};
    // Counts only the buttons this box has. With OkCancel and two texts, Ok takes index 0, Yes and
    // No are skipped, and Cancel takes index 1.
    int label = 0;
    for (QMessageBox::StandardButton which : order) {
        QAbstractButton* button = box.button(which);
        if (!button) continue;
        if (label < m.buttonTexts.size() && !m.buttonTexts[label].isEmpty())
            button->setText(m.buttonTexts[label]);
        ++label;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

// With an Application its name is used even when empty; the string table, then the literal, serve
// only without one.
QString caption()
{
    if (Application* app = Application::instance()) return app->appName();
    const QString name = res::string(AFX_IDS_APP_TITLE);
    return name.isEmpty() ? QStringLiteral("qn") : name;
}

QWidget* owner()
{
    Application* app = Application::instance();
    MainFrame* main = app ? app->mainWindow() : nullptr;
    return main && main->isVisible() ? main : nullptr;
}

}  // namespace

MessagePresenter setMessagePresenter(MessagePresenter p)
{
    // Taken out before the new one goes in, so the caller can pass it back later to undo the
    // change.
    MessagePresenter previous = std::move(presenter());
    presenter() = std::move(p);
    return previous;
}

int messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
               const QStringList& buttonTexts, int defaultButton)
{
    const Message m{caption(), text, buttons, icon, owner(), buttonTexts, defaultButton};
    // An installed presenter is asked even offscreen; the screen test belongs to the default path.
    return presenter() ? presenter()(m) : presentWithQt(m);
}

int messageBox(int stringId, MessageButtons buttons, MessageIcon icon)
{
    QString text = res::string(stringId);
    // Only a null string counts as missing; the box then names the id instead of coming up blank.
    if (text.isNull())
        text = QCoreApplication::translate("fw", "(message %1 is missing from the string table)")
                   .arg(stringId);
    return messageBox(text, buttons, icon);
}

}  // namespace fw
