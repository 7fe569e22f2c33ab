// TQGTDontCheckIn: the masks of files that are never checked in or added
// (option "DontCheckIn", one mask per line), read when the object is made.
//
// Made by the central factory (CreateDontCheckIn); the caller owns it.
#pragma once

#include <QString>
#include <QStringList>

class TQGTDontCheckIn {
public:
    TQGTDontCheckIn();
    virtual ~TQGTDontCheckIn();

    // False when the file's name matches one of the masks ("*" and "?" as
    // file masks have them, letter case ignored); with no masks, true.
    virtual bool IsAllowed(const QString &fileName);

    const QStringList &Masks() const { return m_masks; }

private:
    QStringList m_masks; // owned list of masks, blank lines dropped
};
