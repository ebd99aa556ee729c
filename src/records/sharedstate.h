#pragma once
// Variables shared between the windows for the whole run.
#include <QString>
#include <cstdint>

namespace quendra {

struct SharedState {
    // Side files.
    QString fileetichette; // label spool
    QString fileattestati; // certificate data file
    QString filenumass;    // association numbering file, bare name in the working folder

    // Address label position, twips; every start brings back the defaults.
    std::int16_t posalt = 0;
    std::int16_t poslat = 0;

    QString modolista;   // what the main list shows: "C", "A" or "P"
    QString numiscritti; // counters of the roster and of the enrolled list
    QString numpresenti;

    QString corsosel;
    QString datacorsosel;
    QString assocsel;
    QString modoassociazioni; // "1", "2", "0"
    QString partsel;
    QString modopartecipanti; // "1", "0"

    QString datacontrollo; // date check: input
    QString erroredata;    // date check: "0" accepted, "1" refused

    QString numass; // last association counter text, three characters

    QString modoindirizzi;   // "A" or "V"
    QString elencovolontari; // "0" or "1"

    QString modoattestati; // "T" or "V"
    std::int16_t minpresenze = 0;
    // The minimum the certificates window shows now (as typed, when it is a whole number):
    // the roster marks whoever can no longer reach it.
    std::int16_t certificateMinimum = 1;
};

} // namespace quendra
