/*
 * Converts a filter of the form "description|patterns|..." into Qt's filter string. Each
 * description and pattern pair becomes one entry. Mixed- or upper-case patterns are offered again
 * in lower case, and "*.*" becomes "*".
 */
#include "ui/file_filters.h"

#include <QStringList>

namespace kvw::ui {

QString QtFileFilter(std::string_view filter) {
    // Even indices are descriptions and odd indices are their pattern lists.
    const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split('|');
    QStringList entries;
    // A trailing description with no pattern list after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            // For example, "All files (*.*)|*.*" becomes "All files (*.*) (*)".
            if (pattern == "*.*") {
                patterns << "*";
                continue;
            }
            patterns << pattern;
            // For example, "*.KV2" is offered as "*.KV2 *.kv2"; a pattern already in lower case is
            // not repeated.
            if (pattern.toLower() != pattern) patterns << pattern.toLower();
        }
        // SkipEmptyParts leaves nothing for an empty pattern field, which then becomes "*.".
        if (patterns.isEmpty()) patterns << "*.";
        entries << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return entries.join(";;");
}

}  // namespace kvw::ui
