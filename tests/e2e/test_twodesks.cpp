// Two desks on one folder: what one desk wrote while the other was looking at its own,
// older reading of the tables is neither lost nor left behind by the other's changes.
#include "desk/deskworld.h"
#include "desk/follower.h"
#include "enrollment/form11.h"
#include "masters/form2.h"
#include "masters/form3.h"
#include "masters/masterwindows.h"

#include <QElapsedTimer>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScrollBar>
#include <QPushButton>
#include <cstdio>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

namespace {

const QString kCourse = QStringLiteral("PRIMO SOCCORSO");
const QString kStart = QStringLiteral("01/03/2020");
const QString kAssoc = QStringLiteral("CROCE VERDE");

const QStringList kEnrollmentFields{fields::PRESCORSO, fields::PRESCODATA, fields::PRESCOD,  fields::PRESNOME,
                                    fields::PRESASS,   fields::PRESGG(1),  fields::PRESGG(2)};

void smallOffice(TestWorld& w)
{
    w.addCourse(kCourse, {kStart, QStringLiteral("02/03/2020")});
    w.addAssociation(QStringLiteral("001"), kAssoc, QStringLiteral("0002"));
    w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
    w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("BIANCHI ANNA"));
    w.enroll(kCourse, kStart, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"), kAssoc, {kStart});
}

// What the other desk writes meanwhile: a presence for Rossi on day 2 and Bianchi's enrollment.
void otherDeskWrites(TestWorld& w)
{
    QVERIFY(w.otherDesk(
        QStringLiteral("PRESENZE.mdb"),
        QStringLiteral("UPDATE PRESENZE SET PRESGG2 = '02/03/2020' WHERE PRESCOD = '0010001'; "
                       "INSERT INTO PRESENZE (PRESCORSO, PRESCODATA, PRESCOD, PRESNOME, PRESASS) "
                       "VALUES ('PRIMO SOCCORSO', '01/03/2020', '0010002', 'BIANCHI ANNA', 'CROCE VERDE')")));
}

// This desk's master window opened from its menu entry and its entry picked, then the
// other desk's writes made behind it.
template <class Window>
bool pickedBeforeTheOtherDeskWrites(TestWorld& w, const char* action, Window& window, FormCombo* box,
                                    const QString& entry)
{
    if (!openFromMenu(w.session(), action, &window) || !pick(box, entry))
        return false;
    otherDeskWrites(w);
    return !QTest::currentTestFailed();
}

const QString kRenamed = QStringLiteral("PRIMO SOCCORSO BASE");
const QString kLocked = QStringLiteral(
    "Gli archivi sono bloccati da un altro programma: l'operazione non è stata "
    "eseguita. Riprovare tra qualche secondo.");

// The enrollment renamed with the presence this desk registered.
const QString kRenamedWithThePresence =
    QStringLiteral("PRIMO SOCCORSO BASE|01/03/2020|0010001|ROSSI MARIO|CROCE VERDE|01/03/2020|");

// One volunteer enrolled, the desk on the course's first day.
void oneEnrollment(TestWorld& w)
{
    w.addCourse(kCourse, {kStart, QStringLiteral("02/03/2020")});
    w.addAssociation(QStringLiteral("001"), kAssoc, QStringLiteral("0001"));
    w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
    w.enroll(kCourse, kStart, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"), kAssoc);
    w.setLastUsed(kCourse, kStart, kStart);
}

// The other desk's "Aggiornamento corsi": the course picked and given its new name.
Form2& renameReady(OtherDesk& desk)
{
    Form2& f = desk.session->form2();
    pick(f.Combo1, kCourse);
    f.Combo1->lineEdit()->setText(kRenamed);
    return f;
}

// This program run as the other desk: renames the course once and says how it went.
int renameAsTheOtherDesk(const QString& folder)
{
    auto desk = openOtherDesk(folder, 20000);
    Form2& f = renameReady(*desk);
    std::puts("pronto");
    std::fflush(stdout);
    f.cmdmod->click();
    std::puts(qPrintable(desk->messages.shown.join(QLatin1Char('|'))));
    return desk->messages.shown == QStringList{QStringLiteral("Corso modificato")} ? 0 : 1;
}

// Sixty volunteers enrolled, more than the roster shows at once.
QString volunteerCode(int i)
{
    return QStringLiteral("001%1").arg(i, 4, 10, QLatin1Char('0'));
}

void sixtyEnrolled(TestWorld& w)
{
    w.addCourse(kCourse, {kStart, QStringLiteral("02/03/2020")});
    w.addAssociation(QStringLiteral("001"), kAssoc, QStringLiteral("0060"));
    for (int i = 1; i <= 60; ++i) {
        const QString name = QStringLiteral("VOLONTARIO %1").arg(i, 2, 10, QLatin1Char('0'));
        w.addVolunteer(volunteerCode(i), name);
        w.enroll(kCourse, kStart, volunteerCode(i), name, kAssoc);
    }
    w.setLastUsed(kCourse, kStart, kStart);
}

// "Partecipanti" -> "Iscrizione" with the course and the association chosen.
Form11* enrollmentWindow(Session& s)
{
    triggerMenu(s.form1(), "mniscr");
    Form11& f = s.form11();
    if (!TestWorld::activate(&f) || !pick(f.cmbcorso, kCourse) || !pick(f.cmbass, kAssoc))
        return nullptr;
    return &f;
}

QListWidgetItem* listed(QListWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// This program run as the other desk: in its own "Iscrizione", ticks one volunteer of the
// course and the association and presses "Iscrizione" or "Annullamento"; prints the messages.
int enrollmentAsTheOtherDesk(const QString& folder, const QString& button, const QString& name)
{
    auto desk = openOtherDesk(folder, 20000);
    Form11* f = enrollmentWindow(*desk->session);
    QListWidgetItem* item = f ? listed(f->List1, name) : nullptr;
    if (!item)
        return 2;
    item->setCheckState(Qt::Checked);
    f->findChild<QPushButton*>(button)->click();
    std::puts(qPrintable(desk->messages.shown.join(QLatin1Char('|'))));
    return 0;
}

// Runs the other desk's "Iscrizione" in a process of its own and returns what it said.
QByteArray otherDeskEnrollment(const QString& folder, const QString& button, const QString& name)
{
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUENDRA_OTHER_ENROLLMENT"),
               folder + QLatin1Char('|') + button + QLatin1Char('|') + name);
    other.setProcessEnvironment(env);
    other.setProgram(QCoreApplication::applicationFilePath());
    other.start();
    if (!other.waitForFinished(60000) || other.exitCode() != 0)
        return "exit " + QByteArray::number(other.exitCode()) + ": " + other.readAllStandardError().right(500);
    return other.readAllStandardOutput().trimmed();
}

} // namespace

class TwoDesksTest : public QObject {
    Q_OBJECT

private slots:
    // A badge at one desk shows its X at the other within a second, while the other's
    // operator keeps the code box, the roster row and the scroll where they were.
    void aBadgeAtOneDeskShowsAtTheOther()
    {
        TestWorld w;
        sixtyEnrolled(w);
        Session& a = w.open();
        auto b = openOtherDesk(w.folder(), 5000);
        Form1& fb = b->session->form1();
        QVERIFY(TestWorld::activate(&fb));
        readBadge(fb, volunteerCode(40), Suffix::Return);
        QVERIFY(rosterRow(fb, volunteerCode(40)).contains(QLatin1Char('X')));
        QVERIFY(codeBoxReady(fb));
        // Nothing changed elsewhere: its own presence reads the roster no second time.
        QVERIFY(!fb.follower()->check());
        ui(fb).List1->setCurrentRow(50);
        const QString current = ui(fb).List2->item(50)->text();
        ui(fb).List1->scrollToBottom();
        const int scrolled = ui(fb).List1->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        QCOMPARE(ui(fb).textpres->text(), QStringLiteral("1"));

        readBadge(a.form1(), volunteerCode(1), Suffix::Return);
        QElapsedTimer sinceTheBadge;
        sinceTheBadge.start();
        QVERIFY(!rosterRow(fb, volunteerCode(1)).contains(QLatin1Char('X')));
        QTRY_VERIFY_WITH_TIMEOUT(rosterRow(fb, volunteerCode(1)).contains(QLatin1Char('X')), 1000);
        QVERIFY2(sinceTheBadge.elapsed() < 1000, qPrintable(QString::number(sinceTheBadge.elapsed())));
        QCOMPARE(ui(fb).textpres->text(), QStringLiteral("2"));
        QCOMPARE(ui(fb).textiscr->text(), QStringLiteral("60"));
        QVERIFY(codeBoxReady(fb));
        QCOMPARE(ui(fb).cmbcod->text(), volunteerCode(40));
        QCOMPARE(ui(fb).List2->item(ui(fb).List1->currentRow())->text(), current);
        QCOMPARE(ui(fb).List1->verticalScrollBar()->value(), scrolled);
        QVERIFY(!fb.follower()->check());

        // An enrollment added elsewhere counts at once too.
        QVERIFY(w.otherDesk(QStringLiteral("PRESENZE.mdb"),
                            QStringLiteral("DELETE FROM PRESENZE WHERE PRESCOD = '0010060'")));
        QTRY_COMPARE_WITH_TIMEOUT(ui(fb).textiscr->text(), QStringLiteral("59"), 1000);
        QVERIFY(codeBoxReady(fb));
        QUENDRA_VERIFY_MESSAGES(w);
        QUENDRA_VERIFY_MESSAGES(*b);
    }

    // A desk's own badge draws its own row again and leaves the others' rows as they were,
    // on the files and on the server alike; another desk's badge is still followed.
    void aDesksOwnBadgeLeavesTheOtherRowsAlone()
    {
        TestWorld w;
        sixtyEnrolled(w);
        Session& a = w.open();
        auto b = openOtherDesk(w.folder(), 5000);
        Form1& fb = b->session->form1();
        QVERIFY(TestWorld::activate(&fb));
        const auto rowOf = [&](const QString& code) -> QListWidgetItem* {
            for (int i = 0; i < ui(fb).List2->count(); ++i)
                if (ui(fb).List2->item(i)->text() == code)
                    return ui(fb).List1->item(i);
            return nullptr;
        };
        // A mark that only the row drawn at the start carries: a roster built anew has none.
        constexpr int kMark = Qt::UserRole + 100;
        QVERIFY(rowOf(volunteerCode(2)));
        rowOf(volunteerCode(2))->setData(kMark, true);
        for (int i : {40, 41, 42}) {
            readBadge(fb, volunteerCode(i), Suffix::Return);
            QVERIFY(rosterRow(fb, volunteerCode(i)).contains(QLatin1Char('X')));
            QVERIFY(rowOf(volunteerCode(2))->data(kMark).toBool());
            QVERIFY(!fb.follower()->check());
        }
        QCOMPARE(ui(fb).textpres->text(), QStringLiteral("3"));

        readBadge(a.form1(), volunteerCode(1), Suffix::Return);
        QTRY_VERIFY_WITH_TIMEOUT(rosterRow(fb, volunteerCode(1)).contains(QLatin1Char('X')), 1000);
        QCOMPARE(ui(fb).textpres->text(), QStringLiteral("4"));
        for (int i : {40, 41, 42})
            QVERIFY(rosterRow(fb, volunteerCode(i)).contains(QLatin1Char('X')));
        QUENDRA_VERIFY_MESSAGES(w);
        QUENDRA_VERIFY_MESSAGES(*b);
    }

    // Another desk's presence committed between two badges of this desk is on its roster
    // as soon as its next badge is drawn, whatever the follower did meanwhile; and what the
    // desk learnt of the archive during that badge leaves the follower nothing to read.
    void anotherDesksPresenceIsOnTheRosterAtTheNextBadge()
    {
        TestWorld w;
        sixtyEnrolled(w);
        Session& a = w.open();
        auto b = openOtherDesk(w.folder(), 5000);
        Form1& fb = b->session->form1();
        QVERIFY(TestWorld::activate(&fb));
        readBadge(fb, volunteerCode(40), Suffix::Return);
        QVERIFY(!fb.follower()->check());
        for (int i : {1, 2}) {
            QVERIFY(TestWorld::activate(&a.form1()));
            readBadge(a.form1(), volunteerCode(i), Suffix::Return);
            QVERIFY(rosterRow(a.form1(), volunteerCode(i)).contains(QLatin1Char('X')));
            QVERIFY(TestWorld::activate(&fb));
            readBadge(fb, volunteerCode(40 + i), Suffix::Return);
            QVERIFY(rosterRow(fb, volunteerCode(i)).contains(QLatin1Char('X')));
            QVERIFY(rosterRow(fb, volunteerCode(40 + i)).contains(QLatin1Char('X')));
            QCOMPARE(ui(fb).textpres->text(), QString::number(1 + 2 * i));
            QVERIFY(!fb.follower()->check());
        }
        QVERIFY(ui(fb).lblesito->text().startsWith(QStringLiteral("Presenza registrata: VOLONTARIO 42 (CROCE VERDE)")));
        QUENDRA_VERIFY_MESSAGES(w);
        QUENDRA_VERIFY_MESSAGES(*b);
    }

    // The desk registers day 1 with the tables it read at start; meanwhile the other
    // desk registered day 2 for the same volunteer, or renamed the course.
    void registrationOnTheRowAsItIsNow_data()
    {
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("presence of another day")
            << QStringLiteral("UPDATE PRESENZE SET PRESGG2 = '02/03/2020'") << QString()
            << QStringLiteral("PRIMO SOCCORSO|01/03/2020|0010001|ROSSI MARIO|CROCE VERDE|01/03/2020|02/03/2020");
        QTest::newRow("course renamed") << QStringLiteral("UPDATE PRESENZE SET PRESCORSO = 'PRIMO SOCCORSO BASE'")
                                        << QStringLiteral("Errore. Iscrizione non trovata.")
                                        << QStringLiteral(
                                               "PRIMO SOCCORSO BASE|01/03/2020|0010001|ROSSI MARIO|CROCE VERDE||");
    }

    void registrationOnTheRowAsItIsNow()
    {
        QFETCH(QString, otherDesk);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        TestWorld w;
        oneEnrollment(w);
        Session& s = w.open();
        Form1& f = s.form1();
        QVERIFY(w.otherDesk(QStringLiteral("PRESENZE.mdb"), otherDesk));
        if (otherDesk.contains(fields::PRESCORSO))
            QVERIFY(w.otherDesk(QStringLiteral("corsi.mdb"),
                                QStringLiteral("UPDATE CORSI SET CORSO = 'PRIMO SOCCORSO BASE'")));
        if (!message.isEmpty())
            w.messages.expect(message);
        ui(f).cmbcod->setFocus();
        readBadge(f, QStringLiteral("0010001"));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(rowsText(w.rows(TableId::Presenze), kEnrollmentFields), expected);
    }

    void aRenameByTheOtherDeskFallsBeforeOrAfterTheRegistration()
    {
        if (testsOnServer())
            QSKIP("the database files' engine: the server has its own locks and disk");
        // The other desk renames the course while this one has read the enrollment and
        // not yet rewritten it. Without one transaction the row went back under the old
        // name, its presence lost to the renamed course.
        TestWorld w;
        oneEnrollment(w);
        Session& s = w.open();
        auto other = openOtherDesk(w.folder(), 100);
        Form2& f = renameReady(*other);
        other->messages.expect(kLocked);
        s.betweenReadAndWrite = [&] {
            s.betweenReadAndWrite = nullptr;
            f.cmdmod->click();
        };
        readBadge(s.form1(), QStringLiteral("0010001"));
        QUENDRA_VERIFY_MESSAGES(w);
        QUENDRA_VERIFY_MESSAGES(*other);
        QCOMPARE(rowsText(w.rows(TableId::Presenze), kEnrollmentFields),
                 QStringLiteral("PRIMO SOCCORSO|01/03/2020|0010001|ROSSI MARIO|CROCE VERDE|01/03/2020|"));

        // Tried again, the rename takes the new presence along.
        other->messages.expect(QStringLiteral("Corso modificato"));
        f.Combo1->lineEdit()->setText(kRenamed);
        f.cmdmod->click();
        QUENDRA_VERIFY_MESSAGES(*other);
        QCOMPARE(rowsText(w.rows(TableId::Presenze), kEnrollmentFields), kRenamedWithThePresence);

        // The desk still on the old name is told so, and writes nothing.
        w.messages.expect(QStringLiteral("Errore. Iscrizione non trovata."));
        f.cmdmod->setFocus();
        ui(s).cmbcod->setFocus();
        readBadge(s.form1(), QStringLiteral("0010001"));
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(rowsText(w.rows(TableId::Presenze), kEnrollmentFields), kRenamedWithThePresence);
    }

    void aRenameFromAnotherProcessWaitsForTheRegistration()
    {
        if (testsOnServer())
            QSKIP("the database files' engine: the server has its own locks and disk");
        // The same with the other desk a program of its own, which tries its rename while
        // this desk holds the enrollment it read.
        TestWorld w;
        oneEnrollment(w);
        Session& s = w.open();
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUENDRA_OTHER_DESK"), w.folder());
        other.setProcessEnvironment(env);
        other.setProgram(QCoreApplication::applicationFilePath());
        s.betweenReadAndWrite = [&] {
            s.betweenReadAndWrite = nullptr;
            other.start();
            QVERIFY(other.waitForReadyRead(30000));
            QCOMPARE(other.readLine().trimmed(), QByteArray("pronto"));
            QTest::qSleep(300); // its rename is waiting for this desk's lock now
        };
        readBadge(s.form1(), QStringLiteral("0010001"));
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("Corso modificato"));
        QCOMPARE(other.exitCode(), 0);
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(rowsText(w.rows(TableId::Presenze), kEnrollmentFields), kRenamedWithThePresence);
    }

    void courseRenameCarriesWhatTheOtherDeskWrote()
    {
        TestWorld w;
        smallOffice(w);
        Session& s = w.open();
        Form2& f = s.form2();
        QVERIFY(pickedBeforeTheOtherDeskWrites(w, "mncorsoagg", f, f.Combo1, kCourse));
        typeInto(f.Combo1, QStringLiteral("Primo soccorso base"));
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Corso modificato"));
        QCOMPARE(rowsText(w.rows(TableId::Presenze), kEnrollmentFields),
                 QStringLiteral("PRIMO SOCCORSO BASE|01/03/2020|0010001|ROSSI MARIO|CROCE VERDE|01/03/2020|02/03/2020\n"
                                "PRIMO SOCCORSO BASE|01/03/2020|0010002|BIANCHI ANNA|CROCE VERDE||"));
    }

    void courseDeletionTakesTheOtherDesksEnrollments()
    {
        TestWorld w;
        smallOffice(w);
        Session& s = w.open();
        Form2& f = s.form2();
        QVERIFY(pickedBeforeTheOtherDeskWrites(w, "mncorsoagg", f, f.Combo1, kCourse));
        w.messages.expect(QStringLiteral("L'annullamento del corso elimina anche tutte le iscrizioni a quel corso. "
                                         "Vuoi proseguire?"),
                          Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann, QStringLiteral("Corso eliminato"));
        QVERIFY(w.rows(TableId::Corsi).isEmpty());
        QVERIFY(w.rows(TableId::Presenze).isEmpty());
    }

    void associationRenameCarriesWhatTheOtherDeskWrote()
    {
        TestWorld w;
        smallOffice(w);
        Session& s = w.open();
        Form3& f = s.form3();
        QVERIFY(pickedBeforeTheOtherDeskWrites(w, "mnassagg", f, f.cmbass, kAssoc));
        typeInto(f.cmbass, QStringLiteral("Croce verde Torino"));
        QUENDRA_CLICK_TOLD(w, f.cmdmod, QStringLiteral("Associazione modificata"));
        QCOMPARE(
            rowsText(w.rows(TableId::Presenze), kEnrollmentFields),
            QStringLiteral("PRIMO SOCCORSO|01/03/2020|0010001|ROSSI MARIO|CROCE VERDE TORINO|01/03/2020|02/03/2020\n"
                           "PRIMO SOCCORSO|01/03/2020|0010002|BIANCHI ANNA|CROCE VERDE TORINO||"));
    }

    void associationDeletionTakesTheOtherDesksRows()
    {
        TestWorld w;
        smallOffice(w);
        Session& s = w.open();
        Form3& f = s.form3();
        QVERIFY(pickedBeforeTheOtherDeskWrites(w, "mnassagg", f, f.cmbass, kAssoc));
        QVERIFY(w.otherDesk(QStringLiteral("part.mdb"),
                            QStringLiteral("INSERT INTO PART (CODPART, NOMEPART) VALUES ('0010003', 'VERDI LUCA')")));
        w.messages.expect(QStringLiteral("L'annullamento dell'associazione elimina anche tutti i volontari e tutte le "
                                         "iscrizioni di quella associazione. Vuoi proseguire?"),
                          Answer::Yes);
        QUENDRA_CLICK_TOLD(w, f.cmdann, QStringLiteral("Associazione eliminata"));
        QVERIFY(w.rows(TableId::Associazioni).isEmpty());
        QVERIFY(w.rows(TableId::Part).isEmpty());
        QVERIFY(w.rows(TableId::Presenze).isEmpty());
    }

    // This desk's "Iscrizione" shows CROCE VERDE's volunteers; then the other desk, a
    // program of its own, enrolls or cancels ROSSI MARIO; then this desk ticks him and
    // presses its own button. It acts only on the rows it read: an enrollment made
    // after them is not cancelled here.
    void enrollmentRacingTheOtherDesk_data()
    {
        QTest::addColumn<bool>("enrolledBefore");
        QTest::addColumn<QString>("otherButton");
        QTest::addColumn<QString>("otherSaid");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("enrolledAfter");
        const QString enrolled = QStringLiteral("Volontari iscritti:  1");
        const QString cancelled = QStringLiteral("Iscrizioni annullate:  1");
        const QString enroll = QStringLiteral("cmdiscr"), cancel = QStringLiteral("cmdann");
        QTest::newRow("enrolled there, cancelled here")
            << false << enroll << enrolled << cancel << QStringLiteral("Partecipante non trovato") << 1;
        QTest::newRow("cancelled there, cancelled here")
            << true << cancel << cancelled << cancel << QStringLiteral("Partecipante non trovato") << 0;
        QTest::newRow("cancelled there, enrolled here") << true << cancel << cancelled << enroll << enrolled << 1;
        QTest::newRow("enrolled there, enrolled here")
            << false << enroll << enrolled << enroll << QStringLiteral("Errore. Nominativo già iscritto.") << 1;
    }
    void enrollmentRacingTheOtherDesk()
    {
        QFETCH(bool, enrolledBefore);
        QFETCH(QString, otherButton);
        QFETCH(QString, otherSaid);
        QFETCH(QString, button);
        QFETCH(QString, said);
        QFETCH(int, enrolledAfter);
        TestWorld w;
        w.addCourse(kCourse, {kStart, QStringLiteral("02/03/2020")});
        w.addAssociation(QStringLiteral("001"), kAssoc, QStringLiteral("0002"));
        w.addVolunteer(QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"));
        w.addVolunteer(QStringLiteral("0010002"), QStringLiteral("BIANCHI ANNA"));
        w.enroll(kCourse, kStart, QStringLiteral("0010002"), QStringLiteral("BIANCHI ANNA"), kAssoc, {kStart});
        if (enrolledBefore)
            w.enroll(kCourse, kStart, QStringLiteral("0010001"), QStringLiteral("ROSSI MARIO"), kAssoc);
        // The main window behind shows the course's roster, which follows the other desk.
        w.setLastUsed(kCourse, kStart, kStart);
        Form11* f = enrollmentWindow(w.open());
        QVERIFY(f);
        QCOMPARE(otherDeskEnrollment(w.folder(), otherButton, QStringLiteral("ROSSI MARIO")), otherSaid.toUtf8());
        QTest::qWait(3 * RosterFollower::kIntervalMs);

        QListWidgetItem* rossi = listed(f->List1, QStringLiteral("ROSSI MARIO"));
        QVERIFY(rossi);
        rossi->setCheckState(Qt::Checked);
        w.messages.expect(said);
        f->findChild<QPushButton*>(button)->click();
        QUENDRA_VERIFY_MESSAGES(w);
        const QList<Enrollment> enrollments = w.enrollments();
        int rossiRows = 0;
        for (const Enrollment& e : enrollments)
            rossiRows += e.name == QLatin1String("ROSSI MARIO");
        QCOMPARE(rossiRows, enrolledAfter);
        // BIANCHI's enrollment and presence are untouched.
        QCOMPARE(enrollments.size(), enrolledAfter + 1);
        QCOMPARE(
            rowsText(w.rows(TableId::Presenze), kEnrollmentFields)
                .contains(QStringLiteral("PRIMO SOCCORSO|01/03/2020|0010002|BIANCHI ANNA|CROCE VERDE|01/03/2020|")),
            true);
    }

    // The course rename and the association deletion, with the course or the association
    // chosen before the other desk (a program of its own) enrolled BIANCHI ANNA: the
    // cascade reads the enrollments again under the lock and takes hers along.
    void aCascadeTakesTheOtherDesksNewEnrollment_data()
    {
        QTest::addColumn<bool>("deleteAssociation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("course rename")
            << false
            << QStringLiteral(
                   "PRIMO SOCCORSO BASE|01/03/2020|0010001|ROSSI MARIO|CROCE VERDE|01/03/2020|\n"
                   "PRIMO SOCCORSO BASE|01/03/2020|0010002|BIANCHI ANNA|CROCE VERDE||");
        QTest::newRow("association delete") << true << QString();
    }
    void aCascadeTakesTheOtherDesksNewEnrollment()
    {
        QFETCH(bool, deleteAssociation);
        QFETCH(QString, expected);
        TestWorld w;
        smallOffice(w);
        Session& s = w.open();
        const QString enrolled = QStringLiteral("Volontari iscritti:  1");
        if (deleteAssociation) {
            Form3& f = s.form3();
            QVERIFY(openFromMenu(s, "mnassagg", &f));
            QVERIFY(pick(f.cmbass, kAssoc));
            QCOMPARE(otherDeskEnrollment(w.folder(), QStringLiteral("cmdiscr"), QStringLiteral("BIANCHI ANNA")),
                     enrolled.toUtf8());
            w.messages.expect(
                QStringLiteral("L'annullamento dell'associazione elimina anche tutti i volontari e tutte le "
                               "iscrizioni di quella associazione. Vuoi proseguire?"),
                Answer::Yes);
            w.messages.expect(QStringLiteral("Associazione eliminata"));
            QTest::mouseClick(f.cmdann, Qt::LeftButton);
            QVERIFY(w.rows(TableId::Part).isEmpty());
        } else {
            Form2& f = s.form2();
            QVERIFY(openFromMenu(s, "mncorsoagg", &f));
            QVERIFY(pick(f.Combo1, kCourse));
            QCOMPARE(otherDeskEnrollment(w.folder(), QStringLiteral("cmdiscr"), QStringLiteral("BIANCHI ANNA")),
                     enrolled.toUtf8());
            typeInto(f.Combo1, QStringLiteral("Primo soccorso base"));
            w.messages.expect(QStringLiteral("Corso modificato"));
            QTest::mouseClick(f.cmdmod, Qt::LeftButton);
        }
        QUENDRA_VERIFY_MESSAGES(w);
        QCOMPARE(rowsText(w.rows(TableId::Presenze), kEnrollmentFields), expected);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (const QString folder = qEnvironmentVariable("QUENDRA_OTHER_DESK"); !folder.isEmpty())
        return renameAsTheOtherDesk(folder);
    if (const QStringList job = qEnvironmentVariable("QUENDRA_OTHER_ENROLLMENT").split(QLatin1Char('|'));
        job.size() == 3)
        return enrollmentAsTheOtherDesk(job[0], job[1], job[2]);
    TwoDesksTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_twodesks.moc"
