// The day's date is today's, or the desk says it is not: the morning after, the desk
// reopens on yesterday's date, and the operator sees it before the first badge.
#include "desk/banner.h"
#include "desk/form1.h"
#include "desk/deskworld.h"
#include "support/testworld.h"

#include <QDate>
#include <QPushButton>
#include <QTest>

using namespace quendra;
using namespace quendra::test;

// Opens the desk on yesterday's date, today's, one outside the course or none, and checks when the
// date box asks for confirmation and how the banner names the day. The course is built around the
// current date, so expected texts are computed with dayText and warning instead of being written
// out. Each test fills its own world before opening the session, because the warning is expected
// from the very start. The macro lets a BannerKind travel in a test data column; it has to stand
// outside the namespaces and use the qualified name.
Q_DECLARE_METATYPE(quendra::BannerKind)

namespace {

const QString kCourse = QStringLiteral("CORSO BASE");

// Counts whole calendar days across month ends: on 01/03/2020, dayText(-1) gives 29/02/2020. Day
// and month keep their leading zero, as in the date box the result is compared with.
QString dayText(int fromToday)
{
    return QDate::currentDate().addDays(fromToday).toString(QStringLiteral("dd/MM/yyyy"));
}

// A course held yesterday and today, two volunteers enrolled; the desk last closed on day.
void fillCourse(TestWorld& w, const QString& day)
{
    w.addAssociation(QStringLiteral("001"), kGreen, QStringLiteral("0002"));
    w.addVolunteer(kRossi, QStringLiteral("ROSSI MARIO"));
    w.addVolunteer(kBianchi, QStringLiteral("BIANCHI ANNA"));
    // Yesterday is the course's day 1 and today its day 2, which is why the tests expect onDay(1,
    // dayText(-1)) or onDay(2, dayText(0)).
    w.addCourse(kCourse, {dayText(-1), dayText(0)});
    // The enrollments and the last used course go with the course's first day, so this argument
    // must stay equal to the first date given to addCourse.
    w.enroll(kCourse, dayText(-1), kRossi, QStringLiteral("ROSSI MARIO"), kGreen);
    w.enroll(kCourse, dayText(-1), kBianchi, QStringLiteral("BIANCHI ANNA"), kGreen);
    // An empty day leaves the desk with no date to restore.
    w.setLastUsed(kCourse, dayText(-1), day);
}

QString warning(const QString& day)
{
    // Both places are filled in one pass: with day 04/03/2020 and today 05/03/2020 the text ends
    // in "è 04/03/2020, oggi è 05/03/2020."
    return QStringLiteral("Attenzione: la data del giorno è %1, oggi è %2.").arg(day, dayText(0));
}

// True when the colour of the date box and the form's own flag agree. Tests that want the mark
// gone check the two separately, since !marked(f) would pass with just one of them cleared.
bool marked(const Form1& f)
{
    return ui(f).dataatt->palette().color(QPalette::Base) == Banner::background(BannerKind::Warning)
           && f.dayToConfirm();
}

} // namespace

class DaysDateTest : public QObject {
    Q_OBJECT

private slots:
    void aStartOnAnotherDaySaysSoUntilTheFirstBadgeAndAfter_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("banner"); // after Rossi's badge, before the suffix
        QTest::addColumn<BannerKind>("kind");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("yesterday, a course day")
            << dayText(-1) << QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE)") << BannerKind::Registered
            << onDay(1, dayText(-1));
        // This date is outside the course whenever the test runs, as the course is held yesterday
        // and today. Ten empty strings are the ten day entries of an enrollment with no presence.
        QTest::newRow("a day of no course")
            << QStringLiteral("01/01/2020")
            << QStringLiteral("La data 01/01/2020 non è un giorno del corso CORSO BASE: presenza non registrata.")
            << BannerKind::Failure << QStringList(10, QString());
    }
    void aStartOnAnotherDaySaysSoUntilTheFirstBadgeAndAfter()
    {
        QFETCH(QString, day);
        QFETCH(QString, banner);
        QFETCH(BannerKind, kind);
        QFETCH(QStringList, stored);
        TestWorld w;
        fillCourse(w, day);
        Session& s = w.open();
        Form1& f = s.form1();
        QCOMPARE(ui(f).lblesito->text(), warning(day));
        QCOMPARE(ui(f).lblesito->kind(), BannerKind::Warning);
        // A warning has the same background as "already present", so the kind checked above is
        // what tells the two apart.
        QCOMPARE(ui(f).lblesito->palette().color(QPalette::Window), Banner::background(BannerKind::AlreadyPresent));
        QVERIFY(marked(f));
        // The sentence is also the box's accessible description, so the warning does not rest on
        // colour alone.
        QCOMPARE(ui(f).dataatt->accessibleDescription(), warning(day));
        QCOMPARE(ui(f).dataatt->text(), day);

        // Leaving the box without changing the date confirms nothing.
        QTest::mouseClick(ui(f).dataatt, Qt::LeftButton);
        QTest::keyClick(ui(f).dataatt, Qt::Key_Tab);
        QVERIFY(marked(f));

        // The pending warning does not hold the badge back: a presence is stored if the day
        // belongs to the course.
        readBadge(f, kRossi, Suffix::Return);
        QUENDRA_VERIFY_MESSAGES(w);
        // The data column holds the banner without its ending; a dash and the day are added
        // because the day is not today's.
        QCOMPARE(ui(f).lblesito->text(), banner + QStringLiteral(" — ") + day);
        QCOMPARE(ui(f).lblesito->kind(), kind);
        QCOMPARE(presences(w, kRossi, kCourse), stored);
        // Reading a badge is no confirmation either, so the mark outlives it.
        QVERIFY(marked(f));
    }

    void todaysDateSaysNothingMore()
    {
        TestWorld w;
        fillCourse(w, dayText(0));
        Session& s = w.open();
        Form1& f = s.form1();
        // Texts are compared whole in this test, so a dash and a day added to a banner on today's
        // date would fail it.
        QCOMPARE(ui(f).lblesito->text(), QString());
        QVERIFY(!f.dayToConfirm());
        QVERIFY(ui(f).dataatt->palette().color(QPalette::Base) != Banner::background(BannerKind::Warning));
        QCOMPARE(ui(f).dataatt->accessibleDescription(), QString());
        readBadge(f, kRossi, Suffix::Return);
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE)"));
        readBadge(f, kRossi, Suffix::Return);
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("Già presente: ROSSI MARIO (CROCE VERDE)"));
        w.messages.expect(QStringLiteral("Presenza annullata."));
        QTest::mouseClick(ui(f).cmdann, Qt::LeftButton);
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("Presenza annullata: ROSSI MARIO (CROCE VERDE)"));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void returnConfirmsTheDateAndItsReadingsStillNameIt()
    {
        TestWorld w;
        // Kept in a variable so that the filling and the later comparisons use the same text.
        const QString yesterday = dayText(-1);
        fillCourse(w, yesterday);
        Session& s = w.open();
        Form1& f = s.form1();
        QVERIFY(marked(f));
        QTest::mouseClick(ui(f).dataatt, Qt::LeftButton);
        // Return confirms the date as it stands, where Tab in the test above confirmed nothing.
        QTest::keyClick(ui(f).dataatt, Qt::Key_Return);
        QVERIFY(!f.dayToConfirm());
        QVERIFY(ui(f).dataatt->palette().color(QPalette::Base) != Banner::background(BannerKind::Warning));
        QCOMPARE(ui(f).dataatt->accessibleDescription(), QString());
        QCOMPARE(ui(f).lblesito->text(), QString());
        QCOMPARE(ui(f).dataatt->text(), yesterday);

        QTest::keyClick(ui(f).dataatt, Qt::Key_Tab);
        readBadge(f, kBianchi, Suffix::Return);
        // Confirming puts the warning away but does not make the day today's, so the banners go on
        // naming it.
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Presenza registrata: BIANCHI ANNA (CROCE VERDE) — ") + yesterday);
        readBadge(f, kBianchi, Suffix::Return);
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("Già presente: BIANCHI ANNA (CROCE VERDE) — ") + yesterday);
        w.messages.expect(QStringLiteral("Presenza annullata."));
        QTest::mouseClick(ui(f).cmdann, Qt::LeftButton);
        QCOMPARE(ui(f).lblesito->text(),
                 QStringLiteral("Presenza annullata: BIANCHI ANNA (CROCE VERDE) — ") + yesterday);
        QUENDRA_VERIFY_MESSAGES(w);
        // Registering, reading again and undoing do not bring the request for confirmation back.
        QVERIFY(!f.dayToConfirm());
        // The undo has emptied day 1 again.
        QCOMPARE(presences(w, kBianchi, kCourse), QStringList(10, QString()));
    }

    void typingTodaysDatePutsTheWarningAway()
    {
        TestWorld w;
        fillCourse(w, dayText(-1));
        Session& s = w.open();
        Form1& f = s.form1();
        QTest::mouseClick(ui(f).dataatt, Qt::LeftButton);
        // With the old date selected, the typed one replaces it instead of being added to it.
        ui(f).dataatt->selectAll();
        QTest::keyClicks(ui(f).dataatt, dayText(0));
        // Checked before the box is left: typing the last digit is enough, with no Return or Tab.
        QVERIFY(!f.dayToConfirm());
        QVERIFY(ui(f).dataatt->palette().color(QPalette::Base) != Banner::background(BannerKind::Warning));
        QCOMPARE(ui(f).lblesito->text(), QString());
        QTest::keyClick(ui(f).dataatt, Qt::Key_Tab);
        readBadge(f, kRossi, Suffix::Return);
        QCOMPARE(ui(f).lblesito->text(), QStringLiteral("Presenza registrata: ROSSI MARIO (CROCE VERDE)"));
        // Today is the second day of the course, so the presence goes under day 2 and day 1 stays
        // empty.
        QCOMPARE(presences(w, kRossi, kCourse), onDay(2, dayText(0)));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void noDayRestoredNoWarning()
    {
        TestWorld w;
        fillCourse(w, QString());
        Session& s = w.open();
        Form1& f = s.form1();
        // Nothing was restored, so there is no day to differ from today and the banner stays
        // empty.
        QCOMPARE(ui(f).lblesito->text(), QString());
        QVERIFY(!f.dayToConfirm());
    }
};

QTEST_MAIN(DaysDateTest)
#include "test_daysdate.moc"
