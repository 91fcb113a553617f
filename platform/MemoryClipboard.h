#pragma once

#include "Clipboard.h"

// Clipboard kept in memory: the report without a display, and tests.
class MemoryClipboard : public Clipboard {
public:
    QString content;
    void clear() override { content.clear(); }
    void setText(const QString &text) override { content = text; }
    QString text() const override { return content; }
};
