#pragma once

#include "Desktop.h"

#include <QList>
#include <QUrl>

// Desktop stand-in: records what was to be opened and answers as the test says.
class RecordingDesktop : public Desktop {
public:
    QList<QUrl> opened;
    bool answer = true;

    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return answer;
    }
};
