/*
 * Turns the result of a run into Italian text and shows it in a dialog. One function makes the
 * headline, a second puts the same headline above the list of files and of names without a
 * certificate, and the dialog splits that text again between a large label and a read-only box.
 * The buttons hand the output folder or the first file to the launcher, and a failed opening is
 * reported in the same box. The dialog works on its own copy of the result but only refers to the
 * launcher, which must therefore outlive it.
 */
#include "summarywindow.h"

#include "platform/launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendra::attestati {

// Only the word for certificates changes with the number, "1 attestato" or "3 attestati", since
// "file" is the same in the Italian plural. The folder is filled in last, so a percent sign in its
// path cannot be taken for a placeholder.
QString summaryLine(const Result& result)
{
    return QStringLiteral("%1 %2 in %3 file nella cartella %4.")
        .arg(result.certificates)
        .arg(result.certificates == 1 ? QStringLiteral("attestato") : QStringLiteral("attestati"))
        .arg(result.files.size())
        .arg(QDir::toNativeSeparators(result.outputFolder));
}

// The headline must stay the first line and alone on it, because the window cuts the text at the
// first line break.
QString summaryText(const Result& result)
{
    QString text = summaryLine(result) + QLatin1Char('\n');
    for (const PackFile& f : result.files)
        text += QStringLiteral("  %1: %2 %3\n")
                    .arg(QFileInfo(f.path).fileName())
                    .arg(f.certificates)
                    .arg(f.certificates == 1 ? QStringLiteral("attestato") : QStringLiteral("attestati"));
    // The heading appears only when there are names to list under it.
    if (!result.problems.isEmpty()) {
        text += QStringLiteral("Nomi del file degli attestati senza attestato:\n");
        for (const QString& p : result.problems)
            text += QStringLiteral("  ") + p + QLatin1Char('\n');
    }
    return text;
}

SummaryWindow::SummaryWindow(const Result& result, Launcher& launcher) : result_(result), launcher_(launcher)
{
    setObjectName(QStringLiteral("Attestati"));
    setWindowTitle(QStringLiteral("Attestati pronti"));
    lblesito = new QLabel(summaryLine(result), this);
    lblesito->setObjectName(QStringLiteral("lblesito"));
    lblesito->setWordWrap(true);
    lblesito->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = lblesito->font();
    // Scaled from the font the label already has, so the headline follows the desktop's text size:
    // 10 points become 12.5.
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setBold(true);
    lblesito->setFont(big);

    txtdettagli = new QPlainTextEdit(this);
    txtdettagli->setObjectName(QStringLiteral("txtdettagli"));
    txtdettagli->setAccessibleName(QStringLiteral("File scritti e nomi senza attestato"));
    txtdettagli->setReadOnly(true);
    // Section 1 onwards is everything after the first line break, which leaves out the headline
    // already shown in the label.
    txtdettagli->setPlainText(summaryText(result).section(QLatin1Char('\n'), 1));
    // The width is that of sixty letters M in the box's own font, so it grows with the font; the
    // height is fixed in pixels.
    txtdettagli->setMinimumSize(QFontMetrics(txtdettagli->font()).horizontalAdvance(QLatin1Char('M')) * 60, 160);

    cmdcartella = new QPushButton(QStringLiteral("Apri la &cartella"), this);
    cmdcartella->setObjectName(QStringLiteral("cmdcartella"));
    cmdcartella->setToolTip(QStringLiteral("Apre la cartella degli attestati nel gestore dei file."));
    cmdprimo = new QPushButton(QStringLiteral("Apri il &primo PDF"), this);
    cmdprimo->setObjectName(QStringLiteral("cmdprimo"));
    // With no file written there is nothing to open, and front() on an empty list would be
    // undefined; the tooltip and the click handler are guarded for the same reason.
    cmdprimo->setEnabled(!result.files.empty());
    if (!result.files.empty())
        cmdprimo->setToolTip(QFileInfo(result.files.front().path).fileName());
    cmdchiudi = new QPushButton(QStringLiteral("C&hiudi"), this);
    cmdchiudi->setObjectName(QStringLiteral("cmdchiudi"));
    // Enter closes the window unless another button has the focus.
    cmdchiudi->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdcartella);
    buttons->addWidget(cmdprimo);
    buttons->addStretch();
    buttons->addWidget(cmdchiudi);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblesito);
    layout->addWidget(txtdettagli);
    layout->addLayout(buttons);

    // The handlers read result_ and not the constructor's parameter, which may no longer exist
    // when a button is clicked.
    connect(cmdcartella, &QPushButton::clicked, this,
            [this] { open(result_.outputFolder, QStringLiteral("la cartella")); });
    connect(cmdprimo, &QPushButton::clicked, this, [this] {
        if (!result_.files.empty())
            open(result_.files.front().path, QStringLiteral("il file"));
    });
    connect(cmdchiudi, &QPushButton::clicked, this, &QDialog::accept);
}

// The parameter what is the Italian noun with its article, such as "la cartella", and is fitted
// into the message only if the launcher returns false.
void SummaryWindow::open(const QString& path, const QString& what)
{
    if (launcher_.openDocument(path))
        return;
    // Said in the window itself: there is no other place a person is looking.
    txtdettagli->appendPlainText(QStringLiteral("Impossibile aprire %1 %2: nessun programma del desktop lo apre.")
                                     .arg(what, QDir::toNativeSeparators(path)));
}

} // namespace quendra::attestati
