// The Linux dialog as a real process on an X server (Xvfb), ended the ways
// a desktop ends it: by a session manager speaking XSMP (played by this
// test), and by SIGTERM and SIGHUP. Each ends the run as Cancel: the
// settings are saved, DAZ_TEMP.TXT stays as the host wrote it, and the
// program exits with 0.
#include <signal.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "XsmpManager.h"

using q418::test::XsmpManager;
namespace fs = std::filesystem;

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
// Saved with the seventh line, the third tick (ignore width), not ticked,
// and the list's lines.
// The histories follow, each with the text the box held.
const QByteArray kSettingsSaved =
    kBom + Lines({"60", "70", "abc", "xyz", "1", "0", "0", "0", "311", "431", "1", "abc", "1", "xyz"});

constexpr char kRestartNever = 3;  // the XSMP value of RestartStyleHint, in its first byte

// The bytes of a file name as printf's %b writes them back: every byte
// that is not ASCII as an octal escape.
std::string PrintfEscaped(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char octal[6];
      std::snprintf(octal, sizeof octal, "\\0%03o", c);
      out += octal;
    }
  }
  return out;
}

// The program copied into a folder of its own with the host's file and the
// settings, since it finds both beside its executable. The folder is the
// temporary one, or a sub-folder whose name is any bytes (the files are
// reached by their bytes, as QString may not hold such a name).
struct Dialog {
  QTemporaryDir dir;
  std::string subfolder;  // the bytes of its name; empty: the program is in dir
  QProcess process;

  // QTemporaryDir goes by QString names, which a name of any bytes may not
  // survive.
  ~Dialog() {
    std::error_code error;
    if (!subfolder.empty()) fs::remove_all(Folder(), error);
  }

  fs::path Folder() const { return fs::path(dir.path().toStdString()) / subfolder; }

  QByteArray Read(const char* name) const {
    std::ifstream f(Folder() / name, std::ios::binary);
    if (!f) return QByteArray("<missing>");
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return QByteArray::fromStdString(bytes);
  }

  bool Write(const char* name, const QByteArray& bytes) const {
    std::ofstream f(Folder() / name, std::ios::binary | std::ios::trunc);
    return f.write(bytes.constData(), bytes.size()) && f.flush();
  }

  QStringList Files() const {
    QStringList names;
    for (const fs::directory_entry& e : fs::directory_iterator(Folder()))
      if (e.is_regular_file()) names << QString::fromStdString(e.path().filename().string());
    names.sort();
    return names;
  }

  bool Start(const std::string& sessionManager) {
    std::error_code error;
    fs::create_directories(Folder(), error);
    if (!fs::copy_file(Q418_DIALOG, Folder() / "q418", error) || !Write("DAZ_TEMP.TXT", kTempFile) ||
        !Write("q418.dat", kSettings))
      return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SESSION_MANAGER"), QString::fromStdString(sessionManager));
    // No authentication data: the test's manager lets local clients in.
    env.insert(QStringLiteral("ICEAUTHORITY"), dir.filePath(QStringLiteral("iceauthority")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    process.setProcessEnvironment(env);
    // What the program says goes into the test's log, for a failure to show.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setWorkingDirectory(dir.path());
    if (subfolder.empty()) {
      process.start(dir.filePath(QStringLiteral("q418")), {});
    } else {
      // The shell turns the escapes back into the name's bytes and becomes
      // the program, so the process is the program's.
      process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                                QStringLiteral("cd \"$(printf '%b' \"$1\")\" && exec ./q418"),
                                                QStringLiteral("sh"), QString::fromStdString(PrintfEscaped(subfolder))});
    }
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
  QTest::addColumn<QByteArray>("folder");  // of the program, in the temporary one; empty: that one
  QTest::newRow("logout") << "logout" << QByteArray();
  QTest::newRow("logout cancelled, then SIGTERM") << "cancelled" << QByteArray();
  QTest::newRow("SIGTERM") << "SIGTERM" << QByteArray();
  QTest::newRow("SIGHUP") << "SIGHUP" << QByteArray();
  // The program finds its files by the bytes of its folder's name, also
  // when they are not UTF-8 (a name from another system's encoding).
  QTest::newRow("SIGTERM, in a folder whose name is not UTF-8") << "SIGTERM" << QByteArray("q418-\xff\xfe");
}

void TestQtSession::endings() {
  QFETCH(QString, how);
  QFETCH(QByteArray, folder);
  XsmpManager& sm = *manager_;
  Dialog dialog;
  dialog.subfolder = folder.toStdString();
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
  QCOMPARE(dialog.Files(), (QStringList{"DAZ_TEMP.TXT", "q418", "q418.dat"}));
  QVERIFY2(sm.ServeUntil([&] { return !sm.Current().connected; }, 10000), "the program did not hang up");
}

void TestQtSession::cleanupTestCase() { manager_.reset(); }

QTEST_GUILESS_MAIN(TestQtSession)
#include "test_qt_session.moc"
