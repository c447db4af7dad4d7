/*
 * Builds a row of labels from a list of string ids and keeps the lock-key panes in step with the
 * keyboard. create() attaches the bar to the frame and hooks updateIndicators() into the frame's
 * idle processing. setIndicators() fills the pane list that the text queries and the idle refresh
 * read, and may be called again to replace the panes. Prompts shown through QStatusBar reach
 * announceMessage(), which mirrors them in the message pane's accessible name.
 */
#include "framework/statusbar.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>

#include "framework/commandupdater.h"
#include "framework/keyboardlocks.h"
#include "framework/mdiframe.h"
#include "res/resources.h"

namespace fw {
namespace {
// An empty result means that no lock key drives the id; callers then leave the pane's text alone,
// which covers the message pane as well.
std::optional<KeyboardLock> lockFor(int id)
{
    switch (id) {
    case ID_INDICATOR_CAPS: return KeyboardLock::Caps;
    case ID_INDICATOR_NUM: return KeyboardLock::Num;
    case ID_INDICATOR_SCRL: return KeyboardLock::Scroll;
    default: return std::nullopt;
    }
}

// What an indicator is called when it is read out: its blank pane would say nothing.
QString lockName(KeyboardLock lock)
{
    switch (lock) {
    case KeyboardLock::Caps: return QCoreApplication::translate("fw", "Caps Lock");
    case KeyboardLock::Num: return QCoreApplication::translate("fw", "Num Lock");
    case KeyboardLock::Scroll: return QCoreApplication::translate("fw", "Scroll Lock");
    }
    return {};
}
}  // namespace

StatusBar::StatusBar() = default;

bool StatusBar::create(MainFrame* parent, std::uint32_t style, int id)
{
    if (!parent) return false;
    m_id = id;
    // Only the low 16 bits are kept as the bar style; visibility is read further down from the
    // unmasked argument.
    m_barStyle = style & 0xFFFF;
    setObjectName(QStringLiteral("statusbar-%1").arg(id));
    setAccessibleName(tr("Status bar"));
    setAccessibleDescription(
        tr("The prompt of the command under the pointer, and the lock indicators"));
    parent->setStatusBar(this);
    parent->registerControlBar(this);
    // The hook holds a guarded pointer, which turns null when the bar is deleted, so a hook that
    // outlives the bar does nothing.
    parent->commandUpdater().addIdleHook([bar = QPointer<StatusBar>(this)] {
        if (bar) bar->updateIndicators();
    });
    setVisible(style & WS_VISIBLE);
    // A prompt is drawn over the message pane, which keeps its own text: the pane takes the
    // prompt as its name, so that assistive technology hears it too.
    connect(this, &QStatusBar::messageChanged, this, &StatusBar::announceMessage);
    return true;
}

void StatusBar::announceMessage(const QString& message)
{
    if (!m_messagePane) return;
    // An empty message means the prompt has gone, so the name falls back to the pane's own text.
    const QString name = message.isEmpty() ? m_messagePane->text() : message;
    // An unchanged name raises no event, which keeps a screen reader from repeating it.
    if (m_messagePane->accessibleName() == name) return;
    m_messagePane->setAccessibleName(name);
    QAccessibleEvent changed(m_messagePane, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

bool StatusBar::setIndicators(std::span<const int> ids)
{
    // All ids are checked before any pane is touched, so a failed call leaves the old panes in
    // place.
    for (int id : ids)
        if (id != ID_SEPARATOR && res::string(id).isNull()) return false;
    for (Pane& p : m_panes) {
        removeWidget(p.label);
        delete p.label;
    }
    m_panes.clear();
    m_messagePane = nullptr;
    for (int id : ids) {
        auto* label = new QLabel(this);
        if (id == ID_SEPARATOR) {
            // The message pane: shown whenever no prompt is; a prompt hides it for a while.
            label->setText(idleText());
            label->setAccessibleName(idleText());
            label->setAccessibleDescription(tr("Message pane"));
            addWidget(label, 1);
            // With several separators, the first one becomes the message pane; the later ones are
            // still listed as panes.
            if (!m_messagePane) m_messagePane = label;
            m_panes.push_back({id, label, QString()});
            continue;
        }
        const QString text = res::string(id);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // The width is reserved for the full text plus 8 pixels, so the pane keeps its size while
        // its lock is off and the label is blank.
        label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(text) + 8);
        if (const std::optional<KeyboardLock> lock = lockFor(id))
            label->setAccessibleDescription(
                tr("Shows %1 while %2 is on").arg(text, lockName(*lock)));
        else
            label->setText(text);  // no lock behind it: always shown
        // Permanent widgets stay visible while a temporary message hides the ordinary ones, so a
        // prompt never covers the indicators.
        addPermanentWidget(label);
        m_panes.push_back({id, label, text});
    }
    // Lock panes were created blank; this gives them their first text and name without waiting for
    // the next idle pass.
    updateIndicators();
    return true;
}

QString StatusBar::idleText() const { return res::string(AFX_IDS_IDLEMESSAGE); }

QString StatusBar::messageText() const
{
    if (!currentMessage().isEmpty()) return currentMessage();
    return m_messagePane ? m_messagePane->text() : QString();
}

QString StatusBar::indicatorText(int id) const
{
    for (const Pane& p : m_panes)
        if (p.id == id) return p.label->text();
    return QString();
}

void StatusBar::updateIndicators()
{
    for (Pane& p : m_panes) {
        const std::optional<KeyboardLock> lock = lockFor(p.id);
        if (!lock) continue;
        // There are three outcomes: on shows the text, off blanks it, and an unknown state blanks
        // it too but leaves " on" or " off" out of the accessible name.
        const std::optional<bool> on = keyboardLockState(*lock);
        const QString shown = on.value_or(false) ? p.text : QString();
        // This runs on every idle pass, so labels are written only when something differs, which
        // avoids needless repaints.
        if (p.label->text() != shown) p.label->setText(shown);
        const QString name = lockName(*lock) + (!on   ? QString()
                                                : *on ? QCoreApplication::translate("fw", " on")
                                                      : QCoreApplication::translate("fw", " off"));
        if (p.label->accessibleName() != name) p.label->setAccessibleName(name);
    }
}

}  // namespace fw
