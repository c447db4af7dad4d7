/*
 * Makes one child widget for each template control, in template order, and appends its id and
 * pointer to `controls`. The font set on the host also gives the base units that scale every
 * position and the returned size. A label with a mnemonic waits in `pendingBuddy` until a later
 * control can take the focus. The host owns the widgets as their Qt parent; the list only points
 * at them.
 */
#include "framework/dialogbuilder.h"

#include <QLabel>
#include <QPushButton>

#include "framework/barstyles.h"
#include "framework/dialogunits.h"
#include "res/resources.h"

namespace fw {
namespace {
namespace st = res::style;

// Win32 statics take '&' as a mnemonic that gives focus to the next control; Qt shows a
// mnemonic on a label only when it has a buddy, so the buddy is set once the next control exists.
QWidget* makeStatic(const res::DialogControl& c, QWidget* host, bool& wantsBuddy)
{
    auto* label = new QLabel(host);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(QString::fromUtf8(c.text));
    wantsBuddy =
        !(c.style & st::SS_NOPREFIX) && QString::fromUtf8(c.text).contains(QLatin1Char('&'));
    if (c.style & st::SS_NOPREFIX) label->setProperty("fw.noPrefix", true);
    return label;
}

QWidget* makeIcon(const res::DialogControl& c, QWidget* host)
{
    auto* label = new QLabel(host);
    // An icon control takes the icon's own size, whatever the template says.
    const QIcon icon = res::icon(c.iconId);
    const QPixmap pixmap = icon.pixmap(QSize(32, 32));
    label->setPixmap(pixmap);
    label->resize(pixmap.isNull() ? QSize() : pixmap.size());
    return label;
}
}  // namespace

QSize buildDialogControls(const res::DialogTemplate& dialog, QWidget* host,
                          const std::function<void(int id)>& onButton,
                          std::vector<BuiltControl>& controls)
{
    const QFont font = dialogFont(QString::fromUtf8(dialog.fontName), dialog.fontPoints);
    host->setFont(font);
    const DialogBaseUnits units = baseUnits(font);
    QLabel* pendingBuddy = nullptr;
    for (const res::DialogControl& c : dialog.controls) {
        QWidget* w = nullptr;
        bool wantsBuddy = false;
        const QRect rect = dialogRectToPixels(QRect(c.x, c.y, c.cx, c.cy), units);
        switch (c.kind) {
        case res::DialogControl::Icon:
            w = makeIcon(c, host);
            w->move(rect.topLeft());
            break;
        case res::DialogControl::StaticText:
            w = makeStatic(c, host, wantsBuddy);
            w->setGeometry(rect);
            break;
        case res::DialogControl::PushButton: {
            auto* button = new QPushButton(QString::fromUtf8(c.text), host);
            // The button type is a number in the low four bits, not a flag, so it is masked out
            // and compared.
            const bool isDefault = (c.style & 0x0F) == st::BS_DEFPUSHBUTTON;
            button->setDefault(isDefault);
            // Qt makes push buttons in a dialog auto-default, which would let a focused one take
            // Enter from the default button.
            button->setAutoDefault(isDefault);
            // The callback is captured by copy, since clicks come after this call has returned and
            // the reference may be gone.
            QObject::connect(button, &QPushButton::clicked, host,
                             [onButton, id = c.id] { onButton(id); });
            button->setGeometry(rect);
            w = button;
            break;
        }
        }
        w->setProperty("fw.controlId", c.id);
        if (c.kind != res::DialogControl::StaticText && c.kind != res::DialogControl::Icon)
            w->setFocusPolicy(c.style & st::WS_TABSTOP ? Qt::StrongFocus : Qt::ClickFocus);
        else
            w->setFocusPolicy(Qt::NoFocus);
        w->setEnabled(!(c.style & WS_DISABLED));
        // A child hidden explicitly stays hidden when its host is shown later.
        w->setVisible(c.style & WS_VISIBLE);
        // Labels and icons take no focus and are passed over: with a label, an icon and a button
        // in that order, the label's mnemonic goes to the button.
        if (pendingBuddy && w->focusPolicy() != Qt::NoFocus) {
            pendingBuddy->setBuddy(w);
            pendingBuddy = nullptr;
        }
        // A second mnemonic label replaces one still waiting, which then gets no buddy.
        if (wantsBuddy) pendingBuddy = static_cast<QLabel*>(w);
        controls.push_back({c.id, w});
    }
    return QSize(dialogXToPixels(dialog.cx, units), dialogYToPixels(dialog.cy, units));
}

}  // namespace fw
