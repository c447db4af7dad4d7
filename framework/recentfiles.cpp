/*
 * Keeps a list of absolute file paths, newest first, and carries it between the settings and the
 * menus. Adding puts a path at the front and trims the end, while loading and saving map list
 * positions to numbered keys. Menus are not told of changes, so updateMenu() has to run again
 * after the list changes.
 */
#include "framework/recentfiles.h"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include "framework/commandupdater.h"
#include "res/resources.h"

namespace fw {
namespace {
const QString kSection = QStringLiteral("Recent File List");
constexpr int kMaxShownChars = 60;

QString shortened(const QString& path)
{
    QString shown = QDir::toNativeSeparators(path);
    const QString home = QDir::homePath();
    if (shown.startsWith(home + QLatin1Char('/')))
        shown = QLatin1Char('~') + shown.mid(home.size());
    if (shown.size() > kMaxShownChars) {
        // Keep the file name whole and as much of the folder's start as fits.
        const QString name = QFileInfo(path).fileName();
        // A name of 20 characters leaves 36 for the folder: 36 + 4 + 20 = 60. A name above 53
        // still gets 3, so the result can pass the limit.
        const int keep = std::max(3, kMaxShownChars - int(name.size()) - 4);
        shown = shown.left(keep) + QStringLiteral(".../") + name;
    }
    return shown;
}
}  // namespace

RecentFileList::RecentFileList(int maxCount) : m_max(std::clamp(maxCount, 0, 16)) {}

void RecentFileList::add(const QString& path)
{
    if (m_max == 0 || path.isEmpty()) return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Removed before it is put in front, so no path stands twice: adding c to a, b, c, d gives c,
    // a, b, d.
    m_files.removeAll(absolute);
    m_files.prepend(absolute);
    while (m_files.size() > m_max) m_files.removeLast();
}

void RecentFileList::remove(int index)
{
    if (index >= 0 && index < m_files.size()) m_files.removeAt(index);
}

void RecentFileList::load(QSettings& settings)
{
    m_files.clear();
    settings.beginGroup(kSection);
    for (int i = 1; i <= m_max; ++i) {
        const QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        // Gaps and repeats are skipped, and the later entries move up.
        if (!path.isEmpty() && !m_files.contains(path)) m_files.append(path);
    }
    settings.endGroup();
}

void RecentFileList::save(QSettings& settings) const
{
    settings.beginGroup(kSection);
    // Empties the group first; otherwise File3 and File4 of a longer earlier list would come back
    // at the next load.
    settings.remove(QString());
    for (int i = 0; i < m_files.size(); ++i)
        settings.setValue(QStringLiteral("File%1").arg(i + 1), m_files[i]);
    settings.endGroup();
}

QString RecentFileList::menuText(int index) const
{
    QString shown = shortened(m_files.value(index));
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The path is filled in last, so a "%1" in a file name stays as it is. Only entries 1 to 9 get
    // a mnemonic digit.
    return index < 9 ? QStringLiteral("&%1 %2").arg(index + 1).arg(shown)
                     : QStringLiteral("%1 %2").arg(index + 1).arg(shown);
}

void RecentFileList::updateMenu(QMenu* menu, QAction* placeholder) const
{
    for (QAction* a : menu->actions()) {
        // Both marks are needed, so that entries generated for other purposes stay in the menu.
        if (isGeneratedEntry(a) && a->property("fw.recentFile").toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    placeholder->setVisible(m_files.isEmpty());
    placeholder->setEnabled(false);
    if (m_files.isEmpty()) return;

    // Insert before whatever follows the placeholder, so the entries stand where it stands.
    const QList<QAction*> actions = menu->actions();
    const qsizetype at = actions.indexOf(placeholder);
    // Null when the placeholder is last, and insertAction() then appends. Inserting each entry
    // before the same action keeps the list's order.
    QAction* before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
    for (int i = 0; i < m_files.size(); ++i) {
        auto* entry = new QAction(menuText(i), menu);
        const int id = ID_FILE_MRU_FILE1 + i;
        setCommandId(entry, id);
        markGeneratedEntry(entry);
        entry->setProperty("fw.recentFile", true);
        entry->setStatusTip(res::string(id).section(QLatin1Char('\n'), 0, 0));
        entry->setToolTip(m_files[i]);
        menu->insertAction(before, entry);
    }
}

}  // namespace fw
