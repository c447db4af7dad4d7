// A Qt generic plugin that stands in for the user's hands in a real editor process on the
// offscreen platform, where nothing else can type. Loaded with QT_QPA_GENERIC_PLUGINS=qnkeys
// and QT_PLUGIN_PATH set to the folder above its "generic" folder. QN_KEYS_TYPE: text typed
// into the first text editor shown; QN_KEYS_CLOSE: after that many milliseconds of the event
// loop, the main window is closed as its close button would.
#include <QApplication>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {
class Hands : public QObject {
public:
    Hands()
    {
        m_text = qEnvironmentVariable("QN_KEYS_TYPE");
        bool ok = false;
        const int closeAfter = qEnvironmentVariableIntValue("QN_KEYS_CLOSE", &ok);
        // Timers fire once the event loop runs.
        if (!m_text.isEmpty()) {
            m_poll.setInterval(50);
            connect(&m_poll, &QTimer::timeout, this, [this] { typeOnce(); });
            m_poll.start();
        }
        if (ok)
            QTimer::singleShot(closeAfter, this, [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible())
                        main->close();
            });
    }

private:
    void typeOnce()
    {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* edit = qobject_cast<QTextEdit*>(w);
            if (!edit || !edit->isVisible() || edit->isReadOnly()) continue;
            m_poll.stop();
            QTest::keyClicks(edit, m_text);
            return;
        }
    }

    QString m_text;
    QTimer m_poll;
};
}  // namespace

class KeysPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "keysplugin.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("qnkeys"), Qt::CaseInsensitive) == 0 ? new Hands : nullptr;
    }
};

#include "keysplugin.moc"
