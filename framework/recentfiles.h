// The recent-file list: at most N absolute paths, most recent first, persisted in the settings,
// and shown in every File menu in place of its first recent-file entry.
#pragma once

#include <QStringList>

class QAction;
class QMenu;
class QSettings;

namespace fw {

class RecentFileList {
public:
    explicit RecentFileList(int maxCount = 4);

    int maxCount() const { return m_max; }
    int size() const { return int(m_files.size()); }
    bool isEmpty() const { return m_files.isEmpty(); }
    const QStringList& files() const { return m_files; }
    QString at(int index) const { return m_files.value(index); }

    void add(const QString& path);  // to the front; an entry already there moves
    void remove(int index);

    void load(QSettings& settings);
    void save(QSettings& settings) const;

    // The menu text of entry `index`: "&1 path", the path shortened to fit a menu.
    QString menuText(int index) const;

    // Puts the entries (commands 57616, 57617, ...) where `placeholder` stands; with none, shows
    // the placeholder greyed.
    void updateMenu(QMenu* menu, QAction* placeholder) const;

private:
    int m_max;
    QStringList m_files;
};

}  // namespace fw
