/*
 * Searches a data file for its smallest and largest non-blank values and their positions, counting
 * blank values along the way. The file is identified, assigned and opened in slot 0, then read in
 * the order it is stored: image lines, one spectrum per pixel, or the lines of each channel.
 * Before each line or row, the front end gets a progress update and a chance to handle events,
 * which can stop the search. MinMaxLines formats the result for the dialog.
 */
#include "command/min_max.h"

#include <cstdio>

#include "filesys/data_access.h"
#include "filesys/detection.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// Both tests are strict, so the first value met in scan order wins a tie.
void Test(MinMaxResult& r, float v, int x, int y, int z) {
    // Values at or below BlankValue count as nulls and never take part in the comparison.
    if (v > BlankValue) {
        // Starting from 3.1e38, any real value replaces the minimum, so positions left at -1 mean
        // that every value was blank.
        if (v < r.min) {
            r.min = v;
            r.minX = x, r.minY = y, r.minZ = z;
        }
        if (v > r.max) {
            r.max = v;
            r.maxX = x, r.maxY = y, r.maxZ = z;
        }
    } else {
        ++r.nulls;
    }
}

// Lets the front end run; true when the user asked to stop.
bool Stopped(Context& context, int percent) {
    context.frontend.SetMinMaxProgress(percent);
    // Handling events here is what lets an Abort set stopRequested during the scan.
    context.frontend.ProcessPendingEvents(context.job);
    return context.job.stopRequested != 0;
}

int Fail(Context& context, int status, const std::string& file) {
    // The status is reported and then returned, so each caller can fail in one statement.
    ReportLibraryError(context, status, file);
    return status;
}

}  // namespace

int SearchMinMax(Context& context, const std::string& name, MinMaxResult& result) {
    // The result is reset so that no field survives from an earlier search.
    result = MinMaxResult{};
    DataFileTable& table = context.table;
    // Cleared first, so a stop left over from an earlier action does not end this search at once.
    context.job.stopRequested = 0;
    context.frontend.SetMinMaxProgress(0);
    // All files are closed first, so that slot 0 is free for this file.
    if (const int status = CloseAllFiles(table); status != kOk) return Fail(context, status, name);
    FileTypeInfo type;
    if (const int status = GetFileType(table, name, type); status != kOk) return Fail(context, status, name);
    const int lx = type.lx, ly = type.ly;
    // Images count as one channel, so the spectrum buffer and the scanned total work the same way
    // for both.
    const int lz = type.nbdim == 3 ? type.lz : 1;
    const int assigned = type.nbdim == 3 ? Assign3D(table, 0, type.byChannels, lx, ly, lz, type.comment, name)
                                         : Assign2D(table, 0, lx, ly, type.comment, name);
    if (assigned != kOk) return Fail(context, assigned, name);
    int olx = 0, oly = 0, olz = 0, handle = 0;
    std::string comment;
    if (const int status = OpenFile(table, 0, type.kind, olx, oly, olz, handle, comment); status != kOk) {
        return Fail(context, status, name);
    }
    result.nbdim = type.nbdim;
    result.ly = ly;
    result.byChannels = type.nbdim == 3 ? type.byChannels : 0;
    result.kind = type.kind;
    std::vector<float> line(static_cast<std::size_t>(lx));
    std::vector<float> spectrum(static_cast<std::size_t>(lz));
    // Percent of rows done; for example, row 25 of 100 shows 25.
    auto percent = [](double done, double total) { return static_cast<int>(done / total * 100.0); };

    if (type.nbdim == 2) {
        for (int j = 0; j < ly; ++j) {
            if (Stopped(context, percent(j, ly))) return kSearchStopped;
            if (const int s = ReadLine2D(table, 0, j, lx, line.data(), 0); s != kOk) return Fail(context, s, name);
            for (int i = 0; i < lx; ++i) Test(result, line[static_cast<std::size_t>(i)], i, j, 0);
        }
    } else if (type.byChannels == 0) {
        for (int j = 0; j < ly; ++j) {
            if (Stopped(context, percent(j, ly))) return kSearchStopped;
            for (int x = 0; x < lx; ++x) {
                // Stored by spectra, each pixel's lz channel values are read in one call.
                if (const int s = ReadSpectrum3D(table, 0, x, j, lz, spectrum.data()); s != kOk) return Fail(context, s, name);
                for (int k = 0; k < lz; ++k) Test(result, spectrum[static_cast<std::size_t>(k)], x, j, k);
            }
        }
    } else {
        // Each channel's stored lines are scanned from the last to the first,
        // so y counts from the last stored line.
        std::int64_t n = 0;
        for (int k = 0; k < lz; ++k) {
            for (int j = 0; j < ly; ++j) {
                // n counts lines read so far, so n / ly channels are done. For example, with ly =
                // 4 and lz = 2, n = 6 shows 1.5 / 2 = 75%.
                if (Stopped(context, percent(static_cast<double>(n) / ly, lz))) return kSearchStopped;
                ++n;
                const int s = ReadLine2D(table, 0, (ly - 1 - j) + k * ly, lx, line.data(), 0);
                if (s != kOk) return Fail(context, s, name);
                for (int x = 0; x < lx; ++x) Test(result, line[static_cast<std::size_t>(x)], x, j, k);
            }
        }
    }
    // Set only after a complete scan and computed in 64 bits; a stopped or failed search leaves it
    // at 0.
    result.scanned = std::int64_t{lx} * ly * lz;
    context.frontend.SetMinMaxProgress(100);
    return kOk;
}

std::vector<std::string> MinMaxLines(const MinMaxResult& r) {
    char text[160];
    std::vector<std::string> lines;
    std::snprintf(text, sizeof text, "Nb of scanned values : %lld", static_cast<long long>(r.scanned));
    lines.emplace_back(text);
    std::snprintf(text, sizeof text, "Nb of null values found : %lld", static_cast<long long>(r.nulls));
    lines.emplace_back(text);
    // Coordinates are shown from 1; an unset one (-1) therefore shows as 0.
    if (r.nbdim == 3) {
        // Cubes also show the channel nc.
        std::snprintf(text, sizeof text, "Mini : %.5g    at location x= %d  y= %d  nc= %d", static_cast<double>(r.min),
                      r.minX + 1, r.minY + 1, r.minZ + 1);
        lines.emplace_back(text);
        std::snprintf(text, sizeof text, "Maxi : %.5g    at location x= %d  y= %d  nc= %d", static_cast<double>(r.max),
                      r.maxX + 1, r.maxY + 1, r.maxZ + 1);
    } else {
        std::snprintf(text, sizeof text, "Mini : %.5g    at location x= %d  y= %d", static_cast<double>(r.min),
                      r.minX + 1, r.minY + 1);
        lines.emplace_back(text);
        std::snprintf(text, sizeof text, "Maxi : %.5g    at location x= %d  y= %d", static_cast<double>(r.max),
                      r.maxX + 1, r.maxY + 1);
    }
    // Pushes the Maxi line that either branch formatted last.
    lines.emplace_back(text);
    return lines;
}

}  // namespace kvw
