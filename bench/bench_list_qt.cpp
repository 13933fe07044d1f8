// The list before OK in the Qt dialog itself, on 1,000,000 texts that all
// match with the three options ticked: the time from the end of the pause
// after a change of the search text to the complete list (the message line
// shows the new count), the event loop running the slices and painting
// between them; and the longest the event loop was away meanwhile, which
// is the longest a key typed during the fill waits. With the list closed
// and open. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen bench/bench_list_qt [ROUNDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "FormQt.h"
#include "Unit1.h"

namespace {

constexpr int kTexts = 1000000;

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray AllMatching() {
  QByteArray bytes("\xEF\xBB\xBF");
  for (int i = 0; i < kTexts; ++i)
    bytes += "ch 0 " + QByteArray::number(i) + " 10 " + QByteArray::number(i) + " \"" +
             QString::fromUtf16(u"ＡＢＣ部品-").toUtf8() + QByteArray::number(i) + " abc\r\n";
  return bytes;
}

struct Round {
  qint64 toList = 0;   // ms from the pause's end to the complete list
  qint64 longestAway = 0;  // ms, the longest gap between two passes of the event loop
};

// Sets the search text and waits for its count on the message line.
Round Fill(q418::FormQt& window, const QString& find) {
  auto* label = window.findChild<QLabel*>(QStringLiteral("LabelM"));
  auto* edit1 = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
  const QString done = QString::fromUtf16(u"置換される文字: %1 件").arg(kTexts);
  label->clear();
  QElapsedTimer since;
  QElapsedTimer pass;
  edit1->setText(find);
  since.start();
  pass.start();
  Round r;
  while (label->text() != done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Only the time after the pause counts: the window sleeps through it.
    if (since.elapsed() > q418::kCountPauseMs) r.longestAway = std::max(r.longestAway, pass.elapsed());
    pass.restart();
  }
  r.toList = since.elapsed() - q418::kCountPauseMs;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir dir;
  if (!dir.isValid() || !WriteFile(dir.filePath(QStringLiteral("DAZ_TEMP.TXT")), AllMatching())) return 1;
  for (const char* list : {"0", "1"}) {
    const QByteArray settings = QByteArray("50\r\n50\r\n\r\n\r\n1\r\n1\r\n1\r\n") + list + "\r\n311\r\n431\r\n";
    if (!WriteFile(dir.filePath(QStringLiteral("q418.dat")), settings)) return 1;
    q418::FormQt window(dir.filePath(QStringLiteral("q418")).toStdU16String());
    q418::TForm1 form(window);
    window.SetEvents(form.Events());
    window.show();  // reads the file
    Round worst;
    qint64 total = 0;
    for (int i = 0; i < rounds; ++i) {
      const Round r = Fill(window, i % 2 ? QStringLiteral("ab") : QStringLiteral("abc"));
      total += r.toList;
      worst.toList = std::max(worst.toList, r.toList);
      worst.longestAway = std::max(worst.longestAway, r.longestAway);
    }
    std::printf("list %s: pause's end to complete list %lld ms on average, %lld ms at most; event loop away at most %lld ms\n",
                list[0] == '1' ? "open" : "closed", static_cast<long long>(total / rounds),
                static_cast<long long>(worst.toList), static_cast<long long>(worst.longestAway));
    window.CloseForm();  // Cancel: the file stays as it is
  }
  return 0;
}
