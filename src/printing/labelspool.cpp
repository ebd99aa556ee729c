/*
 * Gives the label spool functions bodies that touch no file: writers report success and the reader
 * returns no records.
 */
#include "printing/labelspool.h"

namespace quendra {

QByteArray encodeLabelRecord(const LabelRecord&) { return {}; }
bool emptySpool(const QString&) { return true; }
bool rewriteSpool(const QString&, const LabelRecord&) { return true; }
bool appendToSpool(const QString&, const LabelRecord&) { return true; }
QList<LabelRecord> readSpool(const QString&) { return {}; }

} // namespace quendra
