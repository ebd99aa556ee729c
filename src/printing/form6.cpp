/*
 * Runs the certificate window: the list of volunteers, the minimum of days and the two print
 * buttons. activate() empties the data file, refills the list and sets the minimum back to 1; from
 * then on showCount recolours the rows and updates the count as the minimum is typed. A print
 * first takes the minimum into ws_.state, then sets the mode, then hands the list to
 * stampaattestati, which reads both from there. Typing alone changes certificateMinimum, while
 * minpresenze changes only when a print is asked for.
 */
#include "printing/form6.h"

#include "deskapi/workspace.h"
#include "deskapi/windowservices.h"
#include "deskapi/deskview.h"
#include "platform/fixedpitchrows.h"
#include "platform/formwidgets.h"
#include "printing/certificates.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendra {

Form6::Form6(Workspace& ws, WindowServices& ui, DeskView& desk) : QWidget(nullptr), ws_(ws), ui_(ui), desk_(desk)
{
    setHelpSection(this, QStringLiteral("Attestati"));
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Stampa Attestati"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Elenco"));
    List1->setToolTip(QStringLiteral("Cliccare per selezionare gli attestati da stampare."));
    // A click switches one row on or off and leaves the other selected rows as they are.
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    // The rows are aligned by character position, so names, counts and marks line up only in a
    // fixed-pitch font.
    List1->setFont(fixedPitchFont());
    useFixedPitchRows(List1);
    // Room for a whole volunteer row with its ten marks.
    roomForRows(List1, 108, 22);

    tbnumpres = new QLineEdit(this);
    tbnumpres->setObjectName(QStringLiteral("tbnumpres"));
    tbnumpres->setAccessibleName(QStringLiteral("Numero minimo presenze:"));
    // Wide enough for five digits, as many as the largest accepted minimum, 32767, has.
    tbnumpres->setMaximumWidth(tbnumpres->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    Label1 = new QLabel(QStringLiteral("Numero minimo presenze:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(tbnumpres);
    lblconteggio = new QLabel(this);
    lblconteggio->setObjectName(QStringLiteral("lblconteggio"));

    auto button = [&](const QString& name, const QString& text, const QString& tip) {
        return formButton(this, name, text, tip);
    };
    cmdstampasel = button(QStringLiteral("cmdstampasel"), QStringLiteral("Stampa selezionati"),
                          QStringLiteral("Premere per la stampa degli attestati dei soli selezionati."));
    cmdstampa = button(QStringLiteral("cmdstampa"), QStringLiteral("Stampa tutti"),
                       QStringLiteral("Premere per la stampa di tutti gli attestati contenuti nella lista."));
    cmdesci = button(QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                     QStringLiteral("Premere per uscire dalla stampa degli attestati."));

    // The count line right under the minimum: beside it the row would not fit a small screen.
    auto* bottom = new QGridLayout;
    bottom->addWidget(Label1, 0, 0);
    bottom->addWidget(tbnumpres, 0, 1);
    bottom->setColumnStretch(2, 1);
    bottom->addWidget(cmdstampasel, 0, 3);
    bottom->addWidget(cmdstampa, 0, 4);
    bottom->addWidget(cmdesci, 0, 5);
    bottom->addWidget(lblconteggio, 1, 0, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(bottom);

    connect(cmdstampa, &QPushButton::clicked, this, [this] { stampaTutti(); });
    connect(cmdstampasel, &QPushButton::clicked, this, [this] { stampaSelezionati(); });
    connect(cmdesci, &QPushButton::clicked, this, [this] { hide(); });
    // Fires for changes made by the program too, so the setText in activate() also comes through
    // here.
    connect(tbnumpres, &QLineEdit::textChanged, this, [this] { showCount(); });

    ui_.activation.watch(this, [this] { activate(); });
}

void Form6::activate()
{
    // A file that cannot be emptied here is reported by the print that writes it.
    emptyCertificateFile(ws_.state.fileattestati);
    listaattestati(ws_, desk_.deskChoice(), List1);
    tbnumpres->setText(QStringLiteral("1"));
    // Needed even after setText: when the box already holds "1" the text does not change, no
    // signal comes, and the refilled rows would be left without colours and count.
    showCount();
}

QColor Form6::belowMinimumColour()
{
    // The qualified name reaches the function of the namespace; without it the method would call
    // itself.
    return quendra::belowMinimumColour();
}

void Form6::showCount()
{
    // With a minimum of 3 and volunteers at 5, 3 and 2 days, the last row is coloured and the line
    // reads 2 certificates for 3 enrolled. Reaching the minimum exactly is enough, as in
    // stampaattestati.
    const std::optional<std::int16_t> minimum = minimumPresences(tbnumpres->text());
    int enrolled = 0;
    int given = 0;
    for (int i = kFirstVolunteerRow; i < List1->count(); ++i) {
        QListWidgetItem* item = List1->item(i);
        // Without a valid minimum no row counts as below, so colours left from the previous value
        // are cleared.
        const bool below = minimum && attendedDays(item->text()) < *minimum;
        ++enrolled;
        given += minimum && !below ? 1 : 0;
        if (below)
            item->setForeground(belowMinimumColour());
        else
            item->setData(Qt::ForegroundRole, QVariant());
    }
    // The last valid certificateMinimum stays in place while the box holds something unreadable.
    if (!minimum) {
        lblconteggio->setText(QStringLiteral("Numero minimo presenze non valido"));
        return;
    }
    ws_.state.certificateMinimum = *minimum;
    lblconteggio->setText(
        QStringLiteral("%1 attestati su %2 iscritti con il minimo %3").arg(given).arg(enrolled).arg(*minimum));
}

// Reads the box again at the moment of printing. On invalid text it shows a message and leaves
// minpresenze as it was, and the callers stop before touching the mode or the file.
bool Form6::takeMinimum()
{
    const auto minimum = minimumPresences(tbnumpres->text());
    if (!minimum) {
        ui_.msg(QStringLiteral("Numero minimo presenze non valido: inserire un numero intero da -32768 a 32767."));
        return false;
    }
    ws_.state.minpresenze = *minimum;
    return true;
}

void Form6::stampaTutti()
{
    if (!takeMinimum())
        return;
    // The mode must be set before the call, since stampaattestati chooses its branch by it; in
    // this mode it starts the merge program itself.
    ws_.state.modoattestati = CertificateMode::All;
    stampaattestati(ws_, ui_, desk_.deskChoice(), List1);
}

void Form6::stampaSelezionati()
{
    if (!takeMinimum())
        return;
    ws_.state.modoattestati = CertificateMode::Selected;
    // For selected rows stampaattestati only writes the file and shows the count, so the merge is
    // started here, and not at all when the write failed.
    if (stampaattestati(ws_, ui_, desk_.deskChoice(), List1))
        startMerge(ws_, ui_, desk_.deskChoice());
}

} // namespace quendra
