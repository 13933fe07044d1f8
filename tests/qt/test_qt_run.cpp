// Whole runs of the Linux dialog over the form's logic, in a folder of
// their own: what each way of closing does to DAZ_TEMP.TXT and to the
// settings file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "FormQt.h"
#include "Unit1.h"

using namespace q418;

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// Japanese text arrives from an input method as a committed string.
void Commit(QWidget* w, const char16_t* text) {
  QInputMethodEvent event;
  event.setCommitString(QString::fromUtf16(text));
  QApplication::sendEvent(w, &event);
}

QByteArray Utf8(const char16_t* s) { return QString::fromUtf16(s).toUtf8(); }

// Lines joined with CR LF after each, as both files are written.
QByteArray Lines(std::initializer_list<QByteArray> lines) {
  QByteArray out;
  for (const QByteArray& l : lines) out += l + "\r\n";
  return out;
}

const QByteArray kTempFile = kBom + Lines({"lg0", "ly0", "lc1", "cn1", Utf8(u"ch 10 50 60 50 \"平面図"),
                                           Utf8(u"ch 10 40 70 40 \"株式会社サンプル"), "0 0 10 10"});

// One run: the folder, the window, the logic, as the program entry joins them.
struct Run {
  QTemporaryDir dir;
  std::unique_ptr<TFormQt> window;
  std::unique_ptr<TForm1> form;

  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  QByteArray Read(const char* name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  void Write(const char* name, const QByteArray& bytes) const {
    QFile f(Path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  bool Start() {
    window = std::make_unique<TFormQt>(Path("q418").toStdU16String());
    form = std::make_unique<TForm1>(*window);
    TForm1* f = form.get();
    window->SetHandlers({[f] { f->FormShow(); }, [f] { f->Button1Click(); }, [f] { f->Button2Click(); },
                         [f] { f->FormClose(); }});
    window->show();
    QApplication::setActiveWindow(window.get());
    return QTest::qWaitForWindowActive(window.get());
  }

  QLineEdit* Edit(const char* name) const { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); }
};

}  // namespace

class TestQtRun : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void closing_data();
  void closing();
  void emptySearchTextKeepsTheWindowOpen();
  void noSettingsFileStartsAtTheDefaults();
  void longSearchTextSurvivesARun();
  void farOffPositionComesBackOnScreen();
};

void TestQtRun::closing_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("rewritten");
  QTest::newRow("Enter in Edit2") << "enter" << true;
  QTest::newRow("Alt+Y") << "alt+y" << true;
  QTest::newRow("Escape") << "escape" << false;
  QTest::newRow("Alt+N") << "alt+n" << false;
  QTest::newRow("close box") << "close" << false;
}

// The texts come from the settings file; OK rewrites the interchange file
// with the replacement, every other way leaves its bytes alone, and each
// saves the settings the dialog shows at the end.
void TestQtRun::closing() {
  QFETCH(QString, how);
  QFETCH(bool, rewritten);
  Run run;
  run.Write("DAZ_TEMP.TXT", kTempFile);
  run.Write("q418.dat", kBom + Lines({"60", "70", Utf8(u"平面図"), Utf8(u"立面図"), "0", "0"}));
  QVERIFY(run.Start());
  QCOMPARE(run.window->Edit1Text(), u"平面図");
  QCOMPARE(QPoint(run.window->WindowLeft(), run.window->WindowTop()), QPoint(60, 70));
  QCOMPARE(QApplication::focusWidget(), run.Edit("Edit1"));

  QLineEdit* edit2 = run.Edit("Edit2");
  edit2->setFocus();
  Commit(edit2, u"２");
  if (how == "enter") QTest::keyClick(edit2, Qt::Key_Return);
  if (how == "alt+y") QTest::keyClick(edit2, Qt::Key_Y, Qt::AltModifier);
  if (how == "escape") QTest::keyClick(edit2, Qt::Key_Escape);
  if (how == "alt+n") QTest::keyClick(edit2, Qt::Key_N, Qt::AltModifier);
  if (how == "close") run.window->close();
  QTRY_VERIFY(!run.window->isVisible());
  QVERIFY(!run.form->JG);

  const QByteArray temp = run.Read("DAZ_TEMP.TXT");
  if (rewritten) {
    QVERIFY2(temp.startsWith(kBom + "hd\r\n"), temp.constData());
    QVERIFY2(temp.contains(Utf8(u"\"立面図２\r\n")), temp.constData());
    QVERIFY(temp.contains(Utf8(u"\"株式会社サンプル\r\n")));
    QVERIFY(!temp.contains(Utf8(u"\"平面図")));
  } else {
    QCOMPARE(temp, kTempFile);
  }
  QCOMPARE(run.Read("q418.dat"), kBom + Lines({"60", "70", Utf8(u"平面図"), Utf8(u"立面図２"), "0", "0"}));
}

void TestQtRun::emptySearchTextKeepsTheWindowOpen() {
  Run run;
  run.Write("DAZ_TEMP.TXT", kTempFile);
  QVERIFY(run.Start());
  QLineEdit* edit2 = run.Edit("Edit2");
  edit2->setFocus();
  Commit(edit2, u"図");
  QTest::keyClick(edit2, Qt::Key_Return);
  QVERIFY(run.window->isVisible());
  QCOMPARE(QApplication::focusWidget(), run.Edit("Edit1"));
  QVERIFY(run.form->JG);
  Commit(run.Edit("Edit1"), u"株式会社サンプル");
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_Return);
  QVERIFY(!run.window->isVisible());
  QVERIFY(run.Read("DAZ_TEMP.TXT").contains(Utf8(u"\"図\r\n")));
}

void TestQtRun::noSettingsFileStartsAtTheDefaults() {
  Run run;
  QVERIFY(run.Start());
  QCOMPARE(QPoint(run.window->WindowLeft(), run.window->WindowTop()), QPoint(50, 50));
  QCOMPARE(run.window->findChild<QLabel*>(QStringLiteral("LabelM"))->text(), QString());
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_Escape);
  QVERIFY(!run.window->isVisible());
  QCOMPARE(run.Read("DAZ_TEMP.TXT"), QByteArray("<missing>"));
  QCOMPARE(run.Read("q418.dat"), kBom + Lines({"50", "50", "", "", "0", "0"}));
}

void TestQtRun::longSearchTextSurvivesARun() {
  Run run;
  const QByteArray longText(300, 'L');
  run.Write("q418.dat", Lines({"50", "50", longText, "", "1", "1"}));
  QVERIFY(run.Start());
  QCOMPARE(run.Edit("Edit1")->text().size(), 300);
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_Escape);
  QCOMPARE(run.Read("q418.dat"), kBom + Lines({"50", "50", longText, "", "1", "1"}));
}

void TestQtRun::farOffPositionComesBackOnScreen() {
  Run run;
  run.Write("q418.dat", Lines({"-30000", "40000"}));
  QVERIFY(run.Start());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QVERIFY(area.contains(run.window->frameGeometry()));
  run.window->close();
  const QByteArray left = QByteArray::number(area.left());
  const QByteArray top = QByteArray::number(area.bottom() + 1 - run.window->frameGeometry().height());
  QCOMPARE(run.Read("q418.dat"), kBom + Lines({left, top, "", "", "0", "0"}));
}

QTEST_MAIN(TestQtRun)
#include "test_qt_run.moc"
