/*
 * Declares the help window that the slices dialog's Help button runs.
 */
#pragma once

#include "ui/kvw_dialog.h"

namespace kvw::ui {

class SlicesHelpDialog final : public KvwDialog {
    Q_OBJECT
public:
    explicit SlicesHelpDialog(Windows& windows);
};

}  // namespace kvw::ui
