// Undoing the desk's last readings with Ctrl+Z or "Annulla ultima lettura".
#include "desk/banner.h"
#include "desk/deskworld.h"
#include "records/store.h"
#include "records/scan.h"

#include <QPushButton>

using namespace quendra;
using namespace quendra::test;

namespace {

const QString kDay1 = QStringLiteral("05/03/2020");

void pressCtrlZ(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
}

QStringList outcomes(const TestWorld& w)
{
    QStringList out;
    for (const Row& r : w.rows(TableId::Letture))
        out << r.value(QStringLiteral("LETESITO"));
    return out;
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT

private slots:
    void backThroughTheReadingsToTheExactPreviousValues()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        QVERIFY(!f.cmdannultima->isEnabled());
        readBadge(f, kRossi, Suffix::Return);
        readBadge(f, kRossi, Suffix::Return); // already present
        readBadge(f, kBianchi, Suffix::Return);
        QCOMPARE(presences(w, kBianchi), onDay(1, kDay1, onDay(2, QStringLiteral("13/03/2020"))));
        QVERIFY(f.cmdannultima->isEnabled());

        // Ctrl+Z in the code box undoes the reading, not the box's typing.
        pressCtrlZ(f.cmbcod->lineEdit());
        QCOMPARE(f.cmbcod->text(), kBianchi);
        QCOMPARE(presences(w, kBianchi), onDay(2, QStringLiteral("13/03/2020")));
        QCOMPARE(f.lblesito->text(), QStringLiteral("Lettura annullata: BIANCHI ANNA (CROCE VERDE)"));
        QCOMPARE(f.lblesito->kind(), BannerKind::Cancelled);
        QCOMPARE(f.textpres->text(), QStringLiteral("2"));
        QVERIFY(codeBoxReady(f));

        // The second reading of ROSSI had found him present: undoing it keeps him so.
        QTest::mouseClick(f.cmdannultima, Qt::LeftButton);
        QCOMPARE(presences(w, kRossi), onDay(1, kDay1));
        QCOMPARE(f.lblesito->text(), QStringLiteral("Lettura annullata: ROSSI MARIO (CROCE VERDE)"));
        // Ctrl+Z with the focus elsewhere in the window.
        f.List1->setFocus();
        pressCtrlZ(f.List1);
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        QCOMPARE(f.textpres->text(), QStringLiteral("1"));
        QVERIFY(!f.cmdannultima->isEnabled());
        pressCtrlZ(f.cmbcod->lineEdit()); // nothing left to undo
        QCOMPARE(presences(w, kRossi), QStringList(10, QString()));
        QCOMPARE(outcomes(w), (QStringList{QStringLiteral("Presenza registrata"), QStringLiteral("Già presente"),
                                           QStringLiteral("Presenza registrata"), QStringLiteral("Lettura annullata"),
                                           QStringLiteral("Lettura annullata"), QStringLiteral("Lettura annullata")}));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void aCancellationIsUndoneToo()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kVerdi, Suffix::Return); // present on day 1 from before
        w.messages.expect(QStringLiteral("Presenza annullata."));
        QTest::mouseClick(f.cmdann, Qt::LeftButton);
        QCOMPARE(presences(w, kVerdi), onDay(10, QStringLiteral("30/04/2020")));
        pressCtrlZ(f.cmbcod->lineEdit());
        QCOMPARE(presences(w, kVerdi), onDay(1, kDay1, onDay(10, QStringLiteral("30/04/2020"))));
        QCOMPARE(f.lblesito->text(), QStringLiteral("Lettura annullata: %1 (CROCE VERDE)").arg(kLongName));
        QUENDRA_VERIFY_MESSAGES(w);
    }

    void refusedWhenTheFieldWasChangedMeanwhile()
    {
        TestWorld w;
        fillDesk(w);
        Session& s = w.open();
        Form1& f = s.form1();
        readBadge(f, kRossi, Suffix::Return);
        {
            // Another desk cancels ROSSI's presence and writes another date.
            const auto other = w.openStore();
            QVERIFY(scanFor(other->Data4, QStringLiteral("PRESCOD"), kRossi));
            other->Data4.edit();
            other->Data4.setField(QStringLiteral("PRESGG1"), QStringLiteral("06/03/2020"));
            QCOMPARE(other->Data4.update(), StoreStatus::Ok);
        }
        const QList<Row> before = w.rows(TableId::Presenze);
        QTest::mouseClick(f.cmdannultima, Qt::LeftButton);
        QCOMPARE(w.rows(TableId::Presenze), before);
        QCOMPARE(f.lblesito->text(),
                 QStringLiteral("Impossibile annullare: la presenza di ROSSI MARIO è stata modificata nel frattempo."));
        QCOMPARE(f.lblesito->kind(), BannerKind::Failure);
        QCOMPARE(outcomes(w).back(), QStringLiteral("Annullamento rifiutato"));
        QCOMPARE(w.tones.played.back(), Tone::Failure);
        QVERIFY(codeBoxReady(f));
        QUENDRA_VERIFY_MESSAGES(w);
    }
};

QTEST_MAIN(UndoTest)
#include "test_undo.moc"
