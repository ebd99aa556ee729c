#pragma once
// Without a display Qt aborts inside QApplication's constructor with an English text.
// The program checks first and says it in one Italian line instead.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace quendra {

// Empty when the environment names a display the platform plugin can use, else the
// Italian line to print.
QString missingDisplay(const QString& program);

// Held around the construction of QApplication: a display that is named but cannot be
// opened (a stale DISPLAY over SSH) ends the program with one Italian line and status 1
// instead of Qt's abort. Messages Qt writes meanwhile are passed on at the end.
class PlatformStartGuard {
public:
    explicit PlatformStartGuard(const QString& program);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

private:
    struct Held {
        QtMsgType type;
        QByteArray category, file, function;
        int line;
        QString text;
    };
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler previous_ = nullptr;
    QList<Held> held_;
    QString program_;
};

} // namespace quendra
