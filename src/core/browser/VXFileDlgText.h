#pragma once
// Texts and times of the file list: the packed DOS date-time of a file, its "Date" text and the
// "Size" text.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QtGlobal>

// Local time packed as bits 25-31 year - 1980, 21-24 month, 16-20 day, 11-15 hour, 5-10 minute,
// 0-4 seconds / 2. Times before 1980 pack as 1980-01-01 00:00:00, after 2107 as the last
// representable second; an invalid time packs as 0, which unpacks to no date.
qint32 PackDosTime(const QDateTime& time);
// The local date and time of a packed value; invalid when a field is out of its range.
QDateTime UnpackDosTime(qint32 time);

// The "Date" column: the locale's short date, a space and its long time without a time zone;
// at exactly midnight the date alone. Empty for a value that is no valid date.
QString FileDateText(qint32 time, const QLocale& locale = QLocale());

// The "Size" column: bytes below 1 KiB as "nByte", then whole KB, MB and GB (remainders
// dropped), "---" from 1 TiB on.
QString SizeText(qint64 n);
