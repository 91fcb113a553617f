#pragma once

class QUrl;

// The desktop's default applications: documents, folders and web addresses open in
// whatever the user has chosen for them.
class Desktop {
public:
    virtual ~Desktop() = default;
    // False when no application could be started for the address.
    virtual bool openUrl(const QUrl &url) = 0;
};
