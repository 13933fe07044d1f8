// The Linux dialog as a real process on an X server (Xvfb), ended the ways
// a desktop ends it: by a session manager speaking XSMP (played by this
// test), and by SIGTERM and SIGHUP. Each ends the run as Cancel: the
// settings are saved, DAZ_TEMP.TXT stays as the host wrote it, and the
// program exits with 0.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "XsmpManager.h"

using q418::test::XsmpManager;

namespace {

QByteArray Utf8(const char16_t* s) { return QString::fromUtf16(s).toUtf8(); }

QByteArray Lines(std::initializer_list<QByteArray> lines) {
  QByteArray out;
  for (const QByteArray& l : lines) out += l + "\r\n";
  return out;
}

const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kTempFile = kBom + Lines({"lg0", "ly0", Utf8(u"ch 10 50 60 50 \"平面図"),
                                           Utf8(u"ch 10 40 70 40 \"株式会社サンプル")});
// Written without the byte order mark (so in ASCII), so that a save shows.
const QByteArray kSettings = Lines({"60", "70", "abc", "xyz", "1", "0"});
const QByteArray kSettingsSaved = kBom + kSettings;

constexpr char kRestartNever = 3;  // the XSMP value of RestartStyleHint, in its first byte

// The program copied into a folder of its own with the host's file and the
// settings, since it finds both beside its executable.
struct Dialog {
  QTemporaryDir dir;
  QProcess process;

  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  QByteArray Read(const char* name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  bool Write(const char* name, const QByteArray& bytes) const {
    QFile f(Path(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  }

  bool Start(const std::string& sessionManager) {
    if (!QFile::copy(QStringLiteral(Q418_DIALOG), Path("q418")) || !Write("DAZ_TEMP.TXT", kTempFile) ||
        !Write("q418.dat", kSettings))
      return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SESSION_MANAGER"), QString::fromStdString(sessionManager));
    // No authentication data: the test's manager lets local clients in.
    env.insert(QStringLiteral("ICEAUTHORITY"), Path("iceauthority"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    process.setProcessEnvironment(env);
    // What the program says goes into the test's log, for a failure to show.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(Path("q418"), {});
    return process.waitForStarted(10000);
  }

  // The window is mapped; FormShow has run by then.
  bool Shown() const {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {"search", "--onlyvisible", "--pid", QString::number(process.processId())});
    return search.waitForFinished(5000) && search.exitStatus() == QProcess::NormalExit &&
           search.exitCode() == 0;
  }

  bool Running() { return process.state() == QProcess::Running && !process.waitForFinished(0); }

  void Signal(int number) const { kill(static_cast<pid_t>(process.processId()), number); }
};

}  // namespace

class TestQtSession : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void endings_data();
  void endings();
  void cleanupTestCase();

 private:
  std::unique_ptr<XsmpManager> manager_;
};

void TestQtSession::initTestCase() {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X server");
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) QSKIP("needs xdotool");
  manager_ = std::make_unique<XsmpManager>();
  QVERIFY2(!manager_->Address().empty(), manager_->Error().c_str());
}

void TestQtSession::endings_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("logout") << "logout";
  QTest::newRow("logout cancelled, then SIGTERM") << "cancelled";
  QTest::newRow("SIGTERM") << "SIGTERM";
  QTest::newRow("SIGHUP") << "SIGHUP";
}

void TestQtSession::endings() {
  QFETCH(QString, how);
  XsmpManager& sm = *manager_;
  Dialog dialog;
  QVERIFY(dialog.Start(sm.Address()));
  QVERIFY2(sm.ServeUntil([&] { return sm.Current().registered; }, 20000), "the program did not register");
  QVERIFY2(sm.ServeUntil([&] { return dialog.Shown(); }, 20000), "the window did not show");

  if (how == "logout" || how == "cancelled") {
    // The settings are committed while the window stays, and the program
    // asks not to be restarted with the next session.
    sm.SaveYourself(true);
    QVERIFY(sm.ServeUntil([&] { return sm.Current().saveDone != -1; }, 10000));
    QCOMPARE(sm.Current().saveDone, 1);
    const std::string hint = sm.Current().properties.at("RestartStyleHint");
    QVERIFY(!hint.empty());
    QCOMPARE(hint[0], kRestartNever);
    QCOMPARE(dialog.Read("q418.dat"), kSettingsSaved);
    QVERIFY(dialog.Running());
  }
  if (how == "logout") sm.Die();
  if (how == "cancelled") {
    sm.ShutdownCancelled();
    sm.ServeUntil([] { return false; }, 300);
    QVERIFY(dialog.Running());
    QVERIFY(dialog.Shown());
    QVERIFY(dialog.Write("q418.dat", kSettings));
    dialog.Signal(SIGTERM);
  }
  if (how == "SIGTERM") dialog.Signal(SIGTERM);
  if (how == "SIGHUP") dialog.Signal(SIGHUP);

  QVERIFY(sm.ServeUntil([&] { return !dialog.Running(); }, 10000));
  QCOMPARE(dialog.process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(dialog.process.exitCode(), 0);
  QCOMPARE(dialog.Read("DAZ_TEMP.TXT"), kTempFile);
  QCOMPARE(dialog.Read("q418.dat"), kSettingsSaved);
  QCOMPARE(QDir(dialog.dir.path()).entryList(QDir::Files), (QStringList{"DAZ_TEMP.TXT", "q418", "q418.dat"}));
  QVERIFY2(sm.ServeUntil([&] { return !sm.Current().connected; }, 10000), "the program did not hang up");
}

void TestQtSession::cleanupTestCase() { manager_.reset(); }

QTEST_GUILESS_MAIN(TestQtSession)
#include "test_qt_session.moc"
