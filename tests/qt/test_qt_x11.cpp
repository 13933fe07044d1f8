// The Escape key state read from the X server's keymap, on a real X server
// (Xvfb) with the key held down through the XTEST extension by xdotool.
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include "EscapeKey.h"

namespace {

bool Xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

}  // namespace

class TestQtX11 : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void escapeHeldIsSeen();
  void otherKeysAreNotEscape();
  void cleanup();
};

void TestQtX11::initTestCase() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs an X server");
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) QSKIP("needs xdotool");
}

void TestQtX11::escapeHeldIsSeen() {
  QVERIFY(!q418::X11EscapeKeyDown());
  QVERIFY(Xdotool({"keydown", "Escape"}));
  QTRY_VERIFY(q418::X11EscapeKeyDown());
  QVERIFY(Xdotool({"keyup", "Escape"}));
  QTRY_VERIFY(!q418::X11EscapeKeyDown());
}

void TestQtX11::otherKeysAreNotEscape() {
  for (const char* key : {"a", "Return", "F1", "shift"}) {
    QVERIFY(Xdotool({"keydown", key}));
    QTest::qWait(20);
    QVERIFY2(!q418::X11EscapeKeyDown(), key);
    QVERIFY(Xdotool({"keyup", key}));
  }
}

void TestQtX11::cleanup() { Xdotool({"keyup", "Escape"}); }

QTEST_MAIN(TestQtX11)
#include "test_qt_x11.moc"
