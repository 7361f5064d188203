#include "cli/terminal_frontend.h"

namespace kvw {

void TerminalFrontend::ShowZynLimitation() {
    Line("Error due to tranlation limitations");
    Line("You must execute two successive translations");
    Line("Zyn compressed files convert only from or to cubes ordered by spectra;");
    Line("translate through a cube ordered by spectra to reach the other ordering.");
}

}  // namespace kvw
