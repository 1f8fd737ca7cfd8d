// Names from files shown as they stand: the shipped message box, the help
// line and the tooltips take nothing for markup, and control characters are
// written out.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "gui_support.h"
#include "ui/plain_text.h"

using namespace vorlix;
using namespace vorlix::test;

namespace {

struct SeenBox {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    QString title;
};

// Shows one box through the shipped adapter and reads it while it is open.
// The adapter's show() runs the box's own event loop; a timer closes it.
SeenBox showThroughDesktopBox(QWidget* parent, const QString& text, const QString& title,
                              ui::MessageBoxes& boxes) {
    SeenBox seen;
    bool found = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            found = true;
            seen = {box->textFormat(), box->text(), box->windowTitle()};
            box->accept();
        }
    });
    poll.start(10);
    boxes.show(parent, text, title);
    poll.stop();
    if (!found) seen.title = QStringLiteral("(no box was shown)");
    return seen;
}

// A message adapter that hands each box to the shipped one and keeps what it showed.
class DesktopBoxRecorder final : public ui::MessageBoxes {
  public:
    explicit DesktopBoxRecorder(ui::MessageBoxes& real) : real_(real) {}
    std::vector<SeenBox> seen;
    void show(QWidget* parent, const QString& text, const QString& title) override {
        seen.push_back(showThroughDesktopBox(parent, text, title, real_));
    }

  private:
    ui::MessageBoxes& real_;
};

} // namespace

class PlainText : public QObject {
    Q_OBJECT
    QTemporaryDir config_;
    ui::MessageBoxes* desktopBoxes_ = nullptr;

  private slots:
    void initTestCase() {
        // The shipped platform brings the user's settings store: keep it here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        desktopBoxes_ = ui::desktopPlatform().messages;
    }

    void desktopBoxShowsTextAsItStands() {
        const QString text =
            QStringLiteral("<h1>BIG</h1> & <b>bold</b>\x1b]0;title\x07\nsecond line");
        const SeenBox seen =
            showThroughDesktopBox(nullptr, text, QStringLiteral("Damn!"), *desktopBoxes_);
        QCOMPARE(seen.title, QStringLiteral("Damn!"));
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.text,
                 QStringLiteral("<h1>BIG</h1> & <b>bold</b>\\x1b]0;title\\x07\nsecond line"));
    }

    // A bank entry named like markup is named as it stands in a real box:
    // sent twice, its file name comes back in the refusal.
    void entryNameInARealBox() {
        Session s;
        DesktopBoxRecorder boxes(*desktopBoxes_);
        ui::Platform p = s.script.platform();
        p.messages = &boxes;
        s.window = std::make_unique<ui::MainWindow>(p);
        s.openBank(QStringLiteral("markup.rts"), bankOf({{"A&lt;B", "RIFF"}}));
        QCOMPARE(boxes.seen.size(), std::size_t(0));
        s.window->File1->setCurrentRow(0);
        s.window->Command2_Click();
        s.window->Command2_Click();
        QCOMPARE(boxes.seen.size(), std::size_t(1));
        QCOMPARE(boxes.seen[0].format, Qt::PlainText);
        QVERIFY2(boxes.seen[0].text.contains(QStringLiteral("A&lt;B  .wav")),
                 qPrintable(boxes.seen[0].text));
    }

    void messageTextKeepsLinesAndWritesOutTheRest_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "You already have a file named a.wav!"
                               << "You already have a file named a.wav!";
        QTest::newRow("line breaks kept") << "a.rts: bad\n\nNo bank was written."
                                          << "a.rts: bad\n\nNo bank was written.";
        QTest::newRow("carriage return") << "x\ry\r\nz"
                                         << "x\\x0dy\nz";
        QTest::newRow("escape and C1") << "\x1b[2J\xc2\x9b"
                                       << "\\x1b[2J\\u{009b}";
        QTest::newRow("tab and NUL") << QString::fromUtf8("a\tb\0c", 5) << "a\\x09b\\x00c";
    }
    void messageTextKeepsLinesAndWritesOutTheRest() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ui::messageText(text), shown);
    }

    void toolTipsAreNeverMarkup() {
        const std::string raw = "a \"<h1>BIG\" & <b>x</b>  two blanks\x1b";
        const QString tip = ui::plainToolTip(raw);
        QTextDocument d;
        d.setHtml(tip);
        QCOMPARE(d.toPlainText(), QStringLiteral("a \"<h1>BIG\" & <b>x</b>  two blanks\\x1b"));

        // Several lines: each on its own, a break inside one written out.
        d.setHtml(ui::plainToolTip(std::vector<std::string>{"<i>a</i>", "b\nc"}));
        QCOMPARE(d.toPlainText(), QStringLiteral("<i>a</i>\nb\\x0ac"));
    }

    // A failure's first line names the file whole, whatever its name holds.
    void lineBreakInAFileNameStaysOnItsLine() {
        Session s;
        ui::MainWindow& w = s.open();
        w.openBankAtStart(s.banks() + QStringLiteral("/a\nb.rts"));
        w.sessionToSetUp().locatedPath = (s.banks() + QStringLiteral("/x\ny.wav")).toStdString();
        w.WVFilename->setText(QStringLiteral("x\ny.wav"));
        w.AddVocWav_Click();
        QCOMPARE(s.script.boxes.size(), std::size_t(2));
        const QStringList bank = s.script.boxes[0].text.split(QLatin1Char('\n'));
        const QStringList sound = s.script.boxes[1].text.split(QLatin1Char('\n'));
        QVERIFY2(sound[0].contains(QStringLiteral("/x\\x0ay.wav: cannot be copied")),
                 qPrintable(s.script.boxes[1].text));
#ifdef _WIN32 // no Windows file name holds a line break: the system gives another reason
        QVERIFY2(bank[0].contains(QStringLiteral("\\a\\x0ab.rts: cannot be opened: ")),
                 qPrintable(s.script.boxes[0].text));
#else
        QVERIFY2(bank[0].endsWith(
                     QStringLiteral("/a\\x0ab.rts: cannot be opened: No such file or directory")),
                 qPrintable(s.script.boxes[0].text));
        QVERIFY2(sound[0].endsWith(QStringLiteral("No such file or directory")),
                 qPrintable(s.script.boxes[1].text));
#endif
    }

    // The help line names the opened bank as its file is named.
    void helpLineShowsNamesAsTheyStand() {
        Session s;
        ui::MainWindow& w = s.open();
#ifdef _WIN32 // no "<" or ">" in a Windows file name; an entity is markup too
        const QString name = QStringLiteral("&lt;h1&gt;BIG.rts");
#else
        const QString name = QStringLiteral("<h1>BIG.rts");
#endif
        s.openBank(name, bankOf({{"A", "RIFF"}}));
        QCOMPARE(w.Text1->text(), name);
        w.File1_MouseMove();
        QCOMPARE(w.Label1->textFormat(), Qt::PlainText);
        QCOMPARE(w.Label1->text(),
                 QStringLiteral("Alabetized list of all sounds found in %1.   You can "
                                "double click an item on this list to hear the sound.")
                     .arg(name));
        w.Text2->setText(QStringLiteral("<i>x\r.rts"));
        w.CreateRTS_MouseMove();
        QVERIFY2(w.Label1->text().contains(QStringLiteral("named... <i>x\\x0d.rts  You")),
                 qPrintable(w.Label1->text()));
    }
};

QTEST_MAIN(PlainText)
#include "plain_text_test.moc"
