// A desk in a process of its own, driven as an operator drives it, for the tests of
// several desks working at once. Every message it shows is answered OK (or Yes) and
// printed; every badge's outcome is printed as "BADGE code|banner text".
//
// Usage: quendra-deskrobot badges FOLDER PAUSE_MS CODE...
//        quendra-deskrobot hold FOLDER PAUSE_MS CODE...
//        quendra-deskrobot office FOLDER COURSE NEW_NAME ASSOCIATIONS PREFIX
// "badges" ends once its queue of readings is empty ("QUEUE n" with what is left after a
// minute); "hold" says "READY", reads its badges after a line on its input, says "HELD"
// and waits to be killed.
#include "desk/banner.h"
#include "desk/form1.h"
#include "desk/queue.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "masters/masterwindows.h"
#include "platform/recordingprinter.h"
#include "support/testworld.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <cstdio>

using namespace quendra;
using namespace quendra::test;

namespace {

class SayingMessages : public MessageService {
public:
    Answer show(const QString& text, Buttons buttons) override
    {
        std::printf("MSG %s\n", qPrintable(text));
        std::fflush(stdout);
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::Yes : Answer::Ok;
    }
};

void readBadges(Session& s, int pause, const QStringList& codes)
{
    Form1& f = s.form1();
    for (const QString& code : codes) {
        QTest::keyClicks(ui(f).cmbcod, code, Qt::NoModifier, 2); // a reader's pace
        QTest::keyClick(ui(f).cmbcod, Qt::Key_Return);
        QApplication::processEvents();
        // A badge that meets another desk's lock waits for it a little, the window working.
        if (!QTest::qWaitFor([&f] { return ui(f).lblesito->kind() != BannerKind::Waiting; }, 10000))
            std::printf("FAIL still waiting\n");
        std::printf("BADGE %s|%s\n", qPrintable(code), qPrintable(ui(f).lblesito->text()));
        std::fflush(stdout);
        QTest::qWait(pause);
    }
}

// What the desk could not store yet goes on being applied in the background.
void waitForTheQueue(Session& s)
{
    DeskQueue* queue = s.deskQueue();
    for (int i = 0; i < 600 && queue && queue->waiting() > 0; ++i)
        QTest::qWait(100);
    std::printf("QUEUE %d\n", queue ? queue->waiting() : 0);
    std::fflush(stdout);
}

void runOffice(Session& s, const QString& course, const QString& renamed, int associations, const QString& prefix)
{
    Form2& courses = s.form2();
    if (!openFromMenu(s, "mncorsoagg", &courses) || !pick(courses.Combo1, course))
        std::printf("FAIL course window\n");
    typeInto(courses.Combo1, renamed);
    QTest::mouseClick(courses.cmdmod, Qt::LeftButton);
    Form3& assoc = s.form3();
    if (!openFromMenu(s, "mnassagg", &assoc))
        std::printf("FAIL associations window\n");
    for (int i = 1; i <= associations; ++i) {
        typeInto(assoc.cmbass, QStringLiteral("%1 %2").arg(prefix).arg(i));
        QTest::mouseClick(assoc.cmdins, Qt::LeftButton);
        QTest::qWait(50);
    }
    std::printf("DONE\n");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4)
        return 2;
    SayingMessages messages;
    RecordingPrinter printer;
    RecordingLauncher launcher;
    QTemporaryDir settings;
    Session s(args[2], Services{&messages, &printer, &launcher, nullptr, nullptr,
                                QDir(settings.path()).filePath(QStringLiteral("desk.ini"))});
    TestWorld::activate(&s.form1());
    if (args[1] == QLatin1String("badges")) {
        readBadges(s, args[3].toInt(), args.mid(4));
        waitForTheQueue(s);
    } else if (args[1] == QLatin1String("hold")) {
        std::printf("READY\n");
        std::fflush(stdout);
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 2;
        in.readLine();
        readBadges(s, args[3].toInt(), args.mid(4));
        std::printf("HELD\n");
        std::fflush(stdout);
        for (;;)
            QTest::qWait(1000);
    } else if (args[1] == QLatin1String("office") && args.size() == 7)
        runOffice(s, args[3], args[4], args[5].toInt(), args[6]);
    else
        return 2;
    return 0;
}
