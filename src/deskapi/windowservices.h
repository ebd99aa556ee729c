#pragma once
// The platform services a window calls besides the cursors: messages, the pointer, the
// printers, the launcher, the desk's settings and tones, showing a window.
#include "platform/activation.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/pointer.h"
#include "platform/printer.h"
#include "platform/printerchoice.h"
#include "platform/tones.h"

#include <QSettings>
#include <QString>
#include <memory>

namespace quendra {

// The implementations the program (or a test) hands over.
struct Services {
    MessageService* messages = nullptr;
    Printer* printer = nullptr;
    Launcher* launcher = nullptr;
    PrinterChoice* printerChoice = nullptr;
    ToneService* tones = nullptr; // none: the desk is silent
    // The desk's settings kept between starts; empty: the user's own QSettings.
    QString settingsFile;
};

class WindowServices {
public:
    explicit WindowServices(Services services);
    virtual ~WindowServices();
    WindowServices(const WindowServices&) = delete;
    WindowServices& operator=(const WindowServices&) = delete;

    Pointer pointer;
    ActivationTracker activation;

    MessageService& messages() { return *services_.messages; }
    Printer& printer() { return *services_.printer; }
    // The printer for a kind of print, or nullptr when there is none to print on: then
    // the user has been told and offered the "Stampanti" window.
    virtual Printer* printerFor(PrintJob job) = 0;
    PrinterChoice& printerChoice() { return *services_.printerChoice; }
    Launcher& launcher() { return *services_.launcher; }
    // The user's settings of this desk ("Impostazioni"), kept for the next start.
    QSettings& settings() { return *settings_; }
    bool soundsOn() const;
    void setSoundsOn(bool on);
    // A tone, unless the sounds are switched off.
    void playTone(Tone tone);
    // A modal message; OK alone unless buttons say otherwise. During a desk reading it
    // goes to the banner too.
    virtual Answer msg(const QString& text, Buttons buttons = Buttons::Ok) = 0;

    // Shows a window modeless and active, so that its activation runs.
    void showWindow(QWidget* w) { ActivationTracker::showWindow(w); }

protected:
    Services services_;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace quendra
