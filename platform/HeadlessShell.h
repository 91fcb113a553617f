#pragma once

#include "Shell.h"

#include <QCoreApplication>

// Main window without windows: for the evaluation run from the command line and benchmarks.
class HeadlessShell : public Shell {
public:
    void Open_Form() override {}
    void Close_Form() override {}
    void MenueGesperrt() override {}
    void MenueFrei() override {}
    void UpdateMenu() override {}
    void DisplayMessage(const QString &, bool) override {}
    void yield() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
};
