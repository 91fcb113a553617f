#pragma once

#include "Desktop.h"

// The desktop on Qt's desktop services (xdg-open and its kin).
class QtDesktop : public Desktop {
public:
    bool openUrl(const QUrl &url) override;
};
