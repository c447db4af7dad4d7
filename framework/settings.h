// The settings store: QSettings under an organisation (the registry key) and the application's
// name. Tests send it to a file of their own.
#pragma once

#include <memory>

#include <QSettings>
#include <QString>

namespace fw {

class SettingsStore {
public:
    // Opens the store for `organisation` / `application`, or the test file when one is set.
    void open(const QString& organisation, const QString& application);
    QSettings& settings();  // opens a store named after the application when none is open
    void sync();

    // Every store opened from now on reads and writes this INI file instead (empty: the
    // platform's own place again).
    static void setFileForTesting(const QString& path);

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace fw
