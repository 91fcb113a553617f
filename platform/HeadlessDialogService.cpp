#include "HeadlessDialogService.h"

DialogService::Answer HeadlessDialogService::message(const QString &text, const QString &, Icon,
                                                     Buttons buttons)
{
    messages.append(text);
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::No;
    }
    return Answer::No;
}
