// Saves what an X display shows as a PNG: the screenshots of the documentation are taken
// on Xvfb, which has no grabber of its own. Not installed.
//
// Usage: quendra-screenshot FILE.png   (on the display named by DISPLAY)
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // Whole device pixels of the screen, whatever scale the desktop uses.
    qunsetenv("QT_SCALE_FACTOR");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        QTextStream(stderr) << "Uso: quendra-screenshot FILE.png\n";
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(args.at(1), "PNG")) {
        QTextStream(stderr) << "quendra-screenshot: impossibile salvare " << args.at(1) << "\n";
        return 1;
    }
    return 0;
}
