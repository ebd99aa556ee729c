#pragma once
// Reads badge sheets back with real tools: a PDF page rendered by pdftoppm and decoded
// by zbar's Code 39 reader, as a barcode reader at the desk would.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace quendra::test {

inline bool haveZbar()
{
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

inline bool havePdftoppm()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// Page `page` (from 1) of a PDF as an image at dpi; a null image when rendering failed.
inline QImage renderPdfPage(const QString& pdf, int page, int dpi, const QString& workFolder)
{
    const QString prefix = QDir(workFolder).filePath(QStringLiteral("page%1-%2").arg(page).arg(dpi));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

// Every Code 39 symbol zbar finds in the image, in its order.
inline QStringList decodeCode39(const QImage& image, const QString& workFolder, const QString& name)
{
    const QString file = QDir(workFolder).filePath(name + QStringLiteral(".png"));
    if (!image.save(file))
        return {QStringLiteral("<image not saved>")};
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                                        QStringLiteral("-Scode39.enable"), file});
    if (!p.waitForFinished(60000))
        return {QStringLiteral("<zbarimg did not finish>")};
    QStringList out;
    for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

// The part of a page image that shows a rectangle given in twips of the printable area.
inline QImage cropTwips(const QImage& page, const QRect& twips, int dpi, int marginTwips)
{
    auto px = [&](int t) { return static_cast<int>(static_cast<qint64>(t + marginTwips) * dpi / 1440); };
    const QRect r(QPoint(px(twips.left()), px(twips.top())), QPoint(px(twips.right()), px(twips.bottom())));
    return page.copy(r);
}

// The PDF printer's margins, in twips (18 points).
constexpr int kPdfMarginTwips = 360;

} // namespace quendra::test
