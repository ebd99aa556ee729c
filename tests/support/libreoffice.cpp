/*
 * Has LibreOffice convert a workbook to CSV in a scratch folder, then takes the CSV apart into
 * rows of plain cell text. Each failing step fills error and returns an empty list, so error must
 * point to a string.
 */
#include "support/libreoffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace quendra::test {

QStringList workbookAsShown(const QString& xlsx, const QString& scratchFolder, QString* error)
{
    const QDir scratch(scratchFolder);
    const QString out = scratch.filePath(QStringLiteral("libreoffice-out"));
    QDir().mkpath(out);
    QProcess p;
    // Both output channels end up in one stream, so that readAll() in the messages below gives
    // whatever soffice said on either.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // 59: ";" between cells, 34: quotes around texts that need them, 76: UTF-8.
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=%1")
                 .arg(QUrl::fromLocalFile(scratch.filePath(QStringLiteral("libreoffice-profile"))).toString()),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"), QStringLiteral("--outdir"), out, xlsx});
    if (!p.waitForStarted(30000)) {
        *error = QStringLiteral("soffice did not start (tools/packages.sh test installs libreoffice-calc-nogui)");
        return {};
    }
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        *error = QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }
    // The converted file keeps the workbook's name up to its last dot: "a.b.xlsx" becomes
    // "a.b.csv".
    QFile csv(QDir(out).filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv")));
    if (!csv.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("LibreOffice wrote no CSV: ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }
    QStringList rows;
    for (QString line : QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QStringList cells = line.split(QLatin1Char(';'));
        // Takes off the outer quotes and halves the doubled ones inside, so "a ""b""" in the file
        // becomes a "b". The length test keeps a lone quote from counting as both the opening and
        // the closing one.
        for (QString& c : cells)
            if (c.size() >= 2 && c.startsWith(QLatin1Char('"')) && c.endsWith(QLatin1Char('"')))
                c = c.mid(1, c.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        rows << cells.join(QLatin1Char(';'));
    }
    // The newline ending the last row leaves an empty string after the split. Empty rows at the
    // end go with it, while empty rows in between stay and keep the row positions right.
    while (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    return rows;
}

} // namespace quendra::test
