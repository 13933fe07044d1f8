// Whole runs of the Linux dialog over the form's logic, in a folder of
// their own: what each way of closing does to DAZ_TEMP.TXT and to the
// settings file.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "ChangeListModel.h"
#include "FormQt.h"
#include "Messages.h"
#include "SessionEnd.h"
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

// The message line that counts n texts.
QString Count(std::size_t n) { return QString::fromStdU16String(q418::ChangeCountMessage(n)); }

// Lines joined with CR LF after each, as both files are written.
QByteArray Lines(std::initializer_list<QByteArray> lines) {
  QByteArray out;
  for (const QByteArray& l : lines) out += l + "\r\n";
  return out;
}

// The settings file as a run saves it: the ten lines given, then each
// box's history, which here holds the box's text alone (none when it is
// empty or longer than a box takes).
QByteArray Saved(std::initializer_list<QByteArray> ten) {
  QByteArray out = kBom + Lines(ten);
  for (const QByteArray& text : {ten.begin()[2], ten.begin()[3]}) {
    const bool kept = !text.isEmpty() && QString::fromUtf8(text).size() <= 255;
    out += kept ? Lines({"1", text}) : Lines({"0"});
  }
  return out;
}

const QByteArray kTempFile = kBom + Lines({"lg0", "ly0", "lc1", "cn1", Utf8(u"ch 10 50 60 50 \"平面図"),
                                           Utf8(u"ch 10 40 70 40 \"株式会社サンプル"), "0 0 10 10"});

// A form whose reading runs out of memory, as it does in a process under
// an address-space limit (tests/test_faults.cpp runs those).
class FormOutOfMemoryWhileReading : public TForm1 {
 public:
  using TForm1::TForm1;

 protected:
  bool ReadTempFile(const std::u16string&, std::string&) override { throw std::bad_alloc(); }
};

// One run: the folder, the window, the logic, as the program entry joins them.
struct Run {
  QTemporaryDir dir;
  std::unique_ptr<FormQt> window;
  std::unique_ptr<TForm1> form;
  int formCloses = 0;
  bool outOfMemory = false;  // reading runs out of memory

  QString folder;  // another run's folder instead of its own

  QString Path(const char* name) const {
    return folder.isEmpty() ? dir.filePath(QString::fromLatin1(name)) : QDir(folder).filePath(QString::fromLatin1(name));
  }

  QByteArray Read(const char* name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  void Write(const char* name, const QByteArray& bytes) const {
    QFile f(Path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // makeForm: the logic over the window, TForm1 unless given.
  bool Start(const std::function<std::unique_ptr<TForm1>(FormQt&)>& makeForm = {}) {
    window = std::make_unique<FormQt>(Path("q418").toStdU16String());
    if (makeForm)
      form = makeForm(*window);
    else if (outOfMemory)
      form = std::make_unique<FormOutOfMemoryWhileReading>(*window);
    else
      form = std::make_unique<TForm1>(*window);
    TForm1* f = form.get();
    int* closes = &formCloses;
    Form1Events events = f->Events();
    events.close = [f, closes] {
      ++*closes;
      f->FormClose();
    };
    window->SetEvents(std::move(events));
    window->show();
    QApplication::setActiveWindow(window.get());
    return QTest::qWaitForWindowActive(window.get());
  }

  // The drop-down Edit1 or Edit2 (which has the focus for its line edit),
  // and its line edit.
  QComboBox* Box(const char* name) const { return window->findChild<QComboBox*>(QString::fromLatin1(name)); }
  QLineEdit* Edit(const char* name) const { return Box(name)->lineEdit(); }
};

// Looks for OK's error message from inside the message's own event loop
// and hands it to act, which is to dismiss it. A message still open after
// act is closed anyway, so that no test hangs on it.
class ErrorBoxWatch {
 public:
  explicit ErrorBoxWatch(std::function<void(QMessageBox&)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(10);
    waited_.start();
  }
  bool Found() const { return found_; }

 private:
  void Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
      if (waited_.hasExpired(10000)) timer_.stop();
      return;
    }
    timer_.stop();
    found_ = true;
    act_(*box);
    if (box->isVisible()) box->done(QMessageBox::Cancel);
  }

  std::function<void(QMessageBox&)> act_;
  QTimer timer_;
  QElapsedTimer waited_;
  bool found_ = false;
};

// What the message showed while it was up.
struct ErrorBoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  QWidget* owner = nullptr;
  bool modal = false;
  bool waitCursor = true;
  bool windowStillShown = false;
  int formClosesSoFar = -1;
  bool openAfterHeldReturn = false;
  bool closedByReturn = false;
};

QWidget* KeyTarget(QMessageBox& box) { return box.focusWidget() != nullptr ? box.focusWidget() : &box; }

// The end of the session as the program meets it: the session manager's
// Die arrives as this event, and SIGTERM and SIGHUP through the watch.
void EndTheSession(const QString& how) {
  if (how == "Die") {
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
  } else {
    std::raise(how == "SIGTERM" ? SIGTERM : SIGHUP);
  }
}

// The logic with a read that looks at the window and, as a user would,
// types into it and presses Return while it reads.
class FormTypingWhileReading : public TForm1 {
 public:
  explicit FormTypingWhileReading(FormQt& window) : TForm1(window), window_(window) {}
  bool visible = false;
  bool exposed = false;
  bool waitCursor = false;

 protected:
  bool ReadTempFile(const std::u16string& fn, std::string& error) override {
    visible = window_.isVisible();
    exposed = window_.windowHandle() != nullptr && window_.windowHandle()->isExposed();
    waitCursor = QApplication::overrideCursor() != nullptr &&
                 QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    QWidget* edit1 = window_.findChild<QComboBox*>(QStringLiteral("Edit1"))->lineEdit();
    for (const auto& [key, text] : {std::pair{Qt::Key_X, QStringLiteral("x")}, std::pair{Qt::Key_Return, QStringLiteral("\r")}}) {
      QCoreApplication::postEvent(edit1, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
      QCoreApplication::postEvent(edit1, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
    return TForm1::ReadTempFile(fn, error);
  }

 private:
  FormQt& window_;
};

}  // namespace

class TestQtRun : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void closing_data();
  void closing();
  void emptySearchTextKeepsTheWindowOpen();
  void ignoreWidthComesFromTheSettingsAndOkAppliesIt_data();
  void ignoreWidthComesFromTheSettingsAndOkAppliesIt();
  void countFollowsTypingAndTicking();
  void windowShowsWhileReadingAndDropsWhatWasTyped();
  void noSettingsFileStartsAtTheDefaults();
  void longSearchTextIsCutTo255();
  void farOffPositionComesBackOnScreen_data();
  void farOffPositionComesBackOnScreen();
  void okThatFailsTellsTheUser_data();
  void okThatFailsTellsTheUser();
  void sessionEndIsCancel_data();
  void sessionEndIsCancel();
  void listByKeysAndClicks();
  void listWindowResizesAndComesBackAtItsSize();
  void fileChangedBeforeOkIsLeftAlone_data();
  void fileChangedBeforeOkIsLeftAlone();
  void twoDialogsOnOneFolder();
  void historyByKeysAndTheDropDown();
  void swapByAltW();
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
  QCOMPARE(QApplication::focusWidget(), run.Box("Edit1"));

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
  QVERIFY(QApplication::overrideCursor() == nullptr);

  const QByteArray temp = run.Read("DAZ_TEMP.TXT");
  if (rewritten) {
    QVERIFY2(temp.startsWith(kBom + "hd\r\n"), temp.constData());
    QVERIFY2(temp.contains(Utf8(u"\"立面図２\r\n")), temp.constData());
    QVERIFY(temp.contains(Utf8(u"\"株式会社サンプル\r\n")));
    QVERIFY(!temp.contains(Utf8(u"\"平面図")));
  } else {
    QCOMPARE(temp, kTempFile);
  }
  QCOMPARE(run.Read("q418.dat"), Saved({"60", "70", Utf8(u"平面図"), Utf8(u"立面図２"), "0", "0", "0", "0", "311", "431"}));
}

// The window is on the screen, painted, with the wait cursor while the file
// is read; what was typed meanwhile (a letter, then Return, which would be
// OK) is dropped, and the controls take input again afterwards.
void TestQtRun::windowShowsWhileReadingAndDropsWhatWasTyped() {
  Run run;
  run.Write("DAZ_TEMP.TXT", kTempFile);
  run.Write("q418.dat", kBom + Lines({"60", "70", Utf8(u"平面図"), "", "0", "0"}));
  FormTypingWhileReading* reading = nullptr;
  QVERIFY(run.Start([&reading](FormQt& window) {
    auto form = std::make_unique<FormTypingWhileReading>(window);
    reading = form.get();
    return form;
  }));
  QVERIFY(reading->visible);
  QVERIFY(reading->exposed);
  QVERIFY(reading->waitCursor);
  QCoreApplication::processEvents();
  QVERIFY(run.window->isVisible());
  QCOMPARE(run.formCloses, 0);
  QCOMPARE(run.window->Edit1Text(), u"平面図");
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_End);
  Commit(run.Edit("Edit1"), u"２");
  QCOMPARE(run.window->Edit1Text(), u"平面図２");
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_Escape);
  QVERIFY(!run.window->isVisible());
  QCOMPARE(run.Read("DAZ_TEMP.TXT"), kTempFile);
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
  QCOMPARE(QApplication::focusWidget(), run.Box("Edit1"));
  QVERIFY(run.form->JG);
  Commit(run.Edit("Edit1"), u"株式会社サンプル");
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_Return);
  QVERIFY(!run.window->isVisible());
  QVERIFY(run.Read("DAZ_TEMP.TXT").contains(Utf8(u"\"図\r\n")));
}

// A drawing that writes the same floor in both widths.
const QByteArray kWidthsFile = kBom + Lines({"lc1", Utf8(u"ch 0 0 10 0 \"1F平面図"), Utf8(u"ch 0 9 10 9 \"１Ｆ倉庫"),
                                             Utf8(u"ch 0 18 10 18 \"2F平面図")});

void TestQtRun::ignoreWidthComesFromTheSettingsAndOkAppliesIt_data() {
  QTest::addColumn<QByteArray>("saved");  // the seventh line, none when empty
  QTest::addColumn<bool>("tickOnScreen");
  QTest::addColumn<bool>("clickIt");
  QTest::addColumn<QByteArray>("floor");  // what became of １Ｆ倉庫
  QTest::newRow("ticked in the settings") << QByteArray("1") << true << false << Utf8(u"階倉庫");
  QTest::newRow("not ticked") << QByteArray("0") << false << false << Utf8(u"１Ｆ倉庫");
  QTest::newRow("six lines leave it off") << QByteArray() << false << false << Utf8(u"１Ｆ倉庫");
  QTest::newRow("ticked by the user") << QByteArray("0") << false << true << Utf8(u"階倉庫");
  QTest::newRow("unticked by the user") << QByteArray("1") << true << true << Utf8(u"１Ｆ倉庫");
}

// The seventh line of the settings ticks the box; OK replaces with the
// tick as it stands, and the settings keep it.
void TestQtRun::ignoreWidthComesFromTheSettingsAndOkAppliesIt() {
  QFETCH(QByteArray, saved);
  QFETCH(bool, tickOnScreen);
  QFETCH(bool, clickIt);
  QFETCH(QByteArray, floor);
  Run run;
  run.Write("DAZ_TEMP.TXT", kWidthsFile);
  QList<QByteArray> settings{"60", "70", "1F", Utf8(u"階"), "1", "0"};
  if (!saved.isEmpty()) settings << saved;
  QByteArray dat = kBom;
  for (const QByteArray& l : settings) dat += l + "\r\n";
  run.Write("q418.dat", dat);
  QVERIFY(run.Start());
  auto* box = run.window->findChild<QCheckBox*>(QStringLiteral("CheckBox3"));
  QCOMPARE(box->isChecked(), tickOnScreen);
  if (clickIt) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  const bool ticked = tickOnScreen != clickIt;
  QCOMPARE(run.window->CheckBox3Checked(), ticked);
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_Return);
  QTRY_VERIFY(!run.window->isVisible());
  const QByteArray temp = run.Read("DAZ_TEMP.TXT");
  QVERIFY2(temp.contains("\"" + floor + "\r\n"), temp.constData());
  QVERIFY2(temp.contains(Utf8(u"\"階平面図\r\n")), temp.constData());
  QVERIFY2(temp.contains(Utf8(u"\"2F平面図\r\n")), temp.constData());
  QCOMPARE(run.Read("q418.dat"), Saved({"60", "70", "1F", Utf8(u"階"), "1", "0", ticked ? "1" : "0", "0", "311", "431"}));
}

// The message line tells how many texts OK would change, a moment after
// the user types or ticks, and nothing while the search text is empty.
void TestQtRun::countFollowsTypingAndTicking() {
  Run run;
  run.Write("DAZ_TEMP.TXT", kWidthsFile);
  run.Write("q418.dat", kBom + Lines({"60", "70", "", "x", "1", "0", "0"}));
  QVERIFY(run.Start());
  auto* label = run.window->findChild<QLabel*>(QStringLiteral("LabelM"));
  auto* edit1 = run.Edit("Edit1");
  const auto count = [](int n) { return QStringLiteral(u"置換される文字: %1 件").arg(n); };
  QTest::qWait(kCountPauseMs + 100);
  QCOMPARE(label->text(), QString());
  edit1->setFocus();
  QTest::keyClicks(edit1, QStringLiteral("1F"));
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), count(1), 300 + kCountPauseMs);
  auto* box = run.window->findChild<QCheckBox*>(QStringLiteral("CheckBox3"));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), count(2), 300 + kCountPauseMs);
  QTest::keyClick(edit1, Qt::Key_Backspace);  // "1": in 1F, １Ｆ and nothing else
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), count(2), 300 + kCountPauseMs);
  QTest::keyClicks(edit1, QStringLiteral("z"));
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral(u"置換される文字はありません"), 300 + kCountPauseMs);
  edit1->selectAll();
  QTest::keyClick(edit1, Qt::Key_Backspace);
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString(), 300 + kCountPauseMs);
  // Partial match off: only whole texts match, and none is "1F" alone.
  QTest::keyClicks(edit1, QStringLiteral("1F"));
  run.window->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->click();
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral(u"置換される文字はありません"), 300 + kCountPauseMs);
  QTest::keyClick(edit1, Qt::Key_Escape);
  QVERIFY(!run.window->isVisible());
  QCOMPARE(run.Read("DAZ_TEMP.TXT"), kWidthsFile);
}

void TestQtRun::noSettingsFileStartsAtTheDefaults() {
  Run run;
  QVERIFY(run.Start());
  QCOMPARE(QPoint(run.window->WindowLeft(), run.window->WindowTop()), QPoint(50, 50));
  QCOMPARE(run.window->findChild<QLabel*>(QStringLiteral("LabelM"))->text(), QString());
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_Escape);
  QVERIFY(!run.window->isVisible());
  QCOMPARE(run.Read("DAZ_TEMP.TXT"), QByteArray("<missing>"));
  QCOMPARE(run.Read("q418.dat"), Saved({"50", "50", "", "", "0", "0", "0", "0", "311", "431"}));
}

void TestQtRun::longSearchTextIsCutTo255() {
  Run run;
  run.Write("q418.dat", Lines({"50", "50", QByteArray(300, 'L'), "", "1", "1"}));
  QVERIFY(run.Start());
  QCOMPARE(run.Edit("Edit1")->text().size(), 255);
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_Escape);
  QCOMPARE(run.Read("q418.dat"), Saved({"50", "50", QByteArray(255, 'L'), "", "1", "1", "0", "0", "311", "431"}));
}

void TestQtRun::farOffPositionComesBackOnScreen_data() {
  QTest::addColumn<QByteArray>("left");
  QTest::addColumn<QByteArray>("top");
  QTest::newRow("far left, far down") << QByteArray("-30000") << QByteArray("40000");
  // Slivers: a few pixels of the window on the screen, the rest beyond it.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const auto n = [](int v) { return QByteArray::number(v); };
  QTest::newRow("a sliver at the right") << n(area.right()) << n(area.top() + 10);
  QTest::newRow("a sliver at the bottom") << n(area.left() + 10) << n(area.bottom());
  QTest::newRow("a sliver at the left") << n(area.left() - 300) << n(area.top() + 10);
  QTest::newRow("a corner at the bottom right") << n(area.right() - 9) << n(area.bottom() - 9);
  for (const char* left : {"2147483647", "-2147483648", "50"}) {
    for (const char* top : {"2147483647", "-2147483648", "50"}) {
      if (QByteArray(left) != "50" || QByteArray(top) != "50")
        QTest::addRow("%s, %s", left, top) << QByteArray(left) << QByteArray(top);
    }
  }
}

// The window opens wholly on the screen, at the edge nearest to where it
// was saved, and that is what the next run finds in the settings.
void TestQtRun::farOffPositionComesBackOnScreen() {
  QFETCH(QByteArray, left);
  QFETCH(QByteArray, top);
  Run run;
  run.Write("q418.dat", Lines({left, top}));
  QVERIFY(run.Start());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = run.window->frameGeometry();
  QVERIFY(area.contains(frame));
  auto placed = [](const QByteArray& saved, int low, int high) {
    const long long value = saved.toLongLong();
    return QByteArray::number(value < low ? low : value > high ? high : value);
  };
  const QByteArray expectedLeft = placed(left, area.left(), area.right() + 1 - frame.width());
  const QByteArray expectedTop = placed(top, area.top(), area.bottom() + 1 - frame.height());
  run.window->close();
  QCOMPARE(run.Read("q418.dat"), Saved({expectedLeft, expectedTop, "", "", "0", "0", "0", "0", "311", "431"}));
}

void TestQtRun::okThatFailsTellsTheUser_data() {
  QTest::addColumn<bool>("folder");
  QTest::addColumn<bool>("outOfMemory");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("told");
  QTest::newRow("a NUL cuts the text short")
      << false << false << QByteArray("ch 0 0 1 1 \"abc\r\n") + '\0' + 'x' << QStringLiteral(u"読み込めませんでした");
  QTest::newRow("a folder cannot be replaced")
      << true << false << QByteArray() << QStringLiteral(u"書き込めませんでした");
  QTest::newRow("memory runs out while reading")
      << false << true << QByteArray("ch 0 0 1 1 \"abc\r\n") << QStringLiteral(u"読み込めませんでした。\n\n%1\nメモリが足りません。");
}

// The message comes up while the window is still on the screen, owned by it
// and modal, with the normal cursor and the logic's Japanese text naming
// the file; Return takes it
// down, and only then the window goes. Nothing of the host's file changes.
void TestQtRun::okThatFailsTellsTheUser() {
  QFETCH(bool, folder);
  QFETCH(bool, outOfMemory);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, told);
  Run run;
  run.outOfMemory = outOfMemory;
  const QString temp = run.Path("DAZ_TEMP.TXT");
  if (told.contains(QStringLiteral("%1"))) told = told.arg(temp);
  if (folder) {
    QVERIFY(QDir(run.dir.path()).mkpath(QStringLiteral("DAZ_TEMP.TXT/inside")));
  } else {
    run.Write("DAZ_TEMP.TXT", bytes);
  }
  run.Write("q418.dat", Lines({"60", "70", "abc", "xyz", "1", "0"}));
  QVERIFY(run.Start());

  ErrorBoxSeen seen;
  ErrorBoxWatch watch([&](QMessageBox& box) {
    seen.title = box.windowTitle();
    seen.text = box.text();
    seen.icon = box.icon();
    seen.format = box.textFormat();
    seen.owner = box.parentWidget();
    seen.modal = box.isModal();
    seen.waitCursor = QApplication::overrideCursor() != nullptr;
    seen.windowStillShown = run.window->isVisible();
    seen.formClosesSoFar = run.formCloses;
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(KeyTarget(box), &held);
    seen.openAfterHeldReturn = box.isVisible();
    QTest::keyClick(KeyTarget(box), Qt::Key_Return);
    seen.closedByReturn = !box.isVisible();
  });
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_Return);

  QVERIFY(watch.Found());
  QCOMPARE(seen.title, FormTitle());
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QVERIFY2(seen.text.contains(told), qPrintable(seen.text));
  QVERIFY2(seen.text.contains(temp), qPrintable(seen.text));
  QVERIFY(seen.text.contains(QStringLiteral(u"図形は変更されていません")));
  QCOMPARE(seen.format, Qt::PlainText);
  QCOMPARE(seen.owner, run.window.get());
  QVERIFY(seen.modal);
  QVERIFY(!seen.waitCursor);
  QVERIFY(seen.windowStillShown);
  QCOMPARE(seen.formClosesSoFar, 1);
  QVERIFY(seen.openAfterHeldReturn);
  QVERIFY(seen.closedByReturn);

  QVERIFY(!run.window->isVisible());
  QCOMPARE(run.formCloses, 1);
  QCOMPARE(run.form->ExitCode(), 1);
  if (folder) {
    QVERIFY(QFileInfo(temp).isDir());
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"inside"});
  } else {
    QCOMPARE(run.Read("DAZ_TEMP.TXT"), bytes);
  }
  QCOMPARE(QDir(run.dir.path()).entryList(QDir::Files),
           (QStringList{"DAZ_TEMP.TXT", "q418.dat"}).mid(folder ? 1 : 0));
  QCOMPARE(run.Read("q418.dat"), Saved({"60", "70", "abc", "xyz", "1", "0", "0", "0", "311", "431"}));
}

void TestQtRun::fileChangedBeforeOkIsLeftAlone_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("replaced") << "replaced";
  QTest::newRow("truncated") << "truncated";
  QTest::newRow("deleted") << "deleted";
}

// Another program changes DAZ_TEMP.TXT while the dialog is open: OK says
// so and leaves the file as that program left it; the settings are saved.
void TestQtRun::fileChangedBeforeOkIsLeftAlone() {
  QFETCH(QString, change);
  Run run;
  run.Write("DAZ_TEMP.TXT", kTempFile);
  run.Write("q418.dat", kBom + Lines({"60", "70", Utf8(u"平面図"), "xyz", "0", "0"}));
  QVERIFY(run.Start());
  const QString temp = run.Path("DAZ_TEMP.TXT");
  const QByteArray other = Lines({"lg0", "ch 0 0 1 1 \"another program"});
  if (change == "replaced") {
    run.Write("new.txt", other);
    QVERIFY(QFile::remove(temp));
    QVERIFY(QFile::rename(run.Path("new.txt"), temp));
  } else if (change == "truncated") {
    QVERIFY(QFile::resize(temp, 0));
  } else {
    QVERIFY(QFile::remove(temp));
  }
  QString text;
  ErrorBoxWatch watch([&](QMessageBox& box) {
    text = box.text();
    QTest::keyClick(KeyTarget(box), Qt::Key_Return);
  });
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_Return);
  QVERIFY(watch.Found());
  QCOMPARE(text, QStringLiteral(u"ファイルを書き込めませんでした。\n\n") + temp +
                     QStringLiteral(u"\n読み込んだ後に、ほかのプログラムがファイルを変更しました。\n\n図形は変更されていません。"));
  QCOMPARE(run.form->ExitCode(), 1);
  if (change == "replaced") QCOMPARE(run.Read("DAZ_TEMP.TXT"), other);
  if (change == "truncated") QCOMPARE(run.Read("DAZ_TEMP.TXT"), QByteArray());
  if (change == "deleted") QVERIFY(!QFileInfo::exists(temp));
  QVERIFY(run.Read("q418.dat").startsWith(kBom + Lines({"60", "70", Utf8(u"平面図"), "xyz"})));
}

// Two dialogs open on one folder at once: neither waits for the other; the
// first OK writes, the second finds the file changed and leaves it.
void TestQtRun::twoDialogsOnOneFolder() {
  Run first;
  first.Write("DAZ_TEMP.TXT", kTempFile);
  first.Write("q418.dat", kBom + Lines({"60", "70", Utf8(u"平面図"), Utf8(u"一つ目"), "0", "0"}));
  QVERIFY(first.Start());
  Run second;
  second.folder = first.dir.path();
  QVERIFY(second.Start());
  second.Edit("Edit2")->setText(QStringLiteral(u"二つ目"));
  QTest::keyClick(first.Edit("Edit1"), Qt::Key_Return);
  QTRY_VERIFY(!first.window->isVisible());
  QCOMPARE(first.form->ExitCode(), 0);
  const QByteArray written = first.Read("DAZ_TEMP.TXT");
  QVERIFY2(written.contains(Utf8(u"\"一つ目\r\n")), written.constData());
  QString text;
  ErrorBoxWatch watch([&](QMessageBox& box) {
    text = box.text();
    QTest::keyClick(KeyTarget(box), Qt::Key_Return);
  });
  QTest::keyClick(second.Edit("Edit1"), Qt::Key_Return);
  QVERIFY(watch.Found());
  QVERIFY2(text.contains(QStringLiteral(u"読み込んだ後に、ほかのプログラムがファイルを変更しました。")), qPrintable(text));
  QCOMPARE(second.form->ExitCode(), 1);
  QCOMPARE(first.Read("DAZ_TEMP.TXT"), written);
}

void TestQtRun::sessionEndIsCancel_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("okFailed");
  for (const char* how : {"Die", "SIGTERM", "SIGHUP"}) {
    QTest::addRow("%s", how) << QString::fromLatin1(how) << false;
    QTest::addRow("%s while OK's error is shown", how) << QString::fromLatin1(how) << true;
  }
}

// The program's event loop runs as in the program, with the watch for
// SIGTERM and SIGHUP installed, and the session ends: the window closes as
// Cancel, or, when OK's error message is up, the message goes and the run
// ends as OK's failure. Either way FormClose runs once and the loop ends.
void TestQtRun::sessionEndIsCancel() {
  QFETCH(QString, how);
  QFETCH(bool, okFailed);
  Run run;
  const QByteArray temp = okFailed ? QByteArray("ch 0 0 1 1 \"abc\r\n") + '\0' + 'x' : kTempFile;
  run.Write("DAZ_TEMP.TXT", temp);
  run.Write("q418.dat", Lines({"60", "70", "abc", "xyz", "1", "0"}));
  const TerminationWatch termination;
  QVERIFY(run.Start());

  std::unique_ptr<ErrorBoxWatch> watch;
  if (okFailed) {
    watch = std::make_unique<ErrorBoxWatch>([&how](QMessageBox&) { EndTheSession(how); });
    QTimer::singleShot(0, [&run] { QTest::keyClick(run.Edit("Edit1"), Qt::Key_Return); });
  } else {
    QTimer::singleShot(0, [&how] { EndTheSession(how); });
  }
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(10000);
  QCOMPARE(QApplication::exec(), 0);

  if (watch) QVERIFY(watch->Found());
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  QVERIFY(!run.window->isVisible());
  QCOMPARE(run.formCloses, 1);
  QCOMPARE(run.form->ExitCode(), okFailed ? 1 : 0);
  QCOMPARE(run.Read("DAZ_TEMP.TXT"), temp);
  QCOMPARE(run.Read("q418.dat"), Saved({"60", "70", "abc", "xyz", "1", "0", "0", "0", "311", "431"}));
}

namespace {

const QByteArray kFloorsFile = kBom + Lines({"lc1", Utf8(u"ch 0 0 10 0 \"1F平面図"), "ch 0 1 10 1 \"11F",
                                             "ch 0 2 10 2 \"B1F", "ci 5 5 2.5", "ch 0 3 10 3 \"2F",
                                             "ch 0 4 10 4 \"21F"});

ChangeListView* ListOf(FormQt& window) { return window.findChild<ChangeListView*>(QStringLiteral("ListView1")); }

QString LabelOf(FormQt& window) { return window.findChild<QLabel*>(QStringLiteral("LabelM"))->text(); }

// The middle of the tick of row.
QPoint TickOf(QTableView& list, int row) { return list.visualRect(list.model()->index(row, 0)).center(); }

}  // namespace

// Alt+L opens the list on its first row, Down and Space untick a row, a
// click on a tick unticks another, Tab runs through the list, Alt+L closes
// and opens again, and Enter is OK, which leaves the unticked texts.
void TestQtRun::listByKeysAndClicks() {
  Run run;
  run.Write("DAZ_TEMP.TXT", kFloorsFile);
  run.Write("q418.dat", kBom + Lines({"60", "70", "1F", "X", "1", "0", "0"}));
  QVERIFY(run.Start());
  FormQt& w = *run.window;
  ChangeListView* list = ListOf(w);
  QTRY_COMPARE_WITH_TIMEOUT(LabelOf(w), QStringLiteral(u"置換される文字: 4 件"), 1000 + kCountPauseMs);
  QVERIFY(!list->isVisible());
  QCOMPARE(w.size(), QSize(layout::kClientWidth, layout::kClientHeight));

  // A mnemonic clicks its button a moment later.
  QTest::keyClick(run.Edit("Edit1"), Qt::Key_L, Qt::AltModifier);
  QTRY_VERIFY(list->isVisible());
  QCOMPARE(w.size(), QSize(layout::kOpenClientWidth, layout::kOpenClientHeight));
  QCOMPARE(QApplication::focusWidget(), list);
  QCOMPARE(list->currentIndex().row(), 0);
  QCOMPARE(list->model()->rowCount(), 4);
  QCOMPARE(list->model()->index(1, ChangeListModel::kAfter).data().toString(), QStringLiteral("1X"));

  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Space);
  QCOMPARE(list->model()->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  QCOMPARE(LabelOf(w), QStringLiteral(u"置換される文字: 3 件（1 件は除外）"));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TickOf(*list, 2));
  QCOMPARE(list->model()->index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  QCOMPARE(LabelOf(w), QStringLiteral(u"置換される文字: 2 件（2 件は除外）"));
  // A click on the text selects the row without toggling it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(3, ChangeListModel::kBefore)).center());
  QCOMPARE(list->currentIndex().row(), 3);
  QCOMPARE(LabelOf(w), QStringLiteral(u"置換される文字: 2 件（2 件は除外）"));

  // In the tab order after the check boxes, before OK.
  QTest::keyClick(list, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Button1"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), list);
  QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CheckBox3"));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
  QTRY_VERIFY(!list->isVisible());
  QCOMPARE(w.size(), QSize(layout::kClientWidth, layout::kClientHeight));
  QCOMPARE(LabelOf(w), QStringLiteral(u"置換される文字: 2 件（2 件は除外）"));  // the ticks stay
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
  QTRY_COMPARE(QApplication::focusWidget(), list);
  QTest::keyClick(list, Qt::Key_Return);
  QTRY_VERIFY(!w.isVisible());
  const QByteArray temp = run.Read("DAZ_TEMP.TXT");
  for (const char16_t* text : {u"\"X平面図\r\n", u"\"11F\r\n", u"\"B1F\r\n", u"\"2F\r\n", u"\"2X\r\n"})
    QVERIFY2(temp.contains(Utf8(text)), temp.constData());
  QCOMPARE(run.Read("q418.dat"), Saved({"60", "70", "1F", "X", "1", "0", "0", "1", "311", "431"}));
}

// While open the window can be resized, the list taking the room and the
// button row keeping to the bottom; the next run opens at that size, and
// Escape in the list is Cancel.
void TestQtRun::listWindowResizesAndComesBackAtItsSize() {
  {
    Run run;
    run.Write("DAZ_TEMP.TXT", kFloorsFile);
    run.Write("q418.dat", kBom + Lines({"60", "70", "1F", "X", "1", "0", "0"}));
    QVERIFY(run.Start());
    FormQt& w = *run.window;
    w.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    ChangeListView* list = ListOf(w);
    QVERIFY(list->isVisible());
    QCOMPARE(w.minimumSize(), QSize(layout::kMinOpenClientWidth, layout::kMinOpenClientHeight));
    w.resize(480, 520);
    QTRY_COMPARE(w.size(), QSize(480, 520));
    const layout::Rect r = layout::ListRect(480, 520);
    QCOMPARE(list->geometry(), QRect(r.left, r.top, r.width, r.height));
    const layout::Rect p2 = layout::Panel2Rect(480, 520);
    QCOMPARE(w.findChild<QWidget*>(QStringLiteral("Panel2"))->geometry(), QRect(p2.left, p2.top, p2.width, p2.height));
    w.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    QCOMPARE(w.size(), QSize(layout::kClientWidth, layout::kClientHeight));
    QCOMPARE(w.findChild<QWidget*>(QStringLiteral("Panel2"))->geometry(), QRect(0, 190, 311, 41));
    QCOMPARE(w.findChild<QWidget*>(QStringLiteral("Panel1"))->geometry(), QRect(0, 0, 311, 190));
    QTest::keyClick(run.Edit("Edit1"), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(run.Read("q418.dat"), Saved({"60", "70", "1F", "X", "1", "0", "0", "0", "480", "520"}));
  }
  Run run;
  run.Write("DAZ_TEMP.TXT", kFloorsFile);
  run.Write("q418.dat", kBom + Lines({"60", "70", "1F", "X", "1", "0", "0", "1", "480", "520"}));
  QVERIFY(run.Start());
  ChangeListView* list = ListOf(*run.window);
  QVERIFY(list->isVisible());
  QCOMPARE(run.window->size(), QSize(480, 520));
  QCOMPARE(QApplication::focusWidget(), run.Box("Edit1"));  // as ever when the dialog opens
  QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 4, 1000 + kCountPauseMs);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Escape);
  QVERIFY(!run.window->isVisible());
  QCOMPARE(run.Read("DAZ_TEMP.TXT"), kFloorsFile);

  // Saved larger than the screen and far down: opened within its work area.
  Run big;
  big.Write("DAZ_TEMP.TXT", kFloorsFile);
  big.Write("q418.dat", kBom + Lines({"60", "5000", "1F", "X", "1", "0", "0", "1", "5000", "5000"}));
  QVERIFY(big.Start());
  const QRect area = big.window->screen()->availableGeometry();
  const QRect frame = big.window->frameGeometry();
  QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("frame %1x%2+%3+%4")
                                                .arg(frame.width())
                                                .arg(frame.height())
                                                .arg(frame.x())
                                                .arg(frame.y())));
  QVERIFY(ListOf(*big.window)->isVisible());
  QTest::keyClick(big.Edit("Edit1"), Qt::Key_Escape);
}

// The texts used before: Down and Up in a box step through its history
// (the text selected, the count following), Alt+Down opens the drop-down,
// an entry clicked in it counts as typed; the histories are saved, the
// texts of this run on top.
void TestQtRun::historyByKeysAndTheDropDown() {
  Run run;
  run.Write("DAZ_TEMP.TXT", kFloorsFile);
  run.Write("q418.dat", kBom + Lines({"60", "70", "1F", "X", "1", "0", "0", "0", "311", "431", "3", "1F", "B1F",
                                      "2F", "1", "X"}));
  QVERIFY(run.Start());
  QComboBox* box = run.Box("Edit1");
  QLineEdit* edit = run.Edit("Edit1");
  QLabel* labelM = run.window->findChild<QLabel*>(QStringLiteral("LabelM"));
  QCOMPARE(box->count(), 3);
  QCOMPARE(edit->text(), QStringLiteral("1F"));
  QTRY_COMPARE_WITH_TIMEOUT(labelM->text(), Count(4), 1000 + kCountPauseMs);

  QTest::keyClick(box, Qt::Key_Down);
  QCOMPARE(edit->text(), QStringLiteral("B1F"));
  QCOMPARE(edit->selectedText(), QStringLiteral("B1F"));
  QTRY_COMPARE_WITH_TIMEOUT(labelM->text(), Count(1), 1000 + kCountPauseMs);
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(box, Qt::Key_Down);
  QCOMPARE(edit->text(), QStringLiteral("2F"));
  QTest::keyClick(box, Qt::Key_Up);
  QTest::keyClick(box, Qt::Key_Up);
  QTest::keyClick(box, Qt::Key_Up);
  QCOMPARE(edit->text(), QStringLiteral("1F"));
  QTRY_COMPARE_WITH_TIMEOUT(labelM->text(), Count(4), 1000 + kCountPauseMs);
  QCOMPARE(run.Edit("Edit2")->text(), QStringLiteral("X"));

  QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
  QAbstractItemView* popup = box->view();
  QTRY_VERIFY(popup->isVisible());
  QCOMPARE(edit->text(), QStringLiteral("1F"));  // opening the drop-down leaves the text
  const QRect shown = run.window->frameGeometry().united(popup->window()->geometry());
  QCoreApplication::processEvents();
  QVERIFY(run.window->screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height())
              .save(QStringLiteral(Q418_SCREENSHOT_DIR "/qt-dialog-history.png")));
  QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(popup->model()->index(2, 0)).center());
  QTRY_VERIFY(!popup->isVisible());
  QCOMPARE(edit->text(), QStringLiteral("2F"));
  QTRY_COMPARE_WITH_TIMEOUT(labelM->text(), Count(1), 1000 + kCountPauseMs);

  // Typed over, the text enters the history when the dialog closes.
  edit->selectAll();
  Commit(edit, u"21F");
  QTest::keyClick(box, Qt::Key_Escape);
  QTRY_VERIFY(!run.window->isVisible());
  QCOMPARE(run.Read("q418.dat"), kBom + Lines({"60", "70", "21F", "X", "1", "0", "0", "0", "311", "431", "4", "21F",
                                               "1F", "B1F", "2F", "1", "X"}));
}

// Alt+W swaps the two texts, not the ticks; Tab goes from the search box
// to the replacement box, then to the swap button.
void TestQtRun::swapByAltW() {
  Run run;
  run.Write("DAZ_TEMP.TXT", kFloorsFile);
  run.Write("q418.dat", kBom + Lines({"60", "70", "1F", Utf8(u"１Ｆ"), "1", "0", "1"}));
  QVERIFY(run.Start());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), run.Box("Edit2"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Button4"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QLabel* labelM = run.window->findChild<QLabel*>(QStringLiteral("LabelM"));
  QTRY_COMPARE_WITH_TIMEOUT(labelM->text(), Count(4), 1000 + kCountPauseMs);
  // A mnemonic clicks its button a moment later.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
  QTRY_COMPARE(run.Edit("Edit1")->text(), QString::fromUtf16(u"１Ｆ"));
  QCOMPARE(run.Edit("Edit2")->text(), QStringLiteral("1F"));
  QVERIFY(run.window->CheckBox1Checked());
  QVERIFY(!run.window->CheckBox2Checked());
  QVERIFY(run.window->CheckBox3Checked());
  // １Ｆ found by width in 1F, 11F, B1F and 21F, and replaced by 1F: no change.
  QTRY_COMPARE_WITH_TIMEOUT(labelM->text(), Count(0), 1000 + kCountPauseMs);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QTRY_VERIFY(!run.window->isVisible());
  QCOMPARE(run.Read("q418.dat"), Saved({"60", "70", Utf8(u"１Ｆ"), "1F", "1", "0", "1", "0", "311", "431"}));
}

QTEST_MAIN(TestQtRun)
#include "test_qt_run.moc"
