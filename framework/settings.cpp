/*
 * Holds one QSettings object per store, replaced by each open and created on demand by settings().
 * The test path is shared by all stores and read only at opening.
 */
#include "framework/settings.h"

#include <QCoreApplication>

namespace fw {
namespace {
QString& testFile()
{
    static QString path;
    return path;
}
}  // namespace

void SettingsStore::open(const QString& organisation, const QString& application)
{
    if (m_settings) m_settings->sync();
    if (!testFile().isEmpty())
        m_settings = std::make_unique<QSettings>(testFile(), QSettings::IniFormat);
    else
        m_settings = std::make_unique<QSettings>(organisation, application);
}

// The reference is valid only until the next open(), which destroys the object behind it.
QSettings& SettingsStore::settings()
{
    if (!m_settings) {
        const QString app = QCoreApplication::applicationName();
        open(app, app);
    }
    return *m_settings;
}

void SettingsStore::sync()
{
    if (m_settings) m_settings->sync();
}

void SettingsStore::setFileForTesting(const QString& path) { testFile() = path; }

}  // namespace fw
