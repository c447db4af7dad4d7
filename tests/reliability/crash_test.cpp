// The built editor killed with SIGKILL after an edit, then started again: the edit is in a
// recovery file, the next start offers it (on the offscreen platform the offer is printed and
// put off, as no one can answer), and restoring that very file gives the edit back, modified.
#include <csignal>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "fixtures.h"
#include "framework/recovery.h"

using namespace fw;

namespace {
const QString kOrganisation = QStringLiteral("Local AppWizard-Generated Applications");

class Editor {
public:
    Editor(const QString& home, const QStringList& keys)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("QT_PLUGIN_PATH", QStringLiteral(QN_KEYS_PLUGIN_DIR));
        env.insert("QT_QPA_GENERIC_PLUGINS", "qnkeys");
        for (const QString& k : keys) env.insert(k.section('=', 0, 0), k.section('=', 1));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QN_EXECUTABLE), {});
    }
    ~Editor()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QProcess process;
};
}  // namespace

TEST_F(ReliabilityTest, AKilledEditorsEditIsOfferedAtTheNextStartAndRestores)
{
    const QString home = path("home");
    const QString config = home + "/config/" + kOrganisation;
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_TRUE(writeFile(config + "/qn.conf", "[Recovery]\nIntervalSeconds=1\n"));
    const QDir recovery(home + "/data/" + kOrganisation + "/qn/recovery");
    auto records = [&] { return recovery.entryList({"*.json"}, QDir::Files); };

    Editor first(home, {"QN_KEYS_TYPE=typed before the crash"});
    ASSERT_TRUE(first.process.waitForStarted());
    const bool kept = QTest::qWaitFor(
        [&] {
            const QStringList r = records();
            if (r.size() != 1) return false;
            const QString data = recovery.filePath(QString(r[0]).replace(".json", ".data"));
            return readFile(data).contains("typed before the crash");
        },
        20000);
    const qint64 pid = first.process.processId();
    ::kill(pid_t(pid), SIGKILL);
    first.process.waitForFinished();
    ASSERT_TRUE(kept) << first.process.readAllStandardError().toStdString();
    ASSERT_EQ(first.process.exitStatus(), QProcess::CrashExit);
    const QJsonObject record =
        QJsonDocument::fromJson(readFile(recovery.filePath(records()[0]))).object();
    EXPECT_EQ(record.value("pid").toInteger(), pid);
    EXPECT_EQ(record.value("title").toString(), "Qn1");

    // Started again and closed at once: the offer names the document; unanswered, it is kept.
    Editor second(home, {"QN_KEYS_CLOSE=300"});
    ASSERT_TRUE(second.process.waitForFinished(20000));
    const QString said = QString::fromUtf8(second.process.readAllStandardError());
    EXPECT_EQ(second.process.exitCode(), 0) << said;
    EXPECT_TRUE(said.contains("did not end normally")) << said;
    EXPECT_TRUE(said.contains("\"Qn1\"")) << said;
    EXPECT_EQ(records().size(), 1);
    EXPECT_TRUE(recovery.entryList({"*.lock"}, QDir::Files).isEmpty());  // both runs are over

    // Restored here from the same files, as the user's Yes would.
    answer = [](const Message&) { return IDYES; };
    RecoveryManager manager(*app, recovery.path());
    manager.offerRestore();
    ASSERT_EQ(app->documents().size(), 1) << messages.join('\n');
    Document* restored = app->documents()[0];
    EXPECT_TRUE(restored->isModified());
    EXPECT_EQ(textOf(restored), "typed before the crash");
    EXPECT_EQ(windowCount(), 1);
}
