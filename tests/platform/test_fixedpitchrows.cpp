// The roster's rows drawn by their own delegate look exactly as the style draws them.
#include "platform/fixedpitchrows.h"
#include "platform/formwidgets.h"

#include <QApplication>
#include <QFontInfo>
#include <QListWidget>
#include <QPixmap>
#include <QStyle>
#include <QTest>

using namespace quendra;

namespace {

// The rows of a roster: names with accents and blanks, marks, a heading, empty rows, a
// colour of their own, a background, an icon.
void fill(QListWidget& list)
{
    list.addItem(QStringLiteral("PRIMO SOCCORSO del 05/03/2020"));
    list.addItem(QString());
    list.addItem(QStringLiteral("PARTECIPANTI                       05/03  12/03         26/03"));
    for (int i = 0; i < 30; ++i) {
        const QString name = i % 4 == 0   ? QStringLiteral("D'ANNUNZIO NICCOLÒ è à ù %1").arg(i)
                             : i % 4 == 1 ? QStringLiteral("de Santis Rita %1").arg(i)
                                          : QStringLiteral("VOLONTARIO %1").arg(i, 3, 10, QLatin1Char('0'));
        auto* item = new QListWidgetItem(name.leftJustified(35, QLatin1Char(' '), true)
                                         + (i % 3 == 0 ? QStringLiteral("  X      X  ") : QStringLiteral("       X  "))
                                         + QString(49, QLatin1Char(' ')));
        if (i % 5 == 0)
            item->setForeground(belowMinimumColour());
        if (i % 7 == 0)
            item->setBackground(Qt::yellow);
        if (i == 11)
            item->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton));
        list.addItem(item);
    }
}

QImage rows(QListWidget& list)
{
    QApplication::processEvents();
    return list.viewport()->grab().toImage();
}

} // namespace

class FixedPitchRowsTest : public QObject {
    Q_OBJECT

private slots:
    void rowsLookAsTheStyleDrawsThem_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("drawnDirectly");
        QTest::newRow("wide") << 800 << false << true << true;
        QTest::newRow("wide, focused") << 800 << true << true << true;
        QTest::newRow("disabled") << 800 << false << false << true;
        // Rows wider than the list: the style elides them, and draws them itself; the
        // short heading still fits.
        QTest::newRow("narrow") << 260 << false << true << true;
    }

    void rowsLookAsTheStyleDrawsThem()
    {
        QFETCH(int, width);
        QFETCH(bool, focused);
        QFETCH(bool, enabled);
        QFETCH(bool, drawnDirectly);
        QListWidget list;
        list.setFont(fixedPitchFont());
        list.resize(width, 420);
        fill(list);
        list.setCurrentRow(6);
        list.item(9)->setSelected(true);
        list.item(10)->setSelected(true); // selected and coloured
        list.setEnabled(enabled);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        if (focused) {
            list.activateWindow();
            list.setFocus();
            QTRY_VERIFY(list.hasFocus());
        }
        const QImage byStyle = rows(list);
        auto* delegate = new FixedPitchRowDelegate(&list);
        list.setItemDelegate(delegate);
        const QImage byDelegate = rows(list);
        QCOMPARE(byDelegate.size(), byStyle.size());
        QVERIFY(byDelegate == byStyle);
        QCOMPARE(delegate->rowsDrawnDirectly() > 0, drawnDirectly);
        // Scrolled: other rows in the same places.
        list.scrollToBottom();
        const QImage scrolledByDelegate = rows(list);
        list.setItemDelegate(new QStyledItemDelegate(&list));
        QVERIFY(rows(list) == scrolledByDelegate);
        // In another font the rows drawn before are not drawn as they were shaped then.
        QFont larger = list.font();
        larger.setPointSizeF(QFontInfo(larger).pointSizeF() + 3);
        list.setFont(larger);
        const QImage largerByStyle = rows(list);
        list.setItemDelegate(delegate);
        QVERIFY(rows(list) == largerByStyle);
    }
};

QTEST_MAIN(FixedPitchRowsTest)
#include "test_fixedpitchrows.moc"
