// Modal message boxes captioned with the application's name. Every box goes through one
// presenter, which tests replace to read what would have been shown and to answer it.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "res/resource.h"

class QWidget;

namespace fw {

// The buttons' ids live with IDOK and IDCANCEL in res/resource.h; fw:: names them too.
using ::IDNO;
using ::IDYES;

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Question, Warning, Error };

struct Message {
    QString caption;  // the application's name
    QString text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    QWidget* owner = nullptr;  // the main window when it is shown, else none
    // Labels in place of the buttons' standard ones, in the buttons' order (Yes, No, Cancel);
    // an empty or missing label keeps the standard one.
    QStringList buttonTexts;
    int defaultButton = 0;  // what Enter presses (IDYES, IDNO, ...); 0: the first button
};

// Returns the id of the button that closed the box: IDOK, IDCANCEL, IDYES or IDNO.
using MessagePresenter = std::function<int(const Message&)>;

// Installs a presenter and returns the one it replaces; an empty one restores the default
// (a QMessageBox, or a line on standard error where there is no screen to show it on).
MessagePresenter setMessagePresenter(MessagePresenter presenter);

int messageBox(const QString& text, MessageButtons buttons = MessageButtons::Ok,
               MessageIcon icon = MessageIcon::None, const QStringList& buttonTexts = {},
               int defaultButton = 0);
// The text of string `stringId`.
int messageBox(int stringId, MessageButtons buttons = MessageButtons::Ok,
               MessageIcon icon = MessageIcon::None);

}  // namespace fw
