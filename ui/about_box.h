/*
 * Declares the about dialog, which is built entirely in its constructor.
 */
#pragma once

#include "ui/kvw_dialog.h"

namespace kvw::ui {

class AboutBox final : public KvwDialog {
    Q_OBJECT
public:
    explicit AboutBox(Windows& windows);
};

}  // namespace kvw::ui
