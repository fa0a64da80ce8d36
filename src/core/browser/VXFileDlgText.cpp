/*
 * Packs file times into one 32-bit number and turns such numbers, and file sizes, into column
 * texts. PackDosTime limits the year before Pack shifts the fields together. UnpackFields is the
 * reverse and holds the range check that UnpackDosTime and FileDateText both rely on.
 */
#include "VXFileDlgText.h"

namespace {

constexpr int FirstYear = 1980;
constexpr int LastYear = FirstYear + 127;

// Checks nothing: the caller keeps the year within 1980 to 2107, which fits seven bits. From 2044
// on the offset reaches 64 and sets bit 31, so the signed result is negative. Second 59 is stored
// as 29 and reads back as 58.
quint32 Pack(int year, int month, int day, int hour, int minute, int second) {
    return quint32(year - FirstYear) << 25 | quint32(month) << 21 | quint32(day) << 16 |
           quint32(hour) << 11 | quint32(minute) << 5 | quint32(second / 2);
}

// The locale's long time format without its time-zone field, which a file's date needs not.
QString LongTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        // A "t" inside quotes is literal text and stays. A doubled quote toggles twice and so
        // changes nothing.
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') continue;
        out += c;
    }
    return out.trimmed();
}

bool UnpackFields(qint32 time, QDate& d, QTime& t) {
    const quint32 v = quint32(time);
    const int hour = int(v >> 11 & 0x1F), minute = int(v >> 5 & 0x3F), second = int(v & 0x1F) * 2;
    d = QDate(int(v >> 25) + FirstYear, int(v >> 21 & 0x0F), int(v >> 16 & 0x1F));
    // Zero fails here with month 0 and day 0; a seconds field of 30 or 31 fails as 60 or 62.
    if (!d.isValid() || !QTime::isValid(hour, minute, second)) return false;
    t = QTime(hour, minute, second);
    return true;
}

} // namespace

qint32 PackDosTime(const QDateTime& time) {
    if (!time.isValid()) return 0;
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (d.year() < FirstYear) return qint32(Pack(FirstYear, 1, 1, 0, 0, 0));
    if (d.year() > LastYear) return qint32(Pack(LastYear, 12, 31, 23, 59, 58));
    return qint32(Pack(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

QDateTime UnpackDosTime(qint32 time) {
    QDate d;
    QTime t;
    return UnpackFields(time, d, t) ? QDateTime(d, t) : QDateTime();
}

QString FileDateText(qint32 time, const QLocale& locale) {
    // The packed fields, not a local clock reading: a time that a daylight-saving change skips
    // is shown as the file system gave it.
    QDate d;
    QTime t;
    if (!UnpackFields(time, d, t)) return {};
    const QString date = locale.toString(d, QLocale::ShortFormat);
    if (t == QTime(0, 0)) return date;
    return date + u' ' + locale.toString(t, LongTimeFormat(locale));
}

QString SizeText(qint64 n) {
    constexpr qint64 KB = 1024, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024;
    // Division truncates, so 2047 bytes show as "1KB".
    if (n < KB) return QString::number(n) + u"Byte"_qs;
    if (n < MB) return QString::number(n / KB) + u"KB"_qs;
    if (n < GB) return QString::number(n / MB) + u"MB"_qs;
    if (n < TB) return QString::number(n / GB) + u"GB"_qs;
    return QStringLiteral("---");
}
