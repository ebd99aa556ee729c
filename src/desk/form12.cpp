#include "desk/form12.h"

#include "desk/session.h"
#include "platform/formwidgets.h"
#include "records/journal.h"
#include "statistics/workbook.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quendra {

namespace {

const QStringList& headers()
{
    static const QStringList h{QStringLiteral("Ora"),          QStringLiteral("Postazione"),   QStringLiteral("Codice"),
                               QStringLiteral("Cognome Nome"), QStringLiteral("Associazione"), QStringLiteral("Corso"),
                               QStringLiteral("Data inizio"),  QStringLiteral("Data"),         QStringLiteral("Esito"),
                               QStringLiteral("Messaggio")};
    return h;
}

QStringList cells(const JournalLine& l)
{
    return {l.time, l.host, l.code, l.name, l.assoc, l.course, l.start, l.day, l.outcome, l.text};
}

} // namespace

Form12::Form12(Session& session) : QWidget(nullptr), s_(session)
{
    setHelpSection(this, QStringLiteral("Giornale delle letture"));
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Giornale delle letture"));

    chkcorso = new QCheckBox(QStringLiteral("Solo il corso scelto"), this);
    chkcorso->setObjectName(QStringLiteral("chkcorso"));
    chkcorso->setToolTip(
        QStringLiteral("Mostra solo le letture del corso e della data di inizio della finestra principale."));
    chkcorso->setChecked(true);

    List1 = new QTableWidget(0, int(headers().size()), this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Letture"));
    List1->setHorizontalHeaderLabels(headers());
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setSelectionBehavior(QAbstractItemView::SelectRows);
    List1->verticalHeader()->hide();
    List1->horizontalHeader()->setStretchLastSection(true);
    List1->setMinimumSize(List1->fontMetrics().averageCharWidth() * 140, List1->fontMetrics().lineSpacing() * 24);

    cmdesporta = formButton(this, QStringLiteral("cmdesporta"), QStringLiteral("Esporta"),
                            QStringLiteral("Premere per scrivere le letture mostrate in un foglio di calcolo."));
    cmdesci = formButton(this, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                         QStringLiteral("Premere per uscire dal giornale delle letture."));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkcorso);
    bottom->addStretch();
    bottom->addWidget(cmdesporta);
    bottom->addWidget(cmdesci);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(bottom);

    connect(chkcorso, &QCheckBox::toggled, this, [this] { activate(); });
    connect(cmdesporta, &QPushButton::clicked, this, [this] { esporta(); });
    connect(cmdesci, &QPushButton::clicked, this, [this] { hide(); });
    s_.activation.watch(this, [this] { activate(); });
}

void Form12::activate()
{
    s_.pointer.hourglass();
    const DeskChoice choice = s_.deskChoice();
    const QList<JournalLine> lines = chkcorso->isChecked()
                                         ? journalLines(s_.store().Letture, choice.course, choice.start)
                                         : journalLines(s_.store().Letture);
    List1->setRowCount(0);
    List1->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const QStringList row = cells(lines[r]);
        for (int c = 0; c < int(row.size()); ++c)
            List1->setItem(r, c, new QTableWidgetItem(row[c]));
    }
    List1->resizeColumnsToContents();
    s_.pointer.normal();
}

void Form12::esporta()
{
    std::vector<QStringList> rows{headers()};
    for (int r = 0; r < List1->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < List1->columnCount(); ++c)
            row << (List1->item(r, c) ? List1->item(r, c)->text() : QString());
        rows.push_back(row);
    }
    const QString course = chkcorso->isChecked() ? s_.deskChoice().course : QStringLiteral("tutti i corsi");
    const QString path =
        newWorkbookPath(s_.workingFolder(), course, QDateTime::currentDateTime(), QStringLiteral("Giornale letture"));
    const QString shown = QDir::toNativeSeparators(path);
    s_.pointer.hourglass();
    const bool written = writeTextWorkbook(path, QStringLiteral("Giornale"), rows, 0);
    s_.pointer.normal();
    if (!written) {
        s_.msg(QStringLiteral("Impossibile scrivere il file del giornale:\n%1").arg(shown));
        return;
    }
    if (!s_.launcher().openDocument(path))
        s_.msg(QStringLiteral("Il giornale è stato salvato nel file\n%1\nma nessun programma può aprirlo.").arg(shown));
}

} // namespace quendra
