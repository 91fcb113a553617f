#pragma once

#include "Clipboard.h"

class MemoryClipboard : public Clipboard {
public:
    QString content;
    void clear() override { content.clear(); }
    void setText(const QString &text) override { content = text; }
    QString text() const override { return content; }
};
