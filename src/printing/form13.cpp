#include "printing/form13.h"

#include "desk/session.h"
#include "platform/formwidgets.h"
#include "platform/printerchoice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendra {

namespace {

const QString kSystemDefault = QStringLiteral("Predefinita del sistema");
const QString kPdfFile = QStringLiteral("File PDF nella cartella di lavoro");

} // namespace

Form13::Form13(Session& session) : QWidget(nullptr), s_(session)
{
    setHelpSection(this, QStringLiteral("Stampanti"));
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Stampanti"));

    auto combo = [&](const QString& name, const QString& tip) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->setToolTip(tip);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(30);
        return box;
    };
    cmbetichette = combo(QStringLiteral("cmbetichette"),
                         QStringLiteral("Stampante dei tesserini, delle etichette corsi e delle etichette indirizzi."));
    cmbelenchi = combo(QStringLiteral("cmbelenchi"), QStringLiteral("Stampante della lista presenze e degli elenchi."));
    auto caption = [&](const QString& name, const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setBuddy(buddy);
        buddy->setAccessibleName(text);
        return label;
    };
    QLabel* labels = caption(QStringLiteral("Label1"), QStringLiteral("Etichette e tesserini"), cmbetichette);
    QLabel* lists = caption(QStringLiteral("Label2"), QStringLiteral("Liste ed elenchi"), cmbelenchi);
    lblpredefinita = new QLabel(this);
    lblpredefinita->setObjectName(QStringLiteral("lblpredefinita"));
    lblpredefinita->setWordWrap(true);

    cmdsalva = formButton(this, QStringLiteral("cmdsalva"), QStringLiteral("Salva"),
                          QStringLiteral("Premere per usare da ora le stampanti scelte."));
    cmdesci = formButton(this, QStringLiteral("cmdesci"), QStringLiteral("Esci"),
                         QStringLiteral("Premere per uscire senza cambiare le stampanti."));

    auto* fields = new QGridLayout;
    fields->addWidget(labels, 0, 0);
    fields->addWidget(cmbetichette, 0, 1);
    fields->addWidget(lists, 1, 0);
    fields->addWidget(cmbelenchi, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdsalva);
    buttons->addWidget(cmdesci);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lblpredefinita);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(cmdsalva, &QPushButton::clicked, this, [this] { salva(); });
    connect(cmdesci, &QPushButton::clicked, this, [this] { hide(); });
    s_.activation.watch(this, [this] { activate(); });
    activate();
}

void Form13::fill(QComboBox* box, PrintJob job, const QStringList& printers)
{
    box->clear();
    box->addItem(kSystemDefault, QString());
    for (const QString& p : printers)
        box->addItem(p, p);
    box->addItem(kPdfFile, PrinterChoice::pdf());
    // A kept printer that is gone is still shown, so that the user sees what to change.
    const QString chosen = s_.printerChoice().chosen(job);
    int at = box->findData(chosen);
    if (at < 0) {
        box->addItem(chosen, chosen);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

void Form13::activate()
{
    const QStringList printers = PrinterChoice::systemPrinters();
    fill(cmbetichette, PrintJob::Labels, printers);
    fill(cmbelenchi, PrintJob::Lists, printers);
    const QString fallback = PrinterChoice::systemDefault();
    if (!fallback.isEmpty())
        lblpredefinita->setText(QStringLiteral("Stampante predefinita del sistema: %1").arg(fallback));
    else if (printers.isEmpty())
        lblpredefinita->setText(
            QStringLiteral("Nessuna stampante installata: le stampe diventano file PDF nella "
                           "cartella di lavoro."));
    else
        lblpredefinita->setText(
            QStringLiteral("Nessuna stampante predefinita nel sistema: scegliere una stampante "
                           "per ogni stampa."));
}

void Form13::salva()
{
    s_.printerChoice().choose(PrintJob::Labels, cmbetichette->currentData().toString());
    s_.printerChoice().choose(PrintJob::Lists, cmbelenchi->currentData().toString());
    hide();
}

} // namespace quendra
