#pragma once

#include "ui/kvw_dialog.h"

namespace kvw::ui {

// Shown by the engine when a Zyn file is paired with a cube ordered by channels.
class ZynLimitDialog final : public KvwDialog {
    Q_OBJECT
public:
    explicit ZynLimitDialog(Windows& windows);
};

}  // namespace kvw::ui
