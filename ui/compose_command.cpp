#include "ui/compose_command.h"

#include <cstdio>

#include "filesys/format_catalogue.h"

namespace kvw::ui {
namespace {

// Every piece formatted here is one or two numbers: far below the buffer.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

std::string ComposeCommand(const ConversionJob& job) {
    const ConversionKind kind = job.conversionKind;
    std::string lx, ly, nc, first, cfht, a, b;
    if (job.a != 1.0f || job.b != 0.0f) {
        a = Format(" a=%f", static_cast<double>(job.a));
        b = Format(" b=%f", static_cast<double>(job.b));
    }
    const bool slicesIn = kind == ConversionKind::kSlices3D;
    if (IsRawCode(job.tin) || slicesIn) {
        // The size of a slice set comes from its first file; unknown, it is left out.
        if (!(slicesIn && (job.lx == 0 || job.ly == 0))) {
            lx = Format(" lx=%d", job.lx);
            ly = Format(" ly=%d", job.ly);
        }
        if (kind == ConversionKind::k3D3D || slicesIn) nc = Format(" nc=%d", job.nc);
        if (kind == ConversionKind::k3DSlices || slicesIn) {
            first = Format(" first=%d", job.first);
            cfht = Format(" cfht=%d", job.cfht);
        }
    }
    return "DIZODIRU " + job.kindWord + Format(" tin=%d tout=%d", job.tin, job.tout) + lx + ly + nc + first + cfht + a +
           b + " fin=" + job.fin + " fout=" + job.fout + " ;";
}

}  // namespace kvw::ui
