#pragma once
// A CUPS scheduler of the test's own: its own configuration, spool and socket in a
// temporary folder, so that parallel tests and the machine's own printers do not meet.
// Its queues are CUPS-PDF printers, each writing its PDFs into a folder of its own.
// cups-pdf reads its settings from /etc/cups only, one file per queue, so a queue's
// file there carries the process id and is removed again.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quendra::test {

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Starts the scheduler; false with error() saying why.
    bool start();
    QString error() const { return error_; }
    // The value of CUPS_SERVER that reaches this scheduler.
    QString server() const;

    // Adds an enabled PDF queue (never the default); its name, or empty on failure.
    QString addPdfQueue(const QString& suffix);
    QString outputFolder(const QString& queue) const;
    // Lets the queue accept jobs or refuse them, as cupsaccept and cupsreject do.
    bool acceptJobs(const QString& queue, bool accept);
    // Waits until the queue's folder holds count PDFs; the ones there at the end.
    QStringList waitForPdfs(const QString& queue, int count, int timeoutMs = 60000) const;

private:
    bool run(const QString& program, const QStringList& arguments);
    QString path(const QString& name) const;
    QTemporaryDir root_;
    QProcess cupsd_;
    QStringList configs_;
    QString error_;
};

} // namespace quendra::test
